// Feeds arbitrary bytes as a preset file through the reading path the preset
// menu uses: text decoding (UTF-8, UTF-16, 8-bit), the parser guard, the
// framework's XML parser, the preset reader and the comparison.
//
// Checks: a refused preset asks for no change; an applied one leaves only finite
// values; once applied, the preset no longer differs from the channel (when each
// property appears once); and the channel written out reads back as a preset.

#include "FuzzSupport.h"

#include "plugin/PatchDocument.h"

#include <cmath>
#include <set>

using halvorin::fuzz::require;
using namespace halvorin;

namespace
{
ChannelSettings referenceChannel()
{
    ChannelSettings channel;
    for (int i = 0; i < numParameters; ++i)
        channel.values[static_cast<size_t> (i)] = static_cast<float> (i + 1) / 64.0f;
    channel.values[autoResample] = 1.0f;
    channel.irPath = "/ir/reference.wav";
    return channel;
}

/** Whether the reader and the comparison see the same single list of properties. */
bool eachPropertyOnce (const juce::XmlElement& document)
{
    int propertiesElements = 0;
    std::set<juce::String> seen;
    bool unique = true;
    for (auto* properties : document.getChildIterator())
    {
        if (! properties->getTagName().equalsIgnoreCase ("Properties"))
            continue;
        ++propertiesElements;
        for (auto* item : properties->getChildIterator())
            if (! item->isTextElement())
                unique = seen.insert (item->getAttributeValue (0)).second && unique;
    }
    return propertiesElements == 1 && unique;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const ChannelSettings reference = referenceChannel();

    const auto document = parsePatchBytes (data, size);
    if (document != nullptr)
        presetPatchDiffers (*document, reference); // must not crash on anything parsed

    const auto changes = readPresetPatch (document.get());
    if (changes.result == patchNotLoaded || changes.result == patchFromOtherProduct)
    {
        require (changes.values.empty() && ! changes.irPath.has_value() && ! changes.turnsResampleOff,
                 "a refused preset asks for changes");
        return 0;
    }
    require (changes.result == patchLoaded || changes.result == patchFromNewerVersion, "an unknown result code");

    // apply as the processor does: in document order, the path, then the version rule
    auto channel = reference;
    for (const auto& [index, value] : changes.values)
    {
        require (isValidParameterIndex (index), "a parameter index out of range");
        require (std::isfinite (value), "a non-finite value was read");
        channel.values[static_cast<size_t> (index)] = value;
    }
    if (changes.irPath.has_value())
        channel.irPath = *changes.irPath;
    if (changes.turnsResampleOff)
        channel.values[autoResample] = 0.0f;

    if (eachPropertyOnce (*document))
        require (! presetPatchDiffers (*document, channel), "an applied preset still differs from the channel");

    const auto written = createPresetPatch (channel)->toString();
    const auto readBack = parsePatchText (written);
    require (readBack != nullptr, "a written preset is refused by its own reader");
    require (readPresetPatch (readBack.get()).result == patchLoaded, "a written preset does not load");
    return 0;
}
