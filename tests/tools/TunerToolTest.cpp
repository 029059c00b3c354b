// halvorin-tuner run as a user runs it, on WAV files the test writes.

#include "cabinet/WavFixtures.h"
#include "support/PluckedString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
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

struct Run
{
    int exitCode = -1;
    std::vector<std::string> lines; // stdout
    std::string errors;             // stderr
};

std::string readText (const std::filesystem::path& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Run runTuner (const TempFolder& folder, const std::string& arguments)
{
    const auto out = folder.path / "stdout.txt";
    const auto err = folder.path / "stderr.txt";
    const std::string command = std::string ("'") + HALVORIN_TUNER_PATH + "' " + arguments + " > '" + out.string() + "' 2> '"
                                + err.string() + "'";
    const int status = std::system (command.c_str());
    Run run;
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
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    layout.sampleRateHz = static_cast<std::uint32_t> (rateHz);
    return folder.write (name, makeWav (layout, floatSamples (signal)));
}

struct Line
{
    double seconds = 0.0;
    std::string note;        // "-" for no note
    double frequencyHz = 0.0;
    double cents = 0.0;
};

/** Parses every line, failing the test on one that is not in the documented form. */
std::vector<Line> parseLines (const std::vector<std::string>& lines)
{
    const std::regex noteLine (R"(^(\d+\.\d{3})  ([A-G]#?-?\d)  (\d+\.\d{2}) Hz  ([+-]\d+\.\d) cents$)");
    const std::regex quietLine (R"(^(\d+\.\d{3})  -$)");
    std::vector<Line> parsed;
    for (const auto& text : lines)
    {
        std::smatch match;
        Line line;
        if (std::regex_match (text, match, noteLine))
            line = { std::stod (match[1]), match[2], std::stod (match[3]), std::stod (match[4]) };
        else if (std::regex_match (text, match, quietLine))
            line = { std::stod (match[1]), "-", 0.0, 0.0 };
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
    const auto path = floatWav (folder, "e1.wav", pluckedE1 (rate, 2.0), rate);
    const double truthHz = noteHz (28, 12.0);

    for (const double referenceHz : { 440.0, 442.0 })
    {
        const auto run = runTuner (folder, "'" + path + "'" + (referenceHz == 440.0 ? std::string() : " --reference 442"));
        ASSERT_EQ (run.exitCode, 0) << run.errors;
        EXPECT_EQ (run.errors, "");
        const auto lines = parseLines (run.lines);
        ASSERT_EQ (lines.size(), 40u); // 2 s of input, a line per 50 ms

        const double expectedCents = 12.0 - 1200.0 * std::log2 (referenceHz / 440.0);
        int notes = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            EXPECT_NEAR (line.seconds, 0.05 * static_cast<double> (i + 1), 1.0e-9);
            if (line.seconds <= 0.4)
            {
                EXPECT_EQ (line.note, "-") << "silence at " << line.seconds << " s";
            }
            if (line.seconds < 0.4 + 0.3 - 1.0e-9)
                continue;
            // settled: the detector's cent, plus the printed roundings (0.005 Hz, 0.05 cent)
            ASSERT_EQ (line.note, "E1") << line.seconds << " s";
            EXPECT_NEAR (line.frequencyHz, truthHz, truthHz * (std::pow (2.0, 1.0 / 1200.0) - 1.0) + 0.005);
            EXPECT_NEAR (line.cents, expectedCents, 1.05);
            ++notes;
        }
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
    ASSERT_EQ (lines.size(), 30u);
    EXPECT_EQ (lines.back().note, "E1");
    EXPECT_NEAR (lines.back().cents, 12.0, 1.05);
}

TEST (TunerTool, RefusesBadCommandLinesAndBadFilesWithTheRenderersExitCodes)
{
    TempFolder folder;
    const auto good = floatWav (folder, "good.wav", pluckedE1 (44100.0, 0.5), 44100.0);
    const auto notWav = folder.write ("text.wav", textBytes ("just some text, no RIFF here"));
    WavLayout eightBit;
    eightBit.bitsPerSample = 8;
    const auto unsupported = folder.write ("eight.wav", makeWav (eightBit, Bytes (100, 128)));
    const auto nanFile = folder.write ("nan.wav", [] {
        WavLayout layout;
        layout.audioFormat = 3;
        layout.bitsPerSample = 32;
        std::vector<float> values (4410, 0.0f);
        values[3000] = std::nanf ("");
        return makeWav (layout, floatSamples (values));
    }());

    struct Case { const char* what; std::string arguments; int exitCode; const char* message; };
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
        EXPECT_TRUE (run.lines.empty()) << c.what << ": printed readings";
        EXPECT_NE (run.errors.find (std::string ("halvorin-tuner: ")), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_NE (run.errors.find (c.message), std::string::npos) << c.what << ": " << run.errors;
    }

    const auto help = runTuner (folder, "--help");
    EXPECT_EQ (help.exitCode, 0);
    ASSERT_FALSE (help.lines.empty());
    EXPECT_EQ (help.lines.front(), "usage: halvorin-tuner IN.wav [--reference HZ] [--help]");
}

} // namespace
