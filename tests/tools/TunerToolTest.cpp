// halvorin-tuner run as a user runs it, on WAV files the test writes.

#include "cabinet/WavFixtures.h"
#include "support/PluckedString.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace halvorin::fixtures;
using halvorin::test::addPluck;
using halvorin::test::noteHz;
using halvorin::test::PluckedString;

// stdout is split into lines and stderr is kept whole. exitCode is -1 when the shell did not exit
// normally.
struct Run
{
    int exitCode = -1;
    std::vector<std::string> lines; // stdout
    std::string errors;             // stderr
};

// Returns the whole file as text. A missing file gives an empty string.
std::string readText (const std::filesystem::path& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a shell command with stdout and stderr redirected to two files in the folder, then runs
// it through std::system. The tool path and output paths are single-quoted here. arguments is
// passed as raw shell text, so callers quote their own file paths.
Run runTuner (const TempFolder& folder, const std::string& arguments)
{
    const auto out = folder.path / "stdout.txt";
    const auto err = folder.path / "stderr.txt";
    const std::string command = std::string ("'") + HALVORIN_TUNER_PATH + "' " + arguments + " > '" + out.string() + "' 2> '"
                                + err.string() + "'";
    const int status = std::system (command.c_str());
    Run run;
    // WIFEXITED and WEXITSTATUS decode the wait status that std::system returns.
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    std::istringstream lines (readText (out));
    for (std::string line; std::getline (lines, line);)
        run.lines.push_back (line);
    run.errors = readText (err);
    return run;
}

/** 0.4 s of silence, then an E1 string 12 cents sharp with its second partial
    6 dB above the first, ringing to the end of the file. */
std::vector<float> pluckedE1 (double rateHz, double seconds)
{
    // The sample count is seconds × rate, rounded. For example, 2.0 s at 44100 Hz gives 88200
    // zeros before the pluck is added.
    std::vector<float> signal (static_cast<std::size_t> (std::llround (seconds * rateHz)), 0.0f);
    PluckedString string;
    string.firstPartialHz = noteHz (28, 12.0);
    string.secondPartialDb = 6.0;
    string.inharmonicity = 2.0e-4;
    string.decaySeconds = 2.0;
    string.startSeconds = 0.4;
    addPluck (signal, string, rateHz);
    return signal;
}

std::string floatWav (const TempFolder& folder, const std::string& name, const std::vector<float>& signal, double rateHz)
{
    WavLayout layout;
    // Audio format 3 with 32 bits gives a float WAV. The sample rate is truncated to an integer.
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    layout.sampleRateHz = static_cast<std::uint32_t> (rateHz);
    return folder.write (name, makeWav (layout, floatSamples (signal)));
}

// One parsed reading. For a "-" line, frequencyHz and cents stay 0.
struct Line
{
    double seconds = 0.0;
    std::string note;        // "-" for no note
    double frequencyHz = 0.0;
    double cents = 0.0;
};

/** Digits, a point and exactly this many decimals, after a sign when signed. */
bool isDecimal (const std::string& text, std::size_t decimals, bool isSigned)
{
    // Example: "+0.4" with 1 decimal, signed, skips the sign, finds the point at 2, and has one
    // digit after it, so it passes. "0.40" fails the count, and ".5" fails because the point comes
    // first.
    std::size_t i = 0;
    if (isSigned && (text.empty() || (text[0] != '+' && text[0] != '-')))
        return false;
    i += isSigned ? 1 : 0;
    const auto point = text.find ('.', i);
    if (point == std::string::npos || point == i || text.size() - point - 1 != decimals)
        return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (k != point && ! std::isdigit (static_cast<unsigned char> (text[k])))
            return false;
    return true;
}

/** A note name: a letter, a sharp perhaps, and an octave (-1 to 9). */
bool isNoteName (const std::string& text)
{
    // "E1" and "C#-1" pass. "E10", "H2" and "E" fail, since exactly one digit must end the name.
    std::size_t i = 0;
    if (text.empty() || text[i] < 'A' || text[i] > 'G')
        return false;
    ++i;
    if (i < text.size() && text[i] == '#')
        ++i;
    if (i < text.size() && text[i] == '-')
        ++i;
    return i + 1 == text.size() && std::isdigit (static_cast<unsigned char> (text[i]));
}

/** Cuts at every two spaces; a field that holds a third space or starts with one fails later. */
std::vector<std::string> fieldsOf (const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    // Example: "1.250  E1  41.21 Hz  +0.4 cents" gives "1.250", "E1", "41.21 Hz" and "+0.4 cents".
    // A line with no double space gives one field.
    for (auto at = text.find ("  "); at != std::string::npos; at = text.find ("  ", from))
    {
        fields.push_back (text.substr (from, at - from));
        from = at + 2;
    }
    fields.push_back (text.substr (from));
    return fields;
}

bool endsWith (const std::string& text, const std::string& end)
{
    // True when text ends with end. An end longer than text gives false.
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}

/** Parses every line, failing the test on one that is not in the documented form:
    "1.250  E1  41.21 Hz  +0.4 cents" or "1.300  -". */
std::vector<Line> parseLines (const std::vector<std::string>& lines)
{
    std::vector<Line> parsed;
    for (const auto& text : lines)
    {
        const auto fields = fieldsOf (text);
        Line line;
        // Only the two forms are accepted. A bad line adds a failure but still pushes a default
        // Line, so indexes stay aligned with the output. std::stod stops at the space in "41.21
        // Hz" and reads the sign of "+0.4 cents".
        if (fields.size() == 2 && isDecimal (fields[0], 3, false) && fields[1] == "-")
            line = { std::stod (fields[0]), "-", 0.0, 0.0 };
        else if (fields.size() == 4 && isDecimal (fields[0], 3, false) && isNoteName (fields[1]) && endsWith (fields[2], " Hz")
                 && isDecimal (fields[2].substr (0, fields[2].size() - 3), 2, false) && endsWith (fields[3], " cents")
                 && isDecimal (fields[3].substr (0, fields[3].size() - 6), 1, true))
            line = { std::stod (fields[0]), fields[1], std::stod (fields[2]), std::stod (fields[3]) };
        else
            ADD_FAILURE() << "a line out of form: '" << text << "'";
        parsed.push_back (line);
    }
    return parsed;
}

TEST (TunerTool, PrintsANoteEvery50msOfAFile)
{
    TempFolder folder;
    constexpr double rate = 44100.0;
    // A 2 s float file: 0.4 s of silence, then the sharp E1.
    const auto path = floatWav (folder, "e1.wav", pluckedE1 (rate, 2.0), rate);
    const double truthHz = noteHz (28, 12.0);

    for (const double referenceHz : { 440.0, 442.0 })
    {
        // The first pass gives no option, so the tool uses its default reference. The second pass
        // adds --reference 442.
        const auto run = runTuner (folder, "'" + path + "'" + (referenceHz == 440.0 ? std::string() : " --reference 442"));
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        EXPECT_EQ (run.errors, "");
        const auto lines = parseLines (run.lines);
        ASSERT_EQ (lines.size(), 40u); // 2 s of input, a line per 50 ms

        // The string is 12 cents sharp of A = 440. Raising the reference to 442 lowers that by
        // 1200·log2(442/440) ≈ 7.85 cents, to about 4.15.
        const double expectedCents = 12.0 - 1200.0 * std::log2 (referenceHz / 440.0);
        int notes = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            // Line i is printed at (i+1) × 50 ms, so the first reading is at 0.050 s.
            EXPECT_NEAR (line.seconds, 0.05 * static_cast<double> (i + 1), 1.0e-9);
            // The pluck starts at 0.4 s, so every reading up to and including 0.400 must be "-".
            if (line.seconds <= 0.4)
            {
                EXPECT_EQ (line.note, "-") << "silence at " << line.seconds << " s";
            }
            // Readings in the 0.3 s after the pluck are skipped while the detector settles. The
            // small epsilon keeps the 0.700 line among the checked ones.
            if (line.seconds < 0.4 + 0.3 - 1.0e-9)
                continue;
            // settled: the detector's cent, plus the printed roundings (0.005 Hz, 0.05 cent)
            ASSERT_EQ (line.note, "E1") << line.seconds << " s";
            // The tolerance is one cent of the true frequency plus the 0.005 Hz print rounding.
            // For about 41.2 Hz, one cent is about 0.024 Hz.
            EXPECT_NEAR (line.frequencyHz, truthHz, truthHz * (std::pow (2.0, 1.0 / 1200.0) - 1.0) + 0.005);
            EXPECT_NEAR (line.cents, expectedCents, 1.05);
            ++notes;
        }
        // Checked readings run from 0.70 to 2.00 s: (2.00 − 0.70) / 0.05 + 1 = 27.
        EXPECT_EQ (notes, 27);
    }
}

TEST (TunerTool, ReadsStereoIntegerFilesAsTheMeanOfTheirChannels)
{
    TempFolder folder;
    constexpr double rate = 48000.0;
    // the note on the left, silence on the right: the mean is the note at -6 dB
    const auto note = pluckedE1 (rate, 1.5);
    std::vector<int> samples;
    for (float x : note)
    {
        // The samples are scaled to 16-bit integers and interleaved with a zero for the right
        // channel.
        samples.push_back (static_cast<int> (std::lround (x * 32767.0)));
        samples.push_back (0);
    }
    WavLayout layout;
    layout.numChannels = 2;
    layout.sampleRateHz = 48000;
    const auto path = folder.write ("stereo.wav", makeWav (layout, int16Samples (samples)));

    const auto run = runTuner (folder, "'" + path + "'");
    ASSERT_EQ (run.exitCode, 0) << run.errors;
    const auto lines = parseLines (run.lines);
    // 1.5 s of input at one line per 50 ms gives 30 lines.
    ASSERT_EQ (lines.size(), 30u);
    EXPECT_EQ (lines.back().note, "E1");
    // Halving the level leaves the pitch alone, so the reading is still 12 cents sharp at the
    // default reference.
    EXPECT_NEAR (lines.back().cents, 12.0, 1.05);
}

TEST (TunerTool, RefusesBadCommandLinesAndBadFilesWithTheRenderersExitCodes)
{
    TempFolder folder;
    // A valid half-second file, so the option cases fail on their options and not on the input.
    const auto good = floatWav (folder, "good.wav", pluckedE1 (44100.0, 0.5), 44100.0);
    const auto notWav = folder.write ("text.wav", textBytes ("just some text, no RIFF here"));
    WavLayout eightBit;
    eightBit.bitsPerSample = 8;
    // An 8-bit layout whose data is 100 bytes of value 128.
    const auto unsupported = folder.write ("eight.wav", makeWav (eightBit, Bytes (100, 128)));
    // A float file of 4410 zeros with one NaN at index 3000. The refusal must name frame 3000.
    const auto nanFile = folder.write ("nan.wav", [] {
        WavLayout layout;
        layout.audioFormat = 3;
        layout.bitsPerSample = 32;
        std::vector<float> values (4410, 0.0f);
        values[3000] = std::nanf ("");
        return makeWav (layout, floatSamples (values));
    }());

    struct Case { const char* what; std::string arguments; int exitCode; const char* message; };
    // The cases expect exit 2 for command-line faults and 1 for unreadable or unsupported files.
    const Case cases[] = {
        { "no arguments", "", 2, "no input file given" },
        { "unknown option", "'" + good + "' --fast", 2, "unknown option '--fast'" },
        { "reference too low", "'" + good + "' --reference 400", 2, "--reference must be a pitch from 415 to 466 Hz" },
        { "reference too high", "'" + good + "' --reference 467", 2, "--reference must be a pitch from 415 to 466 Hz" },
        { "reference not a number", "'" + good + "' --reference 440Hz", 2, "not '440Hz'" },
        { "reference missing", "'" + good + "' --reference", 2, "--reference needs a pitch in Hz" },
        { "two inputs", "'" + good + "' '" + good + "'", 2, "one input file only" },
        { "missing file", "'" + (folder.path / "none.wav").string() + "'", 1, "the file cannot be read" },
        { "not a WAV file", "'" + notWav + "'", 1, "the file is not a WAV file" },
        { "8-bit samples", "'" + unsupported + "'", 1, "samples of 8 bits are not supported" },
        { "a sample that is no number", "'" + nanFile + "'", 1, "not a finite number (frame 3000)" },
    };
    for (const auto& c : cases)
    {
        const auto run = runTuner (folder, c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.what;
        // Every refusal must print no readings on stdout and must put "halvorin-tuner: " and the
        // case's message on stderr.
        EXPECT_TRUE (run.lines.empty()) << c.what << ": printed readings";
        EXPECT_NE (run.errors.find (std::string ("halvorin-tuner: ")), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_NE (run.errors.find (c.message), std::string::npos) << c.what << ": " << run.errors;
    }

    // --help exits 0, and its first stdout line is the usage text.
    const auto help = runTuner (folder, "--help");
    EXPECT_EQ (help.exitCode, 0);
    ASSERT_FALSE (help.lines.empty());
    EXPECT_EQ (help.lines.front(), "usage: halvorin-tuner IN.wav [--reference HZ] [--help]");
}

} // namespace
