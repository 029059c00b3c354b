#pragma once

#include "TarselHalvorinIrBrowser.h"
#include "TarselHalvorinOverwriteComponent.h"
#include "TarselHalvorinPresetBrowser.h"
#include "TarselHalvorinPresetMenu.h"
#include "TarselIrMenu.h"
#include "editor/dialogs/OptionMenuEntries.h"
#include "editor/dialogs/TarselAlertComponent.h"

namespace halvorin
{

class EditorInterface;

/** What the preset menu, the option menu and the impulse-response controls do on
    behalf of the editor. The editor owns the parts and forwards its buttons and
    label notifications here. */
class EditorMenuActions
{
public:
    enum OptionMenuItem { savePresetItem = 1, savePresetAsItem = 2, userManualItem = 3, websiteItem = 4 };

    struct Parts
    {
        EditorInterface& processor;
        TarselHalvorinPresetMenu& presetMenu;
        TarselIrMenu& irMenu;
        TarselAlertComponent& alert;
        TarselHalvorinOverwriteComponent& overwrite;
        TarselHalvorinPresetBrowser& saveBrowser;
        TarselHalvorinIrBrowser& irBrowser;
        bool& skipRefresh;
        SystemOpener opener;
    };

    explicit EditorMenuActions (Parts);

    /** Documents/Tarsel/Presets/HalvorinBassAmp */
    static juce::File presetRoot();
    /** The newer-version text for a preset reference. */
    static juce::String newerVersionMessage (const juce::String& presetPath);
    /** The text for a preset that could not be loaded, naming it and why. */
    static juce::String loadFailedMessage (const juce::String& presetPath, const juce::String& reason);

    void ensurePresetFolder();
    /** The option menu's entries. */
    static juce::PopupMenu buildOptionMenu();
    /** Pops up the option menu under a component; the choice goes to handleOptionMenuResult. */
    void showOptionMenu (juce::Component& under);
    void handleOptionMenuResult (int itemId);
    /** -1 previous, +1 next preset, loaded at once; a preset that cannot be loaded
        is named with the reason and changes nothing, and the next step goes past it. */
    void stepPreset (int direction);
    /** The preset menu's label notification: a preset was chosen. */
    void presetChosenFromMenu();
    /** The impulse-response menu's label notification: a response was chosen. */
    void irChosenFromMenu();
    void stepIr (int direction);
    void unloadIr();
    void openIrBrowser();
    void showNewerVersionMessageIfNeeded (int loadPatchResult);

private:
    /** Loads the menu's current file and, once applied, makes it the channel's
        reference; false (with the reason shown) when it could not be applied. */
    bool loadCurrentPreset();

    Parts parts;
    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorMenuActions)
};

} // namespace halvorin
