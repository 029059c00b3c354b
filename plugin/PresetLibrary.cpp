#include "PresetLibrary.h"

#include "EditorInterface.h"
#include "PatchDocument.h"

#include <mutex>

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
juce::File PresetLibrary::sharedFactoryPresetsFor (const juce::File& binary)
{
    // <prefix>/bin/app, <prefix>/lib/lv2/x.lv2/x.so, <prefix>/lib/vst3/x.vst3/Contents/<arch>/x.so;
    // the install rules put the presets at the same place (cmake/HalvorinInstall.cmake)
    constexpr int deepestBinaryLevel = 5;
    auto folder = binary.getParentDirectory();
    for (int level = 0; level < deepestBinaryLevel && folder != folder.getParentDirectory(); ++level)
    {
        if (folder.getFileName() == "lib" || folder.getFileName() == "bin")
            return folder.getParentDirectory().getChildFile ("share/HalvorinBassAmp/presets");
        folder = folder.getParentDirectory();
    }
    return {};
}

int PresetLibrary::offerFactoryPresets (const juce::File& factoryFolder, const juce::String& version) const
{
    if (! factoryFolder.isDirectory())
        return 0;
    const auto marker = getPresetFolder().getChildFile (".factory-presets-offered");
    if (marker.existsAsFile() && marker.loadFileAsString().trim() == version)
        return 0;
    if (! ensurePresetFolder())
        return 0;

    int copied = 0;
    for (const auto& preset : factoryFolder.findChildFiles (juce::File::findFiles, false, presetFilePattern))
    {
        const auto target = getPresetFolder().getChildFile (preset.getFileName());
        if (! target.exists() && preset.copyFileTo (target))
            ++copied;
    }
    marker.replaceWithText (version);
    return copied;
}

void PresetLibrary::offerSharedFactoryPresetsOnce()
{
    static std::once_flag offered;
    std::call_once (offered, [] {
        const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto factoryFolder = sharedFactoryPresetsFor (binary);
        if (factoryFolder != juce::File())
            PresetLibrary().offerFactoryPresets (factoryFolder, JucePlugin_VersionString);
    });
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

namespace
{
    /** Writes the bytes to a temporary file beside the target, checks that every byte
        landed, and only then renames it over the target: a full disk, a file-size
        limit or a crash never leaves a truncated preset, and on any failure the old
        file is untouched. (A short write can pass a stream's own status unreported,
        hence the read-back.) */
    bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        juce::TemporaryFile temporary (target);
        {
            juce::FileOutputStream out (temporary.getFile());
            if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
                return false;
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        juce::MemoryBlock written;
        if (! temporary.getFile().loadFileAsData (written) || written != bytes)
            return false;
        return temporary.overwriteTargetFileWithTemporary();
    }
} // namespace

bool PresetLibrary::writePresetFile (const juce::XmlElement& document, const juce::File& file)
{
    juce::XmlElement::TextFormat format; // the standard declaration (UTF-8), no DTD
    format.newLineChars = "\n";
    const auto text = document.toString (format);
    return replaceFileContent (file, { text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

int PresetLibrary::loadPreset (EditorInterface& processor, const juce::File& file)
{
    return processor.loadPreset (readPresetFile (file));
}

bool PresetLibrary::savePreset (const EditorInterface& processor, const juce::File& file)
{
    return writePresetFile (*processor.createPreset(), file);
}

bool PresetLibrary::differsFromPreset (const EditorInterface& processor, const juce::File& file)
{
    auto document = readPresetFile (file);
    return document != nullptr && processor.differsFromPreset (std::move (document));
}

} // namespace halvorin
