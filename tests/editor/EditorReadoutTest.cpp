// The read-outs and tooltips: a knob, fader, slider or microphone shows its name and
// its value in its units while the pointer rests on it, while it is dragged and while
// the wheel turns it; every other control says what it does in a tooltip drawn in the
// window's colours.

#include "FakeEditorRig.h"
#include "MenuTestRig.h"

#include "editor/WindowPalette.h"

namespace halvorin
{
namespace
{

using testing::FakeRig;
using testing::WindowMouse;

juce::Rectangle<int> windowArea (FakeRig& rig, juce::Component& c)
{
    return rig.editor->getLocalArea (&c, c.getLocalBounds());
}

const layout::Component& rowNamed (const char* name)
{
    for (const auto& row : layout::components)
        if (juce::String (row.name) == name)
            return row;
    throw std::runtime_error (std::string ("no row ") + name);
}

/** A point of the amplifier panel where no control lies. */
const juce::Point<float> nowhere { 785.0f, 185.0f };

class EditorReadouts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! testing::haveDisplayForWindows())
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        editor.timerCallback();
        desktop = std::make_unique<testing::OnDesktop> (editor);
    }

    void TearDown() override { desktop.reset(); }

    juce::String shownValueText (const char* name)
    {
        const auto& row = rowNamed (name);
        return parameterReadoutText (row.parameter, rig.valueOf (row.parameter));
    }

    testing::ScratchUser user;
    FakeRig rig;
    HalvorinBassAmpAudioProcessorEditor& editor = rig.open();
    std::unique_ptr<testing::OnDesktop> desktop;
    WindowMouse mouse { editor };
};

TEST_F (EditorReadouts, RestingOnAControlShowsItsNameAndValueBesideIt)
{
    for (const char* name : { "ampGainKnob_", "ampMidHighFreqKnob_", "geqLevel1KKnob_", "ampTypeRadio_", "monoSlider_",
                              "inputKnob_", "gateThrKnob_", "outputKnob_" })
    {
        SCOPED_TRACE (name);
        auto& control = rig.child (name);
        const auto place = windowArea (rig, control);
        mouse.moveTo (place.getCentre().toFloat());
        const auto& readouts = rig.editor->getReadouts();
        ASSERT_EQ (readouts.getShownControl(), &control);
        EXPECT_EQ (readouts.getShownTitle(), rowNamed (name).tooltip);
        EXPECT_EQ (readouts.getShownValue(), shownValueText (name));
        const auto box = readouts.getBoxBounds();
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 800, 600).contains (box)) << box.toString();
        EXPECT_FALSE (box.intersects (place)) << "the box covers its control";
        mouse.moveTo (nowhere);
        EXPECT_EQ (readouts.getShownControl(), nullptr);
    }
    // in the top strip there is no room above: the box goes below
    mouse.moveTo (windowArea (rig, rig.child ("inputKnob_")).getCentre().toFloat());
    EXPECT_GE (rig.editor->getReadouts().getBoxBounds().getY(), 29);
}

TEST_F (EditorReadouts, TheValueFollowsADragTheWheelAndTheHost)
{
    const auto& readouts = rig.editor->getReadouts();
    const auto knob = windowArea (rig, rig.child ("ampGainKnob_")).getCentre().toFloat();

    // a drag, whose pointer leaves the knob: the box stays to the release
    mouse.moveTo (knob);
    mouse.press (knob);
    const auto before = readouts.getShownValue();
    mouse.send (knob.translated (0, -40), juce::ModifierKeys::leftButtonModifier);
    mouse.send (knob.translated (60, -80), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (readouts.getShownControl(), &rig.child ("ampGainKnob_"));
    EXPECT_NE (readouts.getShownValue(), before);
    EXPECT_EQ (readouts.getShownValue(), shownValueText ("ampGainKnob_"));
    mouse.release (knob.translated (60, -80));
    EXPECT_EQ (readouts.getShownControl(), nullptr) << "released away from the knob";

    // the wheel
    const auto fader = windowArea (rig, rig.child ("geqLevel62Knob_")).getCentre().toFloat();
    mouse.moveTo (fader);
    const auto resting = readouts.getShownValue();
    mouse.wheel (fader, 0.3f);
    EXPECT_NE (readouts.getShownValue(), resting);
    EXPECT_EQ (readouts.getShownValue(), shownValueText ("geqLevel62Knob_"));

    // automation from the host while the pointer rests there
    rig.set (geqLevel62, 0.0f);
    rig.editor->timerCallback();
    EXPECT_EQ (readouts.getShownValue(), "-15.0 dB");
}

TEST_F (EditorReadouts, AMicrophoneShowsItsPlaceOnlyOverItsHead)
{
    const auto& readouts = rig.editor->getReadouts();
    auto& mic = rig.child<TarselMicSlider> ("micRight_");
    const auto head = rig.editor->getLocalArea (&mic, mic.getHeadArea());
    mouse.moveTo (head.getCentre().toFloat());
    ASSERT_EQ (readouts.getShownControl(), &mic);
    EXPECT_EQ (readouts.getShownTitle(), rowNamed ("micRight_").tooltip);
    EXPECT_EQ (readouts.getShownValue(), juce::String (parameterReadoutText (micAxisB, mic.getAxis())) + ", Distance: "
                                             + juce::String (parameterReadoutText (micDistanceB, mic.getDistance())));
    EXPECT_FALSE (readouts.getBoxBounds().intersects (head));

    // the control is larger than its head: elsewhere on it, no box
    const auto beside = windowArea (rig, mic).getBottomLeft().translated (20, -10).toFloat();
    ASSERT_FALSE (head.contains (beside.toInt()));
    mouse.moveTo (beside);
    EXPECT_EQ (readouts.getShownControl(), nullptr);
}

//==============================================================================
TEST (EditorTooltips, EveryControlSaysWhatItDoes)
{
    testing::ScratchUser user;
    FakeRig rig;
    rig.open();
    for (const auto& row : layout::components)
    {
        SCOPED_TRACE (row.name);
        auto* client = dynamic_cast<juce::TooltipClient*> (&rig.editor->getPart (row.id));
        const bool hasReadout = row.kind == layout::Kind::microphone
                             || dynamic_cast<juce::Slider*> (&rig.editor->getPart (row.id)) != nullptr;
        if (hasReadout)
            EXPECT_TRUE (client == nullptr || client->getTooltip().isEmpty()) << "its read-out names it";
        else if (row.kind == layout::Kind::irMenu)
            EXPECT_TRUE (client != nullptr && client->getTooltip().isNotEmpty()) << "the response display's tip names what plays";
        else if (juce::String (row.tooltip).isNotEmpty())
        {
            ASSERT_NE (client, nullptr);
            EXPECT_EQ (client->getTooltip(), row.tooltip);
        }
    }
}

juce::TooltipWindow* tipsOf (HalvorinBassAmpAudioProcessorEditor& editor)
{
    for (auto* child : editor.getContent().getChildren())
        if (auto* tips = dynamic_cast<juce::TooltipWindow*> (child))
            return tips;
    return nullptr;
}

TEST_F (EditorReadouts, TipsComeWithThePointerAndAreDrawnInTheWindowsColours)
{
    mouse.moveTo ({ -40.0f, -40.0f });
    editor.timerCallback();
    EXPECT_EQ (tipsOf (editor), nullptr) << "no tips polling the mouse while the pointer is elsewhere";
    mouse.moveTo ({ 400.0f, 200.0f });
    auto* tips = tipsOf (editor);
    ASSERT_NE (tips, nullptr) << "the tips belong to the scaled content, so they grow with the window";

    tips->displayTip (editor.getContent().localPointToGlobal (juce::Point<int> (200, 200)), "Preamp gain");
    ASSERT_GT (tips->getWidth(), 40);
    const auto drawn = tips->createComponentSnapshot (tips->getLocalBounds(), true, 1.0f);
    int panel = 0, lettering = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            const auto c = drawn.getPixelAt (x, y);
            panel += c == juce::Colour (palette::panel) ? 1 : 0;
            lettering += c.getBrightness() > 0.8f && std::abs (c.getRed() - juce::Colour (palette::cream).getRed()) < 12 ? 1 : 0;
        }
    EXPECT_GT (panel, drawn.getWidth() * drawn.getHeight() / 2) << "the faceplate's black behind the text, not the framework's yellow";
    EXPECT_GT (lettering, 10) << "cream lettering";
    tips->hideTip();

    // the pointer leaves the window: the tips go with the next tick
    mouse.moveTo ({ -40.0f, -40.0f });
    editor.timerCallback();
    EXPECT_EQ (tipsOf (editor), nullptr);
}

//==============================================================================
// An open window at rest polls the processor seldom; anything that moves brings the
// quick poll back at once.
TEST (EditorPoll, AWindowAtRestPollsSlowlyAndAnyChangeWakesIt)
{
    testing::ScratchUser user;
    FakeRig rig;
    auto& editor = rig.open();
    using Editor = HalvorinBassAmpAudioProcessorEditor;
    EXPECT_EQ (editor.getPollPeriodMs(), Editor::timerPeriodMs);
    for (int tick = 0; tick <= Editor::quietTicksBeforeResting + 3; ++tick)
        editor.timerCallback();
    EXPECT_EQ (editor.getPollPeriodMs(), Editor::restingTimerPeriodMs);

    // the host moves a knob: shown on the next tick, and the poll is quick again
    rig.set (ampGain, 0.9f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (static_cast<float> (rig.child<juce::Slider> ("ampGainKnob_").getValue()), 0.9f);
    EXPECT_EQ (editor.getPollPeriodMs(), Editor::timerPeriodMs);

    // sound on the input keeps the meter moving at the quick poll
    rig.rig.inputLevel = 0.3f;
    for (int tick = 0; tick <= Editor::quietTicksBeforeResting + 3; ++tick)
        editor.timerCallback();
    EXPECT_EQ (editor.getPollPeriodMs(), Editor::timerPeriodMs);
    EXPECT_GT (rig.child<TarselImage> ("inputMeter_").getCurrentFrame(), 0);
}

} // namespace
} // namespace halvorin
