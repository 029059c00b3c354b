#pragma once

#include "TarselFileBrowser.h"
#include "editor/dialogs/TarselAlertComponent.h"

namespace halvorin
{

class EditorInterface;
class TarselIrMenu;

/** The impulse-response load panel: opens in the assigned file's folder and assigns
    a WAV file only after the reader has accepted it. */
class TarselHalvorinIrBrowser : public TarselFileBrowser
{
public:
    static constexpr int maxPathCharacters = 260;
    static constexpr const char* unrecognisedMessage = "Unrecognised *.wav format. Please use another file.";
    static constexpr const char* browserTooLongMessage = "The Impulse Response file path is too long, it won't be loaded.";
    static constexpr const char* menuTooLongMessage = "The Impulse Response file path is too long, it cannot be loaded.";

    TarselHalvorinIrBrowser (EditorInterface& processor, TarselIrMenu& irMenu,
                             TarselAlertComponent& editorAlertForMenuChecks);
    ~TarselHalvorinIrBrowser() override;

    /** The editor's one-shot flag, set after a load and then forgotten. */
    void setSkipRefreshFlag (bool* flag) noexcept { skipRefresh = flag; }
    void show() override;
    void okPressed() override;

    /** Whether the WAV reader accepts the file. */
    static bool checkWav (const juce::File& file);
    /** Whether the last three characters are "wav" in any letter case. */
    static bool hasWavExtension (const juce::String& path);

    /** The check before a response chosen in the menu or by the step buttons is
        assigned: the path length, then the reader. A refusal shows the editor's
        alert and leaves the assignment alone. True when assigned. */
    bool assignFromMenu (const juce::String& path, bool& skipRefreshFlag);

    TarselAlertComponent& getAlert() noexcept { return alert_; }

private:
    EditorInterface& processor;
    TarselIrMenu& irMenu;
    TarselAlertComponent& editorAlert;
    TarselAlertComponent alert_ { "alert_" };
    bool* skipRefresh = nullptr;
};

} // namespace halvorin
