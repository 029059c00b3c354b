#include "TarselHalvorinPresetMenu.h"

#include "plugin/HalvorinBassAmpAudioProcessor.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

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

    juce::MemoryBlock presetFileBytes (const HalvorinBassAmpAudioProcessor& processor)
    {
        juce::XmlElement::TextFormat format; // the standard declaration (UTF-8), no DTD
        format.newLineChars = "\n";
        const auto text = processor.createPatch (PatchKind::preset)->toString (format);
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }
} // namespace

TarselHalvorinPresetMenu::TarselHalvorinPresetMenu (const juce::String& name)
    : TarselOptionMenuTree (name)
{
    setFilePattern (PresetLibrary::presetFilePattern);
}

void TarselHalvorinPresetMenu::markEdited()
{
    if (edited)
        return;
    showText (getText() + editedMark);
    edited = true;
}

juce::File TarselHalvorinPresetMenu::resolve (const juce::String& presetName) const
{
    const auto name = toPlatformSeparators (presetName);
    const auto root = getRootFolder();
    if (root.isNotEmpty() && name.contains (root))
        return juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File();
    if (! juce::File::isAbsolutePath (root))
        return {};
    return juce::File (root).getChildFile (name);
}

void TarselHalvorinPresetMenu::compareWithFile (HalvorinBassAmpAudioProcessor& processor)
{
    const auto path = getCurrentFilePath();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    if (PresetLibrary::differsFromPreset (processor, juce::File (path)))
        markEdited();
}

int TarselHalvorinPresetMenu::loadFile (HalvorinBassAmpAudioProcessor& processor, const juce::String& presetName)
{
    const auto file = resolve (presetName);
    if (file == juce::File() || ! file.existsAsFile())
        return patchNotLoaded;
    return PresetLibrary::loadPreset (processor, file);
}

bool TarselHalvorinPresetMenu::savePreset (HalvorinBassAmpAudioProcessor& processor, const juce::String& path)
{
    const auto file = resolve (path);
    if (file == juce::File() || file.isDirectory())
        return false;

    const juce::File root (getRootFolder());
    const auto relative = file.isAChildOf (root) ? file.getRelativePathFrom (root) : file.getFullPathName();

    if (! replaceFileContent (file, presetFileBytes (processor)))
        return false;

    setCurrentFile (relative);
    return true;
}

void TarselHalvorinPresetMenu::setCurrentFile (const juce::String& relativePath)
{
    TarselOptionMenuTree::setCurrentFile (relativePath);
    if (wasCurrentFileFound())
    {
        showText (getItemName (getCurrentItemId() - 1));
        edited = false;
    }
    else
    {
        showText (juce::File::createFileWithoutCheckingPath (getCurrentFile()).getFileNameWithoutExtension() + editedMark);
        edited = true;
    }
}

void TarselHalvorinPresetMenu::selectItem (int itemId)
{
    if (itemId < 1 || itemId > getNextItemId() - 1 || getItemPath (0).isEmpty())
        return;
    TarselOptionMenuTree::selectItem (itemId);
    edited = false;
}

void TarselHalvorinPresetMenu::handleMenuResult (int itemId)
{
    if (itemId < 1 || itemId > getNextItemId() - 1)
        return;
    TarselOptionMenuTree::handleMenuResult (itemId);
    edited = false;
}

} // namespace halvorin
