// The editor window kept in step with the processor: values written elsewhere show
// after one tick, the cabinet rows follow their settings, the A/B switch re-sends every
// parameter, and the step buttons and angle switches act on the processor.

#include "EditorTestSupport.h"

#include <set>
#include <thread>

namespace halvorin
{
namespace
{

using testing::EditorRig;

/** Records which parameters reached the host. */
struct HostRecorder final : juce::AudioProcessorListener
{
    // Holds each reported parameter index once, so its size counts distinct parameters however
    // often each was reported.
    std::set<int> indices;
    // Counts every notification, repeats included.
    int calls = 0;
    // Runs on whatever thread set the parameter and records the index; the value is not kept.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        indices.insert (index);
        ++calls;
    }
    // Required by the listener interface; nothing is recorded for whole-processor changes.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Performs the write on a separate thread, as a host would, and joins before returning. The write
// has finished by the next line, and the by-reference capture never outlives the arguments.
void setFromAnotherThread (HalvorinBassAmpAudioProcessor& processor, int index, float value)
{
    std::thread host ([&] { processor.setParameter (index, value); });
    host.join();
}

//==============================================================================
TEST (EditorRefresh, AValueSetOnAnotherThreadShowsAfterOneTick)
{
    EditorRig rig;
    auto& editor = rig.open();
    // The first tick after opening takes up any initial refresh, so the next tick sees only the
    // writes made below.
    editor.timerCallback(); // the opening refresh

    struct SliderCase { const char* name; int parameter; float value; };
    const SliderCase sliders[] {
        { "ampGainKnob_", ampGain, 0.8125f }, { "inputKnob_", inputVol, 0.25f }, { "geqLevel1KKnob_", geqLevel1K, 0.125f },
        { "ampTypeRadio_", ampType, 1.0f }, { "monoSlider_", micRatio, 0.375f }, { "diToneRight_", diToneB, 0.75f },
        { "outputKnob_", outputVol, 0.0625f } };
    // on is the toggle state the switch should show; limButton_ expects 0.5 to show as on.
    struct SwitchCase { const char* name; int parameter; float value; bool on; };
    const SwitchCase switches[] {
        { "bypassSwitch_", bypass, 1.0f, true }, { "geqOnSwitch_", geqOn, 0.0f, false }, { "limButton_", limOn, 0.5f, true },
        { "phaseRightSwitch_", micPhaseOnB, 1.0f, true }, { "autoResamplerButton_", autoResample, 1.0f, true } };

    for (const auto& c : sliders)
        setFromAnotherThread (rig.processor, c.parameter, c.value);
    for (const auto& c : switches)
        setFromAnotherThread (rig.processor, c.parameter, c.value);
    // The microphone's axis has no slider of its own, so it is checked on the microphone control.
    setFromAnotherThread (rig.processor, micAxisB, 0.25f);

    // A single tick must carry every write made on the other thread into the window.
    editor.timerCallback();
    for (const auto& c : sliders)
        EXPECT_FLOAT_EQ (static_cast<float> (rig.child<juce::Slider> (c.name).getValue()), c.value) << c.name;
    for (const auto& c : switches)
        EXPECT_EQ (rig.child<juce::Button> (c.name).getToggleState(), c.on) << c.name;
    EXPECT_FLOAT_EQ (rig.child<TarselMicSlider> ("micRight_").getAxis(), 0.25f);
}

TEST (EditorRefresh, ChannelMenuShowsTheCeilingOfItsValue)
{
    EditorRig rig;
    auto& editor = rig.open();
    struct Case { float value; const char* text; };
    // Four entries; the value times three, rounded up, picks the entry. Examples: 0 gives 0, Input
    // L; 1/3 gives 1, Input R; 0.34 gives ceil(1.02) = 2, Sum L+R; 0.7 gives ceil(2.1) = 3,
    // Stereo.
    const Case cases[] { { 0.0f, "Input L" }, { 1.0f / 3.0f, "Input R" }, { 0.34f, "Sum L+R" },
                         { 2.0f / 3.0f, "Sum L+R" }, { 0.7f, "Stereo" }, { 1.0f, "Stereo" } };
    for (const auto& c : cases)
    {
        setFromAnotherThread (rig.processor, inChannel, c.value);
        editor.timerCallback();
        EXPECT_EQ (rig.child<ComboBoxCustom> ("inChannelMenu_").getText(), c.text) << c.value;
    }
}

TEST (EditorRefresh, CabinetSettingsSwapTheRowsOfTheirSide)
{
    EditorRig rig;
    // Set before opening so the window is built with the left microphone row showing.
    rig.processor.setParameter (cabTypeA, 2.0f / 3.0f);
    rig.processor.setParameter (cabOnA, 1.0f);
    auto& editor = rig.open();
    editor.timerCallback();
    ASSERT_TRUE (rig.child ("micTypeLeftBG_").isVisible());
    ASSERT_TRUE (rig.child ("micLeft_").isVisible());

    // direct input: the microphone row, pointers, angle switch and picture give way to the DI sliders
    setFromAnotherThread (rig.processor, cabTypeA, 0.0f);
    editor.timerCallback();
    for (const char* name : { "micTypeLeftBG_", "cabLeftPointer_", "micLeftPointer_", "micAngleLeftSwitch_", "micLeft_" })
        EXPECT_FALSE (rig.child (name).isVisible()) << name;
    EXPECT_TRUE (rig.child ("diSliderLeftBG_").isVisible());
    EXPECT_TRUE (rig.child ("micRight_").isVisible()) << "the other side stays";

    // a cabinet switched off hides only the picture
    setFromAnotherThread (rig.processor, cabTypeA, 1.0f);
    setFromAnotherThread (rig.processor, cabOnA, 0.0f);
    editor.timerCallback();
    for (const char* name : { "micTypeLeftBG_", "cabLeftPointer_", "micLeftPointer_", "micAngleLeftSwitch_" })
        EXPECT_TRUE (rig.child (name).isVisible()) << name;
    EXPECT_FALSE (rig.child ("micLeft_").isVisible());
    EXPECT_FALSE (rig.child ("diSliderLeftBG_").isVisible());

    // mono and stereo mixing rows
    setFromAnotherThread (rig.processor, cabIrType, 1.0f);
    editor.timerCallback();
    EXPECT_TRUE (rig.child ("cabMicStereoSliderBG_").isVisible());
    EXPECT_FALSE (rig.child ("cabMicMonoSliderBG_").isVisible());

    // the cabinet-view switch hides the strip, never the microphones
    rig.press ("cabViewSwitch_");
    EXPECT_FALSE (rig.child ("cabContainer_").isVisible());
    EXPECT_FALSE (rig.processor.isCabinetViewOpen());
    EXPECT_TRUE (rig.child ("micRight_").isVisible());
    rig.press ("cabViewSwitch_");
    EXPECT_TRUE (rig.child ("cabContainer_").isVisible());
}

TEST (EditorRefresh, StepButtonsWrapAroundTheirMenus)
{
    EditorRig rig;
    rig.processor.setParameter (cabTypeA, 1.0f);
    rig.processor.setParameter (micTypeB, 0.0f);
    rig.open();
    auto& cabinet = rig.child<ComboBoxCustom> ("cabTypeLeft_");
    auto& microphone = rig.child<ComboBoxCustom> ("micTypeRight_");
    // A value of 1.0 is the last of four cabinet ids; 0.0 is the first of the microphone ids.
    ASSERT_EQ (cabinet.getSelectedId(), 4);
    ASSERT_EQ (microphone.getSelectedId(), 1);

    // Stepping past the last id wraps to id 1, value 0.0. Stepping down from id 1 wraps back to 4,
    // and once more gives id 3, value 2/3.
    rig.press ("cabLeftInc_");
    EXPECT_EQ (cabinet.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (cabTypeA), 0.0f);
    rig.press ("cabLeftDec_");
    EXPECT_EQ (cabinet.getSelectedId(), 4);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (cabTypeA), 1.0f);
    rig.press ("cabLeftDec_");
    EXPECT_FLOAT_EQ (rig.processor.getParameter (cabTypeA), 2.0f / 3.0f);

    // Cleared first, so the check after the press proves the step button raised the flag itself.
    rig.processor.getRefreshFlags().micBChanged.store (false);
    rig.press ("micRightDec_");
    // Down from id 1 wraps to id 6, value 1.0. Six types step by 0.2, which is why 0.8 and 0.2
    // above name the condenser and the second dynamic.
    EXPECT_EQ (microphone.getSelectedId(), 6);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micTypeB), 1.0f);
    EXPECT_TRUE (rig.processor.getRefreshFlags().micBChanged.load());
    rig.press ("micRightInc_");
    EXPECT_EQ (microphone.getSelectedId(), 1);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micTypeB), 0.0f);
}

TEST (EditorRefresh, AnglingMovesTheMicrophoneFifteenPixelsOutward)
{
    EditorRig rig;
    rig.processor.setParameter (micTypeA, 0.0f);       // Dynamic 57
    rig.processor.setParameter (micTypeB, 0.8f);       // Condenser 990
    rig.processor.setParameter (micAngleA, 0.0f);
    rig.processor.setParameter (micAngleB, 0.0f);
    rig.open();
    auto& left = rig.child ("micLeft_");
    auto& right = rig.child ("micRight_");
    // Each microphone's bounds depend on its type, so the two sides start at different places.
    EXPECT_EQ (left.getBounds(), juce::Rectangle<int> (0, 362, 375, 238));
    EXPECT_EQ (right.getBounds(), juce::Rectangle<int> (405, 330, 395, 270));

    rig.press ("micAngleLeftSwitch_");
    // Angling moves the left microphone left by 15 and the right one right by 15 (405 to 420); a
    // second press returns it.
    EXPECT_EQ (left.getX(), -15);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micAngleA), 1.0f);
    rig.press ("micAngleRightSwitch_");
    EXPECT_EQ (right.getX(), 420);
    rig.press ("micAngleLeftSwitch_");
    EXPECT_EQ (left.getX(), 0);

    // a type chosen in the host moves it on the next tick
    setFromAnotherThread (rig.processor, micTypeA, 0.2f); // Dynamic 112
    rig.editor->timerCallback();
    // The new type brings new bounds on the tick, from y 362 to 330, replacing the angled
    // position.
    EXPECT_EQ (left.getBounds(), juce::Rectangle<int> (0, 330, 385, 270));
}

TEST (EditorRefresh, TheAbSwitchResendsEveryParameterAndSwapsTheCopyPicture)
{
    EditorRig rig;
    rig.processor.setParameter (ampGain, 0.25f);
    auto& editor = rig.open();
    // Channel B starts as a copy of A, then gets its own gain, preset path and IR path. A is
    // re-selected so the switch press below has something to change.
    rig.processor.copyChannel (0, 1);
    rig.processor.selectChannel (1);
    rig.processor.setParameter (ampGain, 0.75f); // B differs
    rig.processor.setPresetPath ("Bass/Deep.zelp");
    // The folder does not exist; the label below still shows the file's name without its
    // extension.
    const auto response = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-folder/Room.wav");
    rig.processor.setIrPath (response.getFullPathName());
    rig.processor.selectChannel (0);
    editor.timerCallback();
    // The copy button as drawn while A is active; it is compared with its B-active picture below.
    const auto copyAToB = rig.child ("presetCopyButton_").createComponentSnapshot ({ 0, 0, 46, 20 });

    // Attached only around the press, so it hears only what the A/B switch sends. A set size equal
    // to numParameters means every index reached the host at least once.
    HostRecorder host;
    rig.processor.addListener (&host);
    rig.press ("presetABSwitch_");
    rig.processor.removeListener (&host);

    EXPECT_EQ (rig.processor.getActiveChannel(), 1);
    EXPECT_EQ (host.indices.size(), static_cast<size_t> (numParameters));
    EXPECT_EQ (rig.child<TarselHalvorinPresetMenu> ("presetMenu_").getCurrentFile(), "Bass/Deep.zelp");
    // startsWith, because a trailing marker may follow the name.
    EXPECT_TRUE (rig.child<juce::Label> ("presetMenu_").getText().startsWith ("Deep")); // "*" when it differs
    EXPECT_EQ (rig.child<juce::Label> ("irMenu_").getText(), "Room");
    editor.timerCallback();
    EXPECT_FLOAT_EQ (static_cast<float> (rig.child<juce::Slider> ("ampGainKnob_").getValue()), 0.75f);

    const auto copyBToA = rig.child ("presetCopyButton_").createComponentSnapshot ({ 0, 0, 46, 20 });
    // More than 20 differing pixels in the 46 by 20 area counts as a different picture.
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 46; ++x)
            differing += copyAToB.getPixelAt (x, y) != copyBToA.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20) << "the copy button shows the other direction";

    // the copy button copies the active channel (B) over A
    rig.press ("presetCopyButton_");
    rig.press ("presetABSwitch_");
    EXPECT_EQ (rig.processor.getActiveChannel(), 0);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (ampGain), 0.75f);
}

TEST (EditorRefresh, ThePresetNameIsReadAgainOnThreeTicksAfterAPresetChange)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& shown = rig.child<juce::Label> ("presetMenu_");
    // Opening schedules some re-reads of the name; five ticks run them out, so later reads come
    // only from a request.
    for (int tick = 0; tick < 5; ++tick)
        editor.timerCallback(); // the re-reads after opening run out

    rig.processor.setPresetPath ("Unseen.zelp");
    editor.timerCallback();
    EXPECT_FALSE (shown.getText().startsWith ("Unseen")) << "no request, no re-read";

    // A single raised flag buys three re-reads, one per tick. The fourth path is not picked up and
    // the label keeps Three.
    rig.processor.getRefreshFlags().presetNameChanged.store (true);
    for (const char* name : { "One", "Two", "Three" })
    {
        rig.processor.setPresetPath (juce::String (name) + ".zelp");
        editor.timerCallback();
        EXPECT_TRUE (shown.getText().startsWith (name)) << shown.getText();
    }
    rig.processor.setPresetPath ("Four.zelp");
    editor.timerCallback();
    EXPECT_TRUE (shown.getText().startsWith ("Three")) << shown.getText();
}

TEST (EditorRefresh, ACabinetRequestIsTakenWithoutTheGeneralOne)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.timerCallback();
    auto& requests = rig.processor.getRefreshFlags();

    // the cabinet request alone, as a writer that raised the general request first leaves it
    rig.processor.setParameter (cabTypeB, 0.0f);
    requests.parametersChanged.store (false);
    rig.child<ComboBoxCustom> ("cabTypeRight_").setSelectedId (1, juce::dontSendNotification);
    editor.timerCallback();
    EXPECT_TRUE (rig.child ("diSliderRightBG_").isVisible());
    // The tick consumed the cabinet request.
    EXPECT_FALSE (requests.cabinetBChanged.load());
}

TEST (EditorWindowInput, DragsClicksAndTheCornerWorkThroughTheScaledWindow)
{
    // The window is put on the desktop, which needs an X display.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    EditorRig rig;
    rig.processor.setParameter (ampGain, 0.2f);
    rig.processor.setParameter (bypass, 0.0f);
    auto& editor = rig.open();
    // At scale 2, a window pixel is half a design pixel, so every point below is doubled.
    editor.setScale (2.0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    // Lets the message loop run briefly so the window is shown before mouse events are sent.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    testing::WindowMouse mouse { editor };

    // the gain knob's centre lies at (137, 130) in design pixels: (274, 260) in the window
    mouse.drag ({ 274.0f, 260.0f }, { 274.0f, 100.0f });
    EXPECT_GT (rig.processor.getParameter (ampGain), 0.3f);
    EXPECT_FLOAT_EQ (static_cast<float> (rig.child<juce::Slider> ("ampGainKnob_").getValue()), rig.processor.getParameter (ampGain));

    // the bypass switch at (779, 15): (1558, 30)
    mouse.drag ({ 1558.0f, 30.0f }, { 1558.0f, 30.0f });
    EXPECT_FLOAT_EQ (rig.processor.getParameter (bypass), 1.0f);

    // the corner: dragged from 200 % to about 130 % it settles on 125 %
    editor.setScale (1.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // At scale 1 the window is 800 wide. Dragging the corner by 240 gives about 1040, about 130 %,
    // which snaps to 125 %, that is 1000 by 750.
    mouse.drag ({ 795.0f, 595.0f }, { 1035.0f, 775.0f });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 750);
    EXPECT_EQ (rig.processor.getEditorScalePercent(), 125);
    editor.removeFromDesktop();
}

TEST (EditorRefresh, UserChangesReachTheProcessor)
{
    EditorRig rig;
    rig.open();
    // Synchronous notification runs the slider's listener before the check.
    rig.child<juce::Slider> ("ampVolKnob_").setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (ampVol), 0.3f);
    rig.child<juce::Slider> ("cabRightVolume_").setValue (0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micVolB), 0.9f);

    const bool wasOn = rig.child<juce::Button> ("gateSwitch_").getToggleState();
    rig.press ("gateSwitch_");
    EXPECT_FLOAT_EQ (rig.processor.getParameter (gateOn), wasOn ? 0.0f : 1.0f);

    auto& channel = rig.child<ComboBoxCustom> ("inChannelMenu_");
    // Ids 1 to 4 map to (id minus 1) over 3, so id 3 gives 2/3.
    channel.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (inChannel), 2.0f / 3.0f);

    auto& micMenu = rig.child<ComboBoxCustom> ("micTypeLeft_");
    micMenu.setSelectedId (6, juce::sendNotificationSync); // Ribbon A
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micTypeA), 1.0f);
    // The ribbon type changes the microphone's bounds at once, here to y 336.
    EXPECT_EQ (rig.child ("micLeft_").getY(), 336);

    auto& mic = rig.child<TarselMicSlider> ("micLeft_");
    mic.setAxis (0.25f);
    mic.setDistance (0.5f);
    // Called directly so the axis and distance set above are sent without simulating a drag.
    mic.onValueChange(); // what a drag of the microphone calls
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micAxisA), 0.25f);
    EXPECT_FLOAT_EQ (rig.processor.getParameter (micDistanceA), 0.5f);
}

} // namespace
} // namespace halvorin
