#pragma once

#include "IrConvolver.h"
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
    /** Fills the scratch responses from the file; returns the channel count, or 0
        with the reason in loadProblem. count receives the taps filled. */
    int loadResponseFromFile (int& count);

    IrConvolver convolver;
    std::string path;
    bool resample = false;
    int maxResponseSamples = 4096;
    std::atomic<int> numResponseChannels { 1 };
    std::atomic<LoadResult> loadResult { LoadResult::noPath };
    std::atomic<int> loadedResponseSamples { 0 };
    std::string loadProblem;

    // the load's working responses, allocated once so a reload only allocates
    // what the file itself needs
    std::vector<double> loadLeft;
    std::vector<double> loadRight;
};

} // namespace halvorin
