#pragma once

#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace halvorin
{

/** One complete set of settings. Values are atomics because the host may write
    them from its automation thread while the message thread saves the state. */
struct ChannelState
{
    std::array<std::atomic<float>, numParameters> values {};
    juce::String irPath; // message thread only; empty when no user impulse response

    ChannelState() noexcept { setDefaults(); }

    void setDefaults() noexcept
    {
        for (int i = 0; i < numParameters; ++i)
            values[static_cast<size_t> (i)].store (parameterTable()[static_cast<size_t> (i)].defaultValue, std::memory_order_relaxed);
        irPath.clear();
    }

    float get (int index) const noexcept { return values[static_cast<size_t> (index)].load (std::memory_order_relaxed); }
    void set (int index, float value) noexcept { values[static_cast<size_t> (index)].store (value, std::memory_order_relaxed); }

    void copyFrom (const ChannelState& other)
    {
        for (int i = 0; i < numParameters; ++i)
            set (i, other.get (i));
        irPath = other.irPath;
    }
};

/** One of the host's 12 programs: two channels A and B, one of them active, each
    remembering the preset file it came from. */
struct PresetSlot
{
    static constexpr int channelA = 0;
    static constexpr int channelB = 1;

    std::atomic<int> activeChannel { channelA };
    std::array<juce::String, 2> presetPath { juce::String ("Classic Jbass.zelp"), juce::String ("Classic Jbass.zelp") };
    std::array<ChannelState, 2> channels;

    ChannelState& active() noexcept { return channels[static_cast<size_t> (activeChannel.load (std::memory_order_relaxed) == channelB ? 1 : 0)]; }
    const ChannelState& active() const noexcept { return channels[static_cast<size_t> (activeChannel.load (std::memory_order_relaxed) == channelB ? 1 : 0)]; }
};

constexpr int programCount = 12;

} // namespace halvorin
