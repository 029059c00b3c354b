// What a musician hears as "the plug-in broke my project": bad samples, bad
// values, responses that do not load, writes from other threads, and output
// that the host cannot line up. Each test shows one such fault staying away.

#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/SampleSteps.h"
#include "support/SineMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <thread>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
// the limiter's output ceiling, -0.1 dB, plus float rounding
constexpr float limiterCeiling = 0.98855311f + 1e-6f;

/** The largest magnitude of samples [from, to) of every channel; infinity for a non-finite one. */
float peakOf (const std::vector<std::vector<float>>& channels, size_t from = 0, size_t to = 0)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
    {
        const auto end = channel.begin() + static_cast<std::ptrdiff_t> (to == 0 ? channel.size() : std::min (to, channel.size()));
        for (auto sample = channel.begin() + static_cast<std::ptrdiff_t> (from); sample < end; ++sample)
            peak = std::isfinite (*sample) ? std::max (peak, std::fabs (*sample)) : infinity;
    }
    return peak;
}

bool allFinite (const std::vector<std::vector<float>>& channels)
{
    for (const auto& channel : channels)
        for (float x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}

/** A bass line's worth of signal: two low partials, half scale. */
std::vector<float> bassSignal (int numSamples, double rateHz)
{
    auto signal = sine (numSamples, 55.0, rateHz, 0.35f);
    const auto upper = sine (numSamples, 165.0, rateHz, 0.15f);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += upper[i];
    return signal;
}

juce::File writeWav (const juce::File& file, const std::vector<float>& samples, double rateHz, int bits)
{
    file.deleteFile();
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));
    buffer.copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rateHz, 1, bits, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** A scratch folder that goes away with the test. */
struct TempFolder
{
    juce::File folder = juce::File::createTempFile ("robustness");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File operator/ (const char* name) const { return folder.getChildFile (name); }
};
} // namespace

//==============================================================================
TEST (Robustness, NaNAndInfiniteInputSamplesAreReadAsSilenceAndTheRigPlaysOn)
{
    const auto clean = bassSignal (48000, 48000.0);
    auto reference = makePreparedProcessor (2, 2, 48000.0, 256);
    const auto referenceOut = process (*reference, { clean, clean }, 256);
    const size_t nextBlock = (24001 / 256 + 1) * 256;

    for (const float bad : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (bad);
        auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
        auto left = clean;
        auto right = clean;
        left[24000] = bad; // one sample at 0.5 s, as a damaged recording has
        right[24001] = bad;
        const auto out = process (*processor, { left, right }, 256);

        EXPECT_TRUE (allFinite (out));
        // the block after the bad sample already sounds as the clean signal does
        const float referencePeak = peakOf (referenceOut, nextBlock, nextBlock + 256);
        ASSERT_GT (referencePeak, 0.005f);
        EXPECT_NEAR (peakOf (out, nextBlock, nextBlock + 256), referencePeak, 0.1f * referencePeak);
        EXPECT_NEAR (peakOf (out, 47000), peakOf (referenceOut, 47000), 0.1f * referencePeak);
        EXPECT_EQ (processor->getGuardEventCount(), 0); // the input was mended before the chain saw it
    }
}

TEST (Robustness, AnOutputBeyondAnyMusicalLevelClearsTheBlockAndResetsEveryModuleWithoutAllocating)
{
    // no amp to saturate and no limiter to tame it: a finite input of absurd size
    // reaches the output and fills the cabinet's and equaliser's histories
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    processor->setParameter (ampOn, 0.0f);
    processor->setParameter (limOn, 0.0f);
    processor->prepareToPlay (48000.0, 256);

    const auto signal = bassSignal (256, 48000.0);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    auto run = [&] (float spike) {
        block.copyFrom (0, 0, signal.data(), 256);
        block.copyFrom (1, 0, signal.data(), 256);
        block.setSample (0, 100, spike);
        ScopedAllocationCount count;
        processor->processBlock (block, midi);
        EXPECT_EQ (count.count(), 0);
    };

    for (int i = 0; i < 8; ++i)
        run (signal[100]);
    const float steadyPeak = block.getMagnitude (0, 0, 256);
    ASSERT_GT (steadyPeak, 0.001f);
    ASSERT_EQ (processor->getGuardEventCount(), 0);

    run (1.0e30f);
    EXPECT_EQ (processor->getGuardEventCount(), 1);
    EXPECT_EQ (block.getMagnitude (0, 0, 256), 0.0f);
    EXPECT_EQ (block.getMagnitude (1, 0, 256), 0.0f);

    // the next block starts from clean state: nothing of the spike rings on
    for (int i = 0; i < 8; ++i)
    {
        run (signal[100]);
        EXPECT_LE (block.getMagnitude (0, 0, 256), 2.0f * steadyPeak) << "block " << i;
    }
    EXPECT_EQ (processor->getGuardEventCount(), 1);
}

//==============================================================================
// Values from hosts, the renderer's --set, presets and host state.
TEST (Robustness, OutOfRangeValuesAreLimitedAndKeepTheOutputFiniteAndUnderTheLimiterCeiling)
{
    struct Case { int index; float value; float stored; };
    const Case cases[] = {
        { ampLow, 2.0f, 1.0f },       { ampHigh, 1.2f, 1.0f },      { ampMidHigh, -1.0f, 0.0f },
        { geqLevel62, 1.0e6f, 1.0f }, { micRatio, 1.0e30f, 1.0f },  { inputVol, 1.0e30f, 1.0f },
        { ampGain, -1.0e30f, 0.0f },  { ampMidLowFreq, 7.0f, 1.0f }, { outputVol, 5.0f, 1.0f },
        { dryWet, -3.0f, 0.0f },      { ampVol, infinity, -1.0f },       { ampLow, notANumber, -1.0f },
        { micDistanceA, -infinity, -1.0f }, // -1: not stored, the default stays
    };
    for (const auto& c : cases)
    {
        const auto& info = parameterTable()[static_cast<size_t> (c.index)];
        SCOPED_TRACE (std::string (info.id) + " = " + std::to_string (c.value));
        auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
        processor->setParameter (c.index, c.value);
        EXPECT_EQ (processor->getParameter (c.index), c.stored < 0.0f ? info.defaultValue : c.stored);
        EXPECT_EQ (processor->getCurrentValue (c.index), processor->getParameter (c.index));

        const auto in = bassSignal (24000, 48000.0);
        const auto out = process (*processor, { in, in }, 256);
        EXPECT_TRUE (allFinite (out));
        EXPECT_LE (peakOf (out), limiterCeiling);
        EXPECT_EQ (processor->getGuardEventCount(), 0);
    }
}

TEST (Robustness, PresetsAndHostStateWithOutOfRangeValuesAreLimitedOrLeftOut)
{
    auto source = makePreparedProcessor (2, 2, 48000.0, 256);
    source->setParameter (ampMidHigh, 0.25f);
    auto preset = source->createPatch (PatchKind::preset);
    ASSERT_NE (preset, nullptr);
    auto setText = [] (juce::XmlElement& document, const char* id, const char* text) {
        for (auto* element : document.getChildByName ("properties")->getChildIterator())
            if (element->getStringAttribute ("property") == id)
            {
                element->deleteAllTextElements();
                element->addTextElement (text);
                return true;
            }
        return false;
    };
    auto hostState = source->createPatch (PatchKind::hostState);
    auto editFirstChannel = [&] (const char* id, const char* text) {
        auto* channel = hostState->getChildByName ("properties")->getChildByName ("Preset")->getChildByName ("Channel");
        for (auto* element : channel->getChildIterator())
            if (element->getStringAttribute ("property") == id)
            {
                element->deleteAllTextElements();
                element->addTextElement (text);
            }
    };
    ASSERT_NE (preset->getChildByName ("properties"), nullptr);

    struct Case { const char* id; const char* text; float stored; };
    const Case cases[] = {
        { "ampLow", "2.0", 1.0f },        // NaN output before
        { "micRatio", "1e30", 1.0f },     // +568 dBFS before
        { "geqLevel62", "-4", 0.0f },
        { "ampMidHigh", "1e39", 0.25f },  // no float holds it: the value there stays
        { "ampMidHigh", "inf", 0.25f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " = " + c.text);
        const int index = parameterIndexForId (c.id);
        ASSERT_GE (index, 0);

        auto presetCopy = std::make_unique<juce::XmlElement> (*preset);
        ASSERT_TRUE (setText (*presetCopy, c.id, c.text));
        auto fromPreset = makePreparedProcessor (2, 2, 48000.0, 256);
        fromPreset->setParameter (ampMidHigh, 0.25f);
        fromPreset->loadPatch (std::move (presetCopy), PatchKind::preset);
        EXPECT_EQ (fromPreset->getParameter (index), c.stored);

        editFirstChannel (c.id, c.text);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*hostState, state);
        auto fromState = makePreparedProcessor (2, 2, 48000.0, 256);
        fromState->setParameter (ampMidHigh, 0.25f);
        fromState->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (fromState->getParameter (index), c.stored);

        const auto in = bassSignal (12000, 48000.0);
        for (auto* processor : { fromPreset.get(), fromState.get() })
        {
            const auto out = process (*processor, { in, in }, 256);
            EXPECT_TRUE (allFinite (out));
            EXPECT_LE (peakOf (out), limiterCeiling);
        }
    }
}

// The extremes of the travel are what the modules were designed for: every
// parameter at 0 and at 1, and the tone stacks and equaliser with all their
// controls at one end, keep each amp model finite and far from the guard.
TEST (Robustness, EveryControlAtEitherEndOfItsTravelKeepsEveryAmpModelStable)
{
    const auto in = bassSignal (9600, 48000.0);
    for (const float type : { 0.0f, 0.5f, 1.0f })
    {
        // one processor per model: each case glides in from the defaults and back
        auto processor = makePreparedProcessor (2, 2, 48000.0, 480);
        processor->setParameter (limOn, 0.0f); // the limiter would hide a blow-up
        processor->setParameter (ampType, type);
        processor->prepareToPlay (48000.0, 480);

        auto check = [&] (const std::vector<std::pair<int, float>>& values, const std::string& name) {
            SCOPED_TRACE (name + ", model " + std::to_string (type));
            for (auto [index, value] : values)
                processor->setParameter (index, value);
            const auto out = process (*processor, { in, in }, 480);
            EXPECT_TRUE (allFinite (out));
            EXPECT_LT (peakOf (out), 100.0f);
            EXPECT_EQ (processor->getGuardEventCount(), 0);
            for (auto [index, value] : values)
                processor->setParameter (index, parameterTable()[static_cast<size_t> (index)].defaultValue);
            process (*processor, { std::vector<float> (4800, 0.0f) }, 480);
        };

        std::vector<int> controls;
        for (int index = inputVol; index <= geqLevel4K; ++index)
            if (index != ampOn && index != ampType)
                controls.push_back (index);
        for (int index : { (int) micVolA, (int) micVolB, (int) micRatio, (int) dryWet, (int) outputVol })
            controls.push_back (index);

        for (const float end : { 0.0f, 1.0f })
        {
            for (int index : controls)
                check ({ { index, end } }, std::string (parameterTable()[static_cast<size_t> (index)].id) + " at " + std::to_string (end));

            std::vector<std::pair<int, float>> all { { hiq, 1.0f } };
            for (int index = ampGain; index <= geqLevel4K; ++index)
                if (index != ampCompOn && index != geqOn)
                    all.emplace_back (index, end);
            check (all, "every amp and equaliser control at " + std::to_string (end));
        }
    }
}

//==============================================================================
// A response that did not load is no response: the chain plays on without it.
TEST (Robustness, AMissingOrRefusedResponseKeepsTheRigSoundingAndSaysWhy)
{
    TempFolder scratch;
    const auto missing = scratch / "missing.wav";
    const auto refused = scratch / "refused.wav";
    refused.replaceWithText ("RIFF, but not really");
    const auto silent = writeWav (scratch / "silent.wav", std::vector<float> (256, 0.0f), 48000.0, 16);

    const auto in = bassSignal (24000, 48000.0);
    auto reference = makePreparedProcessor (2, 2, 48000.0, 256);
    const float referencePeak = peakOf (process (*reference, { in, in }, 256), 12000);
    ASSERT_GT (referencePeak, 0.005f);

    struct Case { juce::File file; const char* problem; };
    for (const auto& c : { Case { missing, "no such file" }, Case { refused, "the file is not a WAV file" }, Case { silent, "holds only silence" } })
    {
        SCOPED_TRACE (c.file.getFileName());
        auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
        processor->setIrPath (c.file.getFullPathName());
        processor->finishResponseWork();
        EXPECT_EQ (processor->getUserIrStatus(), HalvorinBassAmpAudioProcessor::UserIrStatus::failed);
        EXPECT_TRUE (processor->getUserIrProblem().startsWith (c.problem)) << processor->getUserIrProblem();
        EXPECT_FALSE (processor->isUserIrActive());
        EXPECT_EQ (processor->getIrPath(), c.file.getFullPathName()); // kept for the menu and a later load

        const auto out = process (*processor, { in, in }, 256);
        EXPECT_NEAR (peakOf (out, 12000), referencePeak, 0.05f * referencePeak);

        // the same through a preparation, as when a project opens
        processor->prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor->getUserIrStatus(), HalvorinBassAmpAudioProcessor::UserIrStatus::failed);
        EXPECT_GT (peakOf (process (*processor, { in, in }, 256), 12000), 0.5f * referencePeak);
    }

    // While the file is missing it is looked for at most once a second (the message
    // thread's ticks look for nothing); once it appears it loads at the next look,
    // and the stage sounds.
    using Clock = std::chrono::steady_clock;
    const auto tickFor = [] (HalvorinBassAmpAudioProcessor& p, Clock::duration length, auto until) {
        for (const auto end = Clock::now() + length; Clock::now() < end && ! until();)
        {
            p.timerCallback();
            std::this_thread::sleep_for (std::chrono::milliseconds (HalvorinBassAmpAudioProcessor::timerPeriodMs));
        }
    };
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    processor->setIrPath (missing.getFullPathName());
    processor->finishResponseWork();
    ASSERT_EQ (processor->getUserIrStatus(), HalvorinBassAmpAudioProcessor::UserIrStatus::failed);
    const int accessesAfterTheLoad = processor->getResponseFileAccessCount();
    tickFor (*processor, std::chrono::milliseconds (2100), [] { return false; });
    // two looks in 2.1 s (one more should a loaded machine let the first come late)
    const int looks = processor->getResponseFileAccessCount() - accessesAfterTheLoad;
    EXPECT_GE (looks, 1);
    EXPECT_LE (looks, 3);

    std::vector<float> response (256, 0.0f);
    response[0] = 0.5f;
    writeWav (missing, response, 48000.0, 24);
    const auto written = Clock::now();
    tickFor (*processor, std::chrono::seconds (5), [&] { return processor->getUserIrStatus() != HalvorinBassAmpAudioProcessor::UserIrStatus::failed; });
    EXPECT_LT (Clock::now() - written, std::chrono::milliseconds (1500));
    EXPECT_EQ (processor->getUserIrStatus(), HalvorinBassAmpAudioProcessor::UserIrStatus::loaded);
    EXPECT_TRUE (processor->isUserIrActive());
    EXPECT_TRUE (processor->getUserIrProblem().isEmpty());

    processor->setIrPath ({});
    processor->finishResponseWork();
    EXPECT_EQ (processor->getUserIrStatus(), HalvorinBassAmpAudioProcessor::UserIrStatus::none);
}

//==============================================================================
// A write that lands between the ramp's reading of its target and its taking of
// the restart request used to be lost: the ramp headed for the old value with no
// request left. A writer toggles the gain as fast as it can, pausing at random;
// after every block the audio thread checks, while no write is under way, that
// the ramp either heads for the value written or has a restart waiting.
TEST (Robustness, GainWritesFromAnotherThreadAreNeverLost)
{
    for (const int blockSamples : { 16, 256 })
    {
        for (const int index : { (int) outputVol, (int) dryWet, (int) inputVol })
        {
            SCOPED_TRACE (std::string (parameterTable()[static_cast<size_t> (index)].id) + ", blocks of " + std::to_string (blockSamples));
            auto processor = makePreparedProcessor (2, 2, 48000.0, blockSamples);
            switchModulesOff (*processor); // short blocks, so writes land in every part of them
            const float scale = index == inputVol ? 2.0f : 1.0f;

            std::atomic<unsigned> writeSequence { 0 }; // odd while a write is under way
            std::atomic<bool> running { true };
            long writes = 0;
            std::thread writer ([&] {
                std::mt19937 random (7u);
                std::uniform_int_distribution<int> pause (0, 400);
                while (running.load())
                {
                    writeSequence.fetch_add (1);
                    processor->setParameter (index, writes % 2 == 0 ? 0.8f : 0.2f);
                    writeSequence.fetch_add (1);
                    ++writes;
                    for (volatile int spin = pause (random); spin > 0; spin = spin - 1) {}
                }
            });

            long checks = 0, lost = 0;
            juce::AudioBuffer<float> block (2, blockSamples);
            juce::MidiBuffer midi;
            // short blocks give the most chances for a write to land badly
            // the run lasts at least its time and, on a slow (sanitized or loaded) machine,
            // until enough clean checks were made, within a hard bound
            const auto start = std::chrono::steady_clock::now();
            const auto end = start + std::chrono::milliseconds (blockSamples == 16 ? 800 : 250);
            const auto hardEnd = start + std::chrono::seconds (20);
            const auto keepGoing = [&] {
                const auto now = std::chrono::steady_clock::now();
                return now < end || (checks <= 200 && now < hardEnd);
            };
            while (keepGoing())
            {
                for (int b = 0; b < 64; ++b)
                {
                    block.clear();
                    processor->processBlock (block, midi);
                    const unsigned before = writeSequence.load();
                    if (before % 2 != 0)
                        continue;
                    const bool waiting = processor->isRampRestartRequested (index);
                    const float written = processor->getAppliedValue (index);
                    const float target = processor->getRampTarget (index);
                    if (writeSequence.load() != before)
                        continue;
                    ++checks;
                    if (! waiting && target != scale * written)
                        ++lost;
                }
            }
            running = false;
            writer.join();
            EXPECT_EQ (lost, 0) << "in " << checks << " checks over " << writes << " writes";
            EXPECT_GT (checks, 100);
        }
    }
}

//==============================================================================
// Hosts may restore state from any thread while the message thread's timer and
// the editor read the paths: under ThreadSanitizer this shows the hand-over safe.
TEST (Robustness, StateRestoredOnOneThreadWhileTheTimerAndTheEditorReadOnAnother)
{
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    std::array<juce::MemoryBlock, 2> states;
    for (size_t s = 0; s < states.size(); ++s)
    {
        auto source = makePreparedProcessor (2, 2, 48000.0, 256);
        source->setCurrentProgram (static_cast<int> (s) * 3);
        // long paths: a string's storage is freed and replaced on every restore
        source->setIrPath ("/no/such/folder/response-" + juce::String::repeatedString ("x", 200 + 50 * static_cast<int> (s)) + ".wav");
        source->setPresetPath ("Folder " + juce::String (static_cast<int> (s)) + "/" + juce::String::repeatedString ("y", 100) + ".zelp");
        source->getStateInformation (states[s]);
    }

    std::atomic<bool> running { true };
    std::thread host ([&] {
        for (int i = 0; i < 24; ++i)
        {
            const auto& state = states[static_cast<size_t> (i % 2)];
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
        running = false;
    });
    int reads = 0;
    for (int tick = 0; running.load(); ++tick)
    {
        processor->timerCallback();
        reads += processor->getIrPath().length() > 0 ? 1 : 0;
        reads += processor->getProgramName (processor->getCurrentProgram()).length() > 0 ? 1 : 0;
        reads += processor->getPresetPath().length() > 0 ? 1 : 0;
        if (tick % 8 == 0)
        {
            juce::MemoryBlock saved; // as a host saving its project meanwhile
            processor->getStateInformation (saved);
        }
    }
    host.join();
    EXPECT_GT (reads, 0);
    EXPECT_TRUE (processor->getIrPath().startsWith ("/no/such/folder/response-"));
}

//==============================================================================
// The latency is the limiter's look-ahead plus the oversampling filters' delay in
// every state, so a host's delay compensation lines the output up with a parallel
// dry track whatever is switched: limiter, oversampling, the power switch, the host's
// bypass.
TEST (Robustness, AClickLeavesExactlyTheReportedLatencyLaterInEveryState)
{
    struct Rate { double rateHz; int lookAhead; };
    struct State { const char* name; float limiter; float oversampled; float power; bool hostBypassed; };
    const State states[] = {
        { "on", 1.0f, 0.0f, 1.0f, false },           { "limiter off", 0.0f, 0.0f, 1.0f, false },
        { "oversampled", 1.0f, 1.0f, 1.0f, false },  { "oversampled, limiter off", 0.0f, 1.0f, 1.0f, false },
        { "power off", 1.0f, 0.0f, 0.0f, false },    { "power off, limiter off", 0.0f, 1.0f, 0.0f, false },
        { "host bypass", 1.0f, 0.0f, 1.0f, true },   { "host bypass, oversampled", 0.0f, 1.0f, 1.0f, true },
    };
    const int padding = OversamplingFilter::roundTripDelaySamples();
    // the delays that hold the input and the limiter's dry side reach the latency at every rate the renderer takes
    EXPECT_LE (HalvorinBassAmpAudioProcessor::latencySamplesForRate (768000.0), AlignmentDelay::maximumDelaySamples);
    for (const auto rate : { Rate { 44100.0, 21 }, Rate { 48000.0, 23 }, Rate { 96000.0, 47 } })
    {
        const int latency = rate.lookAhead + padding;
        EXPECT_EQ (HalvorinBassAmpAudioProcessor::latencySamplesForRate (rate.rateHz), latency);
        for (const auto& state : states)
        {
            SCOPED_TRACE (std::to_string (rate.rateHz) + " Hz, " + state.name);
            auto processor = makePreparedProcessor (2, 2, rate.rateHz, 128);
            switchModulesOff (*processor);
            processor->setParameter (limOn, state.limiter);
            processor->setParameter (hiq, state.oversampled);
            processor->setParameter (bypass, state.power);
            processor->prepareToPlay (rate.rateHz, 128);
            EXPECT_EQ (processor->getLatencySamples(), latency);

            std::vector<float> click (2048, 0.0f);
            click[300] = 0.25f;
            const auto out = process (*processor, { click, click }, 128, state.hostBypassed);
            const bool passes = state.power == 0.0f || state.hostBypassed;
            for (const auto& channel : out)
            {
                const auto peak = std::max_element (channel.begin(), channel.end(), [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
                EXPECT_EQ (peak - channel.begin(), 300 + latency);
                // switched off, the input comes out as it went in
                if (passes)
                    EXPECT_EQ (*peak, 0.25f);
                else
                    EXPECT_GT (std::fabs (*peak), 0.1f);
            }
            EXPECT_EQ (processor->getLatencySamples(), latency);
        }
    }
}

// With an amp model running, oversampling delays it by its filters' group delay and
// the plain rate by the padding: a bass tone comes out equally late either way. What
// remains is well below a sample: the filters' 3.94 samples against the padding's 4,
// and the model itself, which sampled at twice the rate is some 2.5 microseconds
// later (0.11 samples at 44.1 kHz, 0.21 at 96 kHz); a padding one sample off would
// show as a whole sample.
TEST (Robustness, OversamplingOnOrOffTheAmpIsEquallyLateAtEveryRate)
{
    for (const double rateHz : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<double> outputs[2];
        const auto in = sine (32768, 110.0, rateHz, 0.05f);
        for (const bool oversampled : { false, true })
        {
            auto processor = makePreparedProcessor (1, 1, rateHz, 256);
            for (int index : { gateOn, geqOn, cabOnA, cabOnB, limOn })
                processor->setParameter (index, 0.0f);
            processor->setParameter (ampGain, 0.05f); // clean
            processor->setParameter (hiq, oversampled ? 1.0f : 0.0f);
            processor->prepareToPlay (rateHz, 256);
            const auto out = process (*processor, { in }, 256);
            outputs[oversampled ? 1 : 0].assign (out[0].begin() + 16384, out[0].end());
        }
        const double later = delaySamplesAt (outputs[0], outputs[1], 110.0, rateHz);
        EXPECT_NEAR (later, 0.0, 0.3) << rateHz << " Hz: oversampled is " << later << " samples later";
    }
}

// Power and host bypass crossfade between the rig and the input delayed by the same
// latency: a switch while a note sounds is no larger a step than the note's own, a
// rig switched on again starts from silence rather than replaying what it held, and
// the input passes unchanged, in place, while off.
TEST (Robustness, PowerAndHostBypassSwitchWithoutAStepAndWithoutStaleSamples)
{
    constexpr double rateHz = 48000.0;
    constexpr int block = 128;
    auto processor = makePreparedProcessor (2, 2, rateHz, block);
    const int latency = processor->getLatencySamples();
    const auto note = sine (48000 * 3, 110.0, rateHz, 0.25f);

    // the switches, by block: power off, on, the host's bypass on, off, power off
    // and the host's bypass together, then both back
    struct Switch { int block; float power; bool hostBypassed; };
    const Switch switches[] = { { 150, 0.0f, false }, { 300, 1.0f, false }, { 450, 1.0f, true },
                                { 600, 1.0f, false }, { 750, 0.0f, true },  { 900, 1.0f, false } };
    std::vector<float> out (note.size());
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float power = 1.0f;
    bool hostBypassed = false;
    for (int b = 0; (b + 1) * block <= static_cast<int> (note.size()); ++b)
    {
        for (const auto& s : switches)
            if (s.block == b)
            {
                power = s.power;
                hostBypassed = s.hostBypassed;
                processor->setParameter (bypass, power);
            }
        const auto at = static_cast<size_t> (b * block);
        buffer.copyFrom (0, 0, note.data() + at, block);
        buffer.copyFrom (1, 0, note.data() + at, block);
        if (hostBypassed)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, out.begin() + static_cast<long> (at));
    }

    // the steady steps: the rig's own before the first switch, the input's while off
    const double rigStep = largestStep (out, 100 * block, 150 * block);
    const double offStep = largestStep (out, 200 * block, 300 * block);
    const double steady = std::max (rigStep, offStep);
    const double worst = largestStep (out, 100 * block, out.size());
    std::printf ("steady steps: rig %.5f, off %.5f; largest with the switches %.5f\n", rigStep, offStep, worst);
    EXPECT_LE (worst, 1.5 * steady);

    // off: the input itself, the latency later
    for (size_t i = 200 * block; i < 300 * block; ++i)
        ASSERT_EQ (out[i], note[i - static_cast<size_t> (latency)]) << i;
    for (size_t i = 500 * block; i < 600 * block; ++i)
        ASSERT_EQ (out[i], note[i - static_cast<size_t> (latency)]) << i;
    // and the rig again once back: as it played before the first switch
    const double rigPeak = peakOf ({ std::vector<float> (out.begin() + 100 * block, out.begin() + 150 * block) });
    const double backPeak = peakOf ({ std::vector<float> (out.begin() + 400 * block, out.begin() + 450 * block) });
    EXPECT_NEAR (backPeak, rigPeak, 0.02 * rigPeak);

    // A note, the power off, silence, the power on: nothing of the note comes back.
    auto quiet = makePreparedProcessor (2, 2, rateHz, block);
    const std::vector<float> silence (static_cast<size_t> (block * 40), 0.0f);
    process (*quiet, { note, note }, block);
    quiet->setParameter (bypass, 0.0f);
    process (*quiet, { silence, silence }, block);
    quiet->setParameter (bypass, 1.0f);
    const auto after = process (*quiet, { silence, silence }, block);
    EXPECT_LT (peakOf (after), 1.0e-4f); // the dither's level at most
    EXPECT_TRUE (quiet->isRigRunning());
}

TEST (Robustness, SwitchingTheLimiterWhilePlayingNeitherMovesTheSignalNorChangesTheLatency)
{
    auto processor = makePreparedProcessor (2, 2, 48000.0, 128);
    switchModulesOff (*processor);
    const int latency = processor->getLatencySamples();
    const auto in = sine (48000, 110.0, 48000.0, 0.2f); // below the limiter's threshold
    const float gain = 2.0f * 0.4688f * 2.0f * 0.5468f;

    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    float worst = 0.0f;
    for (int start = 0, b = 0; start + 128 <= 48000; start += 128, ++b)
    {
        if (b % 40 == 20)
            processor->setParameter (limOn, b % 80 == 20 ? 1.0f : 0.0f);
        block.copyFrom (0, 0, in.data() + start, 128);
        block.copyFrom (1, 0, in.data() + start, 128);
        processor->processBlock (block, midi);
        EXPECT_EQ (processor->getLatencySamples(), latency);
        for (int i = 0; i < 128; ++i)
        {
            const int source = start + i - latency;
            const float expected = source >= 0 ? in[static_cast<size_t> (source)] * gain : 0.0f;
            // The limiter passes a signal below its threshold scaled by its ceiling
            // (-0.1 dB). Switched on, it starts from silence while its weight in
            // the fade is still below 2 %: a look-ahead's worth of that share is
            // missing. A moved signal would differ by a tenth of the amplitude.
            worst = std::max (worst, std::fabs (block.getSample (0, i) - expected) - 0.03f * std::fabs (expected));
        }
    }
    EXPECT_LT (worst, 1e-5f);
}

TEST (Robustness, TheTailIsTheActiveResponsesPlusTheLatency)
{
    TempFolder scratch;
    std::vector<float> response (1000, 0.0f);
    response[0] = 0.5f;
    response[999] = 0.1f;
    const auto file = writeWav (scratch / "response.wav", response, 48000.0, 24);

    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    const int latency = processor->getLatencySamples();
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), (4096 + latency) / 48000.0); // default: a cabinet channel on

    processor->setIrPath (file.getFullPathName());
    processor->finishResponseWork();
    ASSERT_TRUE (processor->isUserIrActive());
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), (4096 + 1000 + latency) / 48000.0);

    processor->setParameter (cabOnA, 0.0f);
    processor->setParameter (cabOnB, 0.0f);
    processor->prepareToPlay (48000.0, 256);
    processor->finishResponseWork(); // the response is read again for the preparation
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), (1000 + latency) / 48000.0);

    processor->setIrPath ({});
    processor->finishResponseWork();
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), latency / 48000.0);

    auto atHighRate = makePreparedProcessor (2, 2, 96000.0, 256);
    EXPECT_DOUBLE_EQ (atHighRate->getTailLengthSeconds(), (8192 + atHighRate->getLatencySamples()) / 96000.0);
}
