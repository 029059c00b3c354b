#pragma once

#include "TarselFileBrowser.h"
#include "TarselHalvorinOverwriteComponent.h"

namespace halvorin
{

class EditorInterface;
class TarselHalvorinPresetMenu;

/** The "Save Preset As..." panel: saves the current settings as a preset file, only
    inside the preset root, asking before it replaces a file. */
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

    /** Whether a file lies inside the preset root (the root itself does not). */
    bool isInsidePresetRoot (const juce::File& file) const;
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
