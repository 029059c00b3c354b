#pragma once

#include "Parameters.h"
#include "PresetSlot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvorin
{

/** The patch document: one XML form for the host state (every slot, both
    channels) and for a preset file (one channel). Everything here works on plain
    values and needs only juce_core, so the readers can be fuzzed without the
    plug-in; the processor applies what they return. */

/** The product identifier a preset carries; a preset with another one is refused. */
inline constexpr const char* patchProductId = "com.tarsel.halvorinbassamp";
inline constexpr const char* patchDeviceName = "Halvorin Bass Amp";
inline constexpr const char* patchDeviceVersion = "1.0.8";
inline constexpr const char* patchPresetVersion = "2.0";

enum class PatchKind { hostState, preset };

/** What loadPatch reports. */
enum PatchResult : int
{
    patchNotLoaded = 0,        // no document, or a preset without the root or "Properties": nothing changed
    patchLoaded = 1,           // preset applied
    patchFromOtherProduct = 2, // preset of another product: nothing changed
    patchFromNewerVersion = 4, // preset applied as far as its properties are known
    patchHostStateRead = 5,    // host state read (also when its root did not match and nothing changed)
};

//==============================================================================
/** One channel's settings as plain values. */
struct ChannelSettings
{
    std::array<float, numParameters> values {};
    juce::String irPath;
};

struct SlotSettings
{
    int activeChannel = PresetSlot::channelA;
    std::array<juce::String, 2> presetPath;
    std::array<ChannelSettings, 2> channels;
};

/** Everything the host saves: the 12 slots and which slot is current. */
struct HostState
{
    int activePreset = 0;
    std::array<SlotSettings, programCount> slots;
};

ChannelSettings captureChannel (const ChannelState& channel);
HostState captureHostState (const std::array<PresetSlot, programCount>& slots, int activePreset);

/** Writes every slot's active channel, references and channel contents; which slot
    is current is the caller's business (the processor runs its program change). */
void restoreSlots (const HostState& state, std::array<PresetSlot, programCount>& slots);

//==============================================================================
/** A value as the document writes it: "true"/"false" for switches, the position
    for choices, five decimals for everything else. */
juce::String encodePatchValue (int index, float value);

/** The value a document text stands for. Text that is no finite float (NaN,
    infinities, numbers beyond the float range) reads as 0 like other non-numbers:
    such a value would leave the signal chain producing nothing but NaN. */
float decodePatchValue (int index, const juce::String& text);

/** The value compared by differsFromPatch: switches as 1 or 0 (a negative value as
    itself), choices as their positions, everything else as the number. */
double encodedPatchNumber (int index, float value);

//==============================================================================
std::unique_ptr<juce::XmlElement> createHostStatePatch (const HostState& state);
std::unique_ptr<juce::XmlElement> createPresetPatch (const ChannelSettings& channel);

/** Reads a host-state document into state, which holds the current contents
    beforehand: parameters a channel leaves out keep their values. Sets
    activePreset and that slot's active channel to the pair the document names
    (slot 0, channel A when none matches). False when the document carries no
    state (root or "Properties" missing) and state is untouched. */
bool readHostStatePatch (const juce::XmlElement& document, HostState& state);

/** What a preset document asks of the active channel, in document order. */
struct PresetChanges
{
    PatchResult result = patchNotLoaded;
    std::vector<std::pair<int, float>> values;
    std::optional<juce::String> irPath;
    bool turnsResampleOff = false; // presets of version "1.0" predate autoResample
};

PresetChanges readPresetPatch (const juce::XmlElement* document);

/** True when applying the preset document would change the given channel. */
bool presetPatchDiffers (const juce::XmlElement& document, const ChannelSettings& current);

//==============================================================================
// Reading documents from outside. Host data and preset files may come from an
// old, a newer, a foreign or a corrupted source; these refuse what the XML
// parser cannot take safely (see PatchDocument.cpp) and give no document then.

/** Largest host state accepted: a full state is about 100 kB. */
inline constexpr std::size_t maximumHostStateBytes = 16u << 20;
/** Largest preset file accepted: a preset is about 5 kB. */
inline constexpr std::size_t maximumPresetFileBytes = 1u << 20;
/** Deepest element nesting accepted: the host state nests five deep. */
inline constexpr int maximumPatchNesting = 32;

/** Unwraps the bytes written by the framework's copyXmlToBinary; text that is no
    valid UTF-8 is refused. */
std::unique_ptr<juce::XmlElement> readHostStateBytes (const void* data, std::size_t size);

/** Parses a preset file's bytes (UTF-8 with or without byte-order mark, or UTF-16). */
std::unique_ptr<juce::XmlElement> parsePatchBytes (const void* data, std::size_t size);

/** Parses a text that is well-formed UTF-8 (any juce::String not built from raw
    bytes unchecked), when isSafePatchText accepts it. */
std::unique_ptr<juce::XmlElement> parsePatchText (const juce::String& text);

/** Whether the XML parser may be given this text: plain elements, attributes,
    text, comments, CDATA, processing instructions outside the root element, the
    predefined and numeric character references, and nesting no deeper than
    maximumPatchNesting. */
bool isSafePatchText (const juce::String& text);

} // namespace halvorin
