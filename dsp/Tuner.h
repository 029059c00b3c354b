#pragma once

#include "PitchDetector.h"
#include "SpscSampleRing.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace halvorin
{

/** The tuner as the processor owns it: the audio thread hands it the input, the
    analysis runs elsewhere, and the window polls a reading.

    Thread contract:
    - audio thread: pushBlock only, a copy into a wait-free ring, and only while
      the tuner is shown (hidden, it returns at once);
    - analysis thread (the message thread's 50 ms timer, or a worker): update,
      which drains the ring and runs the detector; it never waits and never
      allocates;
    - any thread: setShown, setReferenceHz and the getters, all atomic;
    - preparing thread: prepare, which never overlaps pushBlock (the host does
      not process while preparing) and waits for an update in progress on
      another thread to finish.

    A new show starts from silence: samples left from an earlier show, and the
    whole ring after the producer had to drop samples (the analysis fell behind
    by more than the ring holds), are discarded rather than analysed across a gap. */
class Tuner final
{
public:
    static constexpr double defaultReferenceHz = 440.0;
    static constexpr double minReferenceHz = 415.0;
    static constexpr double maxReferenceHz = 466.0;
    /** The ring covers this much input: ten missed timer ticks. */
    static constexpr double ringSeconds = 0.5;

    /** Prepared for 44100 Hz, so a new tuner works before any prepare. */
    Tuner();

    void prepare (double sampleRateHz);

    void setShown (bool shouldBeShown) noexcept;
    bool isShown() const noexcept { return shown.load (std::memory_order_relaxed); }

    void pushBlock (const float* samples, int numSamples) noexcept
    {
        if (shown.load (std::memory_order_relaxed))
            ring.write (samples, numSamples);
    }

    /** Stereo input: the mean of the two channels. */
    void pushBlock (const float* left, const float* right, int numSamples) noexcept
    {
        if (shown.load (std::memory_order_relaxed))
            ring.writeMixed (left, right, numSamples);
    }

    void update() noexcept;

    /** The note of the latest update; none while hidden or without a note. */
    PitchReading getReading() const noexcept;
    double getFrequencyHz() const noexcept { return frequencyHz.load (std::memory_order_relaxed); }

    /** The pitch of A4 the notes and cents are counted from, kept within 415 to
        466 Hz; a value that is not a finite number is ignored. */
    void setReferenceHz (double newReferenceHz) noexcept;
    double getReferenceHz() const noexcept { return referenceHz.load (std::memory_order_relaxed); }

    /** Input samples dropped because the analysis fell behind, since prepare. */
    std::uint64_t getDroppedSamples() const noexcept { return ring.droppedCount(); }

private:
    SpscSampleRing ring;
    PitchDetector detector;
    std::vector<float> drained;
    std::uint64_t droppedSeen = 0;

    std::atomic<bool> shown { false };
    std::atomic<bool> restartPending { true };
    std::atomic<bool> analysing { false };
    std::atomic<double> frequencyHz { 0.0 };
    std::atomic<double> referenceHz { defaultReferenceHz };
};

} // namespace halvorin
