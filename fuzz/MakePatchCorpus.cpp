// Writes the seed corpora fuzz/corpus/host_state and fuzz/corpus/preset: complete
// documents from the patch writer and the variations a reader meets in the field
// (older and newer versions, other products, other letter cases, other encodings,
// missing and extra elements, truncation).
//
//   make_patch_corpus OUTPUT_FOLDER     (writes OUTPUT_FOLDER/host_state and /preset)

#include "PatchSeeds.h"

#include <cstdio>

using namespace halvorin;

namespace
{
ChannelSettings defaultChannel()
{
    ChannelSettings channel;
    for (int i = 0; i < numParameters; ++i)
        channel.values[static_cast<size_t> (i)] = parameterTable()[static_cast<size_t> (i)].defaultValue;
    return channel;
}

juce::String singleLine (const juce::XmlElement& document)
{
    // Writes the document without line breaks, so each seed is one line and the text replacements
    // below act on that one string.
    return document.toString (juce::XmlElement::TextFormat().singleLine());
}

/** A host state cut down to its first three slots and every fifth value, so that
    the seeds a fuzzer mutates stay small; the reader keeps what a state leaves out. */
juce::String smallState (const HostState& state)
{
    auto document = createHostStatePatch (state);
    auto* properties = document->getChildByName ("Properties");
    // Removing child 3 again and again keeps children 0, 1 and 2; for example, eight slots take
    // five removals.
    while (properties->getNumChildElements() > 3)
        properties->removeChildElement (properties->getChildElement (3), true);
    for (auto* preset : properties->getChildIterator())
        for (auto* channel : preset->getChildIterator())
            for (int i = channel->getNumChildElements() - 2; i >= 0; --i)
                if (i % 5 != 0)
                    channel->removeChildElement (channel->getChildElement (i), true);
    return singleLine (*document);
}

/** The layout of the framework's copyXmlToBinary: marker, text length, UTF-8 text, a zero. */
juce::MemoryBlock wrapAsHostState (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // The length field counts UTF-8 bytes, not characters, so a two-byte letter counts 2; the zero
    // written after the text ends the layout.
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

bool write (const juce::File& file, const void* data, size_t size)
{
    // On failure the path is reported on stderr, and the caller's result turns false.
    if (file.replaceWithData (data, size))
        return true;
    std::fprintf (stderr, "make_patch_corpus: cannot write %s\n", file.getFullPathName().toRawUTF8());
    return false;
}

bool writeText (const juce::File& file, const juce::String& text)
{
    // Only the UTF-8 bytes are written, with no terminating zero.
    return write (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool writeHostState (const juce::File& folder, const char* name, const juce::String& text)
{
    const auto block = wrapAsHostState (text);
    return write (folder.getChildFile (name), block.getData(), block.getSize());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_patch_corpus OUTPUT_FOLDER\n");
        return 1;
    }
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto hostStates = root.getChildFile ("host_state");
    const auto presets = root.getChildFile ("preset");
    // Fails with exit code 1 and no message when either folder cannot be made.
    if (! hostStates.createDirectory() || ! presets.createDirectory())
        return 1;

    // Each write runs before it is combined with ok, so one failure does not skip the seeds after
    // it.
    bool ok = true;

    const std::array<PresetSlot, programCount> defaultSlots;
    // Default slots with preset 0 active give the one state written in full.
    const auto defaultText = singleLine (*createHostStatePatch (captureHostState (defaultSlots, 0)));
    auto variedState = halvorin::fuzz::variedHostState();
    // Preset 2 and its channel B are chosen, so the reader has to restore something other than the
    // first slot and channel.
    variedState.activePreset = 2;
    variedState.slots[2].activeChannel = PresetSlot::channelB;
    const auto variedText = smallState (variedState);
    ok = writeHostState (hostStates, "default.bin", defaultText) && ok; // the one complete state
    ok = writeHostState (hostStates, "varied.bin", variedText) && ok;
    ok = writeHostState (hostStates, "version-1.0.bin", variedText.replace ("presetVersion=\"2.0\"", "presetVersion=\"1.0\"")) && ok;
    ok = writeHostState (hostStates, "other-case.bin",
                         variedText.replace ("<Preset ", "<PRESET ").replace ("</Preset>", "</PRESET>").replace ("Channel", "channel"))
         && ok;
    ok = writeHostState (hostStates, "other-root.bin", variedText.replace ("tarselPatch", "otherPatch")) && ok;
    // A Properties element with no slot children, naming active preset 5.
    ok = writeHostState (hostStates, "no-slots.bin",
                         "<tarselPatch version=\"1.0\"><Properties deviceProductID=\"x\" deviceVersion=\"1\" presetVersion=\"2.0\" activePreset=\"5\"/></tarselPatch>")
         && ok;
    {
        auto block = wrapAsHostState (variedText);
        // Keeps a third of the bytes, so the length field announces more text than follows.
        ok = write (hostStates.getChildFile ("truncated.bin"), block.getData(), block.getSize() / 3) && ok;
    }

    auto channel = defaultChannel();
    // Keeps the writer's default formatting, with its XML declaration and line breaks, unlike the
    // host states.
    const auto presetText = createPresetPatch (channel)->toString();
    ok = writeText (presets.getChildFile ("default.zelp"), presetText) && ok;
    ok = writeText (presets.getChildFile ("other-product.zelp"), presetText.replace ("com.tarsel.halvorinbassamp", "com.example.other")) && ok;
    ok = writeText (presets.getChildFile ("newer.zelp"), presetText.replace ("presetVersion=\"2.0\"", "presetVersion=\"2.5\"")) && ok;
    ok = writeText (presets.getChildFile ("version-1.0.zelp"), presetText.replace ("presetVersion=\"2.0\"", "presetVersion=\"1.0\"")) && ok;

    channel.values[ampType] = 1.0f;
    channel.values[ampGain] = 0.123456f;
    channel.values[inChannel] = 0.2f;
    // A Windows path with backslashes, a non-ASCII letter, an ampersand, quotes and angle
    // brackets, all of which the writer has to escape.
    channel.irPath = juce::String (juce::CharPointer_UTF8 ("C:\\Impulses\\Caf\xc3\xa9 & \"Hall\" <2>.wav"));
    const auto variedPreset = createPresetPatch (channel)->toString();
    ok = writeText (presets.getChildFile ("varied.zelp"), variedPreset) && ok;
    // Handwritten: lowercase root and properties elements, a comment, CDATA text, an unknown
    // element and only two values.
    ok = writeText (presets.getChildFile ("few-values.zelp"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tarselpatch version=\"1.0\"><properties deviceProductID=\"com.tarsel.halvorinbassamp\" "
                    "deviceVersion=\"1.0.8\" presetVersion=\"2.0\"><!-- two values only --><value property=\"ampGain\" type=\"number\">0.9</value>"
                    "<Text property=\"irPath\" type=\"text\"><![CDATA[/ir/a.wav]]></Text><Extra property=\"unknown\">1</Extra></properties></tarselpatch>\n")
         && ok;

    juce::MemoryOutputStream utf16;
    // writeShort writes little-endian, so the byte order mark comes first, followed by one 16-bit
    // unit per character of the text.
    utf16.writeShort (static_cast<short> (0xfeff));
    for (auto c : variedPreset)
        utf16.writeShort (static_cast<short> (c));
    ok = write (presets.getChildFile ("utf16.zelp"), utf16.getData(), utf16.getDataSize()) && ok;

    // Exit code 1 means at least one seed could not be written.
    return ok ? 0 : 1;
}
