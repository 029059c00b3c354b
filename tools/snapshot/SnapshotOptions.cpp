#include "SnapshotOptions.h"

#include "plugin/Parameters.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace halvorin::snapshot
{

namespace
{
/** The whole text as one finite number; no trailing characters. */
bool parseNumber (const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod (text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite (value);
}
} // namespace

const char* snapshotUsage()
{
    return "usage: halvorin-snapshot [-o OUT.png] [--scale 1|1.25|1.5|2] [--set ID=VALUE]... [--preset FILE.zelp] [--help]";
}

std::string snapshotHelp()
{
    return std::string (snapshotUsage()) + "\n\n"
        "Draws the plug-in's window offscreen into a PNG picture, with the processor set up as the\n"
        "renderer sets it up: no host and no display needed.\n\n"
        "  -o OUT.png         output, default halvorin-snapshot.png\n"
        "  --scale S          window size: 1 (800 x 600), 1.25, 1.5 or 2 (1600 x 1200); default 1\n"
        "  --preset FILE      a preset file (.zelp) applied before any --set\n"
        "  --set ID=VALUE     a parameter's normalised value, 0 to 1; repeatable, applied in order\n"
        "                     (halvorin-render --help lists the IDs)\n"
        "  -h, --help         this text\n\n"
        "exit codes: 0 success, 1 unreadable preset or a failed drawing or write, 2 bad command line\n";
}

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
        if (arg != "-o" && arg != "--scale" && arg != "--set" && arg != "--preset")
            return "unknown option '" + arg + "'";
        if (i + 1 >= args.size())
            return "option " + arg + " needs a value";

        const auto& value = args[++i];
        double number = 0.0;
        if (arg == "-o")
        {
            if (value.empty())
                return std::string ("-o wants a file name");
            options.outputPath = value;
        }
        else if (arg == "--preset")
            options.presetPath = value;
        else if (arg == "--scale")
        {
            bool known = false;
            if (parseNumber (value, number))
                for (const double scale : snapshotScales)
                    known = known || number == scale;
            if (! known)
                return "--scale wants 1, 1.25, 1.5 or 2, not '" + value + "'";
            options.scale = number;
        }
        else // --set
        {
            const auto equals = value.find ('=');
            if (equals == std::string::npos)
                return "--set wants ID=VALUE, not '" + value + "'";
            const auto id = value.substr (0, equals);
            const int index = parameterIndexForId (id);
            if (index < 0)
                return "unknown parameter ID '" + id + "'";
            // the window shows normalised values only: a value outside would draw as its nearest end
            if (! parseNumber (value.substr (equals + 1), number) || number < 0.0 || number > 1.0)
                return "parameter " + id + " wants a number from 0 to 1, not '" + value.substr (equals + 1) + "'";
            options.settings.emplace_back (index, static_cast<float> (number));
        }
    }
    return std::nullopt;
}

} // namespace halvorin::snapshot
