#pragma once

#include "AlignedArray.h"
#include "ConvolutionKernels.h"
#include "PartitionedConvolver.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace halvorin
{

/** Two-channel zero-latency convolution with a response of up to 4096 taps (rates
    below 68000 Hz, short mode) or 8192 taps (long mode), shared by the cabinet and
    the user impulse-response module.

    The response is cut into a head of H taps run as a direct FIR filter (H = 64 or
    128), a middle segment on a partitioned convolver with blocks of H (taps H to
    8H - 1) and a tail on one with blocks of 8H (taps 8H to 64H - 1). The FIR keeps
    the latency at zero; the FFT blocks keep the cost low. The output is scaled by
    0.2.

    Hand-over: loadResponses (message or preparing thread) writes a pending set;
    commit (audio thread, start of every processing call) takes it over, so a new
    response is heard from the next block boundary on. While a response sounds, the
    new one is crossfaded in over about 20 ms: both run side by side from the same
    input history (the head's input ring and the partitioned convolvers' delay
    lines), the new one sounding from its first sample as if it had always been
    loaded, so once the fade is over the output is exactly the new response's. A set
    that arrives during a fade waits for its end. A load state (idle, loading, ready,
    and committing while the audio thread copies) keeps the two threads apart
    without a lock: the audio thread only copies a set that is ready and never
    waits; a load waits the few microseconds of a running copy (or another thread's
    load) before it starts writing, and a ready set not yet taken over is simply
    replaced, so a load never depends on the audio thread running.

    When both channels get the same samples (one signal into two responses), the
    right channel's partitioned convolvers take the left one's input transforms
    instead of making their own; the output is the same to the bit. */
class IrConvolver final
{
public:
    static constexpr int maxResponseSamples = 8192;
    static constexpr double outputGain = 0.2;
    static constexpr float longModeFromHz = 68000.0f;
    static constexpr double fadeSeconds = 0.02;

    IrConvolver();

    /** Short below 68000 Hz, long from there on, and a crossfade of fadeSeconds at
        the rate; preparation only. */
    void setMode (float sampleRateHz) noexcept;
    /** Crossfade length in samples; 0 switches responses hard. Preparation only. */
    void setFadeLength (int samples) noexcept;
    int getFadeLength() const noexcept { return fadeLength; }
    /** True while an old and a new response run side by side. Audio thread. */
    bool isFading() const noexcept { return fading; }

    /** Engaged, the output is the convolution; disengaged, the input passes through.
        A change fades over the fade length, and once disengaged and faded out the
        owner may skip processing: isPassingThrough. Engaging from there starts from
        silent histories (the input the convolver did not hear counts as silence),
        the convolution fading in on a curve that starts flat, and takes the next
        set over at once. The first call after clearResponses, before any block,
        takes effect at once. Audio thread, before processing. */
    void setEngaged (bool shouldBeEngaged) noexcept;
    bool isPassingThrough() const noexcept { return ! engaged && wetCount == 0; }
    bool isShortMode() const noexcept { return shortMode; }
    /** 4096 taps in short mode, 8192 in long mode. */
    int getResponseLength() const noexcept { return shortMode ? 4096 : 8192; }
    int getHeadLength() const noexcept { return shortMode ? shortHeadTaps : longHeadTaps; }

    /** Makes the responses (maxResponseSamples each, the first getResponseLength()
        of them used) the pending set for the current mode. Loading thread only. */
    void loadResponses (const double* left, const double* right);

    /** Takes a complete pending set over: at once when no response sounds yet
        (after clearResponses, or when engaged again after passing through) or the
        fade length is 0, else as a crossfade; never while a fade runs. Audio
        thread, before any sample. */
    void commit() noexcept;

    /** Zeroes the pending responses and the active head, drops a pending set and
        ends a fade; the next set is taken over at once. Preparation only, never
        while a load runs. */
    void clearResponses() noexcept;

    /** Zeroes every signal history (head and partitioned convolvers), keeping the
        responses: the next block starts from silence. Audio thread or preparation. */
    void clear() noexcept;

    /** Zeroes every buffer of the partitioned convolvers; until the next load and
        commit only the head can sound. */
    void resetConvolvers() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;
    void processStereo (double* left, double* right, int numSamples) noexcept;
    void processMono (double* samples, int numSamples) noexcept;

    /** The last loaded response of channel 0 (left) or 1 (right). */
    const double* getPendingResponse (int channel) const noexcept { return channels[static_cast<std::size_t> (channel)].pendingResponse.data(); }

    std::size_t getMemoryBytes() const noexcept;

private:
    static constexpr int shortHeadTaps = 64;
    static constexpr int longHeadTaps = 128;
    static constexpr int maxHeadTaps = longHeadTaps;
    // the host block is worked through in runs of this many samples
    static constexpr int runSamples = 256;
    static constexpr int historySamples = maxHeadTaps - 1;

    enum class LoadState
    {
        idle,
        loading,
        ready,
        committing
    };

    struct Channel
    {
        Channel();

        AlignedArray<double> pendingResponse;
        // the active head and, during a fade, the incoming one
        std::array<std::array<double, maxHeadTaps>, 2> heads {};
        // the last maxHeadTaps - 1 inputs followed by the current run, so the FIR
        // reads one contiguous stretch
        std::array<double, historySamples + runSamples> history {};
        PartitionedConvolver shortMiddle { shortHeadTaps };
        PartitionedConvolver shortTail { 8 * shortHeadTaps };
        PartitionedConvolver longMiddle { longHeadTaps };
        PartitionedConvolver longTail { 8 * longHeadTaps };
    };

    PartitionedConvolver& middleOf (Channel& c) noexcept { return shortMode ? c.shortMiddle : c.longMiddle; }
    PartitionedConvolver& tailOf (Channel& c) noexcept { return shortMode ? c.shortTail : c.longTail; }

    template <typename Sample>
    void processBoth (Sample* left, Sample* right, int numSamples) noexcept;
    template <typename Sample>
    void processOne (Sample* samples, int numSamples) noexcept;
    /** Widens the next n samples into the channel's history. */
    template <typename Sample>
    void takeInput (Channel& channel, const Sample* samples, int n) noexcept;
    /** Convolves the run of n samples taken in last and writes it to
        samples[start ...]. sameInput: a channel that has just run the same samples,
        whose input transforms this one may take, or nullptr. */
    template <typename Sample>
    void processRun (Channel& channel, Sample* samples, int start, int n, Channel* sameInput) noexcept;
    template <typename Sample>
    void fadeRun (Channel& channel, Sample* samples, int start, int n, Channel* sameInput) noexcept;
    /** What the middle and the tail convolvers may take from sameInput's. */
    std::array<PartitionedConvolver::SameInput, 2> sameInputsOf (Channel* sameInput) noexcept;
    /** Keeps the last inputs the head needs in front of the next run. */
    void keepHistory (Channel& channel, int n) noexcept;
    /** The convolution's share of the output after `count` samples of the
        engagement fade. */
    double wetShare (int count) const noexcept;
    /** Moves the fades on by the block just processed and ends them when over. */
    void advanceFades (int numSamples) noexcept;
    template <typename Sample>
    void writeOutput (const double* input, const double* convolved, Sample* samples, int start, int n) const noexcept;

    bool shortMode = true;
    int fadeLength = 0;
    // audio thread only: the heads' and the convolvers' active engine, the fade's
    // progress, and whether anything has been taken over since clearResponses
    int activeEngine = 0;
    bool fading = false;
    int fadePosition = 0;
    bool sounding = false;
    // the engagement fade: wetCount runs from 0 (input only) to fadeLength
    // (convolution only) while engaged, and back while not
    bool engaged = true;
    int wetCount = 0;
    bool untouchedSinceClear = true;
    // how many of the latest samples both channels got alike, counted up to the
    // longest block of any convolver
    int matchingSamples = 0;
    static constexpr int maxMatchingSamples = 8 * longHeadTaps;
    const kernels::Isa isa;
    std::array<Channel, 2> channels;
    std::atomic<LoadState> loadState { LoadState::idle };

    static_assert (std::atomic<LoadState>::is_always_lock_free);
};

} // namespace halvorin
