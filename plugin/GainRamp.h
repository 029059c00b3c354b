#pragma once

#include <atomic>
#include <cstdint>

namespace halvorin
{

/** A linear gain ramp of the processor's input, dry/wet and output stages.
    Any thread may request a restart; the audio thread takes the request at the
    next block start and ramps from where it stands to the new target.

    A writer stores its value first and raises the request second. The audio
    thread takes the request first and reads the value second, so a write that
    lands in between raises a new request and is ramped to one block later: no
    write is ever lost. */
struct GainRamp
{
    float value = 0.0f;
    float step = 0.0f;
    float target = 0.0f; // where the running ramp ends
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
        target = newValue;
        step = 0.0f;
        count = length;
        restartRequested.store (false, std::memory_order_relaxed);
    }

    /** readTarget is called only after the request was taken. */
    template <typename ReadTarget>
    void restartIfRequested (ReadTarget&& readTarget) noexcept
    {
        if (restartRequested.exchange (false, std::memory_order_acq_rel))
        {
            target = readTarget();
            count = 0;
            step = (target - value) / static_cast<float> (length);
        }
    }

    /** True when next() will return the same value for the rest of the block. */
    bool isSteady() const noexcept { return count >= length; }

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
