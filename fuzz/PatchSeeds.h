#pragma once

// A host state unlike the defaults in every slot and channel, shared by the
// host-state fuzz target (as the state a failed load must leave alone) and the
// corpus writer (as a seed).

#include "plugin/PatchDocument.h"

namespace halvorin::fuzz
{

inline HostState variedHostState()
{
    const std::array<PresetSlot, programCount> slots;
    auto state = captureHostState (slots, 7);
    for (int s = 0; s < programCount; ++s)
        for (int c = 0; c < 2; ++c)
        {
            auto& slot = state.slots[static_cast<size_t> (s)];
            auto& channel = slot.channels[static_cast<size_t> (c)];
            for (int i = 0; i < numParameters; ++i)
                channel.values[static_cast<size_t> (i)] = decodePatchValue (i, juce::String (((s * 2 + c) * 37 + i * 11) % 101 / 100.0, 2));
            channel.irPath = s % 3 == 0 ? juce::String() : "/home/user/Impulses/cab " + juce::String (s) + "-" + juce::String (c) + ".wav";
            slot.presetPath[static_cast<size_t> (c)] = "Bass/slot " + juce::String (s) + (c == 0 ? " A" : " B") + ".zelp";
        }
    state.slots[7].activeChannel = PresetSlot::channelB;
    return state;
}

} // namespace halvorin::fuzz
