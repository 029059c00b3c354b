// The tuner as the processor carries it: what the audio thread hands it (the chosen
// input before the input gain, also while the rig is switched off), and the mute
// that silences the output while the tuner is shown.

#include "ProcessorTestSupport.h"
#include "support/SampleSteps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
constexpr double rateHz = 48000.0;
constexpr int blockSamples = 256;

/** A sine of a pitch given as a note and cents against A4 = 440 Hz. */
double pitchHz (int midiNote, double cents)
{
    return 440.0 * std::pow (2.0, (midiNote - 69 + cents / 100.0) / 12.0);
}

/** Runs the input (whole blocks long) through in blocks; before each block, at is told the block's first
    sample so that a test can act between blocks. */
template <typename Between>
std::vector<float> runLeft (HalvorinBassAmpAudioProcessor& processor, const std::vector<std::vector<float>>& input, Between&& at)
{
    const int total = static_cast<int> (input[0].size());
    std::vector<float> left (static_cast<size_t> (total));
    juce::AudioBuffer<float> block (2, blockSamples);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSamples)
    {
        at (start);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input[std::min (static_cast<size_t> (c), input.size() - 1)].data() + start, blockSamples);
        processor.processBlock (block, midi);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSamples, left.begin() + start);
    }
    return left;
}
} // namespace

//==============================================================================
TEST (TunerInProcessor, MutingWhileTuningFadesToSilenceWithoutAClickAndBackToTheSameSignal)
{
    struct Case { double frequencyHz; bool mute; };
    const Case cases[] { { 30.87, true }, { 98.0, true }, { 41.2, false } };
    constexpr int showAt = 40 * blockSamples, hideAt = 120 * blockSamples, total = 200 * blockSamples;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequencyHz << " Hz, mute " << c.mute);
        auto tuning = makePreparedProcessor (1, 2, rateHz, blockSamples);
        auto reference = makePreparedProcessor (1, 2, rateHz, blockSamples);
        for (auto* processor : { tuning.get(), reference.get() })
            switchModulesOff (*processor);
        tuning->setMutedWhileTuning (c.mute);

        const std::vector<std::vector<float>> input { sine (total, c.frequencyHz, rateHz, 0.5f) };
        const auto heard = runLeft (*tuning, input, [&] (int start) {
            if (start == showAt || start == hideAt)
                tuning->setTunerShown (start == showAt);
        });
        const auto untouched = runLeft (*reference, input, [] (int) {});

        if (! c.mute)
        {
            EXPECT_EQ (heard, untouched) << "without the mute the tuner leaves the output alone";
            continue;
        }
        const int fade = static_cast<int> (std::lround (0.02 * rateHz));
        const double steady = largestStep (heard, 4800, showAt);
        ASSERT_GT (steady, 0.001);
        // float rounding of the gain's product: a few steps of the last bit
        const double allowed = steady * 1.0001;
        EXPECT_LE (largestStep (heard, showAt, showAt + fade + 1), allowed) << "fading out";
        EXPECT_LE (largestStep (heard, hideAt, hideAt + fade + 1), allowed) << "fading back";
        EXPECT_NE (heard[static_cast<size_t> (showAt + fade / 2)], 0.0f) << "the fade takes its time";

        bool silent = true;
        for (int t = showAt + fade; t < hideAt; ++t)
            silent = silent && heard[static_cast<size_t> (t)] == 0.0f;
        EXPECT_TRUE (silent) << "silence once faded out, while the tuner is shown";
        EXPECT_TRUE (std::equal (heard.begin() + hideAt + fade, heard.end(), untouched.begin() + hideAt + fade))
            << "once faded back the output is as if nothing had happened";
    }
}

TEST (TunerInProcessor, TheTunerHearsTheChosenInputBeforeTheInputGainAlsoWhileSwitchedOff)
{
    // the left input plays A1, the right E1 ten cents sharp; the input gain is at 0, so
    // the rig itself is silent while the tuner still hears the string
    constexpr int length = 190 * blockSamples; // about a second
    const auto leftTone = sine (length, pitchHz (33, 0.0), rateHz, 0.3f);
    const auto rightTone = sine (length, pitchHz (28, 10.0), rateHz, 0.3f);

    struct Case { float inChannelValue; float power; const char* note; double cents; };
    const Case cases[] {
        { 1.0f / 3.0f, 1.0f, "E1", 10.0 }, // right
        { 1.0f / 3.0f, 0.0f, "E1", 10.0 }, // right, with the rig switched off
        { 0.0f, 1.0f, "A1", 0.0 },         // left
        { 0.0f, 0.0f, "A1", 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "inChannel " << c.inChannelValue << ", power " << c.power);
        auto processor = makePreparedProcessor (2, 2, rateHz, blockSamples);
        processor->setParameter (inChannel, c.inChannelValue);
        processor->setParameter (inputVol, 0.0f);
        processor->setParameter (bypass, c.power);

        // hidden, nothing reaches the analysis
        runLeft (*processor, { leftTone, rightTone }, [&] (int start) {
            if (start % (10 * blockSamples) == 0)
                processor->timerCallback();
        });
        EXPECT_FALSE (processor->getTunerReading().hasNote);

        processor->setTunerShown (true);
        const auto out = runLeft (*processor, { leftTone, rightTone }, [&] (int start) {
            if (start % (10 * blockSamples) == 0)
                processor->timerCallback();
        });
        processor->timerCallback();
        const auto reading = processor->getTunerReading();
        ASSERT_TRUE (reading.hasNote);
        EXPECT_STREQ (reading.name, c.note);
        EXPECT_NEAR (reading.cents, c.cents, 1.0);
        EXPECT_EQ (processor->getTunerDroppedSamples(), 0u);
        if (c.power > 0.0f)
        {
            EXPECT_LT (largestStep (out, out.size() / 2, out.size()), 1.0e-6) << "the rig plays nothing at zero input gain";
        }
    }
}
