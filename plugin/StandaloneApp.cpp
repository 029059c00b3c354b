// The standalone application: the plug-in in a window of its own on the audio devices
// (ALSA or JACK) chosen in its settings or on the command line, with a device list for
// scripts (--list-devices), --help, a preset file to open, and a one-line refusal,
// instead of a crash, where there is no display to open the window on.

#include "HalvorinBassAmpAudioProcessor.h"
#include "PresetLibrary.h"
#include "StandaloneDevices.h"
#include "StandaloneDisplay.h"
#include "StandaloneWindow.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace
{
// The name that starts every line this program writes to standard error, so a launcher's log tells
// which program spoke, whatever the window is called.
constexpr const char* programName = "HalvorinBassAmp";

// Printed unchanged by --help; JucePlugin_Name is joined in by string literal concatenation, so
// the macro must expand to a string literal.
constexpr const char* usageText =
    "Usage: HalvorinBassAmp [PRESET.zelp] [--audio-system NAME] [--input DEVICE] [--output DEVICE]\n"
    "                       [--rate HZ] [--buffer N]\n"
    "       HalvorinBassAmp --list-devices\n"
    "       HalvorinBassAmp --help\n"
    "\n"
    "Runs " JucePlugin_Name " as an application in a window of its own.\n"
    "\n"
    "  PRESET.zelp           a preset file to open at start, into the active channel\n"
    "  --audio-system NAME   the audio system to play through: ALSA or JACK\n"
    "  --input DEVICE        the input device (for JACK: the client whose ports feed ours)\n"
    "  --output DEVICE       the output device (for JACK: the client our ports feed)\n"
    "  --rate HZ             the sample rate, one the device offers\n"
    "  --buffer N            the buffer size in samples, one the device offers\n"
    "  --list-devices        print each audio system with its devices, their sample rates\n"
    "                        and buffer sizes, and exit (no display needed)\n"
    "  -h, --help            print this help and exit\n"
    "\n"
    "Devices chosen here are kept as if chosen in the window's Options menu\n"
    "(Audio/MIDI Settings...), where they can be changed later and the round-trip\n"
    "latency is shown.\n"
    "A name that does not exist is refused with the choices, and exit code 2. The\n"
    "choices, the input mute and the last state are kept in\n"
    "~/.config/" JucePlugin_Name ".settings. Through JACK the application is the client\n"
    "\"HalvorinBassAmp\", with ports in_1, in_2, ... and out_1, out_2, ..., one for each\n"
    "channel of the input and output devices it connects them to.\n"
    "\n"
    "The window needs a graphical session (an X display, see DISPLAY); hosts load the\n"
    "VST3 and LV2 plug-ins.\n";

/** What the command line asked for, read by main() before the application starts. */
struct CommandLine
{
    // The path as typed, resolved against the working directory only once the window exists; empty
    // means no preset was given.
    juce::String preset;
    // Filled field by field from the options; when it stays empty, main checks no devices and the
    // window opens what the settings keep.
    halvorin::standalone::DeviceChoice devices;
    bool listDevices = false;
};

// A function-local static, so main, which parses before any application object exists, and
// initialise, which reads the result later in the same process, share one object.
CommandLine& commandLine()
{
    static CommandLine parsed;
    return parsed;
}

/** Where the application keeps its settings; main() reads them too, to check a choice. */
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = juce::CharPointer_UTF8 (JucePlugin_Name);
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    return options;
}

// set by SIGTERM (a session ending, a launcher stopping the rig), read by the message thread
volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void requestTermination (int) { terminationRequested = 1; }

class HalvorinStandaloneApp final : public juce::JUCEApplication,
                                    private juce::Timer
{
public:
    // The storage options are set before anything asks for user settings, because initialise hands
    // getUserSettings() to the window.
    HalvorinStandaloneApp() { appProperties.setStorageParameters (settingsOptions()); }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // SIGTERM ends the application as its close button does, so what it keeps is saved
        struct sigaction action {};
        // The action is zero-initialised, so no flags are set; the empty mask blocks no other
        // signal while the handler runs.
        action.sa_handler = requestTermination;
        sigemptyset (&action.sa_mask);
        sigaction (SIGTERM, &action, nullptr);
        // Polls the flag every 100 ms on the message thread, so a SIGTERM is acted on within about
        // a tenth of a second, while the message loop runs.
        startTimer (100);

        // The window opens the audio devices from the kept settings together with the command-line
        // choice; a device that fails is reported, not fatal, so startup goes on.
        mainWindow = std::make_unique<halvorin::standalone::StandaloneWindow> (*appProperties.getUserSettings(),
                                                                               commandLine().devices);
        // the window shows it; a launcher's log gets the same words
        if (const auto& problem = mainWindow->getDeviceProblem(); problem.isNotEmpty())
            std::fprintf (stderr, "%s: %s\n", programName, problem.replace ("\n", " ").toRawUTF8());
        // The preset is loaded into the processor before the window is first shown.
        openPresetFromCommandLine();
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // After stopTimer no further timer callback can start a quit while the application is
        // being torn down.
        stopTimer();
        // The window goes before the save, and it is declared after appProperties, whose user
        // settings it was given by reference, so those settings outlive it.
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // The state is saved on every call, including each retry below, so it is current whenever
        // quit() is finally reached.
        if (mainWindow != nullptr)
            mainWindow->saveState();

        // While modal dialogs are being dismissed, quitting waits: after 100 ms the request is
        // repeated through the application instance rather than a captured this, until none remain
        // and quit() runs.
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
    void timerCallback() override
    {
        // The flag is never cleared, so the timer is stopped first; otherwise each tick would
        // start another quit on top of the retries.
        if (terminationRequested != 0)
        {
            stopTimer();
            systemRequestedQuit();
        }
    }

    void openPresetFromCommandLine()
    {
        const auto& path = commandLine().preset;
        // dynamic_cast gives null when the window's processor is of another class, and the preset
        // is then skipped without a message.
        auto* processor = dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (mainWindow->getAudioProcessor());
        if (path.isEmpty() || processor == nullptr)
            return;

        // getChildFile keeps an absolute path and resolves a relative one, such as
        // presets/clean.zelp, against the directory the program was started in.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        const int result = halvorin::PresetLibrary::loadPreset (*processor, file);
        // A preset from a newer version still counts as opened and its reference is kept. For a
        // failure, the reason is chosen in order: another product first, then a file that exists
        // but did not load ("not a preset document"), else "no such file".
        if (result == halvorin::patchLoaded || result == halvorin::patchFromNewerVersion)
            processor->setPresetPath (halvorin::PresetLibrary().referenceFor (file));
        else
            std::fprintf (stderr, "%s: cannot open preset '%s': %s\n", programName, path.toRawUTF8(),
                          result == halvorin::patchFromOtherProduct ? "it belongs to another product"
                          : file.existsAsFile()                      ? "not a preset document"
                                                                     : "no such file");
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<halvorin::standalone::StandaloneWindow> mainWindow;
};

/** An option's whole number within [lowest, highest]; otherwise nothing, and a line on errors. */
std::optional<int> readNumber (const juce::String& option, const juce::String& text, int lowest, int highest, const char* what)
{
    // Only plain digits are accepted, which rejects signs and decimals such as "44.1"; at most
    // nine digits keeps the value below 1,000,000,000, so getIntValue cannot overflow an int. For
    // example, "48000" is accepted as a rate, while "0" is refused because it is below 8000.
    if (text.containsOnly ("0123456789") && text.length() <= 9)
        if (const int value = text.getIntValue(); value >= lowest && value <= highest)
            return value;
    std::fprintf (stderr, "%s: %s takes %s from %d to %d, not '%s'\n", programName, option.toRawUTF8(), what, lowest, highest,
                  text.toRawUTF8());
    return std::nullopt;
}

/** Reads the command line into commandLine(); a non-negative answer is the exit code. */
int parseCommandLine (int argc, char* argv[])
{
    // Arguments are read left to right, and the first error returns at once, so "--rate x --help"
    // exits with 2 before --help is reached.
    auto& parsed = commandLine();
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (juce::CharPointer_UTF8 (argv[i]));
        if (argument == "--help" || argument == "-h")
        {
            std::fputs (usageText, stdout);
            return 0;
        }
        if (argument == "--list-devices")
        {
            // The loop goes on rather than returning, so the arguments after --list-devices are
            // still checked and can still fail.
            parsed.listDevices = true;
            continue;
        }
        const bool takesValue = argument == "--audio-system" || argument == "--input" || argument == "--output"
                                || argument == "--rate" || argument == "--buffer";
        if (takesValue)
        {
            // The value is consumed by ++i whatever it looks like, so "--input --rate" sets the
            // input to "--rate"; when no argument follows, the value is empty and refused below.
            const juce::String value = i + 1 < argc ? juce::String (juce::CharPointer_UTF8 (argv[++i])) : juce::String();
            if (value.trim().isEmpty())
            {
                std::fprintf (stderr, "%s: %s needs a value (see %s --help)\n", programName, argument.toRawUTF8(), programName);
                return 2;
            }
            if (argument == "--audio-system")
                parsed.devices.audioSystem = value;
            else if (argument == "--input")
                parsed.devices.input = value;
            else if (argument == "--output")
                parsed.devices.output = value;
            else
            {
                const bool isRate = argument == "--rate";
                const auto number = isRate ? readNumber (argument, value, 8000, 768000, "a sample rate in Hz")
                                           : readNumber (argument, value, 1, 65536, "a buffer size in samples");
                if (! number)
                    return 2;
                if (isRate)
                    parsed.devices.sampleRateHz = *number;
                else
                    parsed.devices.bufferSamples = *number;
            }
            continue;
        }
        // Only one bare argument is taken as the preset: a second one, or any unknown word
        // starting with '-', exits with 2.
        if (argument.startsWithChar ('-') || parsed.preset.isNotEmpty())
        {
            std::fprintf (stderr, "%s: unexpected argument '%s' (see %s --help)\n", programName, argv[i], programName);
            return 2;
        }
        parsed.preset = argument;
    }
    // Negative means no exit code: main goes on to run the application.
    return -1;
}
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
// main installs this as JUCEApplicationBase::createInstance by hand, so the command line is
// parsed, and may end the program, before the framework starts.
juce::JUCEApplicationBase* juce_CreateApplication() { return new HalvorinStandaloneApp(); }

int main (int argc, char* argv[])
{
    if (const int exitCode = parseCommandLine (argc, argv); exitCode >= 0)
        return exitCode;

    // listing and checking devices need no display: the device types are scanned here,
    // before the window (which scans them again, as the devices may change meanwhile)
    const auto& parsed = commandLine();
    // Devices are scanned here only to list them, or when something was chosen; with no choice,
    // the kept settings are used unchecked.
    if (parsed.listDevices || ! parsed.devices.isEmpty())
    {
        juce::AudioDeviceManager devices;
        halvorin::standalone::addDeviceTypes (devices);
        if (parsed.listDevices)
        {
            std::fputs (halvorin::standalone::describeDevices (devices).toRawUTF8(), stdout);
            return 0;
        }
        // The same settings file the application uses, read here without changes; the kept
        // "audioSetup" is combined with the choice, so a device named alone is checked within the
        // kept system.
        const juce::PropertiesFile settings (settingsOptions());
        const auto stored = settings.getXmlValue ("audioSetup");
        if (const auto problem = halvorin::standalone::checkChoice (devices, stored.get(), parsed.devices); problem.isNotEmpty())
        {
            std::fprintf (stderr, "%s: %s\n", programName, problem.toRawUTF8());
            return 2;
        }
    }

    // the framework's window system has no way to report a missing display; it crashes
    std::string problem;
    // The display is checked only after listing and checking, so --list-devices and device
    // refusals work without a graphical session.
    if (! halvorin::standalone::canOpenDisplay (problem))
    {
        std::fprintf (stderr, "%s: %s; the application needs a graphical session (see %s --help)\n", programName,
                      problem.c_str(), programName);
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    // The const_cast only adds const to match the framework's signature.
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
