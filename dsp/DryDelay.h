#pragma once

#include "RingRuns.h"

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>

namespace halvorin
{

/** The dry path's stereo delay line. The dry copy is always delayed by the amp
    section's own delay (the base delay) and, while a cabinet channel is on, also
    by the cabinet's (7, 14, 20 or 80 samples by rate band), so that a dry/wet
    blend stays phase-aligned.

    Read and write indices both advance once per processed sample, so the read
    position trails the write position by exactly the active delay. */
class DryDelay final
{
public:
    static constexpr int ringSize = 16384;
    static constexpr std::uint32_t indexMask = ringSize - 1;

    DryDelay() noexcept;

    void setSampleRate (float newSampleRateHz) noexcept;
    /** May be called from another thread while the audio thread reads and writes. */
    void setEnabled (bool enabled) noexcept
    {
        activeDelaySamples.store (baseDelaySamples + (enabled ? delaySamples : 0), std::memory_order_relaxed);
    }

    /** The delay kept with the cabinet delay on or off; set before setEnabled, while
        nothing else calls it. */
    void setBaseDelay (int samples) noexcept { baseDelaySamples = samples; }

    /** Zeroes both rings and both indices and recomputes the delay from the rate. */
    void clear() noexcept;

    void writeStereo (float left, float right) noexcept
    {
        leftRing[writeIndex & indexMask] = left;
        rightRing[writeIndex & indexMask] = right;
        ++writeIndex;
    }

    void writeMono (float sample) noexcept { writeStereo (sample, sample); }

    void readStereo (float& left, float& right) noexcept
    {
        const auto delay = static_cast<std::uint32_t> (activeDelaySamples.load (std::memory_order_relaxed));
        const auto position = (readIndex - delay) & indexMask;
        left = leftRing[position];
        right = rightRing[position];
        ++readIndex;
    }

    float readMono() noexcept
    {
        float left, right;
        readStereo (left, right);
        return left;
    }

    /** writeStereo for n samples, each times scale: the ring written as at most
        two contiguous runs, so the loops vectorise. */
    void writeStereoBlock (const float* left, const float* right, int n, float scale) noexcept
    {
        forEachRingRun (static_cast<int> (writeIndex & indexMask), n, ringSize, [&] (int position, int offset, int length) {
            for (int i = 0; i < length; ++i)
            {
                leftRing[static_cast<size_t> (position + i)] = scale * left[offset + i];
                rightRing[static_cast<size_t> (position + i)] = scale * right[offset + i];
            }
        });
        writeIndex += static_cast<std::uint32_t> (n);
    }

    /** readStereo for n samples, with the delay taken once for the block. */
    void readStereoBlock (float* left, float* right, int n) noexcept
    {
        const auto delay = static_cast<std::uint32_t> (activeDelaySamples.load (std::memory_order_relaxed));
        forEachRingRun (static_cast<int> ((readIndex - delay) & indexMask), n, ringSize, [&] (int position, int offset, int length) {
            for (int i = 0; i < length; ++i)
            {
                left[offset + i] = leftRing[static_cast<size_t> (position + i)];
                right[offset + i] = rightRing[static_cast<size_t> (position + i)];
            }
        });
        readIndex += static_cast<std::uint32_t> (n);
    }

    int getDelaySamples() const noexcept { return delaySamples; }
    int getActiveDelaySamples() const noexcept { return activeDelaySamples.load (std::memory_order_relaxed); }

    static int delaySamplesForRate (float sampleRateHz) noexcept;

private:
    float sampleRateHz = 44100.0f;
    int delaySamples = 0;
    int baseDelaySamples = 0;
    std::atomic<int> activeDelaySamples { 0 };
    std::uint32_t writeIndex = 0;
    std::uint32_t readIndex = 0;
    std::array<float, ringSize> leftRing {};
    std::array<float, ringSize> rightRing {};
};

} // namespace halvorin
