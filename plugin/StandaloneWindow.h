#pragma once

#include "StandaloneDevices.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace halvorin::standalone
{

/** The application's window: the plug-in's window, a strip that says when the input is
    muted, and the audio settings. The framework's plug-in holder runs the processor on
    the audio devices; this window adds JACK to them, opens the devices chosen on the
    command line or kept in the settings, says in the window's own alert when they
    cannot be opened, and leads a first run to sound: the settings open with a short
    explanation and one click to unmute.

    Every change of devices or of the mute is written to the settings file at once, so
    it is kept even when the session ends the application. */
class StandaloneWindow final : public juce::DocumentWindow,
                               private juce::ChangeListener,
                               private juce::Value::Listener
{
public:
    /** settings must outlive the window. */
    StandaloneWindow (juce::PropertiesFile& settings, const DeviceChoice& choice);
    ~StandaloneWindow() override;

    juce::AudioProcessor* getAudioProcessor() const noexcept;

    /** The device setup, the mute and the plug-in's state, into the settings file now. */
    void saveState();

    /** Opens the audio settings beside the window (brought to the front when open). */
    void showAudioSettings();

    /** What went wrong opening the devices at start ("" when they opened as chosen). */
    const juce::String& getDeviceProblem() const noexcept { return deviceProblem; }

    void closeButtonPressed() override;
    void resized() override;

private:
    class Content;
    class MuteStrip;
    class SettingsPanel;
    class FirstRunNotice;
    class Constrainer;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;
    void showOptionsMenu();
    void resetToDefaultState();
    void setContent();
    Content* getContent() const noexcept;

    juce::PropertiesFile& settings;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<Constrainer> constrainer;
    juce::TextButton optionsButton { "Options" };
    juce::Component::SafePointer<juce::DialogWindow> settingsWindow;
    juce::String deviceProblem;
    bool firstRun = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};

} // namespace halvorin::standalone
