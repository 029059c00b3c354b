#pragma once

#include <algorithm>

namespace halvorin
{

/** The blend between the running rig and its input delayed by the same latency,
    for the power switch and the host's bypass.

    Switching off fades the rig out; once it is silent at the end of a block the
    rig stops running. Switching on from rest asks the owner to clear the rig's
    state, runs it unheard for a warm-up (its first samples come out of emptied
    delays and filters), then fades it in. A switch during a fade turns the fade
    around from where it is. */
class PowerCrossfade final
{
public:
    static constexpr double fadeSeconds = 0.01;
    static constexpr double warmUpSeconds = 0.01;

    void setSampleRate (double sampleRateHz) noexcept
    {
        fadeSamples = std::max (1, static_cast<int> (sampleRateHz * fadeSeconds));
        warmUpSamples = static_cast<int> (sampleRateHz * warmUpSeconds);
        position = std::min (position, fadeSamples);
    }

    /** To the switch position at once, with no fade (a new preparation). */
    void jumpTo (bool on) noexcept
    {
        target = on;
        running = on;
        position = on ? fadeSamples : 0;
        warmUpLeft = 0;
    }

    /** Returns true when the rig starts from rest: the owner clears its state now. */
    bool setSwitch (bool on) noexcept
    {
        if (on == target)
            return false;
        target = on;
        if (! on || running)
            return false;
        running = true;
        warmUpLeft = warmUpSamples;
        return true;
    }

    /** Whether the rig has to be processed at all. */
    bool isRunning() const noexcept { return running; }
    /** On, heard alone: the delayed input is not needed. */
    bool isFullyOn() const noexcept { return target && position == fadeSamples && warmUpLeft == 0; }

    /** The rig's weight for the next sample (the delayed input's is one minus it). */
    float next() noexcept
    {
        if (warmUpLeft > 0)
            --warmUpLeft;
        else if (target)
            position = std::min (position + 1, fadeSamples);
        else
            position = std::max (position - 1, 0);
        return static_cast<float> (position) / static_cast<float> (fadeSamples);
    }

    /** After each block: a rig faded out stops. */
    void endBlock() noexcept
    {
        if (! target && position == 0)
            running = false;
    }

    int getFadeSamples() const noexcept { return fadeSamples; }
    int getWarmUpSamples() const noexcept { return warmUpSamples; }

private:
    int fadeSamples = 441;
    int warmUpSamples = 441;
    int position = 441; // 0 ... fadeSamples: the rig's weight times fadeSamples
    int warmUpLeft = 0;
    bool target = true;
    bool running = true;
};

} // namespace halvorin
