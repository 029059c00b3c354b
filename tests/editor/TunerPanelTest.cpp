// The tuner panel in the window: its button opens and closes it (and with it the
// processor's tuner), its switch and arrows set the mute and the reference pitch, and
// its needle stands where the reading's deviation puts it, at 100 % and 200 %.

#include "EditorTestSupport.h"
#include "FakeEditorRig.h"

#include "editor/TunerFace.h"

#include <cmath>
#include <cstring>

namespace halvorin
{
namespace
{

using testing::EditorRig;
using testing::FakeRig;

PitchReading readingOf (const char* name, int midiNote, double cents, double frequencyHz)
{
    PitchReading r;
    r.hasNote = true;
    r.midiNote = midiNote;
    r.cents = cents;
    r.frequencyHz = frequencyHz;
    std::strncpy (r.name, name, sizeof (r.name) - 1);
    return r;
}

TEST (TunerPanel, TheButtonOpensAndClosesThePanelAndTheTunerListensOnlyMeanwhile)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& panel = rig.child<TunerPanel> ("tunerPanel_");
    auto& button = rig.child<juce::Button> ("tunerButton_");
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (rig.processor.isTunerShown());

    rig.press ("tunerButton_");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (rig.processor.isTunerShown());
    // the panel lies over the cabinet and its microphones, below the dialogs
    auto& content = editor.getContent();
    EXPECT_GT (content.getIndexOfChildComponent (&panel), content.getIndexOfChildComponent (&rig.child ("outputContainer_")));
    EXPECT_LT (content.getIndexOfChildComponent (&panel), content.getIndexOfChildComponent (&rig.child ("alert_")));
    EXPECT_TRUE (juce::Rectangle<int> (0, 188, 800, 412).contains (rig.windowBounds ("tunerPanel_")));

    // an open tuner keeps the poll at its quick pace, where a window at rest slows down
    for (int tick = 0; tick < HalvorinBassAmpAudioProcessorEditor::quietTicksBeforeResting + 5; ++tick)
        editor.timerCallback();
    EXPECT_EQ (editor.getPollPeriodMs(), HalvorinBassAmpAudioProcessorEditor::timerPeriodMs);

    rig.press ("tunerButton_");
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (rig.processor.isTunerShown());

    // a window that goes with the panel open stops the tuner (and lifts its mute)
    rig.press ("tunerButton_");
    ASSERT_TRUE (rig.processor.isTunerShown());
    rig.editor.reset();
    EXPECT_FALSE (rig.processor.isTunerShown());
}

TEST (TunerPanel, TheSwitchAndArrowsSetTheMuteAndTheReferenceWithinItsRange)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showTuner (true);
    auto& mute = rig.child<juce::Button> ("tunerMuteSwitch_");

    EXPECT_FALSE (mute.getToggleState());
    rig.press ("tunerMuteSwitch_");
    EXPECT_TRUE (rig.processor.isMutedWhileTuning());

    struct Case { double from; const char* arrow; int presses; double expected; };
    const Case cases[] {
        { 440.0, "tunerReferenceUp_", 2, 442.0 },
        { 440.0, "tunerReferenceDown_", 8, 432.0 },
        { 432.5, "tunerReferenceDown_", 1, 432.0 }, // a state's half hertz steps to the whole one
        { 416.0, "tunerReferenceDown_", 3, 415.0 }, // the range's ends hold
        { 465.0, "tunerReferenceUp_", 3, 466.0 },
    };
    for (const auto& c : cases)
    {
        rig.processor.setTunerReferenceHz (c.from);
        for (int i = 0; i < c.presses; ++i)
            rig.press (c.arrow);
        EXPECT_EQ (rig.processor.getTunerReferenceHz(), c.expected) << c.from << " " << c.arrow;
    }

    // settings a restored state brings show on the next tick
    rig.processor.setMutedWhileTuning (false);
    editor.timerCallback();
    EXPECT_FALSE (mute.getToggleState());
}

/** How far the pixel at a deviation's angle, on the circle between the needle's ends
    (clear of the scale's ticks and of the note), lies from a colour: summed over R, G, B. */
int distanceAt (const juce::Image& picture, float scale, double cents, juce::Colour colour)
{
    // the scale's design: +-50 cents over +-45 degrees around the pivot
    const double radians = cents * 0.9 * juce::MathConstants<double>::pi / 180.0;
    const double x = tunerface::pivotX + 135.0 * std::sin (radians), y = tunerface::pivotY - 135.0 * std::cos (radians);
    const auto pixel = picture.getPixelAt (static_cast<int> (std::floor (x * scale)), static_cast<int> (std::floor (y * scale)));
    return std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen())
         + std::abs (pixel.getBlue() - colour.getBlue());
}

constexpr int needleLike = 60;

/** The deviation where the needle is drawn: the angle whose pixel is nearest the needle's
    colour; a huge number when no pixel comes near it. */
double drawnNeedleCents (const juce::Image& picture, float scale, juce::Colour needle)
{
    int best = needleLike;
    double found = 1.0e9;
    for (double cents = -tunerface::fullScaleCents; cents <= tunerface::fullScaleCents; cents += 0.1)
        if (const int distance = distanceAt (picture, scale, cents, needle); distance < best)
        {
            best = distance;
            found = cents;
        }
    return found;
}

TEST (TunerPanel, TheNeedleStandsAtTheReadingsDeviationAtOneAndTwiceTheSize)
{
    FakeRig rig;
    auto& editor = rig.open();
    editor.showTuner (true);
    auto& panel = rig.child<TunerPanel> ("tunerPanel_");

    struct Case { PitchReading reading; bool inTune; };
    const Case cases[] {
        { readingOf ("E1", 28, -30.0, 40.49), false },
        { readingOf ("A1", 33, 12.0, 55.38), false },
        { readingOf ("D2", 38, 1.5, 73.48), true },
        { readingOf ("G#2", 44, -44.0, 101.3), false },
    };
    for (const auto& c : cases)
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (::testing::Message() << c.reading.name << " " << c.reading.cents << " cents at " << scale << "x");
            rig.rig.reading = c.reading;
            editor.timerCallback();
            ASSERT_STREQ (panel.getShownReading().name, c.reading.name);
            const auto picture = panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
            const auto colour = TunerPanel::needleColour (true, c.reading.cents);
            EXPECT_EQ (colour == TunerPanel::needleColour (true, 0.0), c.inTune) << "green within the centre zone only";
            EXPECT_NEAR (drawnNeedleCents (picture, scale, colour), c.reading.cents, 1.0);
            EXPECT_GT (distanceAt (picture, scale, -c.reading.cents, colour), needleLike) << "nothing like it at the mirrored deviation";
        }

    // without a note the needle rests, dimmed, at the left end of the scale
    rig.rig.reading = {};
    editor.timerCallback();
    EXPECT_FALSE (panel.getShownReading().hasNote);
    const auto resting = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    EXPECT_GT (drawnNeedleCents (resting, 1.0f, TunerPanel::needleColour (true, 10.0)), 1.0e8) << "no lit needle";
}

} // namespace
} // namespace halvorin
