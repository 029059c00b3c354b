/*
 * Runs the Save Preset As panel and keeps every save inside the preset root. A timer keeps New
 * Folder and Save enabled only while the shown folder is the root or inside it and the selected
 * file lies inside it. On Save, the typed name loses any preset extension and is checked by
 * PresetLibrary::nameProblem. It then becomes a target in the shown folder, which goes to the
 * overwrite confirmation when the file exists and is otherwise saved at once through the preset
 * menu. Failures are reported on the panel's own alert, which the overwrite confirmation shares.
 */
#include "TarselHalvorinPresetBrowser.h"

#include "TarselHalvorinPresetMenu.h"
#include "plugin/EditorInterface.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

// The overwrite component is given this browser so that a confirmed save can close it.
TarselHalvorinPresetBrowser::TarselHalvorinPresetBrowser (EditorInterface& owner,
                                                          TarselHalvorinPresetMenu& menu, const juce::File& root)
    : TarselFileBrowser ("savePresetBrowser_", saveOneFile, saveAsTitle, savePicture, root,
                         PresetLibrary::presetFilePattern),
      processor (owner),
      presetMenu (menu),
      presetRoot (root),
      overwriteComponent_ (&owner, &menu, *this)
{
    overwriteComponent_.setSuspendParent (true);
    // The panel's alert is shared, so a failed overwrite is reported inside the open panel.
    overwriteComponent_.setFailureAlert (&alert_);
    overwriteComponent_.setTopLeftPosition (77, 130);
    addChildComponent (overwriteComponent_);

    // The new-folder control may be absent. When it exists, it is confined to the preset root.
    if (auto* newFolder = getNewFolderComponent())
        newFolder->setAllowedRoot (presetRoot);

    alert_.setSuspendParent (true);
    alert_.setTopLeftPosition (77, 130);
    addChildComponent (alert_);
}

TarselHalvorinPresetBrowser::~TarselHalvorinPresetBrowser() = default;

bool TarselHalvorinPresetBrowser::isInsidePresetRoot (const juce::File& file) const
{
    return PresetLibrary::liesWithin (file, presetRoot);
}

bool TarselHalvorinPresetBrowser::isLibraryFolder (const juce::File& folder) const
{
    if (! folder.isDirectory())
        return false;
    // The root does not count as inside itself, so it is matched separately by comparing real
    // paths.
    return isInsidePresetRoot (folder) || PresetLibrary::realPathOf (folder) == PresetLibrary::realPathOf (presetRoot);
}

void TarselHalvorinPresetBrowser::show()
{
    // The root may only now exist (created just before the browser opens).
    if (! isLibraryFolder (getFileBrowser().getRoot()))
        setStartFolder (presetRoot);
    TarselFileBrowser::show();
}

void TarselHalvorinPresetBrowser::timerCallback()
{
    auto& fileBrowser = getFileBrowser();
    // The timer polls the state, so the buttons follow every navigation without listening for it.
    const bool folderInside = isLibraryFolder (fileBrowser.getRoot());
    const bool fileInside = isInsidePresetRoot (getSelectedFile());

    if (auto* newFolder = getNewFolderButton())
        setButtonEnabled (*newFolder, folderInside);
    // Save needs all three conditions: a library folder, a selected file inside the root, and a
    // name the file browser calls valid.
    setButtonEnabled (getOkButton(), folderInside && fileInside && fileBrowser.currentFileIsValid());
}

void TarselHalvorinPresetBrowser::okPressed()
{
    const auto folder = getFileBrowser().getRoot();
    auto name = getTypedName();
    if (name.isEmpty() || ! isLibraryFolder (folder))
        return; // SAVE is disabled there: nothing to say

    auto tell = [this] (const juce::String& message)
    {
        alert_.setMessage (message);
        alert_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
    };

    // the rule is for the name as the preset shows it, without its extension
    if (name.endsWith (PresetLibrary::presetFileExtension))
        name = name.dropLastCharacters (juce::String (PresetLibrary::presetFileExtension).length());
    if (const auto problem = PresetLibrary::nameProblem (name, PresetLibrary::presetFileExtension); problem.isNotEmpty())
        return tell (problem);

    // The extension is appended exactly once, after nameProblem has accepted the bare name.
    const auto target = folder.getChildFile (name + PresetLibrary::presetFileExtension);
    const auto path = target.getFullPathName();
    // This check runs before any write, so a target that leads out of the root is refused and its
    // full path quoted.
    if (! isInsidePresetRoot (target))
        return tell (PresetLibrary::outsideLibraryMessage (path));

    if (target.existsAsFile())
    {
        overwriteComponent_.setTargetPath (path);
        // The question quotes the path relative to the root, which is how the preset is known in
        // the menu.
        overwriteComponent_.setMessage (TarselHalvorinOverwriteComponent::questionFor (target.getRelativePathFrom (presetRoot)));
        overwriteComponent_.show (TarselAlertComponent::okCancel, TarselAlertComponent::warningIcon);
        return;
    }
    // When a folder has that exact name, nothing is saved and nothing is said.
    if (target.isDirectory())
        return;

    // savePreset resolves the path again and repeats the library check, and its outcome picks the
    // reply.
    switch (presetMenu.savePreset (processor, path))
    {
        case TarselHalvorinPresetMenu::SaveResult::saved:
            // The processor records the menu's current file, which savePreset has just set to the
            // saved preset.
            processor.setPresetPath (presetMenu.getCurrentFile());
            getFileBrowser().refresh();
            close();
            break;
        case TarselHalvorinPresetMenu::SaveResult::outsideLibrary:
            tell (PresetLibrary::outsideLibraryMessage (path));
            break;
        case TarselHalvorinPresetMenu::SaveResult::failed:
            tell (TarselHalvorinOverwriteComponent::saveFailedMessage (path));
            break;
    }
}

void TarselHalvorinPresetBrowser::cancelPressed()
{
    // Cancel only closes the panel; nothing is written.
    close();
}

} // namespace halvorin
