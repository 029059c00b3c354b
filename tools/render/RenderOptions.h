#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvorin::render
{

/** The renderer's exit codes. */
enum RenderExitCode : int
{
    exitSuccess = 0,
    exitFailure = 1,     // unreadable or refused input, a failed render or write
    exitBadCommandLine = 2,
};

/** One --set as typed: the parameter and its value text. */
struct ParameterSetting
{
    int index = 0;
    std::string text;
};

/** The normalised value a --set text asks for: a plain number from 0 to 1 is the value
    itself; any other text is read as the parameter reads its own texts (a choice's name,
    "On", "-6 dB", "4.2 kHz", "Wet: 30%"). currentValue is the parameter's value before
    the setting: a microphone axis text keeps the side of the centre it stands on.
    Nothing when the text is neither. */
std::optional<float> settingValue (int index, const std::string& text, float currentValue);

/** A normalised value that selects a position of a choice parameter: the middle of the
    values the processor reads as that position, so that a value printed to four digits
    still lands inside it (exactly 0 for the first position of a choice that rounds up,
    1 for the last amp model, which only 1 selects). A switch's positions are 0 and 1. */
float positionValue (int index, int position) noexcept;

struct RenderOptions
{
    std::string inputPath;                        // empty: the built-in bass phrase
    std::string outputPath = "halvorin-demo.wav";
    double sampleRateHz = 48000.0;                // for the built-in phrase; a file keeps its own rate
    int blockSamples = 512;
    std::vector<ParameterSetting> settings;       // in command-line order, applied after the preset
    std::string presetPath;
    std::uint32_t ditherSeed = 1;                 // fixed, so the same command gives the same file
    bool showHelp = false;
    bool listPresets = false;
};

/** Parses the command line. On failure returns the one-line message to print. */
std::optional<std::string> parseRenderOptions (const std::vector<std::string>& args, RenderOptions& options);

/** Refuses an output path that names the input or the preset (also through
    another spelling, a link or a hard link): the render would overwrite what it
    reads. Paths are taken relative to the current folder. One line on failure. */
std::optional<std::string> checkRenderPaths (const RenderOptions& options);

/** Sample rates the renderer accepts, for --rate and for input files. */
constexpr double minRenderRateHz = 8000.0;
constexpr double maxRenderRateHz = 768000.0;

const char* renderUsage();

/** The --help text: usage, options, exit codes and every parameter with its
    range, default and value texts. */
std::string renderHelp();

} // namespace halvorin::render
