#include "TarselHalvorinPresetMenu.h"

#include "plugin/EditorInterface.h"
#include "plugin/PatchDocument.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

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

void TarselHalvorinPresetMenu::showEdited (bool isEdited)
{
    if (isEdited)
    {
        markEdited();
        return;
    }
    if (! edited || ! wasCurrentFileFound() || getCurrentItemId() < 1)
        return;
    showText (getItemName (getCurrentItemId() - 1));
    edited = false;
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

void TarselHalvorinPresetMenu::compareWithFile (EditorInterface& processor)
{
    const auto path = getCurrentFilePath();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    if (PresetLibrary::differsFromPreset (processor, juce::File (path)))
        markEdited();
}

int TarselHalvorinPresetMenu::loadFile (EditorInterface& processor, const juce::String& presetName)
{
    const auto file = resolve (presetName);
    if (file == juce::File() || ! file.existsAsFile())
        return patchNotLoaded;
    return PresetLibrary::loadPreset (processor, file);
}

bool TarselHalvorinPresetMenu::savePreset (EditorInterface& processor, const juce::String& path)
{
    const auto file = resolve (path);
    if (file == juce::File() || file.isDirectory())
        return false;

    const juce::File root (getRootFolder());
    const auto relative = file.isAChildOf (root) ? file.getRelativePathFrom (root) : file.getFullPathName();

    if (! PresetLibrary::savePreset (processor, file))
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
