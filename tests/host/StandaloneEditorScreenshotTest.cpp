// The Standalone application as a user starts it, under Xvfb: its window appears,
// shows the plug-in's window drawn from the background picture, and the
// application goes away cleanly when the session ends it.

#include "editor/EditorPictures.h"
#include "plugin/Parameters.h"
#include "tests/host/ExpectedEditorPixels.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr const char* windowTitle = "Halvorin Bass Amp";

/** The application in a child process with a home folder of its own, so its
    settings file neither reads nor touches the user's. */
class StandaloneProcess
{
public:
    explicit StandaloneProcess (const juce::File& home)
    {
        std::vector<std::string> variables { "HOME=" + home.getFullPathName().toStdString() };
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string (*variable).rfind ("HOME=", 0) != 0)
                variables.emplace_back (*variable);
        std::vector<char*> environment;
        for (auto& variable : variables)
            environment.push_back (variable.data());
        environment.push_back (nullptr);
        std::string program = HALVORIN_STANDALONE_PATH;
        char* arguments[] { program.data(), nullptr };

        pid = fork();
        if (pid == 0)
        {
            execve (program.c_str(), arguments, environment.data());
            _exit (127);
        }
    }

    ~StandaloneProcess()
    {
        if (running())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const noexcept { return pid > 0; }

    bool running()
    {
        if (pid <= 0 || finished)
            return false;
        if (waitpid (pid, &status, WNOHANG) == pid)
            finished = true;
        return ! finished;
    }

    /** Sends SIGTERM, as a session ending does, and waits up to the timeout. */
    bool terminate (int timeoutMs)
    {
        if (! running())
            return true;
        kill (pid, SIGTERM);
        for (int waited = 0; waited < timeoutMs; waited += 20)
        {
            if (! running())
                return true;
            juce::Thread::sleep (20);
        }
        return false;
    }

    int waitStatus() const noexcept { return status; }

private:
    pid_t pid = -1;
    int status = 0;
    bool finished = false;
};

::Window findWindowTitled (::Display* display, const char* title)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // the framework writes the name as UTF-8 text, which XFetchName does not read
        XTextProperty name {};
        XWindowAttributes attributes;
        if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            if (std::string (reinterpret_cast<const char*> (name.value), name.nitems) == title
                && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];
            XFree (name.value);
        }
    }
    XFree (children);
    return found;
}

/** The window's pixels as 0xRRGGBB, row by row. */
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<juce::uint32> pixels;

    juce::uint32 at (int x, int y) const { return pixels[static_cast<size_t> (y * width + x)]; }
};

Screenshot grab (::Display* display, ::Window window)
{
    Screenshot shot;
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return shot;
    XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                               static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels.push_back (static_cast<juce::uint32> (XGetPixel (image, x, y) & 0xffffffUL));
    XDestroyImage (image);
    return shot;
}

bool closeTo (juce::uint32 shown, juce::Colour expected)
{
    // one step of rounding per channel where the framework blends an opaque picture
    const auto near = [] (juce::uint32 a, juce::uint8 b) { return std::abs (static_cast<int> (a & 0xff) - static_cast<int> (b)) <= 1; };
    return near (shown >> 16, expected.getRed()) && near (shown >> 8, expected.getGreen()) && near (shown, expected.getBlue());
}

/** Kept beside the test's output, so a CI run's window can be looked at. */
void saveForInspection (const Screenshot& shot, const juce::File& file)
{
    juce::Image picture (juce::Image::RGB, shot.width, shot.height, false);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            picture.setPixelAt (x, y, juce::Colour (0xff000000u | shot.at (x, y)));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (picture, stream);
}

struct Placement
{
    juce::Point<int> offset;
    double matchingFraction = 0.0;
};

/** Where in the screenshot the background picture shows best, tried at every place
    it fits, on a grid of sample points; controls drawn over it cover the rest. */
Placement findBackground (const Screenshot& shot, const juce::Image& background)
{
    constexpr int gridPixels = 7;
    Placement best;
    for (int dy = 0; dy + background.getHeight() <= shot.height; ++dy)
        for (int dx = 0; dx + background.getWidth() <= shot.width; ++dx)
        {
            int samples = 0, matching = 0;
            for (int y = 0; y < background.getHeight(); y += gridPixels)
                for (int x = 0; x < background.getWidth(); x += gridPixels)
                {
                    ++samples;
                    matching += closeTo (shot.at (dx + x, dy + y), background.getPixelAt (x, y)) ? 1 : 0;
                }
            const double fraction = static_cast<double> (matching) / samples;
            if (fraction > best.matchingFraction)
                best = { { dx, dy }, fraction };
        }
    return best;
}
} // namespace

TEST (StandaloneWindow, ShowsThePluginWindowOverTheBackgroundAndEndsOnSigterm)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ::Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto home = juce::File::createTempFile ("standalone-home");
    ASSERT_TRUE (home.createDirectory());

    {
        StandaloneProcess app (home);
        ASSERT_TRUE (app.started());

        ::Window window = 0;
        for (int waited = 0; waited < 30000 && window == 0 && app.running(); waited += 100)
        {
            juce::Thread::sleep (100);
            window = findWindowTitled (display, windowTitle);
        }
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
        const auto placement = findBackground (shot, background);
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
    home.deleteRecursively();
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime; // the picture decoder's image cache
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
