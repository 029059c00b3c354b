// Impulse-response files written by sox and libsndfile, loaded by the processor
// as a user would load them: each must shape the sound with the stereo width of
// its channels (a mono file the same on both sides, a stereo file each side its
// own, a four-channel file its first two).

#include "ProcessorTestSupport.h"

#include "support/ToolMadeWavs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvorin;

namespace
{
double correlation (const std::vector<float>& a, const std::vector<double>& b, std::size_t length)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        ab += a[i] * b[i];
        aa += static_cast<double> (a[i]) * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}
} // namespace

TEST (ToolMadeImpulseFiles, RenderThroughTheProcessorWithTheirStereoWidth)
{
    std::string missing;
    ASSERT_TRUE (fixtures::toolsAvailable (missing)) << "missing " << missing << ": run scripts/install-deps.sh";
    fixtures::TempFolder folder;
    constexpr int frames = 600;
    const auto table = fixtures::makeToolMadeWavs (folder, frames);
    const auto reference = fixtures::referenceResponse (frames);

    constexpr int blockSamples = 256;
    auto processor = test::makePreparedProcessor (1, 2, 48000.0, blockSamples);
    test::switchModulesOff (*processor);

    std::vector<float> impulse (2048, 0.0f);
    impulse[0] = 0.5f;

    for (const auto& file : table)
    {
        SCOPED_TRACE (file.what);
        processor->setIrPath (juce::String::fromUTF8 (file.path.c_str()));
        processor->finishResponseWork(); // loads the response; the previous impulse lies beyond every response
        // a new response fades in over about 20 ms: let the fade end before measuring
        test::process (*processor, { std::vector<float> (2048, 0.0f) }, blockSamples);
        const auto out = test::processCompensated (*processor, { impulse }, blockSamples);
        const auto& left = out[0];
        const auto& right = out[1];

        // the response is heard, on both sides, and ends where the file ends
        double energy = 0.0, tail = 0.0;
        for (std::size_t i = 0; i < left.size(); ++i)
            (i < frames ? energy : tail) += static_cast<double> (left[i]) * left[i] + static_cast<double> (right[i]) * right[i];
        EXPECT_GT (energy, 1e-4);
        EXPECT_LT (tail, 1e-12);

        // the fade-out window weighs the response but keeps its shape: each side
        // follows its own reference channel, and not the other one
        const double leftLeft = correlation (left, reference[0], frames);
        EXPECT_GT (leftLeft, 0.9);
        if (file.channelsInFile == 1)
        {
            EXPECT_EQ (left, right);
        }
        else
        {
            EXPECT_GT (correlation (right, reference[1], frames), 0.9);
            EXPECT_LT (std::fabs (correlation (right, reference[0], frames)), 0.5);
            EXPECT_LT (std::fabs (correlation (left, reference[1], frames)), 0.5);
        }
    }
    processor->setIrPath ({});
}
