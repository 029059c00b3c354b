#pragma once

#include "IrConvolver.h"
#include "WavReader.h"
#include "dsp/FxBase.h"

#include <atomic>
#include <string>
#include <vector>

namespace halvorin
{

/** The user's own impulse response, read from a WAV file and convolved after the
    cabinet.

    Threads. setPath, setResample and update run on the message thread (the
    processor's timer) or on the preparing thread, one at a time: update reads
    the file, resamples and windows the response and hands it to the convolver's
    pending set; the audio thread takes it over at the start of its next block.
    All allocation happens there, in update. The block operations run on the
    audio thread and never allocate, lock or wait. setSampleRate and reset belong
    to preparation and must not overlap processing.

    A load either succeeds or says why not: an empty path loads nothing, and a
    file that is missing, that the reader refuses or that holds only silence is a
    failed load. Either way the convolver is left with silence and the owner is
    expected not to run the stage (a silent response would silence the chain). */
class IRLoader2 final : public FxBase
{
public:
    IRLoader2();

    /** Sets the convolver's response length for the rate (4096 taps below
        68000 Hz, 8192 from there on). Does not reload: the owner follows with
        reset, the path and switch, and update. */
    void setSampleRate (float newSampleRateHz) override;

    /** Zeroes the convolver's input histories. */
    void clear() override;
    /** Mono, silent responses, nothing pending. */
    void initialise() override;
    /** clear, initialise and a reset of the partitioned convolvers. Preparation only. */
    void reset() override;

    /** UTF-8 file path; empty for none. */
    void setPath (const std::string& newPath) { path = newPath; }
    const std::string& getPath() const noexcept { return path; }

    /** Resample the file from its own rate to the host rate on the next update. */
    void setResample (bool shouldResample) noexcept { resample = shouldResample; }
    bool getResample() const noexcept { return resample; }

    /** Loads the file named by the path (message or preparing thread). */
    void update() override;

    //==============================================================================
    // The same load in three steps, for an owner that reads files on a thread of
    // its own: the file is read and shaped without touching the module, and only
    // the short hand-over needs the module to itself (not overlapping a
    // preparation that changes its rate).

    /** A response shaped for one rate: both sides (IrConvolver::maxResponseSamples
        each, silent beyond samples), or no channels and the reason in problem. */
    struct PreparedResponse
    {
        std::vector<double> left, right;
        int samples = 0;
        int channels = 0;
        std::string problem;
    };

    /** Reads the file: the one step that touches the file system (and may block
        as long as it does). False with the reason in problem. */
    static bool readResponseFile (const std::string& path, WavData& wav, std::string& problem);

    /** Shapes a read file for a rate: resampled from its own rate when asked, cut
        to maxSamples taps and faded out at the end. */
    static PreparedResponse prepareResponse (const WavData& wav, float rateHz, int maxSamples, bool resample);

    /** Hands a prepared response to the convolver's pending set; one that failed
        only records its problem and leaves the convolver as it is, so a stage the
        owner switches off fades out on the response it was playing. Loading thread. */
    void handOver (const PreparedResponse& response);
    /** Records an empty path; the convolver is left as it is. Loading thread. */
    void recordNoPath();

    enum class LoadResult { noPath, loaded, failed };
    /** The outcome of the last update. Any thread. */
    LoadResult getLoadResult() const noexcept { return loadResult.load (std::memory_order_acquire); }
    /** Why the last update failed, in words; empty otherwise. Loading thread only. */
    const std::string& getLoadProblem() const noexcept { return loadProblem; }
    /** Taps of the last loaded response (after resampling and the length limit); 0 when none loaded. Any thread. */
    int getLoadedResponseSamples() const noexcept { return loadedResponseSamples.load (std::memory_order_relaxed); }

    /** 2 when the last loaded file had two channels (or more), else 1. Any thread. */
    int getNumResponseChannels() const noexcept { return numResponseChannels.load (std::memory_order_acquire); }
    bool hasStereoResponse() const noexcept { return getNumResponseChannels() == 2; }

    /** The convolver's response length at the current rate. */
    int getMaxResponseSamples() const noexcept { return maxResponseSamples; }

    /** Disengaged, the module fades to passing its input through and may then be
        skipped (isPassingThrough); engaged again, it fades back in. Audio thread. */
    void setEngaged (bool shouldBeEngaged) noexcept { convolver.setEngaged (shouldBeEngaged); }
    bool isPassingThrough() const noexcept { return convolver.isPassingThrough(); }

    void processStereoBlock (float* left, float* right, int numSamples) override;
    void processMonoBlock (float* samples, int numSamples) override;
    /** The processor runs this module on float buffers only. */
    void processStereoBlock (double*, double*, int) override {}
    void processMonoBlock (double*, int) override {}

private:
    void recordResult (LoadResult result, int channels, int samples);

    IrConvolver convolver;
    std::string path;
    bool resample = false;
    int maxResponseSamples = 4096;
    std::atomic<int> numResponseChannels { 1 };
    std::atomic<LoadResult> loadResult { LoadResult::noPath };
    std::atomic<int> loadedResponseSamples { 0 };
    std::string loadProblem;
};

} // namespace halvorin
