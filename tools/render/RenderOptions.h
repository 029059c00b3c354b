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

struct RenderOptions
{
    std::string inputPath;                        // empty: the built-in bass phrase
    std::string outputPath = "halvorin-demo.wav";
    double sampleRateHz = 48000.0;                // for the built-in phrase; a file keeps its own rate
    int blockSamples = 512;
    std::vector<std::pair<int, float>> settings;  // parameter index and value, in command-line order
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
