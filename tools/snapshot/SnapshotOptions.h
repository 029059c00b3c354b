#pragma once

#include "RenderOptions.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvorin::snapshot
{

/** The snapshot tool's exit codes, the renderer's meanings. */
enum SnapshotExitCode : int
{
    exitSuccess = 0,
    exitFailure = 1,        // unreadable preset, no editor, an unwritable picture
    exitBadCommandLine = 2,
};

struct SnapshotOptions
{
    std::string outputPath = "halvorin-snapshot.png";
    double scale = 1.0;                           // one of snapshotScales
    std::vector<render::ParameterSetting> settings; // in command-line order, applied after the preset
    std::string presetPath;
    /** With the tuner panel open, hearing a bass note of this frequency; 0: panel closed. */
    double tunerHz = 0.0;
    bool showHelp = false;
};

/** The window sizes the editor is drawn at, as factors of its 800 x 600 pixels. */
constexpr double snapshotScales[] = { 0.75, 1.0, 1.25, 1.5, 2.0 };

/** The frequencies --tuner takes: the tuner's own range. */
constexpr double minTunerHz = 28.0, maxTunerHz = 560.0;

/** Parses the command line. On failure returns the one-line message to print. */
std::optional<std::string> parseSnapshotOptions (const std::vector<std::string>& args, SnapshotOptions& options);

const char* snapshotUsage();

/** The --help text. */
std::string snapshotHelp();

} // namespace halvorin::snapshot
