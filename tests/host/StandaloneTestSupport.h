#pragma once

// Running the Standalone application as a user or a launcher script does: in a child
// process with a home folder of its own (so its settings neither read nor touch the
// user's), its output kept in files, and its windows found on the X display.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
// before Xlib, whose macros (None, Bool) break the test framework's own headers
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace halvorin::test
{

/** The application (or another program) in a child process. Its environment is the
    test's, with HOME set to home and the given NAME=value pairs; standard output and
    errors go to files in home. A process still running is killed when this goes. */
class StandaloneProcess
{
public:
    explicit StandaloneProcess (const juce::File& homeIn, std::vector<std::string> arguments = {},
                                std::vector<std::string> environment = {}, std::string program = HALVORIN_STANDALONE_PATH)
        : home (homeIn), label (std::to_string (++count()))
    {
        std::vector<std::string> variables { "HOME=" + home.getFullPathName().toStdString() };
        const auto overridden = [&environment] (const std::string& variable) {
            for (const auto& given : environment)
                if (variable.rfind (given.substr (0, given.find ('=') + 1), 0) == 0)
                    return true;
            return variable.rfind ("HOME=", 0) == 0;
        };
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (! overridden (*variable))
                variables.emplace_back (*variable);
        for (auto& given : environment)
            if (given.back() != '=') // "NAME=" alone removes the variable
                variables.push_back (given);
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back (variable.data());
        envp.push_back (nullptr);
        std::vector<char*> argv { program.data() };
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);
        const auto out = outputFile().getFullPathName().toStdString(), err = errorFile().getFullPathName().toStdString();

        pid = fork();
        if (pid == 0)
        {
            const int outFd = open (out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open (err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd >= 0 && errFd >= 0)
            {
                dup2 (outFd, 1);
                dup2 (errFd, 2);
            }
            execve (program.c_str(), argv.data(), envp.data());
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

    StandaloneProcess (const StandaloneProcess&) = delete;
    StandaloneProcess& operator= (const StandaloneProcess&) = delete;

    bool started() const noexcept { return pid > 0; }

    bool running()
    {
        if (pid <= 0 || finished)
            return false;
        if (waitpid (pid, &status, WNOHANG) == pid)
            finished = true;
        return ! finished;
    }

    /** Waits up to the timeout for the process to end by itself. */
    bool waitForExit (int timeoutMs)
    {
        for (int waited = 0; running() && waited < timeoutMs; waited += 20)
            juce::Thread::sleep (20);
        return ! running();
    }

    /** Sends SIGTERM, as a session ending does, and waits up to the timeout. */
    bool terminate (int timeoutMs)
    {
        if (! running())
            return true;
        kill (pid, SIGTERM);
        return waitForExit (timeoutMs);
    }

    int waitStatus() const noexcept { return status; }
    /** The exit code of a process that exited; -1 for one ended by a signal or still running. */
    int exitCode() const noexcept { return finished && WIFEXITED (status) ? WEXITSTATUS (status) : -1; }

    std::string output() const { return outputFile().loadFileAsString().toStdString(); }
    std::string errors() const { return errorFile().loadFileAsString().toStdString(); }

private:
    static int& count()
    {
        static int processes = 0;
        return processes;
    }

    juce::File outputFile() const { return home.getChildFile ("stdout-" + label + ".txt"); }
    juce::File errorFile() const { return home.getChildFile ("stderr-" + label + ".txt"); }

    juce::File home;
    std::string label;
    pid_t pid = -1;
    int status = 0;
    bool finished = false;
};

/** A file with this text, its folders made. */
inline void writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
}

/** ALSA for the application in this home: "default" is ALSA's null device (plays into
    nothing, records silence), and "broken" names a sound card that does not exist. */
inline void writeAlsaConfiguration (const juce::File& home)
{
    writeFile (home.getChildFile (".asoundrc"),
               "pcm.!default { type null hint { show on description \"Null Output\" } }\n"
               "pcm.broken { type hw card 99 hint { show on description \"Broken Interface\" } }\n");
}

/** A scratch home folder, removed with everything in it when the test ends. */
struct ScratchHome
{
    juce::File folder = juce::File::createTempFile ("standalone-home");

    ScratchHome() { folder.createDirectory(); }
    ~ScratchHome() { folder.deleteRecursively(); }

    /** The application's settings file in this home. */
    juce::File settingsFile() const { return folder.getChildFile (".config/Halvorin Bass Amp.settings"); }
};

inline ::Window findWindowTitled (::Display* display, const char* title)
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

/** Waits up to the timeout, while the process runs, for a window with this title. */
inline ::Window waitForWindow (::Display* display, const char* title, StandaloneProcess& process, int timeoutMs)
{
    ::Window window = 0;
    for (int waited = 0; waited < timeoutMs && window == 0 && process.running(); waited += 100)
    {
        juce::Thread::sleep (100);
        window = findWindowTitled (display, title);
    }
    return window;
}

/** The window's pixels as 0xRRGGBB, row by row. */
struct Screenshot
{
    int width = 0, height = 0;
    std::vector<juce::uint32> pixels;

    juce::uint32 at (int x, int y) const { return pixels[static_cast<size_t> (y * width + x)]; }
};

inline Screenshot grab (::Display* display, ::Window window)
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

inline bool closeTo (juce::uint32 shown, juce::Colour expected)
{
    // one step of rounding per channel where the framework blends an opaque picture
    const auto near = [] (juce::uint32 a, juce::uint8 b) { return std::abs (static_cast<int> (a & 0xff) - static_cast<int> (b)) <= 1; };
    return near (shown >> 16, expected.getRed()) && near (shown >> 8, expected.getGreen()) && near (shown, expected.getBlue());
}

/** Kept beside the test's output, so a CI run's window can be looked at. */
inline void saveForInspection (const Screenshot& shot, const juce::File& file)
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

/** Where in the screenshot a picture shows best, tried at every place it fits (or at
    the top-left corners within the given area), on a grid of sample points; whatever
    is drawn over it covers the rest. */
inline Placement findPicture (const Screenshot& shot, const juce::Image& picture,
                              juce::Rectangle<int> corners = { 0, 0, 1 << 20, 1 << 20 })
{
    constexpr int gridPixels = 7;
    Placement best;
    for (int dy = juce::jmax (0, corners.getY()); dy + picture.getHeight() <= shot.height && dy < corners.getBottom(); ++dy)
        for (int dx = juce::jmax (0, corners.getX()); dx + picture.getWidth() <= shot.width && dx < corners.getRight(); ++dx)
        {
            int samples = 0, matching = 0;
            for (int y = 0; y < picture.getHeight(); y += gridPixels)
                for (int x = 0; x < picture.getWidth(); x += gridPixels)
                {
                    ++samples;
                    matching += closeTo (shot.at (dx + x, dy + y), picture.getPixelAt (x, y)) ? 1 : 0;
                }
            const double fraction = static_cast<double> (matching) / samples;
            if (fraction > best.matchingFraction)
                best = { { dx, dy }, fraction };
        }
    return best;
}

} // namespace halvorin::test
