#pragma once

#include <atomic>
#include <cstdint>

namespace halvorin
{

/** A linear gain ramp of the processor's input, dry/wet and output stages.
    Any thread may request a restart; the audio thread takes the request at the
    next block start and ramps from where it stands to the new target. */
struct GainRamp
{
    float value = 0.0f;
    float step = 0.0f;
    std::uint16_t count = 0;
    std::uint16_t length = 2048;
    std::atomic<bool> restartRequested { false };

    void setLength (int samples) noexcept
    {
        length = static_cast<std::uint16_t> (samples);
        count = length;
    }

    /** Jumps to a value with the ramp idle and no restart pending. */
    void setImmediately (float newValue) noexcept
    {
        value = newValue;
        step = 0.0f;
        count = length;
        restartRequested.store (false, std::memory_order_relaxed);
    }

    void restartIfRequested (float target) noexcept
    {
        if (restartRequested.exchange (false, std::memory_order_acq_rel))
        {
            count = 0;
            step = (target - value) / static_cast<float> (length);
        }
    }

    float next() noexcept
    {
        if (count < length)
        {
            value += step;
            ++count;
        }
        return value;
    }
};

} // namespace halvorin
