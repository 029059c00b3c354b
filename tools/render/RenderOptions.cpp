#include "RenderOptions.h"

#include "plugin/Parameters.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace halvorin::render
{

namespace
{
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

const char* renderUsage()
{
    return "usage: halvorin-render [-i IN.wav] [-o OUT.wav] [--rate HZ] [--block N] [--set ID=VALUE]... [--preset FILE.zelp] [--seed N]";
}

std::optional<std::string> parseRenderOptions (const std::vector<std::string>& args, RenderOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool takesValue = arg == "-i" || arg == "-o" || arg == "--rate" || arg == "--block" || arg == "--set" || arg == "--preset"
                               || arg == "--seed";

        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
            continue;
        }
        if (! takesValue)
            return "unknown option '" + arg + "'";
        if (i + 1 >= args.size())
            return "option " + arg + " needs a value";

        const auto& value = args[++i];
        double number = 0.0;

        if (arg == "-i")
            options.inputPath = value;
        else if (arg == "-o")
            options.outputPath = value;
        else if (arg == "--preset")
            options.presetPath = value;
        else if (arg == "--rate")
        {
            if (! parseNumber (value, number) || number < 8000.0 || number > 768000.0)
                return "--rate wants a sample rate between 8000 and 768000 Hz, not '" + value + "'";
            options.sampleRateHz = number;
        }
        else if (arg == "--block")
        {
            if (! parseNumber (value, number) || number < 1.0 || number > 65536.0 || number != std::floor (number))
                return "--block wants a whole number of samples from 1 to 65536, not '" + value + "'";
            options.blockSamples = static_cast<int> (number);
        }
        else if (arg == "--seed")
        {
            if (! parseNumber (value, number) || number < 0.0 || number > 4294967295.0 || number != std::floor (number))
                return "--seed wants a whole number from 0 to 4294967295, not '" + value + "'";
            options.ditherSeed = static_cast<std::uint32_t> (number);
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
            if (! parseNumber (value.substr (equals + 1), number))
                return "parameter " + id + " wants a number, not '" + value.substr (equals + 1) + "'";
            options.settings.emplace_back (index, static_cast<float> (number));
        }
    }
    return std::nullopt;
}

} // namespace halvorin::render
