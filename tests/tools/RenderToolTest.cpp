// halvorin-render run as a user runs it: its file lines up with the input and rings
// out for the tail the plug-in reports.

#include "cabinet/WavFixtures.h"
#include "host/FloatWav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using halvorin::fixtures::TempFolder;
using halvorin::test::FloatWav;

struct Render
{
    int exitCode = -1;
    std::string printed; // stdout
    FloatWav output;
};

/** Writes the input, renders it with the arguments, reads the output back. */
Render render (const TempFolder& folder, const FloatWav& input, const std::string& arguments)
{
    const auto in = (folder.path / "in.wav").string();
    const auto out = (folder.path / "out.wav").string();
    const auto printed = (folder.path / "stdout.txt").string();
    Render run;
    if (! halvorin::test::writeFloatWav (in, input))
        return run;
    const auto command = std::string ("'") + HALVORIN_RENDER_PATH + "' -i '" + in + "' -o '" + out + "' " + arguments + " > '"
                         + printed + "'";
    const int status = std::system (command.c_str());
    run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    std::ifstream text (printed);
    std::stringstream all;
    all << text.rdbuf();
    run.printed = all.str();
    halvorin::test::readFloatWav (out, run.output);
    return run;
}

FloatWav silence (int rateHz, int frames)
{
    FloatWav wav;
    wav.sampleRateHz = rateHz;
    wav.channels.assign (2, std::vector<float> (static_cast<size_t> (frames), 0.0f));
    return wav;
}

float peakOf (const std::vector<float>& samples, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min (to, samples.size()); ++i)
        peak = std::max (peak, std::fabs (samples[i]));
    return peak;
}

const char* const modulesOff = "--set gateOn=Off --set ampOn=Off --set geqOn=Off --set cabOnA=Off --set cabOnB=Off";
} // namespace

// The plug-in's latency is taken out: a click sits at the same frame in both files,
// with the oversampling on or off, at any rate.
TEST (RenderTool, AClickLandsAtItsOwnFrame)
{
    struct Case { int rateHz; const char* extra; };
    for (const auto c : { Case { 44100, "" }, Case { 48000, "--set hiq=On" }, Case { 96000, "--set limOn=Off" } })
    {
        SCOPED_TRACE (std::to_string (c.rateHz) + " Hz " + c.extra);
        TempFolder folder;
        auto click = silence (c.rateHz, c.rateHz / 2);
        click.channels[0][5000] = click.channels[1][5000] = 0.25f;
        const auto run = render (folder, click, std::string (modulesOff) + " " + c.extra);
        ASSERT_EQ (run.exitCode, 0);
        ASSERT_EQ (run.output.channels.size(), 2u);
        for (const auto& channel : run.output.channels)
        {
            const auto peak = std::max_element (channel.begin(), channel.end(), [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
            EXPECT_EQ (peak - channel.begin(), 5000);
            EXPECT_GT (std::fabs (*peak), 0.1f);
        }
    }
}

// Through the default rig a short note rings on in the cabinet after the input ends:
// the file runs on for the reported tail, holds that decay, and ends when it is over.
TEST (RenderTool, TheFileRunsOnForTheTailAndKeepsTheDecay)
{
    constexpr int rateHz = 48000;
    constexpr int noteFrames = 4800;
    TempFolder folder;
    auto note = silence (rateHz, noteFrames);
    for (int i = 0; i < noteFrames; ++i)
        note.channels[0][static_cast<size_t> (i)] = note.channels[1][static_cast<size_t> (i)] =
            static_cast<float> (0.4 * std::sin (2.0 * M_PI * 110.0 * i / rateHz));
    const auto run = render (folder, note, "");
    ASSERT_EQ (run.exitCode, 0);

    std::smatch told;
    ASSERT_TRUE (std::regex_search (run.printed, told, std::regex ("the input's ([0-9]+) and a tail of ([0-9]+)"))) << run.printed;
    const auto tail = std::stoul (told[2].str());
    EXPECT_EQ (std::stoul (told[1].str()), static_cast<unsigned long> (noteFrames));
    // the default cabinet's response is 4096 taps at 48 kHz, and the latency rings out too
    EXPECT_GT (tail, 4096u);
    const auto& left = run.output.channels.at (0);
    ASSERT_EQ (left.size(), noteFrames + tail);

    const float notePeak = peakOf (left, 0, noteFrames);
    ASSERT_GT (notePeak, 0.01f);
    // right after the input ends the cabinet still sounds; by the end of the file it is over
    std::printf ("note peak %.4f, after the input %.4f, at the end %.6f\n", static_cast<double> (notePeak),
                 static_cast<double> (peakOf (left, noteFrames, noteFrames + 240)), static_cast<double> (peakOf (left, left.size() - 480, left.size())));
    // (measured: 0.45 of the note's peak in the first 5 ms after it, -70 dB in the last 10 ms)
    EXPECT_GT (peakOf (left, noteFrames, noteFrames + 240), 0.1f * notePeak);
    EXPECT_LT (peakOf (left, left.size() - 480, left.size()), 1.0e-3f * notePeak);
}
