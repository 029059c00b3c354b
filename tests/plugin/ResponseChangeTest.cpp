// Cabinet and user-response changes while a tone plays: the old and the new
// responses are crossfaded, so the output never steps harder than the steady tone.

#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/SampleSteps.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <iostream>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
constexpr double rateHz = 48000.0;
constexpr int blockSamples = 256;
constexpr int timerPeriodSamples = 2400; // the processor's 50 ms timer
constexpr int settleSamples = 24000;     // every ramp and fade of the chain is over by then
constexpr int measureSamples = 4800;

using Step = std::function<void (HalvorinBassAmpAudioProcessor&)>;

/** Both outputs, where the first step was applied (and each of them), and the
    allocations counted inside processBlock. */
struct Run
{
    std::vector<float> left, right;
    size_t firstStep = 0;
    long allocations = 0;
    std::vector<size_t> stepTimes;
};

/** A 110 Hz sine on both inputs of a stereo processor at default settings, with
    `first` applied before the tone starts and each of `steps` applied one timer
    period after the other, each followed by the timer's work: at once, or
    tickDelaySamples later (the blocks in between run as they would before the
    message thread's next tick). */
Run run (const std::vector<Step>& first, const std::vector<Step>& steps, size_t tickDelaySamples = 0)
{
    auto processor = makePreparedProcessor (2, 2, rateHz, blockSamples);
    for (const auto& step : first)
        step (*processor);
    processor->finishResponseWork();

    const size_t wanted = static_cast<size_t> (2 * settleSamples) + steps.size() * static_cast<size_t> (timerPeriodSamples);
    const size_t total = (wanted + blockSamples - 1) / blockSamples * blockSamples;
    Run out { std::vector<float> (total), std::vector<float> (total), static_cast<size_t> (settleSamples), 0, {} };
    juce::AudioBuffer<float> buffer (2, blockSamples);
    juce::MidiBuffer midi;
    size_t nextStep = out.firstStep, applied = 0;
    constexpr size_t noTick = std::numeric_limits<size_t>::max();
    size_t tickAt = noTick;
    for (size_t t = 0; t < total; t += blockSamples)
    {
        if (t >= tickAt)
        {
            processor->finishResponseWork();
            tickAt = noTick;
        }
        if (applied < steps.size() && t >= nextStep)
        {
            steps[applied++](*processor);
            out.stepTimes.push_back (t);
            if (tickDelaySamples == 0)
                processor->finishResponseWork();
            else
                tickAt = t + tickDelaySamples;
            nextStep += timerPeriodSamples;
        }
        fillSine (buffer.getWritePointer (0), blockSamples, t, 110.0, rateHz, 0.3);
        buffer.copyFrom (1, 0, buffer, 0, 0, blockSamples);
        {
            ScopedAllocationCount count;
            processor->processBlock (buffer, midi);
            out.allocations += count.count();
        }
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSamples, out.left.begin() + static_cast<long> (t));
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSamples, out.right.begin() + static_cast<long> (t));
    }
    return out;
}

double largestStepOfBoth (const Run& r, size_t from, size_t to)
{
    return std::max (largestStep (r.left, from, to), largestStep (r.right, from, to));
}

/** A response of one tap that makes up for the convolver's output scaling: the
    stage passes the signal as it is, so a change of level is the hand-over's own. */
juce::File writeUnityResponse()
{
    const auto file = juce::File::createTempFile (".wav");
    juce::AudioBuffer<float> response (1, 64);
    response.clear();
    response.setSample (0, 0, static_cast<float> (1.0 / IrConvolver::outputGain));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rateHz, 1, 32, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    return file;
}

/** A response file of decaying partials, in a temporary file. */
juce::File writeResponse (std::initializer_list<std::pair<double, double>> partialsHzAndLevel, double decaySamples)
{
    const auto file = juce::File::createTempFile (".wav");
    constexpr int length = 3000;
    juce::AudioBuffer<float> response (1, length);
    for (int n = 0; n < length; ++n)
    {
        double x = 0.0;
        for (auto [hz, level] : partialsHzAndLevel)
            x += level * std::sin (2.0 * 3.141592653589793 * hz * n / rateHz);
        response.setSample (0, n, static_cast<float> (x * std::exp (-n / decaySamples)));
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rateHz, 1, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (response, 0, length);
    return file;
}

Step set (int index, float value)
{
    return [=] (HalvorinBassAmpAudioProcessor& p) { p.setParameter (index, value); };
}

Step useResponse (const juce::File& file)
{
    return [=] (HalvorinBassAmpAudioProcessor& p) { p.setIrPath (file == juce::File() ? juce::String() : file.getFullPathName()); };
}

Step useChannel (int channel)
{
    return [=] (HalvorinBassAmpAudioProcessor& p) { p.selectChannel (channel); };
}

/** The lowest level of samples [from, to) of both outputs, as the power of short
    windows (a period of the sine) a hop apart, in dB. */
double lowestLevelDb (const Run& r, size_t from, size_t to)
{
    constexpr size_t window = 436, hop = 32;
    double lowest = std::numeric_limits<double>::infinity();
    for (size_t start = from; start + window <= std::min (to, r.left.size()); start += hop)
    {
        double power = 0.0;
        for (size_t t = start; t < start + window; ++t)
            power += static_cast<double> (r.left[t]) * r.left[t] + static_cast<double> (r.right[t]) * r.right[t];
        lowest = std::min (lowest, 10.0 * std::log10 (power / (2.0 * window) + 1e-30));
    }
    return lowest;
}
} // namespace

TEST (ResponseChange, CabinetAndUserResponseChangesStepNoMoreThanTheSteadySine)
{
    // The largest sample-to-sample step from the first change on stays within 1.5
    // times the largest steady step of every setting passed through, each measured
    // once the chain has settled with that setting from the start.
    const auto warm = writeResponse ({ { 90.0, 0.6 }, { 700.0, 0.3 } }, 200.0);
    const auto bright = writeResponse ({ { 150.0, 0.3 }, { 2500.0, 0.5 } }, 120.0);

    std::vector<Step> drag;
    for (int i = 1; i <= 12; ++i)
    {
        // from near the edge to the cap and from close to far, one rebuild per step
        drag.push_back (set (micAxisA, 0.11f + 0.033f * static_cast<float> (i)));
        drag.push_back (set (micDistanceA, 0.08f * static_cast<float> (i)));
    }

    struct Case
    {
        const char* what;
        std::vector<Step> first, steps;
    };
    const Case cases[] = {
        { "microphone type", {}, { set (micTypeA, 1.0f) } },
        { "cabinet type", {}, { set (cabTypeA, 0.0f) } },
        { "microphone dragged", {}, drag },
        { "cabinet switched off and on", {}, { set (cabOnA, 0.0f), set (cabOnB, 0.0f), set (cabOnA, 1.0f) } },
        { "user response loaded", {}, { useResponse (warm) } },
        { "user response changed", { useResponse (warm) }, { useResponse (bright) } },
        { "user response removed", { useResponse (bright) }, { useResponse ({}) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        double steady = 0.0;
        auto setting = c.first;
        for (size_t k = 0; k <= c.steps.size(); ++k)
        {
            if (k > 0)
                setting.push_back (c.steps[k - 1]);
            const auto settled = run (setting, {});
            steady = std::max (steady, largestStepOfBoth (settled, settled.left.size() - measureSamples, settled.left.size()));
        }

        const auto changed = run (c.first, c.steps);
        const double during = largestStepOfBoth (changed, changed.firstStep, changed.left.size());
        EXPECT_LE (during, 1.5 * steady);
        EXPECT_EQ (changed.allocations, 0);
        std::cout << c.what << ": largest step " << during / steady << " x the steady sine's\n";
    }
    warm.deleteFile();
    bright.deleteFile();
}

TEST (ResponseChange, AResponseThatGoesOrComesBackHandsOverWithoutAStepOrADip)
{
    // The timer's tick comes half a period after each change, as it may in a host,
    // so the blocks before it show what the audio thread does on its own. From the
    // change measured on, the largest sample-to-sample step stays within 1.5 times
    // the steady sine's, and the level never falls more than 1 dB below both the
    // steady level before that change and the one after it. The limiter is off: its
    // release after a loud setting would show as a dip of its own.
    const auto unity = writeUnityResponse();
    const auto missing = unity.getSiblingFile ("no-such-response-" + juce::String (juce::Random::getSystemRandom().nextInt64()) + ".wav");
    constexpr size_t tickDelay = timerPeriodSamples / 2;
    const auto limiterOff = set (limOn, 0.0f);

    struct Case
    {
        const char* what;
        std::vector<Step> first, steps;
        size_t measuredStep;
    };
    const Case cases[] = {
        // a cabinet that played, switched off, changed and switched on again comes back
        // on the responses of its new settings, not on the ones it played before
        { "cabinet changed while both microphones are off, then one turned on", { limiterOff },
          { set (cabOnA, 0.0f), set (cabOnB, 0.0f), set (cabTypeA, 0.0f), set (micTypeA, 1.0f), set (cabOnA, 1.0f) }, 4 },
        // a response that goes fades to the signal without it
        { "user response cleared", { limiterOff, useResponse (unity) }, { useResponse ({}) }, 0 },
        { "user response file missing", { limiterOff, useResponse (unity) }, { useResponse (missing) }, 0 },
        { "channel whose response file is missing",
          { useChannel (PresetSlot::channelB), limiterOff, useResponse (missing), useChannel (PresetSlot::channelA), limiterOff, useResponse (unity) },
          { useChannel (PresetSlot::channelB) }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto earlier = c.first, all = c.first;
        earlier.insert (earlier.end(), c.steps.begin(), c.steps.begin() + static_cast<long> (c.measuredStep));
        all.insert (all.end(), c.steps.begin(), c.steps.end());
        const auto before = run (earlier, {});
        const auto after = run (all, {});
        const size_t end = before.left.size();
        const double steady = std::max (largestStepOfBoth (before, end - measureSamples, end), largestStepOfBoth (after, end - measureSamples, end));
        const double quieter = std::min (lowestLevelDb (before, end - measureSamples, end), lowestLevelDb (after, end - measureSamples, end));

        const auto changed = run (c.first, c.steps, tickDelay);
        const size_t from = changed.stepTimes[c.measuredStep];
        const double step = largestStepOfBoth (changed, from, changed.left.size());
        const double dip = quieter - lowestLevelDb (changed, from, changed.left.size());
        EXPECT_LE (step, 1.5 * steady);
        EXPECT_LE (dip, 1.0);
        EXPECT_EQ (changed.allocations, 0);
        std::cout << c.what << ": largest step " << step / steady << " x the steady sine's, level at most " << dip
                  << " dB below the quieter steady level\n";
    }
    unity.deleteFile();
}
