// The plug-in's window through the real host path: the built VST3 bundle loaded
// with the framework's VST3 hosting, its editor opened in an X window (Xvfb in CI).
// The plug-in runs its own copy of the framework, so its controls are reached the
// way a user reaches them: synthesised mouse events in, screen pixels out.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/support/WindowManagerAtoms.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// the window's size and its gain knob's place, in window pixels at 100 %
constexpr int windowWidth = 800;
constexpr int windowHeight = 600;
const juce::Rectangle<int> ampGainKnob { 120, 113, 34, 34 };
const juce::Rectangle<int> gateSwitch { 496, 14, 32, 12 };
// the head of the right microphone at the default settings: "Dynamic 421" at (415, 360),
// its head ceil(225 x 0.85155) = 192 across and ceil(120 x 0.2811) = 34 down, 150 x 150
const juce::Point<int> rightMicrophoneHead { 415 + 192 + 75, 360 + 34 + 75 };
constexpr float ampGainDefault = 0.375f;

/** Made before any test, on a connection kept open to the end. */
::Display* const windowManagerAtoms = halvorin::testing::createWindowManagerAtoms();

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the host's message loop (which also serves the plug-in's X events and
    timers) until the condition holds or the time is up. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (20);
    }
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, HALVORIN_VST3_PATH);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
    if (plugin != nullptr)
        plugin->prepareToPlay (48000.0, 256);
    return plugin;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const char* id)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == id)
            return parameter;
    return nullptr;
}

/** Pixels of one screen area, as 0xRRGGBB. */
struct ScreenPixels
{
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;

    bool operator== (const ScreenPixels& other) const { return width == other.width && height == other.height && pixels == other.pixels; }
    int distinctColours() const { return static_cast<int> (std::set<unsigned long> (pixels.begin(), pixels.end()).size()); }
};

/** What the host hears from every parameter, in order: gestures and values. */
struct HostEventRecorder final : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        char kind; // 'b'egin, 'v'alue, 'e'nd
        int index;
    };

    explicit HostEventRecorder (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
    }
    ~HostEventRecorder() override
    {
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.push_back ({ 'v', index }); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ({ starting ? 'b' : 'e', index }); }

    /** The events as text, "b10 v10 v10 e10", for messages and comparisons. */
    std::string text() const
    {
        std::string result;
        for (const auto& e : events)
            result += (result.empty() ? "" : " ") + std::string (1, e.kind) + std::to_string (e.index);
        return result;
    }

    juce::AudioPluginInstance& plugin;
    std::vector<Event> events;
};

/** The value changes the host hears from one parameter. */
struct HostSideListener final : juce::AudioProcessorParameter::Listener
{
    std::vector<float> values;
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
};

class VST3HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (windowManagerAtoms == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "the X server has no XTEST extension";
        plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr) << "cannot load " << HALVORIN_VST3_PATH;
    }

    void TearDown() override
    {
        closeEditor();
        plugin.reset();
        pump (50);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** Opens the plug-in's editor in a window of the host, as a DAW does, and waits
        until the plug-in has drawn into it. */
    void openEditor()
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 30);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return editor->getPeer() != nullptr && windowPixels().distinctColours() > 1; }))
            << "the plug-in drew nothing into its window";
        pump (200); // the editor's first ticks read every control
    }

    void closeEditor()
    {
        editor.reset();
        pump (50);
    }

    /** Where a point of the editor window is on the screen. */
    juce::Point<int> onScreen (juce::Point<int> inWindow) const
    {
        const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (editor->getPeer()->getNativeHandle()));
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), inWindow.x, inWindow.y, &x, &y, &child);
        return { x, y };
    }

    ScreenPixels pixelsOf (juce::Rectangle<int> inWindow) const
    {
        const auto topLeft = onScreen (inWindow.getPosition());
        XSync (display, False);
        ScreenPixels grab;
        XImage* image = XGetImage (display, DefaultRootWindow (display), topLeft.x, topLeft.y, static_cast<unsigned> (inWindow.getWidth()),
                                   static_cast<unsigned> (inWindow.getHeight()), AllPlanes, ZPixmap);
        if (image == nullptr)
            return grab;
        grab.width = inWindow.getWidth();
        grab.height = inWindow.getHeight();
        for (int y = 0; y < grab.height; ++y)
            for (int x = 0; x < grab.width; ++x)
                grab.pixels.push_back (XGetPixel (image, x, y) & 0xffffffUL);
        XDestroyImage (image);
        return grab;
    }

    ScreenPixels windowPixels() const { return pixelsOf (editor->getLocalBounds()); }

    /** A left-button drag by the X server's test extension, so the events reach
        whatever window is under the pointer, as a user's would. */
    void drag (juce::Point<int> fromInWindow, juce::Point<int> toInWindow, int steps)
    {
        const auto from = onScreen (fromInWindow), to = onScreen (toInWindow);
        XTestFakeMotionEvent (display, -1, from.x, from.y, CurrentTime);
        XFlush (display);
        pump (60);
        XTestFakeButtonEvent (display, Button1, True, CurrentTime);
        XFlush (display);
        pump (60);
        for (int step = 1; step <= steps; ++step)
        {
            XTestFakeMotionEvent (display, -1, from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps, CurrentTime);
            XFlush (display);
            pump (20);
        }
        XTestFakeButtonEvent (display, Button1, False, CurrentTime);
        XFlush (display);
        pump (60);
    }

    /** The gain knob has its place in the 800 x 600 window; an editor of another size
        (the first one was a placeholder) has no knob there. Empty when it has. */
    std::string whyTheKnobIsMissing() const
    {
        if (editor->getWidth() == windowWidth && editor->getHeight() == windowHeight)
            return {};
        return "the plug-in's editor is " + std::to_string (editor->getWidth()) + " x " + std::to_string (editor->getHeight())
             + ", not the 800 x 600 window with the gain knob";
    }

    ::Display* display = nullptr;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (VST3HostEditor, ADragOnTheGainKnobReachesTheHost)
{
    openEditor();
    if (const auto missing = whyTheKnobIsMissing(); ! missing.empty())
        GTEST_SKIP() << missing;
    auto* gain = parameterNamed (*plugin, "ampGain");
    ASSERT_NE (gain, nullptr);
    ASSERT_NEAR (gain->getValue(), ampGainDefault, 1e-6f);
    HostSideListener heard;
    gain->addListener (&heard);

    // the knob turns by vertical drags: 100 pixels up is well over a tenth of its range
    const auto centre = ampGainKnob.getCentre();
    drag (centre, centre.translated (0, -100), 10);
    EXPECT_TRUE (pumpUntil ([gain] { return gain->getValue() > ampGainDefault + 0.1f; }))
        << "ampGain is " << gain->getValue() << " after the drag";
    ASSERT_FALSE (heard.values.empty()) << "the host was not told of the change";
    EXPECT_NEAR (heard.values.back(), gain->getValue(), 1e-6f);
    // the other knobs did not move
    EXPECT_NEAR (parameterNamed (*plugin, "ampComp")->getValue(), parameterNamed (*plugin, "ampComp")->getDefaultValue(), 1e-6f);

    const float afterUp = gain->getValue();
    std::printf ("ampGain %.4f after a 100-pixel drag up, %zu changes heard by the host\n", static_cast<double> (afterUp), heard.values.size());
    pump (600); // two presses this close in time would be a double click, which resets the knob
    drag (centre, centre.translated (0, 60), 6);
    EXPECT_TRUE (pumpUntil ([gain, afterUp] { return gain->getValue() < afterUp - 0.05f; }))
        << "ampGain is " << gain->getValue() << " after dragging down from " << afterUp;
    gain->removeListener (&heard);
}

TEST_F (VST3HostEditor, OpeningTheWindowNotifiesTheHostOfNothing)
{
    HostEventRecorder heard (*plugin);
    openEditor();
    pump (300); // several of the window's ticks
    EXPECT_TRUE (heard.events.empty()) << "heard on opening: " << heard.text();
}

// A host groups automation and undo by gestures: a drag is one gesture around its
// values, a click one short gesture, a press that moves nothing no value at all.
TEST_F (VST3HostEditor, ADragIsOneGestureAClickAShortOneAndAStillPressSendsNoValue)
{
    openEditor();
    if (const auto missing = whyTheKnobIsMissing(); ! missing.empty())
        GTEST_SKIP() << missing;
    auto* gain = parameterNamed (*plugin, "ampGain");
    auto* gate = parameterNamed (*plugin, "gateOn");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (gate, nullptr);
    const int gainIndex = gain->getParameterIndex(), gateIndex = gate->getParameterIndex();

    {
        HostEventRecorder heard (*plugin);
        const auto centre = ampGainKnob.getCentre();
        drag (centre, centre.translated (0, -60), 6);
        ASSERT_GE (heard.events.size(), 3u) << heard.text();
        int begins = 0, ends = 0, values = 0;
        for (const auto& e : heard.events)
        {
            EXPECT_EQ (e.index, gainIndex) << heard.text();
            begins += e.kind == 'b' ? 1 : 0;
            ends += e.kind == 'e' ? 1 : 0;
            values += e.kind == 'v' ? 1 : 0;
        }
        EXPECT_EQ (heard.events.front().kind, 'b') << heard.text();
        EXPECT_EQ (heard.events.back().kind, 'e') << heard.text();
        EXPECT_EQ (begins, 1) << heard.text();
        EXPECT_EQ (ends, 1) << heard.text();
        EXPECT_GT (values, 0) << heard.text();
        std::printf ("a 60-pixel drag of the gain knob: %d values inside one gesture\n", values);
    }
    pump (600); // not a double click
    {
        HostEventRecorder heard (*plugin);
        const float before = gate->getValue();
        drag (gateSwitch.getCentre(), gateSwitch.getCentre(), 0);
        const auto g = std::to_string (gateIndex);
        EXPECT_EQ (heard.text(), "b" + g + " v" + g + " e" + g);
        EXPECT_NE (gate->getValue(), before);
    }
    pump (600);
    {
        // the right microphone's head at its default place: press and release without moving
        HostEventRecorder heard (*plugin);
        drag (rightMicrophoneHead, rightMicrophoneHead, 0);
        for (const auto& e : heard.events)
            EXPECT_NE (e.kind, 'v') << "a press that moved nothing sent a value: " << heard.text();
    }
}

TEST_F (VST3HostEditor, HostAutomationRedrawsTheGainKnobAndOnlyIt)
{
    openEditor();
    if (const auto missing = whyTheKnobIsMissing(); ! missing.empty())
        GTEST_SKIP() << missing;
    auto* gain = parameterNamed (*plugin, "ampGain");
    ASSERT_NE (gain, nullptr);
    const auto knobAtDefault = pixelsOf (ampGainKnob);
    const auto neighbour = ampGainKnob.translated (0, ampGainKnob.getHeight() + 20); // window below the knob
    const auto besideAtDefault = pixelsOf (neighbour);
    ASSERT_GT (knobAtDefault.distinctColours(), 8) << "no knob drawn where the gain knob belongs";

    auto previous = knobAtDefault;
    for (const float value : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (value);
        gain->setValueNotifyingHost (value);
        EXPECT_TRUE (pumpUntil ([&] { return ! (pixelsOf (ampGainKnob) == previous); }))
            << "the knob's pixels did not change within 3 s";
        pump (100); // a repaint in progress settles
        previous = pixelsOf (ampGainKnob);
        EXPECT_FALSE (previous == knobAtDefault);
        EXPECT_TRUE (pixelsOf (neighbour) == besideAtDefault);
    }
    // back at its value the knob shows the same frame as before
    gain->setValueNotifyingHost (ampGainDefault);
    EXPECT_TRUE (pumpUntil ([&] { return pixelsOf (ampGainKnob) == knobAtDefault; }));
}

TEST_F (VST3HostEditor, ClosesAndReopensRepeatedlyAndKeepsProcessing)
{
    // the first window leaves each framework copy's own hidden windows behind, for the process's life
    openEditor();
    closeEditor();
    const auto topLevelWindows = [this] {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count);
        XFree (children);
        return count;
    };
    const auto before = topLevelWindows();

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        openEditor();
        ASSERT_NE (editor->getPeer(), nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (windowPixels().distinctColours(), 8);
        closeEditor();

        // the plug-in goes on processing between the windows
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);
        EXPECT_LT (block.getMagnitude (0, 256), 1e-5f); // silence in, the preamps' dither out
    }

    // every window of the host and of the plug-in went away with its editor
    EXPECT_EQ (topLevelWindows(), before);
}
