/*
 * Builds the overwrite confirmation and its messages, and performs the save once OK is pressed.
 * saveConfirmed writes to the target set by setTargetPath through the preset menu, records the new
 * preset path on the processor when the save worked, and closes the dialog. It then reports any
 * failure on the failure alert, if one is set. The second class reuses that save and additionally
 * refreshes and closes the save browser, but only on success.
 */
#include "TarselHalvorinOverwriteComponent.h"

#include "TarselFileBrowser.h"
#include "TarselHalvorinPresetMenu.h"
#include "plugin/EditorInterface.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

juce::String TarselHalvorinOverwriteComponent::questionFor (const juce::String& shownPath)
{
    // The path is quoted after a blank line. For example, questionFor ("Rock/Lead") gives the
    // question, an empty line, then "Rock/Lead" in quotes.
    return "Are you sure you want to overwrite this preset?\n\n\"" + shownPath + "\"";
}

juce::String TarselHalvorinOverwriteComponent::saveFailedMessage (const juce::String& path)
{
    return "Couldn't save the preset! The folder may be full or read-only.\n\"" + path + "\"";
}

TarselHalvorinOverwriteComponent::TarselHalvorinOverwriteComponent (EditorInterface* owner,
                                                                    TarselHalvorinPresetMenu* menu,
                                                                    const juce::String& name)
    : TarselAlertComponent (name), processor (owner), presetMenu (menu)
{
    // The dialog starts with no text. The owner sets the question just before showing it, once the
    // target is known.
    setMessage ({});
}

bool TarselHalvorinOverwriteComponent::saveConfirmed()
{
    // The result defaults to saved, so with a null processor or menu nothing is written, the
    // dialog just closes, and true is returned.
    auto result = TarselHalvorinPresetMenu::SaveResult::saved;
    if (processor != nullptr && presetMenu != nullptr)
    {
        result = presetMenu->savePreset (*processor, targetPath);
        if (result == TarselHalvorinPresetMenu::SaveResult::saved)
            processor->setPresetPath (presetMenu->getCurrentFile());
    }
    // The dialog closes whether or not the save worked. Any failure is then reported on its own
    // alert.
    close();

    if (result != TarselHalvorinPresetMenu::SaveResult::saved && failureAlert != nullptr)
    {
        // Outside-library and write failures get different texts, and both quote the full target
        // path.
        failureAlert->setMessage (result == TarselHalvorinPresetMenu::SaveResult::outsideLibrary
                                      ? PresetLibrary::outsideLibraryMessage (targetPath)
                                      : saveFailedMessage (targetPath));
        failureAlert->show (okOnly, warningIcon);
    }
    return result == TarselHalvorinPresetMenu::SaveResult::saved;
}

void TarselHalvorinOverwriteComponent::okPressed()
{
    // The plain confirmation ignores the result, since the dialog is closed either way.
    saveConfirmed();
}

TarselHalvorinOverwriteComponent2::TarselHalvorinOverwriteComponent2 (EditorInterface* owner,
                                                                      TarselHalvorinPresetMenu* menu,
                                                                      TarselFileBrowser& browserToClose,
                                                                      const juce::String& name)
    : TarselHalvorinOverwriteComponent (owner, menu, name), browser (browserToClose)
{
}

void TarselHalvorinOverwriteComponent2::okPressed()
{
    // A failed save keeps the browser open, so another name or folder can be tried.
    if (saveConfirmed())
    {
        // The listing is refreshed before closing so that it includes the newly written file.
        browser.getFileBrowser().refresh();
        browser.close();
    }
}

} // namespace halvorin
