// The standalone application: the framework's plug-in window and audio settings,
// with a command line of its own (--help, a preset file to open) and a one-line
// refusal, instead of a crash, where there is no display to open the window on.

#include "HalvorinBassAmpAudioProcessor.h"
#include "PresetLibrary.h"
#include "StandaloneDisplay.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr const char* programName = "HalvorinBassAmp";

constexpr const char* usageText =
    "Usage: HalvorinBassAmp [PRESET.zelp]\n"
    "       HalvorinBassAmp --help\n"
    "\n"
    "Runs " JucePlugin_Name " as an application in a window of its own.\n"
    "\n"
    "  PRESET.zelp   a preset file to open at start, into the active channel\n"
    "  -h, --help    print this help and exit\n"
    "\n"
    "Audio and MIDI: the devices, sample rate and buffer size are chosen in the\n"
    "window's Options menu (Audio/MIDI Settings...), where the state can also be\n"
    "saved, loaded or reset. They are kept, with the last state, in\n"
    "~/.config/" JucePlugin_Name ".settings.\n"
    "\n"
    "The application needs a graphical session (an X display, see DISPLAY); hosts\n"
    "load the VST3 and LV2 plug-ins.\n";

/** The preset file named on the command line; empty when none. */
juce::String& presetToOpen()
{
    static juce::String path;
    return path;
}

class HalvorinStandaloneApp final : public juce::JUCEApplication
{
public:
    HalvorinStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false);
        openPresetFromCommandLine();
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    void openPresetFromCommandLine()
    {
        const auto& path = presetToOpen();
        auto* processor = dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (mainWindow->getAudioProcessor());
        if (path.isEmpty() || processor == nullptr)
            return;

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        const int result = halvorin::PresetLibrary::loadPreset (*processor, file);
        if (result == halvorin::patchLoaded || result == halvorin::patchFromNewerVersion)
            processor->setPresetPath (halvorin::PresetLibrary().referenceFor (file));
        else
            std::fprintf (stderr, "%s: cannot open preset '%s': %s\n", programName, path.toRawUTF8(),
                          result == halvorin::patchFromOtherProduct ? "it belongs to another product"
                          : file.existsAsFile()                      ? "not a preset document"
                                                                     : "no such file");
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new HalvorinStandaloneApp(); }

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (juce::CharPointer_UTF8 (argv[i]));
        if (argument == "--help" || argument == "-h")
        {
            std::fputs (usageText, stdout);
            return 0;
        }
        if (argument.startsWithChar ('-') || presetToOpen().isNotEmpty())
        {
            std::fprintf (stderr, "%s: unexpected argument '%s' (see %s --help)\n", programName, argv[i], programName);
            return 2;
        }
        presetToOpen() = argument;
    }

    // the framework's window system has no way to report a missing display; it crashes
    std::string problem;
    if (! halvorin::standalone::canOpenDisplay (problem))
    {
        std::fprintf (stderr, "%s: %s; the application needs a graphical session (see %s --help)\n", programName,
                      problem.c_str(), programName);
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
