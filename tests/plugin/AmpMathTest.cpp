// The amp models' inline exp, tanh and cube root against the C library's, whole
// chain against whole chain: the same processor settings, the same input and the
// same dither sequence, rendered once on each, in this run.

#include "ProcessorTestSupport.h"

#include "amp/Random15.h"
#include "tools/render/BassPhrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
struct ChainCase
{
    const char* name;
    float ampTypeValue;
    bool drivenSine; // else the built-in phrase
    bool hiqOn;
    bool trueStereo;
};

// Renders the signal through a fresh two-in, two-out processor at 48 kHz in 128-sample blocks,
// with only the amp maths switched between library and inline functions; every other setting and
// the dither seed are the same, so the two renders can differ only by that maths.
std::vector<std::vector<float>> renderChain (const ChainCase& c, const std::vector<float>& signal, bool libraryMath)
{
    constexpr double rateHz = 48000.0;
    constexpr int block = 128;
    auto processor = makePreparedProcessor (2, 2, rateHz, block);
    processor->setAmpLibraryMath (libraryMath);
    processor->setParameter (ampType, c.ampTypeValue);
    processor->setParameter (hiq, c.hiqOn ? 1.0f : 0.0f);
    if (c.trueStereo)
        processor->setParameter (inChannel, 1.0f);
    // Input volume and amp gain fully up drive the 0.9 sine hard into the amp's nonlinear range.
    if (c.drivenSine)
    {
        processor->setParameter (inputVol, 1.0f);
        processor->setParameter (ampGain, 1.0f);
    }
    // prepared again, so the settings apply without their fades
    processor->prepareToPlay (rateHz, block);
    processor->finishResponseWork();

    // Reseeding right before processing gives both renders the same dither sequence; without it
    // the second render would continue the first one's sequence and differ by dither alone.
    Random15::seedShared (16u);
    std::vector<float> right (signal.size());
    // The right channel is the left inverted at 0.6 of its level, so the channels carry different
    // signals: a left sample of 0.5 becomes -0.3 on the right.
    std::transform (signal.begin(), signal.end(), right.begin(), [] (float x) { return -0.6f * x; });
    return process (*processor, { signal, right }, block);
}
} // namespace

TEST (AmpMath, WholeChainOnInlineFunctionsStaysWithinMinus100DecibelsOfTheLibraryOnes)
{
    const auto phrase = render::synthesiseBassPhrase (48000.0);
    const auto drivenSine = sine (48000, 110.0, 48000.0, 0.9f);

    const ChainCase cases[] = {
        { "Valve, phrase", 0.0f, false, false, false },
        { "Fet, phrase", 0.5f, false, false, false },
        { "Drive, phrase", 1.0f, false, false, false },
        { "Valve, driven sine", 0.0f, true, false, false },
        { "Fet, driven sine", 0.5f, true, false, false },
        { "Drive, driven sine", 1.0f, true, false, false },
        { "Fet, driven sine, true stereo with hiq", 0.5f, true, true, true },
    };
    for (const auto& c : cases)
    {
        // Each row borrows one of the two signals built once above instead of synthesising its
        // own.
        const auto& signal = c.drivenSine ? drivenSine : phrase;
        const auto reference = renderChain (c, signal, true);
        const auto inlined = renderChain (c, signal, false);
        ASSERT_EQ (reference.size(), inlined.size());
        for (size_t channel = 0; channel < reference.size(); ++channel)
        {
            double worst = 0.0, peak = 0.0;
            for (size_t i = 0; i < reference[channel].size(); ++i)
            {
                worst = std::max (worst, static_cast<double> (std::abs (inlined[channel][i] - reference[channel][i])));
                peak = std::max (peak, static_cast<double> (std::abs (reference[channel][i])));
            }
            // the Drive amp plays quietly at these settings: above -60 dBFS is playing
            EXPECT_GT (peak, 1e-3) << c.name << ": the chain must be playing, not silent";
            // The worst sample difference in dB against a full scale of 1.0; the 1e-20 floor keeps
            // log10 finite when the renders match exactly (-400 dB). A worst difference of 1e-5
            // gives exactly -100 dB and fails, because the bound is strict.
            const double worstDb = 20.0 * std::log10 (std::max (worst, 1e-20));
            EXPECT_LT (worstDb, -100.0) << c.name << ", channel " << channel;
            RecordProperty (std::string (c.name) + ", channel " + std::to_string (channel) + ": worst difference dBFS",
                            std::to_string (worstDb) + " (peak " + std::to_string (20.0 * std::log10 (peak)) + " dBFS)");
        }
    }
}
