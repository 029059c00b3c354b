#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvorin::render
{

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
};

/** Parses the command line. On failure returns the one-line message to print. */
std::optional<std::string> parseRenderOptions (const std::vector<std::string>& args, RenderOptions& options);

const char* renderUsage();

} // namespace halvorin::render
