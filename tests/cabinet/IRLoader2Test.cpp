/*
 * Tests IRLoader2 by preparing it through its setters followed by update(), then sending a unit
 * impulse through processStereoBlock or processMonoBlock in place, so that each output buffer
 * holds the response that was loaded. WAV files are built in a temporary folder. The tests check
 * the module's defaults, trimming and windowing, stereo versus mono use, length scaling on
 * resampling, failed loads, allocation-free processing, reloads from a second thread and the size
 * of the output step when one response replaces another. Taps are compared against 0.2 times the
 * sample value, because that is the convolver's output gain.
 */
#include "cabinet/IRLoader2.h"

#include "support/AllocationCounter.h"
#include "WavFixtures.h"

#include "support/SampleSteps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

using namespace halvorin;
using namespace halvorin::fixtures;

namespace
{
// The convolver scales its output by 0.2; the output is float, and the FFT
// segments add rounding of about 1e-12 relative, so 1e-6 separates a tap from
// silence with room to spare.
constexpr double convolverGain = 0.2;
constexpr double tapTolerance = 1e-6;

// Holds the measured output of each channel, each vector as long as the measurement asked for.
struct ImpulseResponse
{
    std::vector<float> left, right;
};

/** Runs a unit impulse on both channels through the module, in host-sized blocks. */
ImpulseResponse measureStereo (IRLoader2& loader, int length, int blockSamples = 256)
{
    // Both buffers start silent with a 1 at index 0 and are processed in place, so after the loop
    // they hold the impulse response itself.
    ImpulseResponse out { std::vector<float> (static_cast<size_t> (length), 0.0f), std::vector<float> (static_cast<size_t> (length), 0.0f) };
    out.left[0] = 1.0f;
    out.right[0] = 1.0f;
    // The last block is shorter when length is not a multiple of blockSamples; for example, 1000
    // samples in 256-sample blocks run as 256, 256, 256 and then 232.
    for (int start = 0; start < length; start += blockSamples)
        loader.processStereoBlock (out.left.data() + start, out.right.data() + start, std::min (blockSamples, length - start));
    return out;
}

// Same measurement as measureStereo, but through the mono path with a fixed block size of 128
// samples.
std::vector<float> measureMono (IRLoader2& loader, int length)
{
    std::vector<float> out (static_cast<size_t> (length), 0.0f);
    out[0] = 1.0f;
    for (int start = 0; start < length; start += 128)
        loader.processMonoBlock (out.data() + start, std::min (128, length - start));
    return out;
}

/** The processor's preparation: rate, reset, switch, path, load. */
void prepare (IRLoader2& loader, float rateHz, const std::string& path, bool resample)
{
    // update() comes after all the setters, so the load it performs sees this rate, path and
    // resample flag.
    loader.setSampleRate (rateHz);
    loader.reset();
    loader.setResample (resample);
    loader.setPath (path);
    loader.update();
}

// Scans from the end and returns the index of the last sample above tapTolerance, so float
// rounding noise never counts as a tap; an all-silent signal gives -1.
int lastNonZero (const std::vector<float>& x)
{
    for (int i = static_cast<int> (x.size()) - 1; i >= 0; --i)
        if (std::fabs (x[static_cast<size_t> (i)]) > tapTolerance)
            return i;
    return -1;
}

/** A mono 16-bit file: a full-scale first sample, then a constant level. */
Bytes monoFile (int numSamples, int level, std::uint32_t rateHz = 44100)
{
    // Every sample except the first sits at level. For example, monoFile(6000, 16384) gives 1.0 at
    // sample 0 and about 0.5 everywhere after it, so sample 0 is always the peak.
    std::vector<int> values (static_cast<size_t> (numSamples), level);
    values[0] = 32767;
    WavLayout layout;
    layout.sampleRateHz = rateHz;
    return makeWav (layout, int16Samples (values));
}
} // namespace

TEST (IRLoader2, ANewModuleIsNamedMonoAndSilent)
{
    auto loader = std::make_unique<IRLoader2>();
    EXPECT_STREQ (loader->getName(), "Halvorin IRLoader 2");
    EXPECT_EQ (loader->getNumParameters(), 1);
    EXPECT_EQ (loader->getNumResponseChannels(), 1);
    EXPECT_EQ (loader->getMaxResponseSamples(), 4096);
    EXPECT_TRUE (loader->getPath().empty());
    EXPECT_FALSE (loader->getResample());

    // With no path loaded, the impulse must come out fully silent on both channels.
    const auto response = measureStereo (*loader, 1024);
    EXPECT_EQ (lastNonZero (response.left), -1);
    EXPECT_EQ (lastNonZero (response.right), -1);
}

TEST (IRLoader2, AMonoFileAtTheHostRateIsTrimmedAndFadedFromItsPeak)
{
    TempFolder folder;
    const auto path = folder.write ("mono.wav", monoFile (6000, 16384));
    auto loader = std::make_unique<IRLoader2>();
    prepare (*loader, 44100.0f, path, false);
    EXPECT_FALSE (loader->hasStereoResponse());

    const auto response = measureStereo (*loader, 6000);
    // peak at sample 0 keeps weight 1; the 4096th sample gets the window's 0.08
    EXPECT_NEAR (response.left[0], convolverGain, tapTolerance);
    // Worked value: 0.2 × (16384/32767 ≈ 0.5) × 0.08 ≈ 0.008, which is well above tapTolerance, so
    // the tap at 4095 really is the last one.
    EXPECT_NEAR (response.left[4095], convolverGain * (16384.0 / 32767.0) * 0.08, tapTolerance);
    EXPECT_EQ (lastNonZero (response.left), 4095); // the file's samples beyond 4096 are dropped
    // A mono file feeds the same response to both channels.
    EXPECT_EQ (response.left, response.right);
}

TEST (IRLoader2, ATwoChannelFileGivesSeparateResponsesAtEveryRate)
{
    TempFolder folder;
    // left: a tap at 10; right: a tap of -0.5 at 20 (interleaved frames)
    std::vector<int> frames (2 * 300, 0);
    // Frames are interleaved, so index 2n is the left sample of frame n and 2n+1 the right; -16384
    // is about -0.5 of full scale.
    frames[2 * 10] = 32767;
    frames[2 * 20 + 1] = -16384;
    WavLayout layout;
    layout.numChannels = 2;
    const auto path = folder.write ("stereo.wav", makeWav (layout, int16Samples (frames)));

    // Resampling is off, so the tap positions are the same at both host rates.
    for (float rateHz : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rateHz);
        auto loader = std::make_unique<IRLoader2>();
        prepare (*loader, rateHz, path, false);
        EXPECT_TRUE (loader->hasStereoResponse());

        const auto response = measureStereo (*loader, 600);
        // the louder left tap is the peak (weight 1); the right one, ten samples
        // later in a 290-sample fade, keeps 0.54 + 0.46 cos(pi 10 / 289)
        EXPECT_NEAR (response.left[10], convolverGain, tapTolerance);
        // Worked value: cos(π·10/289) ≈ 0.9941, so the weight is ≈ 0.9973 and the expected tap is
        // ≈ -0.0997.
        EXPECT_NEAR (response.right[20], -0.5 * convolverGain * (0.54 + 0.46 * std::cos (3.141592653589793 * 10.0 / 289.0)), tapTolerance);
        EXPECT_NEAR (response.left[20], 0.0, tapTolerance);
        EXPECT_NEAR (response.right[10], 0.0, tapTolerance);
        EXPECT_EQ (lastNonZero (response.left), 10);
        EXPECT_EQ (lastNonZero (response.right), 20);
    }
}

TEST (IRLoader2, MonoProcessingUsesTheLeftResponse)
{
    TempFolder folder;
    std::vector<int> frames (2 * 100, 0);
    // The left response has its tap at 3 and the right response at 7; a mono output ending at 3
    // shows the right response is never used.
    frames[2 * 3] = 32767;
    frames[2 * 7 + 1] = 32767;
    WavLayout layout;
    layout.numChannels = 2;
    auto loader = std::make_unique<IRLoader2>();
    prepare (*loader, 48000.0f, folder.write ("stereo.wav", makeWav (layout, int16Samples (frames))), false);

    const auto mono = measureMono (*loader, 200);
    EXPECT_NEAR (mono[3], convolverGain, tapTolerance);
    EXPECT_EQ (lastNonZero (mono), 3);
}

TEST (IRLoader2, ResamplingScalesTheResponseLengthBeforeTheCap)
{
    TempFolder folder;
    struct Case { int fileSamples; bool resample; int expectedLength; };
    const Case cases[] {
        { 2000, true, 1837 },  // floor(2000 x 44100 / 48000) = floor(1837.5)
        { 2000, false, 2000 }, // taken as it is, whatever the file's rate
        { 10000, true, 4096 }, // 9187 before the cap
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.fileSamples) + (c.resample ? " resampled" : " as is"));
        auto loader = std::make_unique<IRLoader2>();
        prepare (*loader, 44100.0f, folder.write ("rate.wav", monoFile (c.fileSamples, 8000, 48000)), c.resample);
        const auto response = measureStereo (*loader, 6000);
        // The last index is one below the length. The final windowed sample, 0.2 × 8000/32767 ×
        // 0.08 ≈ 0.0039, stays above tapTolerance.
        EXPECT_EQ (lastNonZero (response.left), c.expectedLength - 1);
    }
}

TEST (IRLoader2, AnEmptyPathLoadsNothingAndAFileThatGivesNoResponseIsAFailedLoad)
{
    TempFolder folder;
    const auto good = folder.write ("good.wav", monoFile (500, 1000));
    WavLayout eightBit;
    eightBit.bitsPerSample = 8;
    // The 8-bit layout is what gets this file refused, whatever its payload bytes are.
    const auto refused = folder.write ("refused.wav", makeWav (eightBit, Bytes (100, 200)));
    // Valid 16-bit samples that are all zero, so parsing succeeds but no response results.
    const auto silent = folder.write ("silent.wav", makeWav (WavLayout(), int16Samples (std::vector<int> (500, 0))));

    using Result = IRLoader2::LoadResult;
    struct Case { std::string path; Result result; const char* problem; };
    const Case cases[] = {
        { std::string(), Result::noPath, "" },
        { (folder.path / "missing.wav").u8string(), Result::failed, "no such file" },
        { refused, Result::failed, "samples of 8 bits are not supported" },
        { folder.path.u8string(), Result::failed, "not a regular file" },
        { silent, Result::failed, "holds only silence" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto loader = std::make_unique<IRLoader2>();
        // Each case starts from a good, loaded response, so the test can see that the failed
        // reload drops it.
        prepare (*loader, 44100.0f, good, false);
        ASSERT_EQ (loader->getLoadResult(), Result::loaded);
        ASSERT_EQ (loader->getLoadedResponseSamples(), 500);
        ASSERT_NEAR (measureStereo (*loader, 64).left[0], convolverGain, tapTolerance);
        std::vector<float> silenceLeft (8192, 0.0f), silenceRight (8192, 0.0f);
        loader->processStereoBlock (silenceLeft.data(), silenceRight.data(), 8192); // the old response rings out

        // a reload as from the processor's timer: no reset in between
        loader->setPath (c.path);
        loader->update();
        EXPECT_EQ (loader->getLoadResult(), c.result);
        // rfind(problem, 0) returns 0 only when the message begins with problem; the empty prefix
        // in the noPath case matches any message.
        EXPECT_EQ (loader->getLoadProblem().rfind (c.problem, 0), 0u) << loader->getLoadProblem();
        EXPECT_EQ (loader->getLoadedResponseSamples(), 0);
        EXPECT_EQ (loader->getPath(), c.path); // kept, so the file can load again
        loader->processStereoBlock (silenceLeft.data(), silenceRight.data(), 8192); // the change fades over 20 ms
        const auto response = measureStereo (*loader, 2000);
        EXPECT_EQ (lastNonZero (response.left), -1);
        EXPECT_EQ (lastNonZero (response.right), -1);
        // After a failed or empty load the module falls back to a single response channel.
        EXPECT_EQ (loader->getNumResponseChannels(), 1);
    }
}

TEST (IRLoader2, ProcessingAllocatesNothing)
{
    TempFolder folder;
    // Every frame is the nonzero value 1000, so the file loads; with resampling on at 96 kHz, its
    // length is scaled as well.
    std::vector<int> frames (2 * 5000, 1000);
    WavLayout layout;
    layout.numChannels = 2;
    const auto path = folder.write ("stereo.wav", makeWav (layout, int16Samples (frames)));

    for (float rateHz : { 44100.0f, 96000.0f })
    {
        auto loader = std::make_unique<IRLoader2>();
        prepare (*loader, rateHz, path, true);
        std::vector<float> left (512, 0.25f), right (512, -0.25f);

        // Counting starts after preparation, so only the processing calls below are counted.
        halvorin::test::ScopedAllocationCount counter;
        // includes the block that takes the new response over
        for (int block = 0; block < 40; ++block)
        {
            loader->processStereoBlock (left.data(), right.data(), 512);
            // Mono blocks are interleaved with stereo ones on the same buffer, so both paths are
            // counted.
            loader->processMonoBlock (left.data(), 100);
        }
        EXPECT_EQ (counter.count(), 0) << rateHz << " Hz";
    }
}

TEST (IRLoader2, ReloadingOnAnotherThreadWhileBlocksRun)
{
    TempFolder folder;
    std::vector<int> stereoFrames (2 * 3000, 0);
    stereoFrames[0] = 32767;
    stereoFrames[2 * 40 + 1] = 32767;
    WavLayout stereoLayout;
    stereoLayout.numChannels = 2;
    stereoLayout.sampleRateHz = 48000;
    // The message thread cycles through a mono file, a stereo 48 kHz file and the empty path.
    const std::string paths[] { folder.write ("a.wav", monoFile (3000, 500)),
                                folder.write ("b.wav", makeWav (stereoLayout, int16Samples (stereoFrames))),
                                std::string() };

    auto loader = std::make_unique<IRLoader2>();
    prepare (*loader, 44100.0f, paths[0], false);

    // Cleared by the message thread after its final load; the audio loop watches it to know when
    // to stop.
    std::atomic<bool> loading { true };
    std::thread messageThread ([&] {
        for (int i = 0; i < 60; ++i)
        {
            // Resampling is switched on only together with the 48 kHz stereo file (i % 3 == 1).
            loader->setResample (i % 3 == 1);
            loader->setPath (paths[i % 3]);
            loader->update();
            // Even during empty-path loads, the reported channel count stays at least 1.
            EXPECT_GE (loader->getNumResponseChannels(), 1);
        }
        // The final load is the stereo file without resampling, so its taps stay at 0 and 40 for
        // the check at the end.
        loader->setResample (false);
        loader->setPath (paths[1]);
        loader->update();
        loading = false;
    });

    std::vector<float> left (256), right (256);
    long blocks = 0;
    bool finite = true;
    // Runs at least 100 blocks, even if the loads finish sooner.
    while (loading || blocks < 100)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Impulses every 64 samples on the left, and their negatives on the right.
            left[i] = (i % 64 == 0) ? 1.0f : 0.0f;
            right[i] = -left[i];
        }
        // The path is chosen from the current response each block, so both process paths run while
        // loads land.
        if (loader->hasStereoResponse())
            loader->processStereoBlock (left.data(), right.data(), 256);
        else
            loader->processMonoBlock (left.data(), 256);
        // In mono blocks the right buffer is not processed, so only the left one can turn
        // non-finite there.
        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
        ++blocks;
    }
    messageThread.join();
    EXPECT_TRUE (finite);

    // after the last load the stereo file's two taps are what sounds
    loader->reset(); // drop the blocks' histories, as preparation would
    loader->update();
    const auto response = measureStereo (*loader, 512);
    EXPECT_NEAR (response.left[0], convolverGain, tapTolerance);
    // The file's left channel has only frame 0 set, and its right channel only frame 40.
    EXPECT_EQ (lastNonZero (response.left), 0);
    EXPECT_EQ (lastNonZero (response.right), 40);
}

TEST (IRLoader2, LoadingAnotherResponseWhileASinePlaysStepsNoMoreThanTheSteadySine)
{
    // two responses of different colour and level: a decaying low resonance and a
    // shorter, brighter one
    auto decaying = [] (double hz, double decaySamples, double level) {
        // Each file is 3000 samples of an exponentially decaying cosine, scaled by level and
        // rounded to 16-bit values.
        std::vector<int> values (3000);
        for (size_t n = 0; n < values.size(); ++n)
            values[n] = static_cast<int> (std::lround (32767.0 * level * std::exp (-static_cast<double> (n) / decaySamples)
                                                       * std::cos (6.283185307179586 * hz * static_cast<double> (n) / 44100.0)));
        return makeWav (WavLayout {}, int16Samples (values));
    };
    TempFolder folder;
    const std::string paths[] = { folder.write ("warm.wav", decaying (95.0, 300.0, 0.06)),
                                  folder.write ("bright.wav", decaying (1800.0, 80.0, 0.5)) };

    // the steady steps of each response, and the steps while the second replaces the first
    constexpr int block = 128;
    // settle is 100 blocks of 128 samples and length is 300 blocks, so t == settle falls exactly
    // on a block start.
    constexpr size_t settle = 12800, length = 3 * settle;
    auto sineThrough = [&] (const std::string& first, const std::string* second) {
        auto loader = std::make_unique<IRLoader2>();
        prepare (*loader, 44100.0f, first, false);
        std::vector<float> y (length);
        for (size_t t = 0; t < length; t += block)
        {
            if (second != nullptr && t == settle)
            {
                loader->setPath (*second);
                loader->update();
            }
            halvorin::test::fillSine (y.data() + t, block, t, 110.0, 44100.0, 0.5);
            loader->processMonoBlock (y.data() + t, block);
        }
        return y;
    };
    // The baseline is the larger of the two steady runs, so a swap in either direction is judged
    // against the louder response's steps.
    const double steady = std::max (halvorin::test::largestStep (sineThrough (paths[0], nullptr), settle, length),
                                    halvorin::test::largestStep (sineThrough (paths[1], nullptr), settle, length));
    for (int from : { 0, 1 })
    {
        const auto changed = sineThrough (paths[from], &paths[1 - from]);
        // A swap may raise the largest step by at most half above the steady baseline.
        EXPECT_LE (halvorin::test::largestStep (changed, settle, length), 1.5 * steady) << paths[from];
    }
}
