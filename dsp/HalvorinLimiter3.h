#pragma once

#include "FxBlockOperations.h"
#include "OnOffCrossfade.h"

#include <array>

namespace halvorin
{

/** The output limiter: a look-ahead peak limiter with its threshold at full scale
    and an output ceiling of -0.1 dB. The signal is delayed by W - 1 samples (W by
    rate band, 22 at 44.1 kHz); the gain envelope is built from the undelayed peaks,
    so it has risen by the time a peak leaves the delay. Both channels share one
    gain. Parameter 0 switches it, with the 25 ms on/off crossfade.

    Switching on through update runs initialise and clear; the owner calls update
    between blocks, never while a block is being processed. */
class HalvorinLimiter3 final : public FxBlockOperations<HalvorinLimiter3>
{
public:
    static constexpr int ringSize = 128; // indexed modulo 128; W is at most 96

    HalvorinLimiter3();

    void setSampleRate (float newSampleRateHz) override;
    void reset() override;
    void clear() override;
    void initialise() override;
    void update() override;

    /** Index 0 only; any other index is ignored. */
    void setParameter (int index, float value) override;


    /** The look-ahead window W for a sample rate. */
    static int windowSamplesForRate (float sampleRateHz) noexcept;

    int getWindowSamples() const noexcept { return windowSamples; }
    double getCeiling() const noexcept { return ceiling; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getLookAheadFactor() const noexcept { return lookAheadFactor; }
    bool isActive() const noexcept { return crossfade.isActive(); }

private:
    static constexpr int ringMask = ringSize - 1;
    static constexpr int initialFadeSamples = 220;

    /** What changes from sample to sample besides the ring buffers, copied
        into a local for a block. */
    struct Window
    {
        int position;
        int candidatesFront;
        int candidatesCount;
        double olderSum;
        double average;
    };

    Window takeWindow() const noexcept;
    void keepWindow (const Window& window) noexcept;

    /** Stores the peak of the newest sample pair and returns the gain for the
        sample pair leaving the delay. */
    double gainForPeak (Window& window, double peak) noexcept;

    /** The window maximum's candidates and the sum of the older envelope values,
        rebuilt from the ring buffers for the next sample: after clear, and when
        the window changes length. */
    void rebuildWindowState() noexcept;
    void pushPeakCandidate (Window& window, int peakPosition) noexcept;
    double sumOfOlderEnvelope (int nextPosition) const noexcept;

    friend class FxBlockOperations<HalvorinLimiter3>;
    template <typename Sample>
    void runStereo (Sample* left, Sample* right, int numSamples) noexcept;
    template <typename Sample>
    void runMono (Sample* samples, int numSamples) noexcept;

    OnOffCrossfade crossfade { initialFadeSamples };

    std::array<double, ringSize> delayLeft {};
    std::array<double, ringSize> delayRight {};
    std::array<double, ringSize> envelope {};
    std::array<double, ringSize> peaks {};
    int position = 0;
    int windowSamples = 22;

    // The window maximum: positions of the peaks that can still become the
    // maximum, oldest first, their values falling. The newest peak removes every
    // entry it equals or beats; the front leaves when it ages out of the window.
    // Each peak enters and leaves once, so a sample costs O(1) however the level
    // moves (a falling level would otherwise rescan the window every sample).
    std::array<int, ringSize> candidates {};
    int candidatesFront = 0; // index of the oldest candidate, modulo ringSize
    int candidatesCount = 0;

    // The sum of the last W - 1 envelope values, carried from sample to sample
    // and summed afresh whenever the position wraps, so its rounding cannot drift.
    double olderSum = 0.0;

    double ceiling = 1.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double average = 0.0;
    double lookAheadFactor = 0.0;
    double overFreshShare = 1.0;    // 1 / (1 - lookAheadFactor)
    double overWindowSamples = 1.0; // 1 / W
};

// compiled once in HalvorinLimiter3.cpp, where the run templates are defined
extern template class FxBlockOperations<HalvorinLimiter3>;

} // namespace halvorin
