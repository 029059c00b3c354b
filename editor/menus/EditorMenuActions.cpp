/*
 * Carries out the editor's menu commands against the processor and dialogs held in Parts. These
 * cover loading presets (chosen or stepped), the option menu's save, save-as, manual and website
 * entries, and choosing, stepping and unloading impulse responses. A preset load that succeeds
 * sets the processor's preset path and raises refresh flags. One that fails shows the reason in
 * the alert and leaves the processor as it was. The option menu is shown asynchronously, and its
 * result comes back through a weak reference to this object.
 */
#include "EditorMenuActions.h"

#include "editor/widgets/MenuCleanup.h"

#include "plugin/EditorInterface.h"
#include "plugin/PatchDocument.h"
#include "plugin/MakerAddresses.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

EditorMenuActions::EditorMenuActions (Parts editorParts)
    : parts (std::move (editorParts))
{
    parts.presetMenu.setRootFolder (presetRoot().getFullPathName());
    parts.presetMenu.setFilePattern (PresetLibrary::presetFilePattern);
    parts.irMenu.setFilePattern (TarselIrMenu::wavPattern);
    // The init-capture binds to the processor object itself, not to the Parts member. The next
    // lambda holds this, so the IR menu must not call it once this object is gone.
    parts.irMenu.setResponseSource ([&rig = parts.processor] { return rig.getResponseState(); });
    parts.irMenu.onLoadRequested = [this] { openIrBrowser(); };
    // The overwrite dialog reports its failures through the same alert the rest of the menu uses.
    parts.overwrite.setFailureAlert (&parts.alert);
}

juce::File EditorMenuActions::presetRoot()
{
    // the window's first look at the library: a system install's factory presets
    // reach it now (once a process), never when a host merely loads the plug-in
    PresetLibrary::offerSharedFactoryPresetsOnce();
    return PresetLibrary().getPresetFolder();
}

juce::String EditorMenuActions::newerVersionMessage (const juce::String& presetPath)
{
    // For a path "P" the text reads "P" in quotes, then a line naming the device, then a line with
    // the maker's download page.
    return "\"" + presetPath + "\"\nwas made using a newer version of " + juce::String (patchDeviceName)
           + ".\nTo use this preset correctly, please install the newest version from: " + makerDownloadPage();
}

void EditorMenuActions::ensurePresetFolder()
{
    // A folder that cannot be created leaves the browser showing whatever exists.
    PresetLibrary().ensurePresetFolder();
}

juce::PopupMenu EditorMenuActions::buildOptionMenu()
{
    juce::PopupMenu menu;
    menu.addItem (savePresetItem, "Save Preset");
    menu.addItem (savePresetAsItem, "Save Preset As...");
    menu.addSeparator();
    menu.addItem (userManualItem, "User Manual");
    menu.addSeparator();
    menu.addItem (websiteItem, "Tarsel Website");
    return menu;
}

void EditorMenuActions::showOptionMenu (juce::Component& under)
{
    // The menu answers later, possibly after the editor is destroyed. get() then yields null and
    // the choice is dropped.
    juce::WeakReference<EditorMenuActions> weakThis (this);
    buildOptionMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&under),
                                     redrawingWhereTheMenuLay (under, [weakThis] (int result)
                                     {
                                         if (auto* actions = weakThis.get())
                                             actions->handleOptionMenuResult (result);
                                     }));
}

void EditorMenuActions::handleOptionMenuResult (int itemId)
{
    // Item ids 1 to 4 come from OptionMenuItem. A dismissed menu gives 0 and falls to default.
    switch (itemId)
    {
        case savePresetItem:
        {
            // the reference came with the project: whatever it names, only a file
            // inside the library is written over; anything else goes to the browser
            const auto presetPath = parts.processor.getPresetPath();
            // An empty reference gives a default File. It is no existing file, so Save falls
            // through to the browser.
            const auto target = presetPath.isEmpty() ? juce::File() : parts.presetMenu.resolve (presetPath);
            // Both tests must pass for an overwrite. A missing file, or one outside presetRoot(),
            // goes to the save browser instead.
            if (target.existsAsFile() && PresetLibrary::liesWithin (target, presetRoot()))
            {
                parts.overwrite.setTargetPath (target.getFullPathName());
                parts.overwrite.setMessage (TarselHalvorinOverwriteComponent::questionFor (presetPath));
                parts.overwrite.show (TarselAlertComponent::okCancel, TarselAlertComponent::warningIcon);
                break;
            }
            // The folder is made first so the save browser has somewhere to start.
            ensurePresetFolder();
            parts.saveBrowser.show();
            break;
        }
        case savePresetAsItem:
            ensurePresetFolder();
            parts.saveBrowser.show();
            break;
        case userManualItem:
            openUserManual (parts.alert, parts.opener);
            break;
        case websiteItem:
            openMakerWebsite (parts.alert, parts.opener);
            break;
        default:
            break;
    }
}

void EditorMenuActions::showNewerVersionMessageIfNeeded (int loadPatchResult)
{
    // Any other load result, success included, shows nothing.
    if (loadPatchResult != patchFromNewerVersion)
        return;
    parts.alert.setMessage (newerVersionMessage (parts.processor.getPresetPath()));
    parts.alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
}

juce::String EditorMenuActions::loadFailedMessage (const juce::String& presetPath, const juce::String& reason)
{
    // For example, path "a.preset" and reason "bad header" give the preset quoted after a colon, a
    // newline, then "bad header."
    return "Couldn't load the preset \"" + presetPath + "\":\n" + reason + ".";
}

bool EditorMenuActions::loadCurrentPreset()
{
    // the reference changes only once the file has been applied, so a file that
    // cannot be read leaves the channel, its reference and the name as they were
    const auto chosen = parts.presetMenu.getCurrentFile();
    // loadFile applies the file to the processor. result.applied() says whether it took.
    const auto result = parts.presetMenu.loadFile (parts.processor, chosen);
    if (! result.applied())
    {
        parts.alert.setMessage (loadFailedMessage (chosen, result.problem));
        parts.alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        return false;
    }
    // The path is recorded only after a successful apply, so a failed load keeps the old
    // reference.
    parts.processor.setPresetPath (chosen);
    showNewerVersionMessageIfNeeded (result.code);
    return true;
}

void EditorMenuActions::stepPreset (int direction)
{
    // The snapshot is taken before rescan() and the step, so a failed load can put the menu's
    // display back.
    const auto before = parts.presetMenu.getShownPreset();
    parts.presetMenu.rescan(); // steps over the library as it is now
    if (direction < 0)
        parts.presetMenu.selectPrevious();
    else
        parts.presetMenu.selectNext();
    // When the step moved neither the current file nor the shown text, nothing is loaded and no
    // flags are raised.
    if (parts.presetMenu.getCurrentFile() == before.shown.currentFile && parts.presetMenu.getShown().text == before.shown.text)
        return; // nothing to step to

    if (! loadCurrentPreset())
    {
        // loadCurrentPreset has already shown the alert; this only restores what the menu showed.
        parts.presetMenu.restoreShownPreset (before);
        return;
    }

    // A step raises only the name and parameter flags. A menu choice also raises the cabinet and
    // mic flags.
    auto& flags = parts.processor.getRefreshFlags();
    flags.presetNameChanged = true;
    flags.parametersChanged = true;
}

void EditorMenuActions::presetChosenFromMenu()
{
    if (! loadCurrentPreset())
    {
        // On failure the menu is told the choice was refused, and no refresh flags are raised.
        parts.presetMenu.refuseChoice();
        return;
    }

    auto& flags = parts.processor.getRefreshFlags();
    flags.presetNameChanged = true;
    flags.parametersChanged = true;
    flags.cabinetAChanged = true;
    flags.cabinetBChanged = true;
    flags.cabinetModeChanged = true;
    flags.micAChanged = true;
    flags.micBChanged = true;
}

void EditorMenuActions::irChosenFromMenu()
{
    parts.irBrowser.assignFromMenu (parts.irMenu.getCurrentFilePath(), parts.skipRefresh);
}

void EditorMenuActions::stepIr (int direction)
{
    // With no current response there is no position to step from.
    if (parts.irMenu.getCurrentFilePath().isEmpty())
        return;
    if (direction < 0)
        parts.irMenu.selectPrevious();
    else
        parts.irMenu.selectNext();
    // The browser is handed the shared skipRefresh flag by reference along with the new path.
    parts.irBrowser.assignFromMenu (parts.irMenu.getCurrentFilePath(), parts.skipRefresh);
}

void EditorMenuActions::unloadIr()
{
    // When nothing is loaded, no flags are raised and the menu is left as it is.
    if (parts.processor.getIrPath().isEmpty())
        return;
    parts.processor.setIrPath ({});
    parts.irMenu.setFilePath ({});
    parts.skipRefresh = true;
    auto& flags = parts.processor.getRefreshFlags();
    flags.parametersChanged = true;
    flags.irPathChanged = true;
}

void EditorMenuActions::openIrBrowser()
{
    // The pointer to the shared flag is given again each time, just before the browser opens.
    parts.irBrowser.setSkipRefreshFlag (&parts.skipRefresh);
    parts.irBrowser.show();
}

} // namespace halvorin
