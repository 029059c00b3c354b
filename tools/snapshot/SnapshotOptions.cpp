/*
 * Parses the snapshot tool's command line and supplies its usage and help texts.
 * parseSnapshotOptions handles -o, --scale, --tuner and --preset itself. It hands each --set to
 * the renderer's parser as a two-argument command line, so both tools accept and check the same
 * parameter texts.
 */
#include "SnapshotOptions.h"

#include <cstdlib>

namespace halvorin::snapshot
{


const char* snapshotUsage()
{
    return "usage: halvorin-snapshot [-o OUT.png] [--scale 0.75|1|1.25|1.5|2] [--set ID=VALUE]... [--preset FILE.zelp] [--tuner HZ] [--help]";
}

std::string snapshotHelp()
{
    return std::string (snapshotUsage()) + "\n\n"
        "Draws the plug-in's window offscreen into a PNG picture, with the processor set up as the\n"
        "renderer sets it up: no host and no display needed.\n\n"
        "  -o OUT.png         output, default halvorin-snapshot.png\n"
        "  --scale S          window size: 0.75 (600 x 450), 1 (800 x 600), 1.25, 1.5 or 2 (1600 x 1200); default 1\n"
        "  --preset FILE      a preset file (.zelp) applied before any --set\n"
        "  --set ID=VALUE     a parameter's normalised value from 0 to 1, or a text it shows or reads (\"Drive\",\n"
        "                     \"-6 dB\", \"On\"); repeatable, applied in order after any preset\n"
        "                     (halvorin-render --help lists the IDs, their texts and the values of each choice)\n"
        "  --tuner HZ         the tuner panel open, after a second of a bass note of HZ hertz (28 to 560)\n"
        "                     played into the processor: the panel shows what the tuner made of it\n"
        "  -h, --help         this text\n\n"
        "exit codes: 0 success, 1 unreadable preset or a failed drawing or write, 2 bad command line\n";
}

// Stops at the first bad argument; unlike the renderer's parser, it refuses an empty -o here.
std::optional<std::string> parseSnapshotOptions (const std::vector<std::string>& args, SnapshotOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
            continue;
        }
        if (arg != "-o" && arg != "--scale" && arg != "--set" && arg != "--preset" && arg != "--tuner")
            return "unknown option '" + arg + "'";
        if (i + 1 >= args.size())
            return "option " + arg + " needs a value";

        const auto& value = args[++i];
        if (arg == "-o")
        {
            if (value.empty())
                return std::string ("-o wants a file name");
            options.outputPath = value;
        }
        else if (arg == "--preset")
            options.presetPath = value;
        else if (arg == "--tuner")
        {
            char* end = nullptr;
            const double hz = std::strtod (value.c_str(), &end);
            // The negated range test also refuses NaN, which compares false with both bounds:
            // "nan" is refused and "41.2" is taken.
            if (value.empty() || end != value.c_str() + value.size() || ! (hz >= minTunerHz && hz <= maxTunerHz))
                return "--tuner wants a frequency from 28 to 560 Hz, not '" + value + "'";
            options.tunerHz = hz;
        }
        else if (arg == "--scale")
        {
            char* end = nullptr;
            const double scale = std::strtod (value.c_str(), &end);
            bool known = false;
            for (const double allowed : snapshotScales)
                known = known || (scale == allowed && ! value.empty() && end == value.c_str() + value.size());
            if (! known)
                return "--scale wants 0.75, 1, 1.25, 1.5 or 2, not '" + value + "'";
            options.scale = scale;
        }
        else // --set: read as the renderer reads it
        {
            // A fresh RenderOptions each time, so only this one setting comes back.
            render::RenderOptions parsed;
            // On success the pair {"--set", value} yields exactly one setting, so front() exists;
            // an error comes back in the renderer's words.
            if (auto error = render::parseRenderOptions ({ arg, value }, parsed))
                return error;
            options.settings.push_back (parsed.settings.front());
        }
    }
    return std::nullopt;
}

} // namespace halvorin::snapshot
