// The Standalone application as a user starts it, under Xvfb: its window appears,
// shows the plug-in's window drawn from the background picture, and the
// application goes away cleanly when the session ends it.

#include "editor/EditorPictures.h"
#include "plugin/Parameters.h"
#include "tests/host/ExpectedEditorPixels.h"
#include "tests/host/StandaloneTestSupport.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <set>

using namespace halvorin::test;

namespace
{
constexpr const char* windowTitle = "Halvorin Bass Amp";
} // namespace

TEST (StandaloneWindow, ShowsThePluginWindowOverTheBackgroundAndEndsOnSigterm)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ::Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const ScratchHome home;

    {
        // the devices chosen (ALSA's null device), so the window shows no first-run settings over it
        writeAlsaConfiguration (home.folder);
        StandaloneProcess app (home.folder, { "--audio-system", "ALSA" }, { "JACK_DEFAULT_SERVER=halvorin-no-such-server" });
        ASSERT_TRUE (app.started());

        const ::Window window = waitForWindow (display, windowTitle, app, 30000);
        ASSERT_NE (window, 0u) << "no window titled \"" << windowTitle << "\" appeared";
        juce::Thread::sleep (1500); // the window's first paint and the editor's first ticks

        const auto shot = grab (display, window);
        ASSERT_GT (shot.width, 0);
        using namespace halvorin::pictures;
        // the background with the default cabinet (channel A's "California (4 x 10)") under the head
        auto background = loadPicture (Picture::background).createCopy();
        ASSERT_TRUE (background.isValid());
        {
            juce::Graphics g (background);
            g.drawImageAt (loadPicture (cabinetPicture (3)), 0, cabinetTop);
        }
        ASSERT_GE (shot.width, background.getWidth());
        ASSERT_GE (shot.height, background.getHeight());

        // a blank or placeholder window has a few dozen colours; the pictures have thousands
        const std::set<juce::uint32> colours (shot.pixels.begin(), shot.pixels.end());
        EXPECT_GE (colours.size(), 1000u);

        // the background shows wherever no control covers it (most of it): its own pixels,
        // inside the window's frame, which is as wide on the left, the right and the bottom
        const auto placement = findPicture (shot, background);
        const int frame = placement.offset.x;
        EXPECT_EQ (shot.width - background.getWidth() - frame, frame);
        EXPECT_EQ (shot.height - background.getHeight() - placement.offset.y, frame);
        EXPECT_GE (placement.matchingFraction, 0.5) << "best at " << placement.offset.toString();
        // a control drawn in its place too: the gain knob at its default value is its
        // film strip's frame for that value over the background
        const juce::Rectangle<int> gainKnob { 120, 113, 34, 34 };
        const float gainDefault = halvorin::parameterTable()[halvorin::ampGain].defaultValue;
        const auto expectedKnob = halvorin::test::expectedControlOverBackground (Picture::ampGainKnob, gainKnob, gainDefault);
        int knobPixelsOff = 0;
        for (int y = 0; y < gainKnob.getHeight(); ++y)
            for (int x = 0; x < gainKnob.getWidth(); ++x)
                knobPixelsOff += closeTo (shot.at (placement.offset.x + gainKnob.getX() + x, placement.offset.y + gainKnob.getY() + y),
                                          expectedKnob.getPixelAt (x, y)) ? 0 : 1;
        EXPECT_EQ (knobPixelsOff, 0) << "of the gain knob's " << gainKnob.getWidth() * gainKnob.getHeight() << " pixels";

        saveForInspection (shot, juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-window.png"));
        std::printf ("window %d x %d, %zu colours, background at %s, %.0f %% of its sample points in place\n", shot.width,
                     shot.height, colours.size(), placement.offset.toString().toRawUTF8(), placement.matchingFraction * 100.0);

        EXPECT_TRUE (app.running()) << "the application ended on its own";
        ASSERT_TRUE (app.terminate (10000)) << "the application did not end within 10 s of SIGTERM";
        const int status = app.waitStatus();
        // the default SIGTERM action or an orderly exit are both clean; a crash is not
        const bool endedByTerm = WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM;
        const bool exitedCleanly = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        EXPECT_TRUE (endedByTerm || exitedCleanly)
            << (WIFSIGNALED (status) ? "killed by signal " + std::to_string (WTERMSIG (status))
                                     : "exit code " + std::to_string (WEXITSTATUS (status)));
    }
    XCloseDisplay (display);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime; // the picture decoder's image cache
    // a window the application closes while the tests look through the screen's windows
    // is an error by the time it is asked about, not a reason to end the tests
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
