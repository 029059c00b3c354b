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
    /** A preset file as read, or why it could not be: the reason is a short phrase
        for a message ("it is damaged or not a preset file"); empty when read. */
    struct ReadResult
    {
        std::unique_ptr<juce::XmlElement> document;
        juce::String problem;
    };

    /** Reads and parses a preset file; no document when it is missing, unreadable,
        larger than any preset, or not a document the patch reader takes. */
    static ReadResult readPresetFileExplained (const juce::File& file);
    static std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

    /** Writes a document as UTF-8 XML with the standard declaration and no DTD,
        replacing the file only once the new content is complete. */
    static bool writePresetFile (const juce::XmlElement& document, const juce::File& file);

    /** What loading a preset file did: loadPatch's code, and when nothing was
        applied, why, as a short phrase for a message. */
    struct LoadResult
    {
        int code = 0;
        juce::String problem;
        /** Whether the values were applied (loaded, or from a newer version). */
        bool applied() const noexcept;
    };

    /** Reads the file into the active channel of the processor's current slot; a
        file that cannot be read or is refused changes nothing. */
    static LoadResult loadPresetExplained (EditorInterface& processor, const juce::File& file);
    /** The same, as loadPatch's code alone (0, patchNotLoaded, when unreadable). */
    static int loadPreset (EditorInterface& processor, const juce::File& file);

    /** Writes the active channel as a preset file. The caller sets the channel's
        preset reference (referenceFor) once this succeeds. */
    static bool savePreset (const EditorInterface& processor, const juce::File& file);

    /** Whether loading the file would change the active channel; false when the
        file cannot be read. */
    static bool differsFromPreset (const EditorInterface& processor, const juce::File& file);

    //==============================================================================
    /** Why a name typed for a preset or a folder cannot be used, as a message; empty
        when it can. One rule for every name the window creates, so that the library
        can be copied to any common file system: none of < > : " / \ | ? * or control
        characters, no trailing dot or space, none of the device names Windows
        reserves (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension), not empty,
        and at most maximumNameBytes bytes as UTF-8 with its extension. */
    static juce::String nameProblem (const juce::String& name, const juce::String& extension = {});
    static constexpr int maximumNameBytes = 255;

    /** The path of a file with every symbolic link, "." and ".." resolved. A file
        that does not exist yet is placed in its nearest existing folder, resolved;
        empty when even that cannot be told (a "." or ".." below a missing folder). */
    static juce::String realPathOf (const juce::File& file);

    /** Whether the file, once its real path is resolved, lies below the folder's
        real path: a link that leads out of the folder is outside it. False when the
        folder does not exist, and for the folder itself. */
    static bool liesWithin (const juce::File& file, const juce::File& folder);

    /** The message for a write refused because its real target lies outside the
        folder that takes it. */
    static juce::String outsideLibraryMessage (const juce::String& path);

    /** Whether a write to the file would land inside the preset folder. */
    bool isInsideLibrary (const juce::File& file) const { return liesWithin (file, getPresetFolder()); }

private:
    juce::File documentsRoot;
};

} // namespace halvorin
