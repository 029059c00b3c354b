#pragma once

#include "ComponentTable.h"
#include "ControlEdits.h"
#include "EditorPictures.h"
#include "EditorScale.h"
#include "TunerPanel.h"
#include "ValueReadouts.h"
#include "dialogs/TarselAlertComponent.h"
#include "dialogs/TarselSplashScreen.h"
#include "menus/EditorMenuActions.h"
#include "widgets/ComboBoxCustom.h"
#include "widgets/Tarsel2StateButton.h"
#include "widgets/Tarsel2StateKickButton.h"
#include "widgets/TarselHorizontalSlider.h"
#include "widgets/TarselImage.h"
#include "widgets/TarselKnob.h"
#include "widgets/TarselMicSlider.h"
#include "widgets/TarselVerticalSwitch.h"
#include "widgets/WindowLook.h"

#include "plugin/EditorInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace halvorin
{

/** The plug-in window: an amplifier head on a speaker cabinet, about a hundred picture
    controls over one 800 x 600 background, built row by row from the component table
    (ComponentTable.h). Controls bound to parameters send the user's changes with the
    gestures a host records; the window follows the processor by a 50 ms poll of its
    refresh requests. It talks to the processor only through EditorInterface.

    Every position is in 800 x 600 design coordinates: all children live in one inner
    component of that size, which the window scales as a whole (75 % to 200 %). */
class HalvorinBassAmpAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                                  public juce::Button::Listener,
                                                  private ComboBoxCustom::Listener,
                                                  private juce::Label::Listener,
                                                  private juce::Timer
{
public:
    static constexpr int windowWidth = editorscale::designWidth;
    static constexpr int windowHeight = editorscale::designHeight;
    /** The poll of the processor: every 50 ms while anything moves (a meter shows a
        level, a request was raised), every 200 ms once nothing has for a second, so an
        open window at rest wakes the machine seldom. */
    static constexpr int timerPeriodMs = 50;
    static constexpr int restingTimerPeriodMs = 200;
    static constexpr int quietTicksBeforeResting = 20;

    /** A window for the host's processor, reaching the rig through its editor interface
        (the same object for the plug-in; a fake in tests). */
    HalvorinBassAmpAudioProcessorEditor (juce::AudioProcessor& host, EditorInterface& rig);
    ~HalvorinBassAmpAudioProcessorEditor() override;

    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;

    /** What the window does on a click of a button (a switch's parameter is sent by its
        binding); public so that tests press a momentary button without a mouse. */
    void buttonClicked (juce::Button* button) override;

    /** The 50 ms tick; public so that tests run it deterministically. */
    void timerCallback() override;

    /** Shows the window at a scale (1.0 = 800 x 600), limited to 75 % and the largest
        size that fits the screen the window is on (200 % off screen). */
    void setScale (double scale);
    /** On a screen, the largest size offered becomes the largest that fits it, and a
        larger window shrinks to that. */
    void parentHierarchyChanged() override;
    int getPollPeriodMs() const noexcept { return getTimerInterval(); }
    double getScale() const noexcept { return scale; }
    /** The component that holds every control, in design coordinates. */
    juce::Component& getContent() noexcept { return content; }
    /** A child built from the table. */
    juce::Component& getPart (layout::Id id) const noexcept { return *parts[static_cast<size_t> (id)]; }
    const ValueReadouts& getReadouts() const noexcept { return readouts; }

    /** Opens or closes the tuner panel: the processor's tuner listens only while it is
        open. The window closes it when it goes. */
    void showTuner (bool open);
    bool isTunerOpen() const noexcept { return getPart (layout::Id::tunerPanel).isVisible(); }

    /** The cabinet picture of channel A's cabinet, or B's while A is off. */
    void updateCabinetPicture();
    pictures::Picture getShownCabinet() const noexcept { return shownCabinet; }
    bool isCabinetMirrored() const noexcept { return content.cabinetMirrored; }

    struct MicGeometry
    {
        int leftX, rightX, y, width, height, leftOffset;
    };
    /** The microphone control's place for a type 1..6 and an angle. */
    static MicGeometry micGeometry (int micType, bool angled) noexcept;

private:
    /** Holds every child at 800 x 600 and draws the background. */
    class Content final : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
        juce::Image background, background2x;
        /** What stands under the head, drawn over the background's lower part. */
        juce::Image cabinet, cabinet2x;
        bool cabinetMirrored = false;
    };

    template <typename Type>
    Type& part (layout::Id id) const noexcept
    {
        auto* component = parts[static_cast<size_t> (id)].get();
        jassert (dynamic_cast<Type*> (component) != nullptr);
        return *static_cast<Type*> (component);
    }

    std::unique_ptr<juce::Component> createPart (const layout::Component& row);
    void bindPart (const layout::Component& row);

    void comboBoxChanged (ComboBoxCustom* box) override;
    void labelTextChanged (juce::Label* label) override;

    void fitToScreen();
    void updateMicPosition (bool isLeft);
    void updateCabDisplay (bool isLeft);
    void updateMicMode();
    void showChannel (bool channelB);
    void showPresetName();
    void showWhetherEdited();
    void showTunerSettings();
    void stepTunerReference (int direction);

    float valueOf (int parameter) const;
    MenuEdit& menuEditOf (layout::Id id) const;

    EditorInterface& processor;
    juce::SharedResourcePointer<pictures::MicrophonePictures> micPictures;
    WindowLook look;
    juce::Font menuFont { 13.0f };
    Content content;
    editorscale::ScaleConstrainer constrainer;
    double scale = 1.0;
    int shownScalePercent = editorscale::defaultPercent;
    bool micsSharp = false;
    pictures::Picture shownCabinet = pictures::Picture::count;

    bool skipRefresh = false;
    bool presetNameRefresh = false;
    int presetNameRefreshTicks = 0;
    /** The preset file the name refers to, read once per preset change or save, so that the
        edited mark compares with it without reading the file on every change; with its
        path and modification time. */
    std::unique_ptr<juce::XmlElement> presetDocument;
    juce::String presetDocumentPath;

    std::array<std::unique_ptr<juce::Component>, layout::numComponents> parts;
    std::array<std::unique_ptr<ControlEdit>, layout::numComponents> edits;
    ValueReadouts readouts { content };
    /** Only while the pointer moves over the window: the tips poll the mouse on timers of
        their own, which a window at rest need not pay for. */
    std::unique_ptr<juce::TooltipWindow> tooltips;
    static constexpr juce::uint32 tooltipRestMs = 3000;
    juce::uint32 lastPointerMoveMs = 0;
    int quietTicks = 0;

    // what the preset and impulse-response controls do; needs the parts above
    std::unique_ptr<EditorMenuActions> menuActions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorinBassAmpAudioProcessorEditor)
};

} // namespace halvorin
