// Feeds arbitrary bytes as a host's saved state through the processor's reading
// path: the binary unwrap, the parser guard, the framework's XML parser and the
// host-state reader, into the slot store the processor keeps.
//
// Checks: a state that is not read leaves every slot as it was; a state that is
// read holds only what the processor can use (a slot 0 to 11, channels A or B,
// finite values); and what is read can be written and read again, every value
// coming back in the same encoded form.

#include "FuzzSupport.h"
#include "PatchSeeds.h"

#include "plugin/PatchDocument.h"

#include <cmath>

using halvorin::fuzz::require;
using namespace halvorin;

namespace
{
bool sameState (const HostState& a, const HostState& b)
{
    if (a.activePreset != b.activePreset)
        return false;
    for (size_t s = 0; s < a.slots.size(); ++s)
    {
        const auto& x = a.slots[s];
        const auto& y = b.slots[s];
        if (x.activeChannel != y.activeChannel || x.presetPath != y.presetPath)
            return false;
        for (size_t c = 0; c < 2; ++c)
            if (x.channels[c].values != y.channels[c].values || x.channels[c].irPath != y.channels[c].irPath)
                return false;
    }
    return true;
}

/** Values the encoding carries exactly once written: choices only at their own positions. */
bool hasExactEncoding (int index, float value)
{
    const auto& info = parameterTable()[static_cast<size_t> (index)];
    if (info.kind != ParameterKind::choiceCeil && info.kind != ParameterKind::choiceFloor2)
        return true;
    const int last = info.kind == ParameterKind::choiceFloor2 ? 2 : info.choiceDivisions;
    const int position = choicePosition (index, value);
    return position >= 0 && position <= last;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const HostState reference = halvorin::fuzz::variedHostState();
    static std::array<PresetSlot, programCount> slots; // the processor's own store, reused

    HostState state = reference;
    const auto document = readHostStateBytes (data, size);
    if (document == nullptr || ! readHostStatePatch (*document, state))
    {
        require (sameState (state, reference), "a state that was not read changed the slots");
        return 0;
    }

    require (state.activePreset >= 0 && state.activePreset < programCount, "current slot out of range");
    for (const auto& slot : state.slots)
    {
        require (slot.activeChannel == PresetSlot::channelA || slot.activeChannel == PresetSlot::channelB, "channel out of range");
        for (const auto& channel : slot.channels)
            for (float value : channel.values)
                require (std::isfinite (value), "a non-finite value was read");
    }

    // through the processor's slots, out as a document and back in
    restoreSlots (state, slots);
    const auto written = createHostStatePatch (captureHostState (slots, state.activePreset));
    const auto text = written->toString (juce::XmlElement::TextFormat().singleLine());
    const auto readBack = parsePatchText (text);
    require (readBack != nullptr, "a written state is refused by its own reader");

    HostState again = reference;
    require (readHostStatePatch (*readBack, again), "a written state does not read as one");
    require (again.activePreset == state.activePreset, "the current slot changed on the way");
    for (size_t s = 0; s < state.slots.size(); ++s)
    {
        require (again.slots[s].activeChannel == state.slots[s].activeChannel, "a slot's channel changed on the way");
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < numParameters; ++i)
            {
                const float value = state.slots[s].channels[c].values[static_cast<size_t> (i)];
                if (hasExactEncoding (i, value))
                    require (encodePatchValue (i, again.slots[s].channels[c].values[static_cast<size_t> (i)]) == encodePatchValue (i, value),
                             "a value's encoded form changed on the way");
            }
    }
    return 0;
}
