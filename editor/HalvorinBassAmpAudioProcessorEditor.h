#pragma once

#include "EditorPictures.h"
#include "EditorScale.h"
#include "dialogs/TarselAlertComponent.h"
#include "dialogs/TarselSplashScreen.h"
#include "menus/EditorMenuActions.h"
#include "PictureSet.h"
#include "widgets/ComboBoxCustom.h"
#include "widgets/Tarsel2StateButton.h"
#include "widgets/Tarsel2StateKickButton.h"
#include "widgets/TarselHorizontalSlider.h"
#include "widgets/TarselImage.h"
#include "widgets/TarselKnob.h"
#include "widgets/TarselMicSlider.h"
#include "widgets/TarselVerticalSwitch.h"

#include "plugin/EditorInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace halvorin
{


/** The plug-in window: an amplifier head on a speaker cabinet, about a hundred picture
    controls over one 800 x 600 background, each bound to a parameter or to a piece of
    processor state, kept in step with the processor by a 50 ms poll of its refresh
    requests. It talks to the processor only through EditorInterface.

    Every position is in 800 x 600 design coordinates: all children live in one inner
    component of that size, which the window scales as a whole (75 % to 200 %). */
class HalvorinBassAmpAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                                  public juce::Button::Listener,
                                                  public juce::Slider::Listener,
                                                  public ComboBoxCustom::Listener,
                                                  public juce::Label::Listener,
                                                  private juce::Timer
{
public:
    static constexpr int windowWidth = editorscale::designWidth;
    static constexpr int windowHeight = editorscale::designHeight;
    static constexpr int timerPeriodMs = 50;

    /** A window for the host's processor, reaching the rig through its editor interface
        (the same object for the plug-in; a fake in tests). */
    HalvorinBassAmpAudioProcessorEditor (juce::AudioProcessor& host, EditorInterface& rig);
    ~HalvorinBassAmpAudioProcessorEditor() override;

    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (ComboBoxCustom* box) override;
    void labelTextChanged (juce::Label* label) override;

    /** The 50 ms tick; public so that tests run it deterministically. */
    void timerCallback() override;

    /** Shows the window at a scale (1.0 = 800 x 600), limited to 75 % and the largest
        size that fits the screen the window is on (200 % off screen). */
    void setScale (double scale);
    /** On a screen, the largest size offered becomes the largest that fits it, and a
        larger window shrinks to that. */
    void parentHierarchyChanged() override;
    double getScale() const noexcept { return scale; }
    /** The component that holds every control, in design coordinates. */
    juce::Component& getContent() noexcept { return content; }

    void updateMicPosition (int micType, bool angled, bool isLeft);
    void updateCabDisplay (bool isLeft, float cabOn, float cabType);
    void updateMicMode (float cabIrTypeValue);
    /** The cabinet picture of channel A's cabinet, or B's while A is off. */
    void updateCabinetPicture();
    pictures::Picture getShownCabinet() const noexcept { return shownCabinet; }
    bool isCabinetMirrored() const noexcept { return content.cabinetMirrored; }

    /** Item ID a menu of n items shows for a value: 1 + ceiling(value x (n - 1)), in single precision. */
    static int menuItemIdFor (float value, int numItems) noexcept;
    /** The value a menu of n items sends for an item ID. */
    static float menuValueFor (int itemId, int numItems) noexcept;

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

    using Picture = pictures::Picture;

    void createInputStrip();
    void createAmpPanel();
    void createCabinetStrip();
    void createOutputStrip();
    void createMicrophones();
    void createDialogs();

    template <typename Type>
    Type& place (std::unique_ptr<Type>& slot, const char* name, juce::Component& parent, juce::Rectangle<int> bounds,
                 bool visible = true);
    template <typename KnobType>
    void addKnob (std::unique_ptr<KnobType>& slot, const char* name, juce::Component& parent, juce::Rectangle<int> bounds,
                  Picture picture, int parameter, double resetValue,
                  juce::NotificationType initial = juce::dontSendNotification);
    void addFader (std::unique_ptr<TarselHorizontalSlider>& slot, const char* name, juce::Component& parent,
                   juce::Rectangle<int> bounds, int parameter, double resetValue);
    void addSwitch (std::unique_ptr<Tarsel2StateButton>& slot, const char* name, juce::Component& parent,
                    juce::Rectangle<int> bounds, Picture picture, int parameter, bool visible = true);
    void addKick (std::unique_ptr<Tarsel2StateKickButton>& slot, const char* name, juce::Component& parent,
                  juce::Rectangle<int> bounds, Picture picture);
    void addMenu (std::unique_ptr<ComboBoxCustom>& slot, const char* name, juce::Component& parent,
                  juce::Rectangle<int> bounds, const juce::StringArray& items, int parameter);
    void addPicture (std::unique_ptr<juce::ImageComponent>& slot, const char* name, juce::Component& parent,
                     juce::Rectangle<int> bounds, Picture picture, bool visible = true);

    void fitToScreen();
    void refreshParameterControls();
    void showChannel (bool channelB);
    void stepMenu (ComboBoxCustom& menu, int direction, int parameter);
    void sendMenu (ComboBoxCustom& menu, int parameter);

    float valueOf (int parameter) const;
    void send (int parameter, float value);

    EditorInterface& processor;
    juce::SharedResourcePointer<pictures::MicrophonePictures> micPictures;
    juce::LookAndFeel_V3 lookAndFeel;
    juce::TooltipWindow tooltipWindow { this };
    juce::Font menuFont { 13.0f };
    Content content;
    editorscale::ScaleConstrainer constrainer;
    double scale = 1.0;
    int shownScalePercent = editorscale::defaultPercent;
    bool micsSharp = false;

    Picture shownCabinet = Picture::count;
    bool skipRefresh = false;
    bool presetNameRefresh = false;
    int presetNameRefreshTicks = 0;

    struct SliderBinding { juce::Slider* control; int parameter; };
    struct ButtonBinding { juce::Button* control; int parameter; };
    struct MenuBinding { ComboBoxCustom* control; int parameter; };
    std::vector<SliderBinding> sliderBindings;
    std::vector<ButtonBinding> switchBindings;
    std::vector<MenuBinding> menuBindings;

    // input strip
    std::unique_ptr<juce::ImageComponent> inContainer_;
    std::unique_ptr<ComboBoxCustom> inChannelMenu_;
    std::unique_ptr<TarselKnob> inputKnob_, dryWetKnob_;
    std::unique_ptr<TarselImage> inputMeter_;
    std::unique_ptr<Tarsel2StateKickButton> fileButton_, presetDecButton_, presetIncButton_, presetCopyButton_;
    std::unique_ptr<TarselHalvorinPresetMenu> presetMenu_;
    std::unique_ptr<Tarsel2StateButton> presetABSwitch_, gateSwitch_, cabViewSwitch_, highSwitch_, bypassSwitch_;
    std::unique_ptr<TarselKnob> gateThrKnob_, gateAttKnob_, gateDecKnob_;

    // amplifier panel
    std::unique_ptr<TarselKnob> ampGainKnob_, ampCompKnob_, ampContourKnob_, ampLowKnob_, ampMidLowKnob_,
        ampMidHighKnob_, ampHighKnob_, ampVolKnob_;
    std::unique_ptr<TarselMidLowFreqKnob> ampMidLowFreqKnob_;
    std::unique_ptr<TarselMidHighFreqKnob> ampMidHighFreqKnob_;
    std::unique_ptr<TarselVerticalSwitch> ampTypeRadio_;
    std::unique_ptr<Tarsel2StateButton> ampCompOnSwitch_, ampLowBoostOnSwitch_, ampHighBoostOnSwitch_, ampOnSwitch_,
        geqOnSwitch_;
    std::unique_ptr<TarselKnob> geqLevel62Knob_, geqLevel125Knob_, geqLevel250Knob_, geqLevel500Knob_,
        geqLevel1KKnob_, geqLevel2KKnob, geqLevel4KKnob;

    // cabinet strip
    std::unique_ptr<juce::ImageComponent> cabContainer_;
    std::unique_ptr<juce::ImageComponent> cabMicName_, cabLeftPointer_, micLeftPointer_, cabRightPointer_,
        micRightPointer_, cabTypeLeftBG_, cabTypeRightBG_, micTypeLeftBG_, micTypeRightBG_, diSliderLeftBG_,
        diSliderRightBG_, cabMicMonoSliderBG_, cabMicStereoSliderBG_;
    std::unique_ptr<Tarsel2StateButton> cabLeftSwitch_, cabRightSwitch_, phaseLeftSwitch_, phaseRightSwitch_,
        micAngleLeftSwitch_, micAngleRightSwitch_, monoStereoButton_;
    std::unique_ptr<ComboBoxCustom> cabTypeLeft_, cabTypeRight_, micTypeLeft_, micTypeRight_;
    std::unique_ptr<Tarsel2StateKickButton> cabLeftDec_, cabLeftInc_, cabRightDec_, cabRightInc_, micLeftDec_,
        micLeftInc_, micRightDec_, micRightInc_;
    std::unique_ptr<TarselHorizontalSlider> diToneLeft_, diCharacterLeft_, diToneRight_, diCharacterRight_,
        monoSlider_, cabLeftVolume_, cabLeftPanning_, cabRightPanning_, cabRightVolume_;

    // output strip
    std::unique_ptr<juce::ImageComponent> outputContainer_;
    std::unique_ptr<Tarsel2StateButton> autoResamplerButton_, limButton_;
    std::unique_ptr<TarselIrMenu> irMenu_;
    std::unique_ptr<Tarsel2StateKickButton> irLoadButton_, irUnloadButton_, irDecButton_, irIncButton_,
        tarselLogoButton_;
    std::unique_ptr<TarselImage> clipLed_;
    std::unique_ptr<TarselKnob> outputKnob_;

    // microphones
    std::unique_ptr<TarselMicSlider> micLeft_, micRight_;

    // dialogs, above everything else
    std::unique_ptr<TarselSplashScreen> aboutBox_;
    std::unique_ptr<TarselHalvorinPresetBrowser> savePresetBrowser_;
    std::unique_ptr<TarselHalvorinOverwriteComponent> overwritePresetComponent_;
    std::unique_ptr<TarselAlertComponent> alert_;
    std::unique_ptr<TarselHalvorinIrBrowser> irBrowser_;

    // what the preset and impulse-response controls do; needs the parts above
    std::unique_ptr<EditorMenuActions> menuActions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorinBassAmpAudioProcessorEditor)
};

} // namespace halvorin
