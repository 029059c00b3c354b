#pragma once

#include "editor/dialogs/TarselAlertComponent.h"

namespace halvorin
{

class EditorInterface;
class TarselHalvorinPresetMenu;
class TarselFileBrowser;

/** Asks before a preset file is replaced; OK saves over it. */
class TarselHalvorinOverwriteComponent : public TarselAlertComponent
{
public:
    /** Shown when the confirmed save could not be written (the old file is kept). */
    static juce::String saveFailedMessage (const juce::String& path);
    /** The question, quoting the preset as the user knows it. */
    static juce::String questionFor (const juce::String& shownPath);

    TarselHalvorinOverwriteComponent (EditorInterface* processor, TarselHalvorinPresetMenu* presetMenu,
                                      const juce::String& name = "overwritePresetComponent_");

    void setTargetPath (const juce::String& path) { targetPath = path; }
    juce::String getTargetPath() const { return targetPath; }
    /** Where a failed save is reported; nothing is shown without one. */
    void setFailureAlert (TarselAlertComponent* alert) noexcept { failureAlert = alert; }

    void okPressed() override;

protected:
    /** Saves over the target and closes; a failure is reported on the failure
        alert. True when the file was written. */
    bool saveConfirmed();

private:
    juce::String targetPath;
    EditorInterface* processor;
    TarselHalvorinPresetMenu* presetMenu;
    TarselAlertComponent* failureAlert = nullptr;
};

/** The save browser's own confirmation: a confirmed save also closes the browser. */
class TarselHalvorinOverwriteComponent2 : public TarselHalvorinOverwriteComponent
{
public:
    TarselHalvorinOverwriteComponent2 (EditorInterface* processor, TarselHalvorinPresetMenu* presetMenu,
                                       TarselFileBrowser& browserToClose,
                                       const juce::String& name = "overwriteComponent_");
    void okPressed() override;

private:
    TarselFileBrowser& browser;
};

} // namespace halvorin
