// The Standalone application on Linux audio systems, run as a musician or a launcher
// script runs it: devices listed and chosen from the command line, played through a
// JACK server the test starts (the dummy back end, no sound card needed) and through
// ALSA's null device, choices kept across a restart, and the window's own alert when
// the chosen device cannot be opened.

#include "editor/EditorPictures.h"
#include "tests/host/StandaloneTestSupport.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

using namespace halvorin::test;

namespace
{
constexpr int serverRateHz = 48000;
// jackd's own default period: 21 ms a cycle leaves room on the loaded machines tests run on
constexpr int serverBufferSamples = 1024;
// a client late this long is dropped from the graph; the default (a fraction of a second)
// is too short where seven builds share two cores
constexpr int clientTimeoutMs = 10000;

/** The settings a player leaves after unmuting the input once. */
void writeUnmutedSettings (const ScratchHome& home)
{
    writeFile (home.settingsFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                    "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n</PROPERTIES>\n");
}

/** A JACK server of the test's own (the dummy back end, under a name no one else uses),
    stopped and waited for when the test ends. */
class JackServer
{
public:
    explicit JackServer (const ScratchHome& home)
        : quiet ((jack_set_error_function (ignoreJackMessage), jack_set_info_function (ignoreJackMessage), true)),
          name ("halvorin-test-" + std::to_string (getpid())),
          process (home.folder,
                   { "--no-realtime", "--timeout", std::to_string (clientTimeoutMs), "--name", name, "-d", "dummy", "-r", std::to_string (serverRateHz), "-p",
                     std::to_string (serverBufferSamples) },
                   {}, "/usr/bin/jackd")
    {
        for (int waited = 0; waited < 10000 && process.running(); waited += 50)
        {
            jack_status_t status {};
            if (auto* probe = jack_client_open ("halvorin-probe", static_cast<jack_options_t> (JackNoStartServer | JackServerName),
                                                &status, name.c_str()))
            {
                jack_client_close (probe);
                ready = true;
                return;
            }
            juce::Thread::sleep (50);
        }
    }

    ~JackServer() { process.terminate (5000); }

    bool isReady() const noexcept { return ready; }
    /** What a client needs in its environment to find this server. */
    std::string environment() const { return "JACK_DEFAULT_SERVER=" + name; }

private:
    static void ignoreJackMessage (const char*) {} // the probe's "cannot connect" while the server starts

    const bool quiet;

public:
    const std::string name;

private:
    StandaloneProcess process;
    bool ready = false;
};

/** A JACK client of the test: plays a bass tone on its output port while asked to, and
    records its input port into a buffer allocated up front. */
class ToneClient
{
public:
    static constexpr double toneHz = 110.0;
    static constexpr float toneLevel = 0.3f;

    explicit ToneClient (const JackServer& server) : recording (static_cast<size_t> (serverRateHz) * 8)
    {
        jack_status_t status {};
        client = jack_client_open ("halvorin-tone", static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status,
                                   server.name.c_str());
        if (client == nullptr)
            return;
        out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, &ToneClient::process, this);
        jack_set_xrun_callback (client, &ToneClient::xrun, this);
        active = out != nullptr && in != nullptr && jack_activate (client) == 0;
    }

    ~ToneClient()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isActive() const noexcept { return active; }

    bool portExists (const std::string& port) const { return jack_port_by_name (client, port.c_str()) != nullptr; }

    /** Waits up to the timeout, while the application runs, for all the ports to be there
        at two looks half a second apart: the device may be made again while it starts
        (the framework rescans its devices when connections change). */
    bool waitForPorts (const std::vector<std::string>& ports, StandaloneProcess& app, int timeoutMs) const
    {
        const auto allThere = [&] {
            return std::all_of (ports.begin(), ports.end(), [this] (const std::string& port) { return portExists (port); });
        };
        for (int waited = 0; waited < timeoutMs && app.running(); waited += 100)
        {
            if (allThere())
            {
                juce::Thread::sleep (500);
                if (allThere())
                    return true;
            }
            juce::Thread::sleep (100);
        }
        return false;
    }

    /** Connects two ports, trying again for a few seconds while the device settles. */
    bool connect (const std::string& from, const std::string& to) const
    {
        for (int waited = 0; waited < 5000; waited += 100)
        {
            const int result = jack_connect (client, from.c_str(), to.c_str());
            if (result == 0 || result == EEXIST)
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

    std::string outName() const { return jack_port_name (out); }
    std::string inName() const { return jack_port_name (in); }

    /** Records the next seconds of the input, with the tone on or off meanwhile. */
    std::vector<float> record (double seconds, bool withTone)
    {
        playing = withTone;
        const auto wanted = juce::jmin (recording.size(), static_cast<size_t> (seconds * serverRateHz));
        recorded.store (0);
        recordLength.store (wanted);
        for (int waited = 0; recorded.load() < wanted && waited < static_cast<int> (seconds * 4000.0) + 2000; waited += 20)
            juce::Thread::sleep (20);
        recordLength.store (0);
        return { recording.begin(), recording.begin() + static_cast<std::ptrdiff_t> (recorded.load()) };
    }

    /** Cycles the server missed (a loaded machine): the cause when a stretch drops out. */
    int xruns() const noexcept { return xrunCount.load(); }

private:
    static int xrun (void* self)
    {
        ++static_cast<ToneClient*> (self)->xrunCount;
        return 0;
    }

    static int process (jack_nframes_t frames, void* self)
    {
        auto& me = *static_cast<ToneClient*> (self);
        auto* output = static_cast<float*> (jack_port_get_buffer (me.out, frames));
        const auto* input = static_cast<const float*> (jack_port_get_buffer (me.in, frames));
        const double step = 2.0 * M_PI * toneHz / serverRateHz;
        const bool tone = me.playing.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            output[i] = tone ? toneLevel * static_cast<float> (std::sin (me.phase)) : 0.0f;
            me.phase = std::fmod (me.phase + step, 2.0 * M_PI);
        }
        size_t at = me.recorded.load();
        const size_t length = me.recordLength.load();
        for (jack_nframes_t i = 0; i < frames && at < length; ++i)
            me.recording[at++] = input[i];
        if (length > 0)
            me.recorded.store (at);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    bool active = false;
    std::atomic<bool> playing { false };
    double phase = 0.0;
    std::vector<float> recording;
    std::atomic<size_t> recorded { 0 }, recordLength { 0 };
    std::atomic<int> xrunCount { 0 };
};

double rms (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples)
        sum += static_cast<double> (sample) * sample;
    return samples.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (samples.size()));
}

/** The amplitude of one frequency in a stretch of the signal: a single Fourier bin
    under a Hann window, whose sidelobes keep a tone 45 Hz away out of the bin. */
double amplitudeAt (const std::vector<float>& samples, size_t start, size_t length, double frequencyHz)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i) / static_cast<double> (length));
        const double angle = 2.0 * M_PI * frequencyHz * static_cast<double> (i) / serverRateHz;
        re += window * samples[start + i] * std::cos (angle);
        im += window * samples[start + i] * std::sin (angle);
        windowSum += window;
    }
    return 2.0 * std::hypot (re, im) / windowSum;
}

/** In each 100 ms of the signal, how far the tone stands above a frequency that is no
    harmonic of it; the median of those ratios, so that a stretch the loaded machine
    drops (an xrun) does not decide the answer. */
double medianToneRatio (const std::vector<float>& samples, double toneHz, double offToneHz)
{
    const size_t length = serverRateHz / 10;
    std::vector<double> ratios;
    for (size_t start = 0; start + length <= samples.size(); start += length)
        ratios.push_back (amplitudeAt (samples, start, length, toneHz) / juce::jmax (1.0e-12, amplitudeAt (samples, start, length, offToneHz)));
    std::sort (ratios.begin(), ratios.end());
    return ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

bool endedCleanly (const StandaloneProcess& app) { return app.exitCode() == 0; }

bool hasDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }
} // namespace

//==============================================================================
TEST (StandaloneDevices, ListsTheJackServerAndItsPortsWithoutADisplay)
{
    const ScratchHome home;
    writeAlsaConfiguration (home.folder);
    const JackServer server (home);
    ASSERT_TRUE (server.isReady()) << "jackd -d dummy did not start";

    StandaloneProcess list (home.folder, { "--list-devices" }, { "DISPLAY=", server.environment() });
    ASSERT_TRUE (list.waitForExit (30000));
    EXPECT_EQ (list.exitCode(), 0) << list.errors();
    const auto text = list.output();
    std::printf ("%s", text.c_str());
    // the dummy back end's capture and playback ports are the client "system", at the server's rate and buffer
    // the framework's own system first, then JACK
    ASSERT_EQ (text.rfind ("ALSA\n", 0), 0u) << text;
    const auto jackAt = text.find ("\nJACK\n");
    ASSERT_NE (jackAt, std::string::npos) << text;
    const auto jack = text.substr (jackAt);
    const auto serverFigures = std::to_string (serverRateHz) + " Hz; buffer " + std::to_string (serverBufferSamples) + " samples";
    EXPECT_NE (jack.find ("  input  \"system\": " + serverFigures), std::string::npos) << text;
    EXPECT_NE (jack.find ("  output \"system\": " + serverFigures), std::string::npos) << text;
    // ALSA is listed beside it, with the null device this home's configuration names
    EXPECT_NE (text.substr (0, jackAt).find ("output \"Null Output\": "), std::string::npos) << text;
}

TEST (StandaloneDevices, ListsAlsaWhenNoJackServerRuns)
{
    const ScratchHome home;
    writeAlsaConfiguration (home.folder);
    StandaloneProcess list (home.folder, { "--list-devices" }, { "DISPLAY=", "JACK_DEFAULT_SERVER=halvorin-no-such-server" });
    ASSERT_TRUE (list.waitForExit (30000));
    EXPECT_EQ (list.exitCode(), 0) << list.errors();
    const auto text = list.output();
    EXPECT_EQ (text.rfind ("ALSA\n", 0), 0u) << text;
    EXPECT_NE (text.find ("\nJACK\n  (no JACK server is running)\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("output \"Null Output\": "), std::string::npos) << text;
}

TEST (StandaloneDevices, UnknownNamesExitWithCode2AndTheChoices)
{
    const ScratchHome home;
    writeAlsaConfiguration (home.folder);
    const JackServer server (home);
    ASSERT_TRUE (server.isReady());

    struct Case
    {
        std::vector<std::string> arguments;
        std::string message; // the whole line on errors, after the program's name
    };
    const std::vector<Case> cases {
        { { "--audio-system", "Pulse" }, "no audio system \"Pulse\" (choices: \"ALSA\", \"JACK\")" },
        { { "--audio-system", "JACK", "--input", "studio" }, "no input \"studio\" in JACK (choices: \"system\")" },
        { { "--audio-system", "JACK", "--output", "system:playback_1" }, "no output \"system:playback_1\" in JACK (choices: \"system\")" },
        { { "--audio-system", "ALSA", "--output", "Missing Card" }, "no output \"Missing Card\" in ALSA (choices: \"Null Output\", \"Broken Interface\")" },
        { { "--audio-system", "JACK", "--rate", "44100" }, "no sample rate 44100 Hz on JACK device \"system\" (choices: 48000)" },
        { { "--audio-system", "JACK", "--buffer", "64" }, "no buffer size 64 on JACK device \"system\" (choices: 1024)" },
        { { "--rate", "fast" }, "--rate takes a sample rate in Hz from 8000 to 768000, not 'fast'" },
        { { "--buffer", "0" }, "--buffer takes a buffer size in samples from 1 to 65536, not '0'" },
        { { "--input" }, "--input needs a value (see HalvorinBassAmp --help)" },
    };
    for (const auto& c : cases)
    {
        StandaloneProcess app (home.folder, c.arguments, { "DISPLAY=", server.environment() });
        ASSERT_TRUE (app.waitForExit (30000));
        EXPECT_EQ (app.exitCode(), 2) << c.message;
        EXPECT_EQ (app.errors(), "HalvorinBassAmp: " + c.message + "\n");
        EXPECT_EQ (app.output(), "");
    }
    // nothing refused was kept
    EXPECT_FALSE (home.settingsFile().exists());
}

//==============================================================================
TEST (StandaloneJack, PlaysATestSignalThroughTheAmpAndKeepsTheChoiceAcrossARestart)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    const ScratchHome home;
    writeAlsaConfiguration (home.folder);
    writeUnmutedSettings (home);
    const JackServer server (home);
    ASSERT_TRUE (server.isReady());
    ToneClient tone (server);
    ASSERT_TRUE (tone.isActive());

    const std::string input = "HalvorinBassAmp:in_1", output = "HalvorinBassAmp:out_1";
    {
        StandaloneProcess app (home.folder, { "--audio-system", "JACK", "--input", "system", "--output", "system" },
                               { server.environment() });
        // one port for each channel of the amp, named after it
        ASSERT_TRUE (tone.waitForPorts ({ input, "HalvorinBassAmp:in_2", output, "HalvorinBassAmp:out_2" }, app, 30000))
            << app.errors();
        ASSERT_TRUE (tone.connect (tone.outName(), input));
        ASSERT_TRUE (tone.connect (tone.outName(), "HalvorinBassAmp:in_2"));
        ASSERT_TRUE (tone.connect (output, tone.inName()));
        // JACK runs the amp as soon as the ports are there, but its cabinet sounds only once the
        // window has started and built the cabinet's responses: seconds on a loaded machine
        bool sounding = false;
        for (int tries = 0; tries < 20 && ! sounding && app.running(); ++tries)
            sounding = rms (tone.record (0.5, true)) > 1.0e-2;
        ASSERT_TRUE (sounding) << "the tone did not come out within 10 s; " << app.errors();

        tone.record (1.0, false); // the amp's tail after that: the gate closing, the cabinet's response
        const auto quiet = tone.record (1.0, false);
        tone.record (0.3, true); // the amp's gate opening and the cabinet's response filling
        const auto played = tone.record (1.0, true);
        ASSERT_EQ (played.size(), static_cast<size_t> (serverRateHz));
        ASSERT_EQ (quiet.size(), static_cast<size_t> (serverRateHz));
        // 155 Hz is no harmonic of the tone: what the amp puts there is its noise, not the tone
        const double toneRatio = medianToneRatio (played, ToneClient::toneHz, 155.0);
        std::printf ("quiet RMS %.2e, played RMS %.2e, %.0f Hz over 155 Hz %.0f times (median of 100 ms stretches), %d xruns\n",
                     rms (quiet), rms (played), ToneClient::toneHz, toneRatio, tone.xruns());
        EXPECT_GT (rms (played), 1.0e-2) << "the tone did not come out";
        // silence in gives (nearly) silence out: what comes out is the signal, not the amp's own noise
        EXPECT_LT (rms (quiet), rms (played) * 1.0e-3);
        // the tone, distorted as an amp does (harmonics only), 30 dB above anything else near it
        EXPECT_GT (toneRatio, 30.0);

        ASSERT_TRUE (app.terminate (10000));
        EXPECT_TRUE (endedCleanly (app)) << app.errors();
        EXPECT_FALSE (tone.portExists (output)) << "the ports outlived the application";
    }

    // the choice was kept: started again without it, the application joins the JACK graph
    const auto kept = juce::parseXML (home.settingsFile());
    ASSERT_NE (kept, nullptr);
    const auto* setup = kept->getChildByAttribute ("name", "audioSetup");
    ASSERT_NE (setup, nullptr);
    const auto* setupXml = setup->getChildByName ("DEVICESETUP");
    ASSERT_NE (setupXml, nullptr) << kept->toString();
    EXPECT_EQ (setupXml->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (setupXml->getStringAttribute ("audioInputDeviceName"), "system");
    EXPECT_EQ (setupXml->getStringAttribute ("audioOutputDeviceName"), "system");
    {
        StandaloneProcess app (home.folder, {}, { server.environment() });
        EXPECT_TRUE (tone.waitForPorts ({ input, output }, app, 30000)) << app.errors();
        ASSERT_TRUE (app.terminate (10000));
        EXPECT_TRUE (endedCleanly (app)) << app.errors();
    }
}

/** The application on ALSA under Xvfb, in a home whose ALSA has the null device as
    its default (as a sound card would be) and a broken one, with no JACK server. */
class StandaloneOnAlsa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        writeAlsaConfiguration (home.folder);
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    StandaloneProcess start (std::vector<std::string> arguments) const
    {
        return StandaloneProcess (home.folder, std::move (arguments), { "JACK_DEFAULT_SERVER=halvorin-no-such-server" });
    }

    const ScratchHome home;
    ::Display* display = nullptr;
};

TEST_F (StandaloneOnAlsa, RunsOnTheNullDeviceAndEndsCleanly)
{
    {
        auto app = start ({ "--audio-system", "ALSA", "--output", "Null Output", "--input", "Null Output" });
        EXPECT_NE (waitForWindow (display, "Halvorin Bass Amp", app, 30000), 0u) << app.errors();
        juce::Thread::sleep (1000);
        EXPECT_TRUE (app.running()) << app.errors();
        ASSERT_TRUE (app.terminate (10000));
        EXPECT_TRUE (endedCleanly (app));
        EXPECT_EQ (app.errors(), "") << "the null device opened without a word";
    }
}

TEST_F (StandaloneOnAlsa, SaysInTheWindowWhichDeviceFailedAndPlaysThroughTheDefault)
{
    {
        auto app = start ({ "--audio-system", "ALSA", "--input", "Broken Interface", "--output", "Null Output" });
        const ::Window window = waitForWindow (display, "Halvorin Bass Amp", app, 30000);
        ASSERT_NE (window, 0u) << app.errors();
        juce::Thread::sleep (1500); // the first paint

        // the window's own alert, its dialog plate in the middle of the window
        const auto shot = grab (display, window);
        const auto plate = halvorin::pictures::loadPicture (halvorin::pictures::Picture::dialogBackground);
        ASSERT_TRUE (plate.isValid());
        // searched around the middle only: a whole-window search takes seconds
        const juce::Rectangle<int> centred ((shot.width - plate.getWidth()) / 2, (shot.height - plate.getHeight()) / 2, 1, 1);
        const auto placement = findPicture (shot, plate, centred.expanded (40));
        saveForInspection (shot, juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-device-problem.png"));
        EXPECT_GE (placement.matchingFraction, 0.5) << "best at " << placement.offset.toString();

        // the same words for a launcher's log
        EXPECT_EQ (app.errors(), "HalvorinBassAmp: The ALSA input \"Broken Interface\" could not be opened (in use, or unplugged). "
                                 "Playing through the ALSA device \"Null Output\" instead.\n");
        ASSERT_TRUE (app.terminate (10000));
        EXPECT_TRUE (endedCleanly (app));
    }
}

//==============================================================================
TEST_F (StandaloneOnAlsa, FirstRunOpensTheSettingsWithTheExplanationAndOneClickUnmutes)
{
    {
        auto app = start ({});
        const ::Window settings = waitForWindow (display, "Audio/MIDI Settings", app, 30000);
        ASSERT_NE (settings, 0u) << "no settings opened on the first run; " << app.errors();
        juce::Thread::sleep (1000); // the first paint

        // the explanation on the window's dialog plate, at the top of the settings
        const auto shot = grab (display, settings);
        const auto plate = halvorin::pictures::loadPicture (halvorin::pictures::Picture::dialogBackground);
        const auto placement = findPicture (shot, plate, { 0, 0, shot.width, 60 });
        saveForInspection (shot, juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-first-run.png"));
        ASSERT_GE (placement.matchingFraction, 0.5) << "best at " << placement.offset.toString();

        // one click on its OK (the alert's left button place) unmutes the input, and that is kept at once
        ::Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates (display, settings, DefaultRootWindow (display), placement.offset.x + 129 + 54,
                               placement.offset.y + 154 + 15, &rootX, &rootY, &child);
        XTestFakeMotionEvent (display, -1, rootX, rootY, 0);
        XTestFakeButtonEvent (display, 1, True, 0);
        XTestFakeButtonEvent (display, 1, False, 20);
        XFlush (display);
        const auto unmuted = [this] {
            const auto kept = juce::parseXML (home.settingsFile());
            const auto* mute = kept != nullptr ? kept->getChildByAttribute ("name", "shouldMuteInput") : nullptr;
            return mute != nullptr && mute->getStringAttribute ("val") == "0";
        };
        for (int waited = 0; waited < 5000 && ! unmuted(); waited += 100)
            juce::Thread::sleep (100);
        EXPECT_TRUE (unmuted()) << home.settingsFile().loadFileAsString();

        ASSERT_TRUE (app.terminate (10000));
        EXPECT_TRUE (endedCleanly (app));
    }
    // answered once: the next start opens no settings by itself
    {
        auto app = start ({});
        ASSERT_NE (waitForWindow (display, "Halvorin Bass Amp", app, 30000), 0u);
        juce::Thread::sleep (1500);
        EXPECT_EQ (findWindowTitled (display, "Audio/MIDI Settings"), 0u);
        ASSERT_TRUE (app.terminate (10000));
    }
}
