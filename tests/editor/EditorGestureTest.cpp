// What the host hears from the window: every way of changing a control is one gesture
// around its values (a drag from press to release, a click, a menu choice, a wheel
// step, a key), a value that did not change is never sent, and opening the window
// sends nothing at all.

#include "FakeEditorRig.h"
#include "MenuTestRig.h"

#include <functional>

namespace halvorin
{
namespace
{

using testing::FakeRig;
using testing::HostEvent;
using testing::WindowMouse;

void pump (int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

/** Where a child's centre lies in the window (100 %). */
juce::Point<float> centreOf (FakeRig& rig, const juce::String& name)
{
    auto& c = rig.child (name);
    return rig.editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
}

/** Why the events are not one gesture of one parameter around its values, the last of
    them the parameter's value now; empty when they are. Presses that changed nothing
    (the first click of a double click) may come before as gestures without values. */
std::string whyNotOneGesture (const std::vector<HostEvent>& heard, int index, float valueNow)
{
    std::ostringstream why;
    for (const auto& e : heard)
        why << "  " << e << "\n";
    std::vector<HostEvent> withValues;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        if (heard[i].index != index)
            return "another parameter heard:\n" + why.str();
        const bool emptyTouch = i + 1 < heard.size() && heard[i].kind == HostEvent::begin && heard[i + 1].kind == HostEvent::end;
        if (emptyTouch)
            ++i;
        else
            withValues.push_back (heard[i]);
    }
    if (withValues.size() < 3 || withValues.front().kind != HostEvent::begin || withValues.back().kind != HostEvent::end)
        return "no gesture around the values:\n" + why.str();
    for (size_t i = 1; i + 1 < withValues.size(); ++i)
        if (withValues[i].kind != HostEvent::value)
            return "the values span more than one gesture:\n" + why.str();
    if (withValues[withValues.size() - 2].newValue != valueNow)
        return "the last value sent is not the value now:\n" + why.str();
    return {};
}

//==============================================================================
TEST (EditorGestures, OpeningTheWindowTellsTheHostNothing)
{
    testing::ScratchUser user;
    FakeRig rig;
    rig.set (inputVol, 0.3f);
    rig.set (dryWet, 0.8f);
    auto& editor = rig.open();
    for (int tick = 0; tick < 4; ++tick)
        editor.timerCallback();
    pump (100);
    EXPECT_TRUE (rig.heard.empty()) << rig.heard.size() << " notifications, the first " << rig.heard.front();
    EXPECT_FLOAT_EQ (static_cast<float> (rig.child<juce::Slider> ("inputKnob_").getValue()), 0.3f);
}

TEST (EditorGestures, EveryWayOfChangingAControlIsOneGestureAroundItsValues)
{
    if (! testing::haveDisplayForWindows())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    testing::ScratchUser user;
    FakeRig rig;
    rig.set (ampType, 0.5f);
    auto& editor = rig.open();
    editor.timerCallback();
    testing::OnDesktop shown (editor);
    WindowMouse mouse { editor };

    struct Case
    {
        const char* what;
        int parameter;
        std::function<void()> act;
    };
    const Case cases[] {
        { "a drag on a knob", ampGain, [&] { mouse.drag (centreOf (rig, "ampGainKnob_"), centreOf (rig, "ampGainKnob_").translated (0, -60)); } },
        { "a drag on an equaliser fader", geqLevel250, [&] { mouse.drag (centreOf (rig, "geqLevel250Knob_"), centreOf (rig, "geqLevel250Knob_").translated (0, 25)); } },
        { "a drag on the microphone ratio", micRatio, [&] {
              auto& slider = rig.child<TarselHorizontalSlider> ("monoSlider_");
              const auto handle = editor.getLocalArea (&slider, juce::Rectangle<int> (slider.handleX(), 0, 10, 8)).getCentre().toFloat();
              mouse.drag (handle, handle.translated (-60, 0)); } },
        { "a turn of the wheel", ampVol, [&] { mouse.wheel (centreOf (rig, "ampVolKnob_"), 0.25f); } },
        { "a double click", ampGain, [&] { mouse.doubleClick (centreOf (rig, "ampGainKnob_")); } },
        { "a click on a switch", gateOn, [&] { mouse.click (centreOf (rig, "gateSwitch_")); } },
        { "a click on the model lever", ampType, [&] { mouse.click (centreOf (rig, "ampTypeRadio_").translated (0, -24)); } },
        { "a step button", cabTypeA, [&] { mouse.click (centreOf (rig, "cabLeftInc_")); } },
        { "a menu choice", inChannel, [&] { rig.child<ComboBoxCustom> ("inChannelMenu_").setSelectedId (3); } },
        { "an arrow key", outputVol, [&] { rig.child<juce::Slider> ("outputKnob_").keyPressed (juce::KeyPress (juce::KeyPress::upKey)); } },
    };
    for (const auto& c : cases)
    {
        rig.heard.clear();
        const float before = rig.valueOf (c.parameter);
        c.act();
        pump(); // menus tell their listeners asynchronously
        EXPECT_NE (rig.valueOf (c.parameter), before) << c.what << ": nothing changed";
        EXPECT_EQ (whyNotOneGesture (rig.heard, c.parameter, rig.valueOf (c.parameter)), "") << c.what;
    }
}

TEST (EditorGestures, AMicrophoneDragIsOneGestureOfBothItsValuesAndAPressSendsNoValue)
{
    if (! testing::haveDisplayForWindows())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    testing::ScratchUser user;
    FakeRig rig;
    auto& editor = rig.open();
    editor.timerCallback();
    testing::OnDesktop shown (editor);
    WindowMouse mouse { editor };
    auto& mic = rig.child<TarselMicSlider> ("micRight_");
    ASSERT_TRUE (mic.isVisible());
    const auto head = editor.getLocalArea (&mic, mic.getHeadArea()).getCentre().toFloat();

    // a press on the head that does not move: the host sees the touch, no value
    mouse.click (head);
    const std::vector<HostEvent> touch { { HostEvent::begin, micAxisB, 0 }, { HostEvent::begin, micDistanceB, 0 },
                                         { HostEvent::end, micAxisB, 0 }, { HostEvent::end, micDistanceB, 0 } };
    EXPECT_EQ (rig.heard, touch);

    // a press beside the head: nothing at all
    rig.heard.clear();
    mouse.click (head.translated (-100.0f, 60.0f));
    EXPECT_TRUE (rig.heard.empty()) << rig.heard.front();

    // a drag: both gestures open before the first value and close after the last
    rig.heard.clear();
    mouse.drag (head, head.translated (-40.0f, 30.0f));
    ASSERT_GE (rig.heard.size(), 6u);
    EXPECT_EQ (std::vector<HostEvent> (rig.heard.begin(), rig.heard.begin() + 2), std::vector<HostEvent> (touch.begin(), touch.begin() + 2));
    EXPECT_EQ (std::vector<HostEvent> (rig.heard.end() - 2, rig.heard.end()), std::vector<HostEvent> (touch.begin() + 2, touch.end()));
    for (size_t i = 2; i + 2 < rig.heard.size(); ++i)
        EXPECT_EQ (rig.heard[i].kind, HostEvent::value) << rig.heard[i];
    EXPECT_FLOAT_EQ (rig.valueOf (micAxisB), mic.getAxis());
    EXPECT_FLOAT_EQ (rig.valueOf (micDistanceB), mic.getDistance());
}

TEST (EditorGestures, ClosingTheWindowDuringADragEndsTheGesture)
{
    if (! testing::haveDisplayForWindows())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    testing::ScratchUser user;
    FakeRig rig;
    auto& editor = rig.open();
    {
        testing::OnDesktop shown (editor);
        WindowMouse mouse { editor };
        const auto knob = centreOf (rig, "ampGainKnob_");
        mouse.moveTo (knob);
        mouse.press (knob);
        mouse.send (knob.translated (0, -30), juce::ModifierKeys::leftButtonModifier);
    }
    rig.editor.reset();
    ASSERT_FALSE (rig.heard.empty());
    EXPECT_EQ (rig.heard.front(), (HostEvent { HostEvent::begin, ampGain, 0.0f }));
    EXPECT_EQ (rig.heard.back(), (HostEvent { HostEvent::end, ampGain, 0.0f }));
}

//==============================================================================
// The edited mark says whether the settings differ from the preset file, not whether
// anything moved: a change and its undoing leave the name clean.
TEST (EditorGestures, TheEditedMarkFollowsWhetherTheSettingsDifferFromThePreset)
{
    testing::ScratchUser user;
    testing::EditorRig rig;
    const auto preset = EditorMenuActions::presetRoot().getChildFile ("Round Trip.zelp");
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE (PresetLibrary::savePreset (rig.processor, preset));
    rig.processor.setPresetPath ("Round Trip.zelp");
    auto& editor = rig.open();
    for (int tick = 0; tick < 4; ++tick)
        editor.timerCallback(); // the name's re-reads after opening
    auto& name = rig.child<TarselHalvorinPresetMenu> ("presetMenu_");
    ASSERT_EQ (name.getText(), "Round Trip");

    auto& gain = rig.child<juce::Slider> ("ampGainKnob_");
    const double original = gain.getValue();
    gain.setValue (original + 0.25, juce::sendNotificationSync);
    editor.timerCallback();
    EXPECT_EQ (name.getText(), "Round Trip*");

    gain.setValue (original, juce::sendNotificationSync);
    editor.timerCallback();
    EXPECT_EQ (name.getText(), "Round Trip") << "back at the preset's value";

    // saved over with the change, the file as saved is what the mark compares with
    gain.setValue (original + 0.25, juce::sendNotificationSync);
    ASSERT_TRUE (PresetLibrary::savePreset (rig.processor, preset));
    auto& volume = rig.child<juce::Slider> ("ampVolKnob_");
    const double volumeBefore = volume.getValue();
    volume.setValue (volumeBefore + 0.1, juce::sendNotificationSync);
    editor.timerCallback();
    EXPECT_EQ (name.getText(), "Round Trip*");
    volume.setValue (volumeBefore, juce::sendNotificationSync);
    editor.timerCallback();
    EXPECT_EQ (name.getText(), "Round Trip") << "compared with the file as saved, not as first read";
}

} // namespace
} // namespace halvorin
