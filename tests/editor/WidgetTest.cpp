// The film-strip widgets and the custom combo box: which frame they draw (checked on
// pixels, with strips whose every frame has its own colour), and how they answer mouse
// and key events sent through a real window.

#include "editor/widgets/ComboBoxCustom.h"
#include "editor/widgets/Tarsel2StateButton.h"
#include "editor/widgets/Tarsel2StateKickButton.h"
#include "editor/widgets/TarselHorizontalSlider.h"
#include "editor/widgets/TarselImage.h"
#include "editor/widgets/TarselKnob.h"
#include "editor/widgets/TarselMicSlider.h"
#include "editor/widgets/TarselVerticalSwitch.h"

#include <gtest/gtest.h>

#include <functional>

namespace halvorin
{
namespace
{

/** Frame k is filled with red = k, green = marker: the colour of a drawn pixel names the
    frame and the picture (1x or 2x) it came from. */
juce::Image makeStrip (int width, int frameHeight, int frames, juce::uint8 marker, int extraRows = 0)
{
    // The strip is cleared to transparent and is frameHeight × frames + extraRows tall; for
    // example 101 frames of 6 rows plus 33 extra rows gives 639 rows.
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames + extraRows, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        // Red carries k only through a uint8, so a strip can name at most 256 frames this way.
        // Alpha is opaque and blue is fixed at 200 so that frameAt can tell a strip pixel from an
        // empty or blended one.
        g.setColour (juce::Colour (static_cast<juce::uint8> (k), marker, static_cast<juce::uint8> (200)));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }
    // The extra rows are white, so a widget that draws them shows no frame (green and blue both
    // fail frameAt's test). With extraRows at 0 this fill covers nothing.
    g.setColour (juce::Colours::white);
    g.fillRect (0, frameHeight * frames, width, extraRows);
    return strip;
}

// The green channel tells the 1x picture from the 2x one, so a test can see which of the two a
// widget chose.
constexpr juce::uint8 marker1x = 10, marker2x = 20;

// Renders without a window: the image is the component's size times scale, and the transform makes
// paint see that scale, so a widget can choose its sharper picture at 2. Pixels that nothing
// paints keep alpha 0.
juce::Image snapshot (juce::Component& c, int scale = 1)
{
    juce::Image image (juce::Image::ARGB, c.getWidth() * scale, c.getHeight() * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    c.paintEntireComponent (g, false);
    return image;
}

/** The frame a pixel shows, or -1 when it shows none of the strip's frames. */
int frameAt (const juce::Image& image, int x, int y, juce::uint8 marker = marker1x)
{
    // Any pixel that is not fully opaque, or whose green or blue differ, is rejected. This covers
    // edges softened by scaling, the white rows and an empty background, so only a pixel copied
    // cleanly from a frame names one.
    const auto c = image.getPixelAt (x, y);
    if (c.getAlpha() != 255 || c.getGreen() != marker || c.getBlue() != 200)
        return -1;
    return c.getRed();
}

//==============================================================================
// The frame rule: the ceiling of (N - 1) p, never rounding, for every widget that uses it.

enum class Widget { knob, image, threeWaySwitch, microphone };

// One row of the frame-rule table: which widget to build, the strip it gets, the value it is set
// to, and the frame its centre pixel must show.
struct FrameCase
{
    Widget widget;
    int frames;
    int extraRows; // a strip whose height is not a multiple of its frame count
    double value;
    int expectedFrame;
};

// Builds the widget at exactly one frame's size (8 × 6), so the picture is drawn 1:1. It then
// reads the centre pixel (4, 3), away from any edge where drawing could blend.
int drawnFrame (const FrameCase& c)
{
    constexpr int w = 8, h = 6;
    const auto strip = makeStrip (w, h, c.frames, marker1x, c.extraRows);
    std::unique_ptr<juce::Component> widget;
    switch (c.widget)
    {
        case Widget::knob:
        {
            auto knob = std::make_unique<TarselKnob> ("knob");
            // The knob is told the frame count and derives the frame height from the strip's
            // height; the extra-rows cases check that this is the integer quotient.
            knob->setPicture (strip, c.frames);
            knob->setValue (c.value, juce::dontSendNotification);
            widget = std::move (knob);
            break;
        }
        case Widget::image:
        {
            auto image = std::make_unique<TarselImage> ("image");
            image->setPicture (strip, c.frames);
            // TarselImage takes its value as a float, so the case's double is narrowed here.
            image->setValue (static_cast<float> (c.value));
            widget = std::move (image);
            break;
        }
        case Widget::threeWaySwitch:
        {
            auto lever = std::make_unique<TarselVerticalSwitch> ("switch");
            // The switch gets no frame count; every switch case in the table uses a three-frame
            // strip.
            lever->setPicture (strip);
            lever->setValue (c.value, juce::dontSendNotification);
            widget = std::move (lever);
            break;
        }
        case Widget::microphone:
        {
            auto mic = std::make_unique<TarselMicSlider> ("mic");
            // An unmirrored picture with the axis pinned at 0, so the frame in these cases depends
            // on the distance alone.
            mic->setPicture (strip, false);
            mic->setAxis (0.0f);
            mic->setDistance (static_cast<float> (c.value));
            widget = std::move (mic);
            break;
        }
    }
    // Sized after setup, then sampled at its centre: (4, 3) for 8 × 6.
    widget->setSize (w, h);
    return frameAt (snapshot (*widget), w / 2, h / 2);
}

TEST (WidgetFrames, FrameIsTheCeilingOfTheScaledValueNotTheRoundedOne)
{
    // Worked cases: an image of 10 frames at 0.01 gives 9 × 0.01 = 0.09, whose ceiling is 1 while
    // rounding gives 0. A microphone of 33 frames at 0.5 gives 32 × 0.5 = 16. With 33 extra rows,
    // 639 / 101 still gives 6-row frames.
    const FrameCase cases[] {
        { Widget::knob, 101, 0, 0.0, 0 },
        { Widget::knob, 101, 0, 1.0, 100 },
        { Widget::knob, 101, 0, 0.005, 1 },       // 0.5 frames up: the ceiling, where rounding would stay at 0
        { Widget::knob, 101, 0, 0.5, 50 },
        { Widget::knob, 101, 33, 0.005, 1 },      // frame height is the integer quotient; the last rows never show
        { Widget::knob, 101, 33, 1.0, 100 },
        { Widget::knob, 51, 0, 0.011, 1 },
        { Widget::image, 10, 0, 0.0, 0 },
        { Widget::image, 10, 0, 0.01, 1 },
        { Widget::image, 10, 0, 1.0, 9 },
        { Widget::image, 2, 0, 0.0001, 1 },       // the clip lamp lights for any clip value above 0
        { Widget::image, 101, 50, 0.005, 1 },
        { Widget::threeWaySwitch, 3, 0, 0.0, 0 },
        { Widget::threeWaySwitch, 3, 0, 0.5, 1 },
        { Widget::threeWaySwitch, 3, 0, 1.0, 2 },
        { Widget::threeWaySwitch, 3, 2, 0.5, 1 },
        { Widget::microphone, 33, 0, 0.0, 0 },
        { Widget::microphone, 33, 0, 0.5, 16 },
        { Widget::microphone, 33, 0, 1.0, 32 },
        { Widget::microphone, 33, 0, 0.01, 1 },
        { Widget::microphone, 33, 5, 0.5, 16 },
    };
    // The widget enum is printed as its number so a failing row can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ (drawnFrame (c), c.expectedFrame)
            << "widget " << static_cast<int> (c.widget) << ", " << c.frames << " frames + " << c.extraRows << " rows, value " << c.value;
}

//==============================================================================
// Drawing

TEST (WidgetDrawing, KnobFillsItsBoundsAndTakesTheSharpPictureAtScaleTwo)
{
    // 0.305 of 100 frames is 30.5: frame 31 whatever the slider's rounding to its interval
    TarselKnob knob ("knob");
    // The 2x strip has frames twice the size and carries marker2x, so the sharp snapshot proves
    // which picture was drawn, not just which frame.
    knob.setPicture (makeStrip (10, 10, 101, marker1x), 101, makeStrip (20, 20, 101, marker2x));
    knob.setSize (10, 10);
    knob.setValue (0.305, juce::dontSendNotification);

    // The same knob is snapshotted at 1x (10 × 10) and at 2x (20 × 20); the 2x corners and an
    // inner point must all be frame 31 from the 2x strip.
    const auto normal = snapshot (knob, 1);
    const auto sharp = snapshot (knob, 2);
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (9, 9) })
        EXPECT_EQ (frameAt (normal, p.x, p.y), 31);
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (19, 19), juce::Point<int> (10, 3) })
        EXPECT_EQ (frameAt (sharp, p.x, p.y, marker2x), 31) << "the 2x picture, same frame";

    TarselKnob plain ("no 2x picture");
    plain.setPicture (makeStrip (10, 10, 101, marker1x), 101);
    plain.setSize (10, 10);
    plain.setValue (0.305, juce::dontSendNotification);
    // (10, 10) is inside the upscaled 1x picture, away from its edges, so its colour is an exact
    // frame pixel carrying marker1x.
    EXPECT_EQ (frameAt (snapshot (plain, 2), 10, 10), 31) << "without a 2x picture the 1x one serves";

    // At 40 × 30 the 10 × 10 frame is stretched; the sampled points stay 2 pixels inside every
    // edge, where scaling does not blend.
    plain.setSize (40, 30); // drawn scaled into its bounds
    const auto stretched = snapshot (plain, 1);
    for (auto p : { juce::Point<int> (2, 2), juce::Point<int> (37, 27), juce::Point<int> (20, 15) })
        EXPECT_EQ (frameAt (stretched, p.x, p.y), 31);

    TarselKnob empty ("no picture");
    empty.setSize (10, 10);
    // With no picture the knob paints nothing, so the cleared snapshot keeps alpha 0.
    EXPECT_EQ (snapshot (empty).getPixelAt (5, 5).getAlpha(), 0) << "no picture, nothing drawn";
}

TEST (WidgetDrawing, HorizontalSliderPutsItsHandleAtTheEndsOfItsTravel)
{
    TarselHorizontalSlider slider ("slider");
    // The handle is a solid 10 × 8 red block, so the first red column on a row gives the handle's
    // left edge.
    juce::Image handle (juce::Image::ARGB, 10, 8, true);
    handle.clear (handle.getBounds(), juce::Colours::red);
    slider.setPicture (handle);
    // The slider is 139 wide and 9 tall; one row taller than the handle, so row 8 can show that
    // the handle is not stretched.
    slider.setSize (139, 9);

    // Scans row 3, inside the 8-row handle, for the first pixel exactly red; the result is -1 when
    // none is found.
    const auto firstRedColumn = [&slider]
    {
        const auto image = snapshot (slider);
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 3) == juce::Colours::red)
                return x;
        return -1;
    };
    slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (firstRedColumn(), 0);
    slider.setValue (1.0, juce::dontSendNotification);
    // At 1.0 the handle's left edge is 129, which is 139 minus the 10-pixel handle, so it covers
    // columns 129 to 138 and ends on the slider's last column.
    EXPECT_EQ (firstRedColumn(), 129);
    EXPECT_EQ (snapshot (slider).getPixelAt (138, 3), juce::Colours::red);
    EXPECT_EQ (snapshot (slider).getPixelAt (3, 8).getAlpha(), 0) << "the handle keeps its own size";
}

TEST (WidgetDrawing, TwoStateButtonsShowTheirStateOrTheirPress)
{
    Tarsel2StateButton toggle ("toggle");
    // Two 6 × 4 frames drawn into a 12 × 8 toggle; (6, 4) is an interior point of the scaled
    // picture.
    toggle.setPicture (makeStrip (6, 4, 2, marker1x));
    toggle.setSize (12, 8);
    EXPECT_EQ (frameAt (snapshot (toggle), 6, 4), 0);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (frameAt (snapshot (toggle), 6, 4), 1);
    EXPECT_TRUE (toggle.getClickingTogglesState());

    Tarsel2StateKickButton kick ("kick");
    kick.setPicture (makeStrip (6, 4, 2, marker1x));
    kick.setSize (6, 4);
    // The kick button does not toggle on click; its second frame shows only while the button's
    // state is buttonDown, set here directly.
    EXPECT_FALSE (kick.getClickingTogglesState());
    EXPECT_EQ (frameAt (snapshot (kick), 3, 2), 0);
    kick.setState (juce::Button::buttonDown);
    EXPECT_EQ (frameAt (snapshot (kick), 3, 2), 1);
}

TEST (WidgetDrawing, MirroredMicrophoneIsDrawnLeftOfItsHeadByFrameWidthMinusHitWidth)
{
    TarselMicSlider mic ("mic");
    // A 370-pixel-wide strip of 33 four-row frames, mirrored. At distance 0.5 the frame is 32 ×
    // 0.5 = 16.
    mic.setPicture (makeStrip (370, 4, 33, marker1x), true);
    mic.setGeometry (150, 150, 225, 120, 0, 0);
    mic.setAxis (1.0f);
    mic.setDistance (0.5f);
    mic.setBounds (0, 0, 400, 300);
    const auto image = snapshot (mic);
    ASSERT_EQ (mic.getHeadPosition(), juce::Point<int> (225, 60));
    // 220 is the frame width 370 less a hit width of 150, as the test's name puts it, so the
    // picture spans columns 5 to 374 of the 400-wide control.
    EXPECT_EQ (mic.getDrawingX(), 225 - 220);
    EXPECT_EQ (frameAt (image, 4, 1), -1);
    EXPECT_EQ (frameAt (image, 5, 1), 16) << "the picture starts 220 pixels left of the head";
    EXPECT_EQ (frameAt (image, 374, 3), 16);
    EXPECT_EQ (frameAt (image, 375, 1), -1);
    // Frames are 4 rows tall and drawn from row 0, so row 4 is empty even though the head sits at
    // y 60.
    EXPECT_EQ (frameAt (image, 100, 4), -1) << "own size, at the vertical offset: the picture never moves down";

    // Switching the same picture to unmirrored puts its left edge on the head's x of 225.
    mic.setPicture (makeStrip (370, 4, 33, marker1x), false);
    EXPECT_EQ (frameAt (snapshot (mic), 225, 1), 16) << "unmirrored, the picture starts at the head";
    EXPECT_EQ (frameAt (snapshot (mic), 224, 1), -1);
}

//==============================================================================
// In a real window

bool haveDisplay()
{
    // Only the X11 variable is checked; the window tests skip without it rather than fail.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

/** Puts a component on the desktop and sends it mouse events through its peer. */
class OnScreen
{
public:
    // addToDesktop (0) gives the component its own peer, and the short dispatch loop lets the
    // window appear before events are sent. The referenced component must outlive this object,
    // which removes it from the desktop when destroyed.
    explicit OnScreen (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
    ~OnScreen() { component.removeFromDesktop(); }

    // Points go straight to the peer, and the component is the peer's own top component, so they
    // are in the component's local coordinates.
    void press (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> p) { send (p, {}); }
    void click (juce::Point<float> p)
    {
        press (p);
        release (p);
    }
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        // A midway move with the button held makes the drag have an intermediate step before it
        // reaches its end.
        send (from + (to - from) * 0.5f, juce::ModifierKeys::leftButtonModifier);
        send (to, juce::ModifierKeys::leftButtonModifier);
        release (to);
    }
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

private:
    void send (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        // Each event is stamped 700 ms after the one before, so a press is not paired with an
        // earlier click.
        clock += 700; // apart enough not to make double clicks unless asked
        component.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);
    }

public:
    // Public so a test can set tight timings of its own; it starts at the current time.
    juce::int64 clock = juce::Time::currentTimeMillis();

private:
    juce::Component& component;
};

// Counts every value-change notification the slider sends, whether or not a value actually moved.
struct ChangeCounter final : juce::Slider::Listener
{
    int changes = 0;
    void sliderValueChanged (juce::Slider*) override { ++changes; }
};

TEST (WidgetInteraction, MicrophoneDragClampsPressOutsideOnlyNotifiesDoubleClickResets)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    TarselMicSlider mic ("mic");
    mic.setPicture (makeStrip (370, 4, 33, marker1x), false);
    mic.setGeometry (150, 150, 225, 120, 0, 0);
    mic.setAxis (0.5f);
    mic.setDistance (0.0f);
    // The control sits at (100, 100) on the desktop and is 400 × 300. Axis 0.5 and distance 0 put
    // the head at (113, 0), since 0.5 × 225 = 112.5.
    mic.setBounds (100, 100, 400, 300);
    ChangeCounter counter;
    mic.addListener (&counter);
    OnScreen screen (mic);
    ASSERT_EQ (mic.getHeadPosition(), juce::Point<int> (113, 0));

    // a press outside the head: the microphone stays, the listener hears once
    screen.click ({ 50.0f, 200.0f });
    screen.settle();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FLOAT_EQ (mic.getAxis(), 0.5f);
    EXPECT_FLOAT_EQ (mic.getDistance(), 0.0f);
    // a drag that started outside the head does not move it
    screen.drag ({ 50.0f, 200.0f }, { 300.0f, 280.0f });
    screen.settle();
    EXPECT_FLOAT_EQ (mic.getAxis(), 0.5f);
    EXPECT_FLOAT_EQ (mic.getDistance(), 0.0f);
    // The drag's own press notifies again even though neither coordinate changes.
    EXPECT_GT (counter.changes, 1);

    // a drag from inside the head moves it by the mouse's travel over the control's
    screen.drag ({ 150.0f, 20.0f }, { 150.0f + 45.0f, 20.0f + 60.0f });
    // The expectations read 225 pixels as the axis's full travel and 120 as the distance's: 45
    // pixels right takes the axis from 113/225 to 158/225 ≈ 0.702, and 60 pixels down gives 60/120
    // = 0.5.
    EXPECT_NEAR (mic.getAxis(), (113.0f + 45.0f) / 225.0f, 1.0e-5f);
    EXPECT_NEAR (mic.getDistance(), 0.5f, 1.0e-5f);
    // Repaints and lets the window settle so the head is drawn at its new place before the next
    // drags, which read its position again.
    mic.repaint();
    screen.settle();

    // and clamps at both ends
    const auto head = mic.getHeadPosition().toFloat() + juce::Point<float> (10.0f, 10.0f);
    // Grabbing 10 pixels inside the head and moving 2000 pixels goes far past both ranges, which
    // must stop at 1.
    screen.drag (head, head + juce::Point<float> (2000.0f, 2000.0f));
    EXPECT_FLOAT_EQ (mic.getAxis(), 1.0f);
    EXPECT_FLOAT_EQ (mic.getDistance(), 1.0f);
    const auto farHead = mic.getHeadPosition().toFloat() + juce::Point<float> (10.0f, 10.0f);
    screen.drag (farHead, farHead - juce::Point<float> (2000.0f, 2000.0f));
    EXPECT_FLOAT_EQ (mic.getAxis(), 0.0f);
    EXPECT_FLOAT_EQ (mic.getDistance(), 0.0f);

    // a double click on the head sends it home: axis 0.5, distance 0
    mic.setAxis (0.9f);
    mic.setDistance (0.7f);
    const auto home = mic.getHeadPosition().toFloat() + juce::Point<float> (20.0f, 20.0f);
    // Jumping 5000 ms ahead keeps the first click from pairing with the last drag's release; the
    // 40 ms steps below then make two clicks close enough to count as a double click.
    screen.clock += 5000;
    const auto before = counter.changes;
    for (int i = 0; i < 2; ++i)
    {
        mic.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, home, juce::ModifierKeys::leftButtonModifier,
                                         juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, screen.clock += 40);
        mic.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, home, {},
                                         juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, screen.clock += 40);
    }
    screen.settle();
    EXPECT_FLOAT_EQ (mic.getAxis(), 0.5f);
    EXPECT_FLOAT_EQ (mic.getDistance(), 0.0f);
    EXPECT_GT (counter.changes, before);
    mic.removeListener (&counter);
}

TEST (WidgetInteraction, VerticalSwitchHasValueZeroAtTheTop)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    TarselVerticalSwitch lever ("lever");
    // Three frames of 29 × 56 in a control of the same size. A click near the top (y 1) gives 0,
    // near the bottom (y 54) gives 1, and y 30, nearer the middle, gives 0.5.
    lever.setPicture (makeStrip (29, 56, 3, marker1x));
    lever.setBounds (100, 100, 29, 56);
    lever.setValue (0.5, juce::dontSendNotification);
    OnScreen screen (lever);

    screen.click ({ 14.0f, 1.0f });
    EXPECT_EQ (lever.getValue(), 0.0);
    // The frame is checked on a snapshot at the centre (14, 28): 0 for value 0 and 2 for value 1.
    EXPECT_EQ (frameAt (snapshot (lever), 14, 28), 0);
    screen.click ({ 14.0f, 54.0f });
    EXPECT_EQ (lever.getValue(), 1.0);
    EXPECT_EQ (frameAt (snapshot (lever), 14, 28), 2);
    screen.click ({ 14.0f, 30.0f });
    EXPECT_EQ (lever.getValue(), 0.5) << "snaps to the nearest of the three positions";
}

TEST (WidgetInteraction, ImageRepaintsOnlyWhenTheFrameChanges)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    struct CountingImage final : TarselImage
    {
        using TarselImage::TarselImage;
        // Counts how often the meter actually paints, so repaint requests that change nothing can
        // be told from real ones.
        int paints = 0;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            TarselImage::paint (g);
        }
    } meter ("meter");
    meter.setPicture (makeStrip (46, 16, 10, marker1x), 10);
    meter.setBounds (100, 100, 46, 16);
    OnScreen screen (meter);
    // Resets the count, sets the value, then runs the message loop for 80 ms so that any pending
    // repaint reaches paint.
    const auto paintsAfter = [&meter] (float value)
    {
        meter.paints = 0;
        meter.setValue (value);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
        return meter.paints;
    };
    // let the window's first exposures pass until nothing paints any more
    for (int i = 0; i < 20 && paintsAfter (0.0f) != 0; ++i)
    {
    }
    // With 10 frames, 0.5 gives ceil (9 × 0.5) = 5, a change from frame 0, so a paint must follow.
    EXPECT_GE (paintsAfter (0.5f), 1);
    EXPECT_EQ (paintsAfter (0.5f), 0) << "the same frame again: no repaint";
    // 9 × 0.45 = 4.05, whose ceiling is again 5.
    EXPECT_EQ (paintsAfter (0.45f), 0) << "another value on the same frame: no repaint";
    EXPECT_GE (paintsAfter (1.0f), 1);
}

//==============================================================================

TEST (WidgetText, FrequencyKnobsReadInHertzRoundedToEven)
{
    TarselMidLowFreqKnob low ("low");
    TarselMidHighFreqKnob high ("high");
    // The low knob reads as 100 + 900 × value Hz, so 0.5 gives 550.
    EXPECT_EQ (low.getTextFromValue (0.0), "100 Hz");
    EXPECT_EQ (low.getTextFromValue (0.5), "550 Hz");
    EXPECT_EQ (low.getTextFromValue (1.0), "1000 Hz");
    // The high knob reads as 500 + 4500 × value Hz, so 0.5 gives 2750.
    EXPECT_EQ (high.getTextFromValue (0.0), "500 Hz");
    EXPECT_EQ (high.getTextFromValue (0.5), "2750 Hz");
    EXPECT_EQ (high.getTextFromValue (1.0), "5000 Hz");
    EXPECT_EQ (high.getTextFromValue (0.0001), "500 Hz") << "500.45 rounds down";
    EXPECT_EQ (low.getTextFromValue (0.5 / 900.0), "100 Hz") << "a tie, 100.5, goes to the even neighbour";
}

//==============================================================================

struct ComboChanges final : ComboBoxCustom::Listener
{
    // Counts the box's change notifications, which arrive through the message loop.
    int calls = 0;
    void comboBoxChanged (ComboBoxCustom*) override { ++calls; }
};

TEST (ComboBoxCustomTest, ArrowKeysStepReturnOpensOnceAndListenersHearLater)
{
    ComboBoxCustom box ("menu");
    box.addItem ("Input L", 1);
    box.addItem ("Input R", 2);
    box.addSeparator();
    box.addItem ("Sum L+R", 3);
    box.addItem ("Stereo", 4);
    // Id 3 is disabled and a separator sits between ids 2 and 3, so stepping from 2 forward must
    // land on 4.
    box.setItemEnabled (3, false);
    ComboChanges changes;
    box.addListener (&changes);
    box.setSize (52, 20);

    // Selecting with notification posts the call. The dispatch loop then delivers it, so the count
    // goes from 0 to 1 only after that loop.
    box.setSelectedId (1);
    EXPECT_EQ (changes.calls, 0) << "listeners are called asynchronously";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (changes.calls, 1);
    EXPECT_EQ (box.getText(), "Input L");

    // Down and right step forward while up and left step back. keyPressed returns true even when
    // the last item cannot move further.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (box.getSelectedId(), 4) << "separators and disabled items are stepped over";
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (box.getSelectedId(), 4) << "the last item stays";
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (box.getSelectedId(), 1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Only a lower bound is checked, since the several steps' notifications are delivered later
    // and their exact count is not pinned.
    EXPECT_GE (changes.calls, 2);

    // the wheel is off by default: it passes to the parent and leaves the selection
    juce::MouseWheelDetails wheel { 0.0f, -0.25f, false, false, false };
    // A synthetic event from the main mouse source, at position zero, with the box as both event
    // and originating component; only the wheel details matter here.
    box.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &box, &box, juce::Time(), {}, juce::Time(), 1, false),
                        wheel);
    EXPECT_EQ (box.getSelectedId(), 1);
    box.setScrollWheelEnabled (true);
    box.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          &box, &box, juce::Time(), {}, juce::Time(), 1, false),
                        wheel);
    EXPECT_EQ (box.getSelectedId(), 2) << "5 x the wheel's delta moves the selection by its whole part";

    if (haveDisplay())
    {
        box.setBounds (100, 100, 52, 20);
        OnScreen screen (box);
        // A shown popup is one more top-level desktop component, so counting them shows whether a
        // second popup opened.
        const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
        // Closes any menu and gives the message loop 50 ms to take its window down before the box
        // is checked.
        const auto dismiss = [&box]
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_FALSE (box.isPopupActive());
        };
        screen.press ({ 10.0f, 10.0f });
        EXPECT_TRUE (box.isPopupActive()) << "a press opens the popup";
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1);
        // With the popup already open, neither showPopup nor Return may add another window.
        box.showPopup();
        EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1) << "requests while open are ignored";
        // Completes the press before dismissing, so no button stays held for the following steps.
        screen.release ({ 10.0f, 10.0f });
        dismiss();
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);

        EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (box.isPopupActive()) << "return opens the popup";
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1);
        dismiss();
        // The selection is still the id the wheel chose earlier.
        EXPECT_EQ (box.getSelectedId(), 2) << "a dismissed popup changes nothing";
    }
    box.removeListener (&changes);
}

TEST (ComboBoxCustomTest, PopupListsItemsWithTickAndAnEmptyBoxOffersNoChoices)
{
    ComboBoxCustom empty ("empty");
    // A box with no items yields one disabled "(no choices)" entry and nothing else.
    const auto none = empty.createPopupMenu();
    juce::PopupMenu::MenuItemIterator noneIt (none);
    ASSERT_TRUE (noneIt.next());
    EXPECT_EQ (noneIt.getItem().text, "(no choices)");
    EXPECT_FALSE (noneIt.getItem().isEnabled);
    EXPECT_FALSE (noneIt.next());

    ComboBoxCustom box ("box");
    box.addSeparator(); // a leading separator is dropped
    box.addSectionHeading ("Dynamic");
    box.addItem ("Dynamic 57", 1);
    box.addSeparator();
    box.addItem ("Ribbon A", 6);
    box.setItemEnabled (6, false);
    box.setSelectedId (1, juce::dontSendNotification);
    juce::StringArray seen;
    // Built with Dynamic 57 selected, so that item must carry the tick.
    const auto menu = box.createPopupMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    // Each entry becomes a token: "---" for a separator, a bracketed text for a heading, or text,
    // a tick mark, an "(off)" mark for disabled, and the id.
    while (it.next())
    {
        const auto& item = it.getItem();
        seen.add (item.isSeparator ? "---" : item.isSectionHeader ? "[" + item.text + "]"
                                                                  : item.text + (item.isTicked ? " *" : "") + (item.isEnabled ? "" : " (off)") + " #" + juce::String (item.itemID));
    }
    EXPECT_EQ (seen.joinIntoString ("|"), "[Dynamic]|Dynamic 57 * #1|---|Ribbon A (off) #6");
    // Only real items are counted, not separators or headings; Dynamic 57, being the first item,
    // has index 0.
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

} // namespace
} // namespace halvorin
