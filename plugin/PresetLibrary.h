#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace halvorin
{

class EditorInterface;

/** Where presets and the manual live, below the user's Documents folder, and the
    preset file operations the editor's preset menu and browser call. Every
    location derives from one Documents root, so a test can point the library at
    a scratch folder instead of the user's home. */
class PresetLibrary final
{
public:
    static constexpr const char* presetFileExtension = ".zelp";
    static constexpr const char* presetFilePattern = "*.zelp";
    static constexpr const char* defaultPresetReference = "Classic Jbass.zelp";

    /** The library in the current user's Documents folder. */
    PresetLibrary();
    /** The library below another Documents root. */
    explicit PresetLibrary (const juce::File& documentsRoot);

    /** The system's personal documents location (on Linux the XDG documents folder). */
    static juce::File userDocumentsFolder();

    const juce::File& getDocumentsRoot() const noexcept { return documentsRoot; }
    /** Documents/Tarsel/Presets/HalvorinBassAmp */
    juce::File getPresetFolder() const;
    /** Documents/Tarsel/User Manuals/HalvorinBassAmp Manual.pdf */
    juce::File getManualFile() const;

    /** Creates the preset folder with any missing parents when it is not a folder
        yet; true when it is one afterwards. */
    bool ensurePresetFolder() const;

    /** A preset reference as a file: taken relative to the preset folder unless it
        already contains the folder's path. */
    juce::File resolvePresetReference (const juce::String& reference) const;

    /** The reference a channel keeps for a file: the path relative to the preset
        folder (the folder and the following separator removed) when the file lies
        in it, else the full path. */
    juce::String referenceFor (const juce::File& presetFile) const;

    //==============================================================================
    /** Where a system install keeps the factory presets: share/HalvorinBassAmp/presets
        beside the nearest lib or bin folder above the given binary (the plug-in module
        in lib/vst3 or lib/lv2, or the application in bin), so a package finds them
        whatever its prefix. An empty File when the binary lies in no such folder. */
    static juce::File sharedFactoryPresetsFor (const juce::File& binary);

    /** Copies every preset of factoryFolder that the library lacks into the preset
        folder; a file already there, the user's, is never replaced. Once per version:
        a marker in the preset folder records the version whose presets were offered,
        so a preset the user deleted does not come back at every start. Returns how
        many files were copied. */
    int offerFactoryPresets (const juce::File& factoryFolder, const juce::String& version) const;

    /** The first use in a process: offers the shared factory presets of the running
        binary, when there are any, to the current user's library. */
    static void offerSharedFactoryPresetsOnce();

    //==============================================================================
    /** Reads and parses a preset file; nothing when it is missing, larger than any
        preset, or not a document the patch reader takes. */
    static std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

    /** Writes a document as UTF-8 XML with the standard declaration and no DTD,
        replacing the file only once the new content is complete. */
    static bool writePresetFile (const juce::XmlElement& document, const juce::File& file);

    /** Reads the file into the active channel of the processor's current slot;
        returns loadPatch's code, or 0 (patchNotLoaded) when the file cannot be read. */
    static int loadPreset (EditorInterface& processor, const juce::File& file);

    /** Writes the active channel as a preset file. The caller sets the channel's
        preset reference (referenceFor) once this succeeds. */
    static bool savePreset (const EditorInterface& processor, const juce::File& file);

    /** Whether loading the file would change the active channel; false when the
        file cannot be read. */
    static bool differsFromPreset (const EditorInterface& processor, const juce::File& file);

private:
    juce::File documentsRoot;
};

} // namespace halvorin
