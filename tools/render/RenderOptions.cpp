/*
 * Turns the renderer's command line into RenderOptions and supplies the texts and checks around
 * it. parseRenderOptions walks the arguments once, fills options in place and stops at the first
 * bad one with a one-line message. Numeric options go through parseNumber. Each --set is checked
 * at once with settingValue against the parameter's default, but it is stored as its typed text so
 * it can be read again later against a live value. positionValue and valueTexts feed the
 * per-parameter listing built by renderHelp, and checkRenderPaths is a separate check on already
 * parsed paths.
 */
#include "RenderOptions.h"

#include "plugin/Parameters.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace halvorin::render
{

namespace
{
// Accepts only when strtod consumes the whole text, reports no range error and yields a finite
// number: "0.5" and " 0.5" pass, while "0.5x", " ", "inf" and "1e999" are refused. value may
// already be overwritten when false is returned.
bool parseNumber (const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod only sets errno on failure, so it is cleared first; otherwise a value left over from
    // an earlier call would reject good text.
    errno = 0;
    value = std::strtod (text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite (value);
}
} // namespace

const char* renderUsage()
{
    return "usage: halvorin-render [-i IN.wav] [-o OUT.wav] [--rate HZ] [--block N] [--set ID=VALUE]... [--preset FILE.zelp] "
           "[--seed N] [--list-presets] [--help]";
}

namespace
{
// Four significant digits, so 0.1666667 prints as 0.1667 and 1 as 1.
std::string shortNumber (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.4g", static_cast<double> (value));
    return text;
}

std::string quoted (const std::string& text)
{
    return "\"" + text + "\"";
}

/** The values that select each position of a switch or choice, with their texts;
    three points along the range of a continuous parameter. */
std::string valueTexts (int index, const ParameterInfo& info)
{
    // Each sample value is printed followed by the quoted text the parameter displays for it.
    const auto at = [index] (float v) { return shortNumber (v) + " " + quoted (parameterValueText (index, v)); };
    if (info.kind == ParameterKind::continuous)
        return "values: " + at (0.0f) + ", " + at (0.5f) + ", " + at (1.0f);

    std::string text = info.kind == ParameterKind::switchOnOff ? "off at 0, on above 0:" : "choices:";
    // The count comes from parameterStepCount and each value from positionValue, so every value
    // listed actually selects its position.
    for (int position = 0; position < parameterStepCount (index); ++position)
        text += std::string (position == 0 ? " " : ", ") + at (positionValue (index, position));
    return text;
}
} // namespace

// An invalid index gives nothing before the table is touched. A text that parses as a number is
// taken only as a normalised value, so "0.3" gives 0.3f, while "2" or "-6" are refused rather than
// read as the parameter's own units. "-6 dB" fails parseNumber because of its unit, and falls
// through to parameterValueForText.
std::optional<float> settingValue (int index, const std::string& text, float currentValue)
{
    if (! isValidParameterIndex (index))
        return std::nullopt;
    double number = 0.0;
    if (parseNumber (text, number))
    {
        if (number >= 0.0 && number <= 1.0)
            return static_cast<float> (number);
        return std::nullopt;
    }
    return parameterValueForText (index, text, currentValue);
}

// index must be valid, because the table is read without a check.
float positionValue (int index, int position) noexcept
{
    const auto& info = parameterTable()[static_cast<std::size_t> (index)];
    switch (info.kind)
    {
        // With choiceDivisions 4, position 2 gives 3/8 = 0.375, the middle of (0.25, 0.5], and
        // position 1 gives 0.125.
        case ParameterKind::choiceCeil:
            // position k is read for values in ((k - 1) / N, k / N]; the first for exactly 0
            return position <= 0 ? 0.0f : static_cast<float> (2 * position - 1) / static_cast<float> (2 * info.choiceDivisions);
        // Positions 0 and 1 give 0.25 and 0.75, the middles of [0, 0.5) and [0.5, 1); position 2
        // and above gives 1.
        case ParameterKind::choiceFloor2:
            // position k is read for values in [k / 2, (k + 1) / 2); the last for 1 alone
            return position >= 2 ? 1.0f : 0.25f + 0.5f * static_cast<float> (position);
        case ParameterKind::switchOnOff: return position > 0 ? 1.0f : 0.0f;
        case ParameterKind::continuous: break;
    }
    // A continuous parameter has no positions, so it gets 0.
    return 0.0f;
}

// Fixed usage and option text, then one line per parameter in table order: the ID padded to 15
// columns, the default to four digits with its quoted text, then valueTexts.
std::string renderHelp()
{
    std::string text = std::string (renderUsage()) + "\n\n"
        "Runs the plug-in's processor offline and writes a stereo 32-bit float WAV file.\n\n"
        "  -i IN.wav          input (WAV or AIFF, mono or stereo, 8000 to 768000 Hz); without it a built-in bass phrase\n"
        "  -o OUT.wav         output, default halvorin-demo.wav; written to a temporary file first and renamed\n"
        "                     into place only after a successful render, so a failed run leaves an old file as it was\n"
        "  --rate HZ          sample rate of the built-in phrase, 8000 to 768000 (default 48000)\n"
        "  --block N          block size in samples, 1 to 65536 (default 512)\n"
        "  --preset FILE      a preset file (.zelp) applied before any --set\n"
        "  --set ID=VALUE     a parameter's normalised value from 0 to 1, or a text it shows or reads: a choice's\n"
        "                     name (\"Drive\", \"German (1 x 12)\"), On or Off, a number with its unit (\"-6 dB\",\n"
        "                     \"4.2 kHz\", \"30 ms\", \"Wet: 30%\"); repeatable, applied in order after any preset\n"
        "  --seed N           seed of the preamps' input dither (default 1): the same command gives the same file\n"
        "  --list-presets     the preset files the renderer can find\n"
        "  -h, --help         this text\n\n"
        "exit codes: 0 success, 1 bad input or a failed render, 2 bad command line\n\n"
        "parameters (ID, range, default and its text, value texts):\n";
    const auto& table = parameterTable();
    for (int index = 0; index < numParameters; ++index)
    {
        const auto& info = table[static_cast<std::size_t> (index)];
        // snprintf truncates to 64 bytes, so a very long ID shortens this part of the line instead
        // of writing past it.
        char line[64];
        std::snprintf (line, sizeof (line), "  %-15s 0..1, default %s ", info.id, shortNumber (info.defaultValue).c_str());
        text += line + quoted (parameterValueText (index, info.defaultValue)) + "; " + valueTexts (index, info) + "\n";
    }
    return text;
}

// Reports the first problem in this order: an empty output, the output naming the input, the
// output naming the preset, the output being a folder.
std::optional<std::string> checkRenderPaths (const RenderOptions& options)
{
    namespace fs = std::filesystem;
    // When both paths exist, filesystem::equivalent compares the files themselves, which catches
    // links. Otherwise both paths are made absolute and weakly canonical and compared as paths, so
    // "./a.wav" and "a.wav" match. An error in that second test counts as different.
    const auto sameFile = [] (const std::string& a, const std::string& b) {
        std::error_code error;
        if (fs::exists (a, error) && fs::exists (b, error) && fs::equivalent (a, b, error) && ! error)
            return true;
        // The first test may leave an error behind; it is cleared so that only the path comparison
        // decides.
        error.clear();
        const auto canonicalA = fs::weakly_canonical (fs::absolute (a, error), error);
        const auto canonicalB = fs::weakly_canonical (fs::absolute (b, error), error);
        return ! error && canonicalA == canonicalB;
    };
    if (options.outputPath.empty())
        return std::string ("-o wants a file name");
    if (! options.inputPath.empty() && sameFile (options.outputPath, options.inputPath))
        return "refusing to write the output over the input '" + options.inputPath + "'";
    if (! options.presetPath.empty() && sameFile (options.outputPath, options.presetPath))
        return "refusing to write the output over the preset '" + options.presetPath + "'";
    std::error_code error;
    // A missing output makes is_directory fail into false, so a new file name passes.
    if (fs::is_directory (options.outputPath, error))
        return "the output '" + options.outputPath + "' is a folder";
    return std::nullopt;
}

// Options may repeat: a later path, rate, block or seed replaces an earlier one, and each --set is
// appended. Help and list-presets do not stop parsing, so a later bad argument still fails. On
// failure, options keeps whatever was filled before it.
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
        if (arg == "--list-presets")
        {
            options.listPresets = true;
            continue;
        }
        if (! takesValue)
            return "unknown option '" + arg + "'";
        // A value-taking option in last place is an error rather than being ignored.
        if (i + 1 >= args.size())
            return "option " + arg + " needs a value";

        // The value is consumed unconditionally, so "-o --help" names an output file called
        // --help.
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
            // The rate need not be whole: "44100.5" is taken.
            if (! parseNumber (value, number) || number < minRenderRateHz || number > maxRenderRateHz)
                return "--rate wants a sample rate between 8000 and 768000 Hz, not '" + value + "'";
            options.sampleRateHz = number;
        }
        else if (arg == "--block")
        {
            // "512" and "5.12e2" pass; "512.5" fails the floor test.
            if (! parseNumber (value, number) || number < 1.0 || number > 65536.0 || number != std::floor (number))
                return "--block wants a whole number of samples from 1 to 65536, not '" + value + "'";
            options.blockSamples = static_cast<int> (number);
        }
        else if (arg == "--seed")
        {
            // The bounds are those of uint32, so the cast below is exact.
            if (! parseNumber (value, number) || number < 0.0 || number > 4294967295.0 || number != std::floor (number))
                return "--seed wants a whole number from 0 to 4294967295, not '" + value + "'";
            options.ditherSeed = static_cast<std::uint32_t> (number);
        }
        else // --set
        {
            // The split is at the first '=', so "x=a=b" gives the ID x and the text "a=b".
            const auto equals = value.find ('=');
            if (equals == std::string::npos)
                return "--set wants ID=VALUE, not '" + value + "'";
            const auto id = value.substr (0, equals);
            const int index = parameterIndexForId (id);
            if (index < 0)
                return "unknown parameter ID '" + id + "'";
            // read now against the default, so a bad text is refused before any work
            const auto text = value.substr (equals + 1);
            if (! settingValue (index, text, parameterTable()[static_cast<std::size_t> (index)].defaultValue))
                return "parameter " + id + " wants a value from 0 to 1 or one of its own texts (halvorin-render --help), not '"
                       + text + "'";
            // The text is kept rather than the value, because settingValue reads it again later
            // against the value in place at that time.
            options.settings.push_back ({ index, text });
        }
    }
    return std::nullopt;
}

} // namespace halvorin::render
