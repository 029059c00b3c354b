/*
 * Keeps the plug-in's preset files in a folder under a documents root. References stored by the
 * processor are turned into files and back, relative to that folder when possible. Factory presets
 * from the install tree are copied in once per version, without overwriting. Preset files are read
 * from memory after a size check and written through a checked temporary file. Loading, saving and
 * comparing go through an EditorInterface, while name checks and link-resolving path tests guard
 * what the editor may create.
 */
#include "PresetLibrary.h"

#include "EditorInterface.h"
#include "PatchDocument.h"

#include <cstdlib>
#include <mutex>

namespace halvorin
{

// Every folder this class reports derives from documentsRoot, so a test can pass another root to
// the second constructor.
PresetLibrary::PresetLibrary() : PresetLibrary (userDocumentsFolder()) {}

PresetLibrary::PresetLibrary (const juce::File& root) : documentsRoot (root) {}

juce::File PresetLibrary::userDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File PresetLibrary::getPresetFolder() const
{
    // Only builds the path; nothing is created until ensurePresetFolder runs.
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
    // The result comes from this second test, not from createDirectory, so a folder that already
    // exists when creation fails still counts as present.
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
    // This is the inverse of resolvePresetReference. For example, <folder>/Clean/Deep gives
    // "Clean/Deep", which resolves back to the same file, while a file outside the folder keeps
    // its full path.
    return presetFile.isAChildOf (folder) ? presetFile.getRelativePathFrom (folder) : presetFile.getFullPathName();
}

//==============================================================================
juce::File PresetLibrary::sharedFactoryPresetsFor (const juce::File& binary)
{
    // <prefix>/bin/app, <prefix>/lib/lv2/x.lv2/x.so, <prefix>/lib/vst3/x.vst3/Contents/<arch>/x.so;
    // the install rules put the presets at the same place (cmake/HalvorinInstall.cmake)
    constexpr int deepestBinaryLevel = 5;
    auto folder = binary.getParentDirectory();
    // Tracing <prefix>/lib/vst3/x.vst3/Contents/<arch>/x.so: the levels are <arch> (0), Contents
    // (1), x.vst3 (2), vst3 (3) and lib (4), just inside the limit. The loop also stops at a
    // filesystem root, whose parent is itself.
    for (int level = 0; level < deepestBinaryLevel && folder != folder.getParentDirectory(); ++level)
    {
        if (folder.getFileName() == "lib" || folder.getFileName() == "bin")
            return folder.getParentDirectory().getChildFile ("share/HalvorinBassAmp/presets");
        folder = folder.getParentDirectory();
    }
    // An empty File means no lib or bin ancestor was found.
    return {};
}

int PresetLibrary::offerFactoryPresets (const juce::File& factoryFolder, const juce::String& version) const
{
    if (! factoryFolder.isDirectory())
        return 0;
    const auto marker = getPresetFolder().getChildFile (".factory-presets-offered");
    // The marker holds the version last offered. A new version offers again, but existing presets
    // are still left alone.
    if (marker.existsAsFile() && marker.loadFileAsString().trim() == version)
        return 0;
    if (! ensurePresetFolder())
        return 0;

    int copied = 0;
    for (const auto& preset : factoryFolder.findChildFiles (juce::File::findFiles, false, presetFilePattern))
    {
        const auto target = getPresetFolder().getChildFile (preset.getFileName());
        // A preset already in the library keeps its content, even one the user edited. Only
        // successful copies are counted.
        if (! target.exists() && preset.copyFileTo (target))
            ++copied;
    }
    // The marker is written even when some copies failed, and its own write result is ignored.
    marker.replaceWithText (version);
    return copied;
}

void PresetLibrary::offerSharedFactoryPresetsOnce()
{
    // The function-local flag makes the offer happen at most once per process, across every
    // instance and thread.
    static std::once_flag offered;
    std::call_once (offered, [] {
        const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto factoryFolder = sharedFactoryPresetsFor (binary);
        if (factoryFolder != juce::File())
            PresetLibrary().offerFactoryPresets (factoryFolder, JucePlugin_VersionString);
    });
}

//==============================================================================
PresetLibrary::ReadResult PresetLibrary::readPresetFileExplained (const juce::File& file)
{
    // A missing path gets a different message from a folder, so the user can tell the two apart.
    if (! file.existsAsFile())
        return { nullptr, file.isDirectory() ? "it is a folder, not a file" : "the file is not there" };
    // a size check first, so a huge file named like a preset is never read in
    if (file.getSize() > static_cast<juce::int64> (maximumPresetFileBytes))
        return { nullptr, "it is far larger than any preset" };

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return { nullptr, "it cannot be read (no permission, or a disk error)" };
    // parsed from memory, so nothing in the document can make the parser open another file
    auto document = parsePatchBytes (bytes.getData(), bytes.getSize());
    // parsePatchBytes also gives null for empty text and for text its scan refuses, so all these
    // cases share one message.
    if (document == nullptr)
        return { nullptr, "it is damaged, or not a preset file" };
    return { std::move (document), {} };
}

std::unique_ptr<juce::XmlElement> PresetLibrary::readPresetFile (const juce::File& file)
{
    return readPresetFileExplained (file).document;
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
        // The temporary file sits beside the target, so the final rename stays on one volume. On
        // any early return its destructor deletes it, leaving the target as it was.
        juce::TemporaryFile temporary (target);
        {
            // The inner scope closes the stream before the bytes are read back and the file is
            // renamed.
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
    // A fixed newline makes the written bytes the same on every platform.
    format.newLineChars = "\n";
    const auto text = document.toString (format);
    return replaceFileContent (file, { text.toRawUTF8(), text.getNumBytesAsUTF8() });
}

bool PresetLibrary::LoadResult::applied() const noexcept
{
    // A preset from a newer version was still applied, as far as its properties are known.
    return code == patchLoaded || code == patchFromNewerVersion;
}

PresetLibrary::LoadResult PresetLibrary::loadPresetExplained (EditorInterface& processor, const juce::File& file)
{
    auto read = readPresetFileExplained (file);
    if (read.document == nullptr)
        return { patchNotLoaded, read.problem };

    // The processor takes ownership of the document and decides the code.
    LoadResult result { processor.loadPreset (std::move (read.document)), {} };
    if (result.code == patchFromOtherProduct)
        result.problem = "it was made by another product, not by " + juce::String (patchDeviceName);
    else if (! result.applied())
        result.problem = "it is not a preset file";
    return result;
}

int PresetLibrary::loadPreset (EditorInterface& processor, const juce::File& file)
{
    return loadPresetExplained (processor, file).code;
}

bool PresetLibrary::savePreset (const EditorInterface& processor, const juce::File& file)
{
    return writePresetFile (*processor.createPreset(), file);
}

bool PresetLibrary::differsFromPreset (const EditorInterface& processor, const juce::File& file)
{
    auto document = readPresetFile (file);
    // A file that cannot be read, or is not a preset, never counts as differing.
    return document != nullptr && processor.differsFromPreset (std::move (document));
}

//==============================================================================
juce::String PresetLibrary::nameProblem (const juce::String& name, const juce::String& extension)
{
    if (name.isEmpty())
        return "Please type a name.";

    static constexpr const char* forbidden = "<>:\"/\\|?*";
    juce::StringArray found;
    bool control = false;
    // Each forbidden character is listed once, in order of first appearance. For example, "a/b?c/"
    // reports "/ ?".
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 32 || c == 127)
            control = true;
        else if (juce::CharPointer_ASCII (forbidden).indexOf (c) >= 0)
            found.addIfNotAlreadyThere (juce::String::charToString (c));
    }
    // Forbidden characters are reported before control characters, and both before the ending and
    // device-name checks.
    if (! found.isEmpty())
        return "A name cannot contain " + found.joinIntoString (" ")
               + "\nOther computers refuse any of < > : \" / \\ | ? * in a file name.";
    if (control)
        return "A name cannot contain tabs, line breaks or other control characters.";
    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return "A name cannot end with a dot or a space.";

    // Windows keeps these for devices, whatever the extension
    const auto base = name.upToFirstOccurrenceOf (".", false, false).trimEnd();
    // The base is the text before the first dot with trailing spaces trimmed. So "com1 .backup"
    // gives "com1", which the case-insensitive lookup refuses.
    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL",
                                              "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                              "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    if (reserved.contains (base, true))
        return "\"" + base + "\" is a device name on Windows and cannot name a file. Please choose another name.";

    // The limit counts UTF-8 bytes of name plus extension, so a non-ASCII letter may cost several
    // bytes.
    if ((name + extension).getNumBytesAsUTF8() > static_cast<size_t> (maximumNameBytes))
        return "The name is too long. Please choose a shorter one.";
    return {};
}

juce::String PresetLibrary::realPathOf (const juce::File& file)
{
    if (file == juce::File())
        return {};

    // the part that does not exist yet holds no link, so only its existing folder needs resolving
    juce::StringArray missing;
    auto existing = file;
    // This walks up to the nearest existing ancestor and collects the missing names in order. For
    // example, with only /a existing, /a/b/c gives missing "b", "c".
    while (! existing.exists())
    {
        const auto name = existing.getFileName();
        // A path that does not exist yet reports itself as a link only when it is a dangling one.
        // "." and ".." would need resolving, and a root that does not exist has no parent to step
        // to.
        if (existing.isSymbolicLink() || name == "." || name == ".." || existing.getParentDirectory() == existing)
            return {}; // a dangling link leads nobody knows where
        missing.insert (0, name);
        existing = existing.getParentDirectory();
    }

#if JUCE_WINDOWS
    auto resolved = existing.getLinkedTarget().getFullPathName();
#else
    // When given a null buffer, realpath allocates the result with malloc, which is why it is
    // released with free below.
    char* real = ::realpath (existing.getFullPathName().toRawUTF8(), nullptr);
    if (real == nullptr)
        return {};
    juce::String resolved { juce::CharPointer_UTF8 (real) };
    ::free (real);
#endif
    for (const auto& name : missing)
        resolved = resolved.trimCharactersAtEnd (juce::File::getSeparatorString()) + juce::File::getSeparatorString() + name;
    return resolved;
}

juce::String PresetLibrary::outsideLibraryMessage (const juce::String& path)
{
    return "Nothing was written. Presets and their folders are made only inside the preset library, and this lies outside it:\n\""
           + path + "\"";
}

bool PresetLibrary::liesWithin (const juce::File& file, const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    const auto base = realPathOf (folder).trimCharactersAtEnd (juce::File::getSeparatorString());
    const auto real = realPathOf (file);
    const auto prefix = base + juce::File::getSeparatorString();
    // The trailing separator in the prefix keeps a sibling such as "Presets2" outside "Presets".
    // The strict length test excludes the folder itself, and an empty base from a failed resolve
    // gives false.
    return base.isNotEmpty() && real.length() > prefix.length() && real.startsWith (prefix);
}

} // namespace halvorin
