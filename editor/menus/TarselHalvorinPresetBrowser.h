#pragma once

#include "TarselFileBrowser.h"
#include "TarselHalvorinOverwriteComponent.h"

namespace halvorin
{

class EditorInterface;
class TarselHalvorinPresetMenu;

/** The "Save Preset As..." panel: saves the current settings as a preset file, only
    inside the preset root, asking before it replaces a file. A name that a common
    file system refuses is refused here, with the reason. */
class TarselHalvorinPresetBrowser : public TarselFileBrowser
{
public:
    TarselHalvorinPresetBrowser (EditorInterface& processor, TarselHalvorinPresetMenu& presetMenu,
                                 const juce::File& presetRoot);
    ~TarselHalvorinPresetBrowser() override;

    void show() override;
    void okPressed() override;
    void cancelPressed() override;
    void timerCallback() override;

    /** Whether a file lies inside the preset root (the root itself does not), real
        locations compared: a link inside that leads elsewhere is outside. */
    bool isInsidePresetRoot (const juce::File& file) const;
    /** Whether a folder is the preset root or lies inside it. */
    bool isLibraryFolder (const juce::File& folder) const;
    const juce::File& getPresetRoot() const noexcept { return presetRoot; }

    TarselHalvorinOverwriteComponent2& getOverwriteComponent() noexcept { return overwriteComponent_; }
    /** Reports a failed save while the browser is open. */
    TarselAlertComponent& getAlert() noexcept { return alert_; }

private:
    EditorInterface& processor;
    TarselHalvorinPresetMenu& presetMenu;
    juce::File presetRoot;
    TarselHalvorinOverwriteComponent2 overwriteComponent_;
    TarselAlertComponent alert_ { "alert_" };
};

} // namespace halvorin
