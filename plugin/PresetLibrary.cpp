#include "PresetLibrary.h"

#include "HalvorinBassAmpAudioProcessor.h"
#include "PatchDocument.h"

namespace halvorin
{

PresetLibrary::PresetLibrary() : PresetLibrary (userDocumentsFolder()) {}

PresetLibrary::PresetLibrary (const juce::File& root) : documentsRoot (root) {}

juce::File PresetLibrary::userDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File PresetLibrary::getPresetFolder() const
{
    return documentsRoot.getChildFile ("Tarsel").getChildFile ("Presets").getChildFile ("HalvorinBassAmp");
}

juce::File PresetLibrary::getManualFile() const
{
    return documentsRoot.getChildFile ("Tarsel").getChildFile ("User Manuals").getChildFile ("HalvorinBassAmp Manual.pdf");
}

bool PresetLibrary::ensurePresetFolder() const
{
    const auto folder = getPresetFolder();
    if (! folder.isDirectory())
        folder.createDirectory(); // with every missing parent
    return folder.isDirectory();
}

juce::File PresetLibrary::resolvePresetReference (const juce::String& reference) const
{
    // a full path (which contains the folder's path when it lies in the library)
    // stays as it is; anything else is taken relative to the preset folder
    return getPresetFolder().getChildFile (reference);
}

juce::String PresetLibrary::referenceFor (const juce::File& presetFile) const
{
    const auto folder = getPresetFolder();
    return presetFile.isAChildOf (folder) ? presetFile.getRelativePathFrom (folder) : presetFile.getFullPathName();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetLibrary::readPresetFile (const juce::File& file)
{
    // a size check first, so a huge file named like a preset is never read in
    if (! file.existsAsFile() || file.getSize() > static_cast<juce::int64> (maximumPresetFileBytes))
        return nullptr;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return nullptr;
    // parsed from memory, so nothing in the document can make the parser open another file
    return parsePatchBytes (bytes.getData(), bytes.getSize());
}

bool PresetLibrary::writePresetFile (const juce::XmlElement& document, const juce::File& file)
{
    juce::XmlElement::TextFormat format; // the standard declaration (UTF-8), no DTD
    format.newLineChars = "\n";
    return document.writeTo (file, format); // through a temporary file, swapped in when complete
}

int PresetLibrary::loadPreset (HalvorinBassAmpAudioProcessor& processor, const juce::File& file)
{
    return processor.loadPatch (readPresetFile (file), PatchKind::preset);
}

bool PresetLibrary::savePreset (const HalvorinBassAmpAudioProcessor& processor, const juce::File& file)
{
    return writePresetFile (*processor.createPatch (PatchKind::preset), file);
}

bool PresetLibrary::differsFromPreset (const HalvorinBassAmpAudioProcessor& processor, const juce::File& file)
{
    auto document = readPresetFile (file);
    return document != nullptr && processor.differsFromPatch (std::move (document));
}

} // namespace halvorin
