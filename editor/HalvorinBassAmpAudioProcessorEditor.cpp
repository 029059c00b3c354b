#include "HalvorinBassAmpAudioProcessorEditor.h"

#include "EditorPictures.h"
#include "plugin/Parameters.h"

#include <cmath>

namespace halvorin
{

namespace
{
    using pictures::Picture;

    juce::Image picture1x (Picture p) { return pictures::loadPicture (p, 1); }
    juce::Image picture2x (Picture p) { return pictures::loadPicture (p, 2); }
    int framesOf (Picture p) { return pictures::pictureFormat (p).frames; }

    bool drawsSharp (juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f; }

    /** A still picture that takes its 2x version when drawn above 100 %. */
    class PictureComponent final : public juce::ImageComponent
    {
    public:
        using juce::ImageComponent::ImageComponent;

        void setPictures (Picture p)
        {
            setImage (picture1x (p), juce::RectanglePlacement::stretchToFit);
            doubleSize = picture2x (p);
        }

        void paint (juce::Graphics& g) override
        {
            if (doubleSize.isValid() && drawsSharp (g))
                g.drawImage (doubleSize, getLocalBounds().toFloat());
            else
                juce::ImageComponent::paint (g);
        }

    private:
        juce::Image doubleSize;
    };

    const juce::StringArray channelItems { "Input L", "Input R", "Sum L+R", "Stereo" };
    const juce::StringArray cabinetItems { "D.I.", "German (1 x 12)", "California (4 x 10)", "Classic USA (8x 10)" };

    juce::StringArray micItems()
    {
        juce::StringArray items;
        for (const char* name : pictures::micTypeNames)
            items.add (name);
        return items;
    }

    constexpr int micHitSize = 150, micHorizontalTravel = 225, micVerticalTravel = 120;
}

//==============================================================================
float HalvorinBassAmpAudioProcessorEditor::valueOf (int parameter) const
{
    return processor.getParameterObject (parameter).getValue();
}

void HalvorinBassAmpAudioProcessorEditor::send (int parameter, float value)
{
    processor.getParameterObject (parameter).setValueNotifyingHost (value);
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::Content::paint (juce::Graphics& g)
{
    const bool sharp = drawsSharp (g);
    const auto& image = background2x.isValid() && sharp ? background2x : background;
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
    const auto& cabinetImage = cabinet2x.isValid() && sharp ? cabinet2x : cabinet;
    if (cabinetImage.isValid())
    {
        const auto area = getLocalBounds().withTrimmedTop (pictures::cabinetTop).toFloat();
        if (cabinetMirrored)
            g.drawImageTransformed (cabinetImage, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                                      .getTransformToFit (cabinetImage.getBounds().toFloat(), area)
                                                      .followedBy (juce::AffineTransform::scale (-1.0f, 1.0f, area.getCentreX(), 0.0f)));
        else
            g.drawImage (cabinetImage, area);
    }
}

HalvorinBassAmpAudioProcessorEditor::HalvorinBassAmpAudioProcessorEditor (juce::AudioProcessor& host, EditorInterface& rig)
    : AudioProcessorEditor (host), processor (rig)
{
    setLookAndFeel (&lookAndFeel);

    content.background = picture1x (Picture::background);
    content.background2x = picture2x (Picture::background);
    content.setBounds (0, 0, windowWidth, windowHeight);
    addAndMakeVisible (content);

    createInputStrip();
    createAmpPanel();
    createCabinetStrip();
    createOutputStrip();

    cabContainer_->setVisible (processor.isCabinetViewOpen());
    createMicrophones();

    outputContainer_->toFront (false);
    updateCabDisplay (true, valueOf (cabOnA), valueOf (cabTypeA));
    updateCabDisplay (false, valueOf (cabOnB), valueOf (cabTypeB));
    updateMicMode (valueOf (cabIrType));

    addKick (tarselLogoButton_, "tarselLogoButton_", *outputContainer_, { 10, 10, 80, 10 }, Picture::logo);
    createDialogs();

    const int startPercent = processor.getEditorScalePercent();
    setResizable (true, true);
    setConstrainer (&constrainer);
    setScale (startPercent / 100.0);

    // the first tick re-reads every control
    skipRefresh = false;
    auto& requests = processor.getRefreshFlags();
    for (auto* request : { &requests.presetNameChanged, &requests.parametersChanged, &requests.channelChanged,
                           &requests.cabinetAChanged, &requests.cabinetBChanged, &requests.cabinetModeChanged,
                           &requests.micAChanged, &requests.micBChanged })
        request->store (true);
    presetNameRefresh = true;
    presetNameRefreshTicks = 0;
    startTimer (timerPeriodMs);
}

HalvorinBassAmpAudioProcessorEditor::~HalvorinBassAmpAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
template <typename Type>
Type& HalvorinBassAmpAudioProcessorEditor::place (std::unique_ptr<Type>& slot, const char* name, juce::Component& parent,
                                                  juce::Rectangle<int> bounds, bool visible)
{
    slot = std::make_unique<Type> (name);
    if (visible)
        parent.addAndMakeVisible (*slot);
    else
        parent.addChildComponent (*slot);
    slot->setBounds (bounds);
    return *slot;
}

template <typename KnobType>
void HalvorinBassAmpAudioProcessorEditor::addKnob (std::unique_ptr<KnobType>& slot, const char* name, juce::Component& parent,
                                                   juce::Rectangle<int> bounds, Picture picture, int parameter,
                                                   double resetValue, juce::NotificationType initial)
{
    auto& knob = place (slot, name, parent, bounds);
    knob.setPicture (picture1x (picture), framesOf (picture), picture2x (picture));
    knob.setValue (valueOf (parameter), initial);
    knob.setDoubleClickReturnValue (true, resetValue);
    knob.addListener (this);
    sliderBindings.push_back ({ &knob, parameter });
}

void HalvorinBassAmpAudioProcessorEditor::addFader (std::unique_ptr<TarselHorizontalSlider>& slot, const char* name,
                                                    juce::Component& parent, juce::Rectangle<int> bounds, int parameter,
                                                    double resetValue)
{
    auto& fader = place (slot, name, parent, bounds);
    fader.setPicture (picture1x (Picture::sliderHandle), picture2x (Picture::sliderHandle));
    fader.setValue (valueOf (parameter), juce::dontSendNotification);
    fader.setDoubleClickReturnValue (true, resetValue);
    fader.addListener (this);
    sliderBindings.push_back ({ &fader, parameter });
}

void HalvorinBassAmpAudioProcessorEditor::addSwitch (std::unique_ptr<Tarsel2StateButton>& slot, const char* name,
                                                     juce::Component& parent, juce::Rectangle<int> bounds, Picture picture,
                                                     int parameter, bool visible)
{
    auto& button = place (slot, name, parent, bounds, visible);
    button.setPicture (picture1x (picture), picture2x (picture));
    if (parameter >= 0)
    {
        button.setToggleState (valueOf (parameter) != 0.0f, juce::dontSendNotification);
        switchBindings.push_back ({ &button, parameter });
    }
    button.addListener (this);
}

void HalvorinBassAmpAudioProcessorEditor::addKick (std::unique_ptr<Tarsel2StateKickButton>& slot, const char* name,
                                                   juce::Component& parent, juce::Rectangle<int> bounds, Picture picture)
{
    auto& button = place (slot, name, parent, bounds);
    button.setPicture (picture1x (picture), picture2x (picture));
    button.addListener (this);
}

/** The menus' 13-point text, made smaller only where a field is too narrow for its widest
    item (the 52-pixel channel field holding "Sum L+R"). */
static juce::Font fontFittingEveryItem (juce::Font font, const juce::StringArray& items, float roomInPixels)
{
    for (const auto& item : items)
    {
        const float widthInPixels = font.getStringWidthFloat (item);
        if (widthInPixels > roomInPixels)
            font.setHeight (font.getHeight() * 0.98f * roomInPixels / widthInPixels);
    }
    return font;
}

void HalvorinBassAmpAudioProcessorEditor::addMenu (std::unique_ptr<ComboBoxCustom>& slot, const char* name,
                                                   juce::Component& parent, juce::Rectangle<int> bounds,
                                                   const juce::StringArray& items, int parameter)
{
    auto& menu = place (slot, name, parent, bounds);
    menu.addItemList (items, 1);
    menu.setJustificationType (juce::Justification::centred);
    menu.setFont (fontFittingEveryItem (menuFont, items, static_cast<float> (bounds.getWidth() - 2)));
    menu.setColour (ComboBoxCustom::textColourId, juce::Colours::white);
    menu.setColour (ComboBoxCustom::backgroundColourId, juce::Colours::transparentBlack);
    menu.setColour (ComboBoxCustom::outlineColourId, juce::Colours::transparentBlack);
    menu.setTextWhenNothingSelected ({});
    menu.setEditableText (false);
    menu.setSelectedId (menuItemIdFor (valueOf (parameter), items.size()), juce::dontSendNotification);
    menu.addListener (this);
    menuBindings.push_back ({ &menu, parameter });
}

void HalvorinBassAmpAudioProcessorEditor::addPicture (std::unique_ptr<juce::ImageComponent>& slot, const char* name,
                                                      juce::Component& parent, juce::Rectangle<int> bounds, Picture picture,
                                                      bool visible)
{
    auto component = std::make_unique<PictureComponent> (name);
    component->setPictures (picture);
    component->setBounds (bounds);
    if (visible)
        parent.addAndMakeVisible (*component);
    else
        parent.addChildComponent (*component);
    slot = std::move (component);
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::createInputStrip()
{
    addPicture (inContainer_, "inContainer_", content, { 0, 0, 800, 30 }, Picture::inputStrip);
    auto& strip = *inContainer_;

    addMenu (inChannelMenu_, "inChannelMenu_", strip, { 7, 5, 52, 20 }, channelItems, inChannel);
    // these two send their value back once, as the host's first sight of the open window
    addKnob (inputKnob_, "inputKnob_", strip, { 68, 3, 26, 26 }, Picture::smallKnob, inputVol, 0.5, juce::sendNotificationAsync);
    addKnob (dryWetKnob_, "dryWetKnob_", strip, { 708, 2, 26, 26 }, Picture::smallKnob, dryWet, 1.0, juce::sendNotificationAsync);
    place (inputMeter_, "inputMeter_", strip, { 98, 7, 46, 16 })
        .setPicture (picture1x (Picture::inputMeter), framesOf (Picture::inputMeter), picture2x (Picture::inputMeter));
    addKick (fileButton_, "fileButton_", strip, { 153, 6, 27, 18 }, Picture::fileButton);
    auto& presets = place (presetMenu_, "presetMenu_", strip, { 185, 6, 197, 19 });
    presets.setFont (menuFont);
    presets.addListener (this);
    addKick (presetDecButton_, "presetDecButton_", strip, { 352, 7, 14, 16 }, Picture::arrowLeftSmall);
    addKick (presetIncButton_, "presetIncButton_", strip, { 366, 7, 14, 16 }, Picture::arrowRightSmall);
    addSwitch (presetABSwitch_, "presetABSwitch_", strip, { 385, 5, 46, 20 }, Picture::abSwitch, -1);
    presetABSwitch_->setToggleState (processor.getActiveChannel() != 0, juce::dontSendNotification);
    addKick (presetCopyButton_, "presetCopyButton_", strip, { 434, 5, 46, 20 }, Picture::copyAToB);
    showChannel (processor.getActiveChannel() != 0);
    addSwitch (gateSwitch_, "gateSwitch_", strip, { 496, 14, 32, 12 }, Picture::gateSwitch, gateOn);
    addKnob (gateThrKnob_, "gateThrKnob_", strip, { 533, 14, 15, 15 }, Picture::gateKnob, gateThr, 0.0);
    addKnob (gateAttKnob_, "gateAttKnob_", strip, { 558, 14, 15, 15 }, Picture::gateKnob, gateAtt, 0.1);
    addKnob (gateDecKnob_, "gateDecKnob_", strip, { 582, 14, 15, 15 }, Picture::gateKnob, gateDec, 0.1);
    addSwitch (cabViewSwitch_, "cabViewSwitch_", strip, { 612, 5, 29, 19 }, Picture::cabViewSwitch, -1);
    cabViewSwitch_->setToggleState (processor.isCabinetViewOpen(), juce::dontSendNotification);
    addSwitch (highSwitch_, "highSwitch_", strip, { 646, 5, 29, 19 }, Picture::highQualitySwitch, hiq);
    addSwitch (bypassSwitch_, "bypassSwitch_", strip, { 769, 5, 20, 20 }, Picture::powerSwitch, bypass);
}

void HalvorinBassAmpAudioProcessorEditor::createAmpPanel()
{
    addKnob (ampGainKnob_, "ampGainKnob_", content, { 120, 113, 34, 34 }, Picture::ampGainKnob, ampGain, 0.4);
    addKnob (ampCompKnob_, "ampCompKnob_", content, { 178, 113, 34, 34 }, Picture::ampCompKnob, ampComp, 0.0);
    addKnob (ampContourKnob_, "ampContourKnob_", content, { 236, 113, 34, 34 }, Picture::ampContourKnob, ampContour, 0.2);
    addKnob (ampLowKnob_, "ampLowKnob_", content, { 307, 110, 34, 34 }, Picture::ampLowKnob, ampLow, 0.5);
    addKnob (ampMidLowKnob_, "ampMidLowKnob_", content, { 357, 110, 34, 34 }, Picture::ampMidLowKnob, ampMidLow, 0.5);
    addKnob (ampMidHighKnob_, "ampMidHighKnob_", content, { 407, 110, 34, 34 }, Picture::ampMidHighKnob, ampMidHigh, 0.5);
    addKnob (ampHighKnob_, "ampHighKnob_", content, { 456, 110, 34, 34 }, Picture::ampHighKnob, ampHigh, 0.5);
    addKnob (ampMidLowFreqKnob_, "ampMidLowFreqKnob_", content, { 352, 53, 34, 34 }, Picture::ampMidLowFreqKnob, ampMidLowFreq, 0.5);
    addKnob (ampMidHighFreqKnob_, "ampMidHighFreqKnob_", content, { 411, 53, 34, 34 }, Picture::ampMidHighFreqKnob, ampMidHighFreq, 0.5);
    // the bubble belongs to the scaled content, so it grows with the window
    ampMidLowFreqKnob_->setPopupDisplayEnabled (true, false, &content);
    ampMidHighFreqKnob_->setPopupDisplayEnabled (true, false, &content);
    addKnob (ampVolKnob_, "ampVolKnob_", content, { 692, 113, 34, 34 }, Picture::ampVolKnob, ampVol, 0.5);

    auto& lever = place (ampTypeRadio_, "ampTypeRadio_", content, { 62, 101, 29, 56 });
    lever.setPicture (picture1x (Picture::ampTypeSwitch), picture2x (Picture::ampTypeSwitch));
    lever.setValue (valueOf (ampType), juce::dontSendNotification);
    lever.addListener (this);
    sliderBindings.push_back ({ &lever, ampType });

    addSwitch (ampCompOnSwitch_, "ampCompOnSwitch_", content, { 185, 60, 23, 33 }, Picture::compSwitch, ampCompOn);
    addSwitch (ampLowBoostOnSwitch_, "ampLowBoostOnSwitch_", content, { 314, 61, 23, 33 }, Picture::lowBoostSwitch, ampLowBoostOn);
    addSwitch (ampHighBoostOnSwitch_, "ampHighBoostOnSwitch_", content, { 463, 61, 23, 33 }, Picture::highBoostSwitch, ampHighBoostOn);
    addSwitch (ampOnSwitch_, "ampOnSwitch_", content, { 695, 61, 23, 38 }, Picture::ampPowerSwitch, ampOn);

    struct Fader { std::unique_ptr<TarselKnob>& slot; const char* name; int x; Picture picture; int parameter; };
    const Fader faders[] {
        { geqLevel62Knob_, "geqLevel62Knob_", 550, Picture::geqFader62, geqLevel62 },
        { geqLevel125Knob_, "geqLevel125Knob_", 567, Picture::geqFader125, geqLevel125 },
        { geqLevel250Knob_, "geqLevel250Knob_", 584, Picture::geqFader250, geqLevel250 },
        { geqLevel500Knob_, "geqLevel500Knob_", 600, Picture::geqFader500, geqLevel500 },
        { geqLevel1KKnob_, "geqLevel1KKnob_", 616, Picture::geqFader1K, geqLevel1K },
        { geqLevel2KKnob, "geqLevel2KKnob", 633, Picture::geqFader2K, geqLevel2K },
        { geqLevel4KKnob, "geqLevel4KKnob", 650, Picture::geqFader4K, geqLevel4K },
    };
    for (const auto& fader : faders)
    {
        addKnob (fader.slot, fader.name, content, { fader.x, 62, 14, 88 }, fader.picture, fader.parameter, 0.5);
        fader.slot->setSliderStyle (juce::Slider::LinearVertical);
    }
    addSwitch (geqOnSwitch_, "geqOnSwitch_", content, { 600, 36, 35, 23 }, Picture::eqSwitch, geqOn);
}

void HalvorinBassAmpAudioProcessorEditor::createCabinetStrip()
{
    // the strip's plate and legends are its own picture, so they hide with its controls
    addPicture (cabContainer_, "cabContainer_", content, { 0, 224, 800, 100 }, Picture::cabinetStrip);
    auto& strip = *cabContainer_;

    addPicture (cabMicName_, "cabMicName_", strip, { 385, 14, 28, 35 }, Picture::cabMicEmblem);
    addPicture (cabLeftPointer_, "cabLeftPointer_", strip, { 375, 14, 6, 8 }, Picture::pointerLeft, false);
    addPicture (micLeftPointer_, "micLeftPointer_", strip, { 375, 40, 6, 8 }, Picture::pointerLeft, false);
    addPicture (cabRightPointer_, "cabRightPointer_", strip, { 418, 14, 6, 8 }, Picture::pointerRight, false);
    addPicture (micRightPointer_, "micRightPointer_", strip, { 418, 40, 6, 8 }, Picture::pointerRight, false);

    addSwitch (cabLeftSwitch_, "cabLeftSwitch_", strip, { 56, 8, 20, 20 }, Picture::cabOnSwitch, cabOnA);
    addPicture (cabTypeLeftBG_, "cabTypeLeftBG_", strip, { 81, 8, 289, 20 }, Picture::selectorField);
    addMenu (cabTypeLeft_, "cabTypeLeft_", *cabTypeLeftBG_, { 0, 0, 289, 20 }, cabinetItems, cabTypeA);
    addKick (cabLeftDec_, "cabLeftDec_", *cabTypeLeftBG_, { 260, 2, 14, 16 }, Picture::arrowLeftSmall);
    addKick (cabLeftInc_, "cabLeftInc_", *cabTypeLeftBG_, { 274, 2, 14, 16 }, Picture::arrowRightSmall);

    addSwitch (cabRightSwitch_, "cabRightSwitch_", strip, { 723, 8, 20, 20 }, Picture::cabOnSwitch, cabOnB);
    addPicture (cabTypeRightBG_, "cabTypeRightBG_", strip, { 429, 8, 289, 20 }, Picture::selectorField);
    addMenu (cabTypeRight_, "cabTypeRight_", *cabTypeRightBG_, { 0, 0, 289, 20 }, cabinetItems, cabTypeB);
    addKick (cabRightDec_, "cabRightDec_", *cabTypeRightBG_, { 0, 2, 14, 16 }, Picture::arrowLeftSmall);
    addKick (cabRightInc_, "cabRightInc_", *cabTypeRightBG_, { 14, 2, 14, 16 }, Picture::arrowRightSmall);

    addSwitch (phaseLeftSwitch_, "phaseLeftSwitch_", strip, { 56, 34, 20, 20 }, Picture::phaseSwitch, micPhaseOnA);
    addPicture (micTypeLeftBG_, "micTypeLeftBG_", strip, { 81, 34, 289, 20 }, Picture::selectorField, false);
    addMenu (micTypeLeft_, "micTypeLeft_", *micTypeLeftBG_, { 0, 0, 289, 20 }, micItems(), micTypeA);
    addKick (micLeftDec_, "micLeftDec_", *micTypeLeftBG_, { 260, 2, 14, 16 }, Picture::arrowLeftSmall);
    addKick (micLeftInc_, "micLeftInc_", *micTypeLeftBG_, { 274, 2, 14, 16 }, Picture::arrowRightSmall);

    addSwitch (phaseRightSwitch_, "phaseRightSwitch_", strip, { 723, 34, 20, 20 }, Picture::phaseSwitch, micPhaseOnB);
    addPicture (micTypeRightBG_, "micTypeRightBG_", strip, { 429, 34, 289, 20 }, Picture::selectorField, false);
    addMenu (micTypeRight_, "micTypeRight_", *micTypeRightBG_, { 0, 0, 289, 20 }, micItems(), micTypeB);
    addKick (micRightDec_, "micRightDec_", *micTypeRightBG_, { 0, 2, 14, 16 }, Picture::arrowLeftSmall);
    addKick (micRightInc_, "micRightInc_", *micTypeRightBG_, { 14, 2, 14, 16 }, Picture::arrowRightSmall);

    addPicture (diSliderLeftBG_, "diSliderLeftBG_", strip, { 81, 34, 289, 21 }, Picture::diFieldLeft, false);
    addFader (diToneLeft_, "diToneLeft_", *diSliderLeftBG_, { 0, 0, 139, 9 }, diToneA, 0.0);
    addFader (diCharacterLeft_, "diCharacterLeft_", *diSliderLeftBG_, { 150, 0, 139, 9 }, diCharacterA, 0.0);
    addPicture (diSliderRightBG_, "diSliderRightBG_", strip, { 429, 34, 289, 21 }, Picture::diFieldRight, false);
    addFader (diToneRight_, "diToneRight_", *diSliderRightBG_, { 150, 0, 139, 9 }, diToneB, 0.0);
    addFader (diCharacterRight_, "diCharacterRight_", *diSliderRightBG_, { 0, 0, 139, 9 }, diCharacterB, 0.0);

    addSwitch (micAngleLeftSwitch_, "micAngleLeftSwitch_", strip, { 56, 60, 20, 20 }, Picture::micAngleLeftSwitch, micAngleA, false);
    addSwitch (micAngleRightSwitch_, "micAngleRightSwitch_", strip, { 723, 60, 20, 20 }, Picture::micAngleRightSwitch, micAngleB, false);

    addPicture (cabMicMonoSliderBG_, "cabMicMonoSliderBG_", strip, { 249, 60, 301, 20 }, Picture::micRatioTrack, false);
    addFader (monoSlider_, "monoSlider_", *cabMicMonoSliderBG_, { 0, 0, 301, 9 }, micRatio, 0.5);
    addPicture (cabMicStereoSliderBG_, "cabMicStereoSliderBG_", strip, { 81, 60, 637, 21 }, Picture::micMixTracks, false);
    addFader (cabLeftVolume_, "cabLeftVolume_", *cabMicStereoSliderBG_, { 0, 0, 139, 9 }, micVolA, 0.5);
    addFader (cabLeftPanning_, "cabLeftPanning_", *cabMicStereoSliderBG_, { 150, 0, 139, 9 }, micPanA, 0.5);
    addFader (cabRightPanning_, "cabRightPanning_", *cabMicStereoSliderBG_, { 348, 0, 139, 9 }, micPanB, 0.5);
    addFader (cabRightVolume_, "cabRightVolume_", *cabMicStereoSliderBG_, { 498, 0, 139, 9 }, micVolB, 0.5);

    addSwitch (monoStereoButton_, "monoStereoButton_", strip, { 388, 80, 24, 20 }, Picture::monoStereoButton, cabIrType);
}

void HalvorinBassAmpAudioProcessorEditor::createOutputStrip()
{
    addPicture (outputContainer_, "outputContainer_", content, { 0, 570, 800, 30 }, Picture::outputStrip);
    auto& strip = *outputContainer_;

    addSwitch (autoResamplerButton_, "autoResamplerButton_", strip, { 105, 6, 27, 18 }, Picture::resampleButton, autoResample);
    autoResamplerButton_->setTooltip ("IR Auto Resample");
    auto& responses = place (irMenu_, "irMenu_", strip, { 194, 5, 412, 20 });
    responses.setFont (menuFont);
    responses.setJustificationType (juce::Justification::centred);
    responses.addListener (this);
    addKick (irLoadButton_, "irLoadButton_", strip, { 140, 5, 20, 20 }, Picture::irLoadButton);
    addKick (irUnloadButton_, "irUnloadButton_", strip, { 160, 5, 20, 20 }, Picture::irUnloadButton);
    addKick (irDecButton_, "irDecButton_", strip, { 631, 5, 14, 20 }, Picture::arrowLeftTall);
    addKick (irIncButton_, "irIncButton_", strip, { 645, 5, 14, 20 }, Picture::arrowRightTall);
    addSwitch (limButton_, "limButton_", strip, { 667, 6, 27, 18 }, Picture::limiterButton, -1);
    switchBindings.push_back ({ limButton_.get(), limOn }); // its state comes with the first tick
    place (clipLed_, "clipLed_", strip, { 707, 9, 12, 12 })
        .setPicture (picture1x (Picture::clipLamp), framesOf (Picture::clipLamp), picture2x (Picture::clipLamp));
    addKnob (outputKnob_, "outputKnob_", strip, { 728, 3, 26, 26 }, Picture::smallKnob, outputVol, 0.5);
}

void HalvorinBassAmpAudioProcessorEditor::createMicrophones()
{
    for (auto* slot : { &micLeft_, &micRight_ })
    {
        auto& mic = place (*slot, slot == &micLeft_ ? "micLeft_" : "micRight_", content, {});
        mic.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0); // the picture is the whole control
        mic.addListener (this);
    }
    micLeft_->setAxis (valueOf (micAxisA));
    micLeft_->setDistance (valueOf (micDistanceA));
    micRight_->setAxis (valueOf (micAxisB));
    micRight_->setDistance (valueOf (micDistanceB));
    updateMicPosition (micTypeLeft_->getSelectedId(), micAngleLeftSwitch_->getToggleState(), true);
    updateMicPosition (micTypeRight_->getSelectedId(), micAngleRightSwitch_->getToggleState(), false);
}

void HalvorinBassAmpAudioProcessorEditor::createDialogs()
{
    auto addDialog = [this] (TarselModalPanel& dialog, const char* name, juce::Rectangle<int> bounds)
    {
        dialog.setName (name);
        dialog.setSuspendParent (false);
        dialog.setBounds (bounds);
        content.addChildComponent (dialog);
    };
    aboutBox_ = std::make_unique<TarselSplashScreen>();
    addDialog (*aboutBox_, "aboutBox_", { 170, 34, 460, 532 });
    savePresetBrowser_ = std::make_unique<TarselHalvorinPresetBrowser> (processor, *presetMenu_, EditorMenuActions::presetRoot());
    addDialog (*savePresetBrowser_, "savePresetBrowser_", { 79, 53, 640, 480 });
    overwritePresetComponent_ = std::make_unique<TarselHalvorinOverwriteComponent> (&processor, presetMenu_.get());
    addDialog (*overwritePresetComponent_, "overwritePresetComponent_", { 157, 130, 486, 200 });
    alert_ = std::make_unique<TarselAlertComponent> ("alert_");
    addDialog (*alert_, "alert_", { 157, 130, 486, 200 });
    irBrowser_ = std::make_unique<TarselHalvorinIrBrowser> (processor, *irMenu_, *alert_);
    irBrowser_->setSkipRefreshFlag (&skipRefresh);
    addDialog (*irBrowser_, "irBrowser_", { 79, 53, 640, 480 });

    // sets the menus' folders and patterns, so the current names come after it
    menuActions = std::make_unique<EditorMenuActions> (EditorMenuActions::Parts {
        processor, *presetMenu_, *irMenu_, *alert_, *overwritePresetComponent_, *savePresetBrowser_, *irBrowser_,
        skipRefresh, defaultSystemOpener() });
    presetMenu_->setCurrentFile (processor.getPresetPath());
    irMenu_->setFilePath (processor.getIrPath());
}

//==============================================================================
int HalvorinBassAmpAudioProcessorEditor::menuItemIdFor (float value, int numItems) noexcept
{
    return 1 + static_cast<int> (std::ceil (value * static_cast<float> (numItems - 1)));
}

float HalvorinBassAmpAudioProcessorEditor::menuValueFor (int itemId, int numItems) noexcept
{
    return numItems > 1 ? static_cast<float> (itemId - 1) / static_cast<float> (numItems - 1) : 0.0f;
}

HalvorinBassAmpAudioProcessorEditor::MicGeometry HalvorinBassAmpAudioProcessorEditor::micGeometry (int micType, bool angled) noexcept
{
    // straight places; an angled microphone sits 15 pixels further out on its side
    static constexpr MicGeometry straight[pictures::numMicrophoneTypes] {
        { 0, 425, 362, 375, 238, 0 }, { 0, 415, 330, 385, 270, 10 }, { 0, 415, 360, 385, 240, 10 },
        { 0, 425, 363, 375, 237, 0 }, { 0, 405, 330, 395, 270, 20 }, { 0, 425, 336, 375, 264, 0 } };
    auto g = straight[static_cast<size_t> (juce::jlimit (1, pictures::numMicrophoneTypes, micType) - 1)];
    if (angled)
    {
        g.leftX -= 15;
        g.rightX += 15;
    }
    return g;
}

void HalvorinBassAmpAudioProcessorEditor::updateMicPosition (int micType, bool angled, bool isLeft)
{
    if (micType < 1 || micType > pictures::numMicrophoneTypes)
        return;
    auto& mic = isLeft ? *micLeft_ : *micRight_;
    const auto g = micGeometry (micType, angled);
    // the strips at twice the size are large: decoded only while the window is shown above 100 %
    const auto picture = pictures::micPicture (micType, angled, isLeft);
    mic.setPicture (micPictures->get (pictures::micIndex (micType, angled, isLeft)), isLeft,
                    micsSharp ? pictures::loadPicture (picture, 2) : juce::Image());
    mic.setBounds (isLeft ? g.leftX : g.rightX, g.y, g.width, g.height);
    mic.setGeometry (micHitSize, micHitSize, micHorizontalTravel, micVerticalTravel, isLeft ? g.leftOffset : 0, 0);
}

void HalvorinBassAmpAudioProcessorEditor::updateCabDisplay (bool isLeft, float cabOn, float cabType)
{
    const bool microphone = cabType > 0.0f;
    (isLeft ? micTypeLeftBG_ : micTypeRightBG_)->setVisible (microphone);
    (isLeft ? cabLeftPointer_ : cabRightPointer_)->setVisible (microphone);
    (isLeft ? micLeftPointer_ : micRightPointer_)->setVisible (microphone);
    (isLeft ? micAngleLeftSwitch_ : micAngleRightSwitch_)->setVisible (microphone);
    (isLeft ? micLeft_ : micRight_)->setVisible (microphone && cabOn > 0.0f);
    (isLeft ? diSliderLeftBG_ : diSliderRightBG_)->setVisible (! microphone);
    updateCabinetPicture();
}

void HalvorinBassAmpAudioProcessorEditor::updateCabinetPicture()
{
    // channel A's cabinet, or B's while A is off; the one-speaker cabinet keeps its
    // speaker under the microphone of the channel it shows
    const bool followB = valueOf (cabOnA) <= 0.0f;
    const int item = menuItemIdFor (valueOf (followB ? cabTypeB : cabTypeA), cabinetItems.size());
    const auto picture = pictures::cabinetPicture (item);
    const bool mirrored = followB && picture == Picture::cabinet1x12;
    if (picture == shownCabinet && mirrored == content.cabinetMirrored)
        return;
    shownCabinet = picture;
    content.cabinet = picture1x (picture);
    content.cabinet2x = picture2x (picture);
    content.cabinetMirrored = mirrored;
    content.repaint();
}

void HalvorinBassAmpAudioProcessorEditor::updateMicMode (float cabIrTypeValue)
{
    const bool stereo = cabIrTypeValue > 0.0f;
    cabMicMonoSliderBG_->setVisible (! stereo);
    cabMicStereoSliderBG_->setVisible (stereo);
}

void HalvorinBassAmpAudioProcessorEditor::showChannel (bool channelB)
{
    presetABSwitch_->setToggleState (channelB, juce::dontSendNotification);
    const auto copy = channelB ? Picture::copyBToA : Picture::copyAToB;
    presetCopyButton_->setPicture (picture1x (copy), picture2x (copy));
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::sendMenu (ComboBoxCustom& menu, int parameter)
{
    send (parameter, menuValueFor (menu.getSelectedId(), menu.getNumItems()));
}

void HalvorinBassAmpAudioProcessorEditor::stepMenu (ComboBoxCustom& menu, int direction, int parameter)
{
    const int n = menu.getNumItems();
    int id = menu.getSelectedId() + direction;
    if (id < 1)
        id = n;
    else if (id > n)
        id = 1;
    menu.setSelectedId (id, juce::dontSendNotification);
    sendMenu (menu, parameter);
}

void HalvorinBassAmpAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& requests = processor.getRefreshFlags();

    if (button == presetABSwitch_.get())
    {
        const bool channelB = button->getToggleState();
        processor.selectChannel (channelB ? 1 : 0);
        presetMenu_->setCurrentFile (processor.getPresetPath());
        showChannel (channelB);
        irMenu_->setFilePath (processor.getIrPath());
        return;
    }
    if (button == presetCopyButton_.get())
    {
        const int from = presetABSwitch_->getToggleState() ? 1 : 0;
        processor.copyChannel (from, 1 - from);
        return;
    }
    if (button == fileButton_.get())
    {
        menuActions->showOptionMenu (*fileButton_);
        return;
    }
    if (button == presetDecButton_.get() || button == presetIncButton_.get())
    {
        menuActions->stepPreset (button == presetDecButton_.get() ? -1 : 1);
        return;
    }
    if (button == irDecButton_.get() || button == irIncButton_.get())
    {
        menuActions->stepIr (button == irDecButton_.get() ? -1 : 1);
        return;
    }
    if (button == irLoadButton_.get())
    {
        menuActions->openIrBrowser();
        return;
    }
    if (button == irUnloadButton_.get())
    {
        menuActions->unloadIr();
        return;
    }
    if (button == tarselLogoButton_.get())
    {
        aboutBox_->setVersionText (TarselSplashScreen::versionLine());
        aboutBox_->show();
        return;
    }
    if (button == cabViewSwitch_.get())
    {
        processor.setCabinetViewOpen (button->getToggleState());
        cabContainer_->setVisible (button->getToggleState());
        return;
    }

    struct Step { juce::Button* button; ComboBoxCustom* menu; int direction; int parameter; std::atomic<bool>* request; };
    const Step steps[] {
        { cabLeftDec_.get(), cabTypeLeft_.get(), -1, cabTypeA, nullptr },
        { cabLeftInc_.get(), cabTypeLeft_.get(), 1, cabTypeA, nullptr },
        { cabRightDec_.get(), cabTypeRight_.get(), -1, cabTypeB, nullptr },
        { cabRightInc_.get(), cabTypeRight_.get(), 1, cabTypeB, nullptr },
        { micLeftDec_.get(), micTypeLeft_.get(), -1, micTypeA, &requests.micAChanged },
        { micLeftInc_.get(), micTypeLeft_.get(), 1, micTypeA, &requests.micAChanged },
        { micRightDec_.get(), micTypeRight_.get(), -1, micTypeB, &requests.micBChanged },
        { micRightInc_.get(), micTypeRight_.get(), 1, micTypeB, &requests.micBChanged },
    };
    for (const auto& step : steps)
        if (button == step.button)
        {
            stepMenu (*step.menu, step.direction, step.parameter);
            if (step.request != nullptr)
                step.request->store (true);
            return;
        }

    for (const auto& binding : switchBindings)
        if (button == binding.control)
        {
            send (binding.parameter, button->getToggleState() ? 1.0f : 0.0f);
            if (button == micAngleLeftSwitch_.get())
                updateMicPosition (micTypeLeft_->getSelectedId(), button->getToggleState(), true);
            else if (button == micAngleRightSwitch_.get())
                updateMicPosition (micTypeRight_->getSelectedId(), button->getToggleState(), false);
            else if (button == monoStereoButton_.get())
                requests.cabinetModeChanged.store (true);
            return;
        }
}

void HalvorinBassAmpAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == micLeft_.get() || slider == micRight_.get())
    {
        const bool left = slider == micLeft_.get();
        const auto& mic = *static_cast<TarselMicSlider*> (slider);
        send (left ? micAxisA : micAxisB, mic.getAxis());
        send (left ? micDistanceA : micDistanceB, mic.getDistance());
        return;
    }
    for (const auto& binding : sliderBindings)
        if (slider == binding.control)
        {
            send (binding.parameter, static_cast<float> (slider->getValue()));
            return;
        }
}

void HalvorinBassAmpAudioProcessorEditor::comboBoxChanged (ComboBoxCustom* box)
{
    if (box == micTypeLeft_.get())
        updateMicPosition (box->getSelectedId(), micAngleLeftSwitch_->getToggleState(), true);
    else if (box == micTypeRight_.get())
        updateMicPosition (box->getSelectedId(), micAngleRightSwitch_->getToggleState(), false);

    for (const auto& binding : menuBindings)
        if (box == binding.control)
        {
            sendMenu (*box, binding.parameter);
            return;
        }
}

void HalvorinBassAmpAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    if (label == presetMenu_.get())
        menuActions->presetChosenFromMenu();
    else if (label == irMenu_.get())
        menuActions->irChosenFromMenu();
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::refreshParameterControls()
{
    for (const auto& binding : sliderBindings)
        binding.control->setValue (valueOf (binding.parameter), juce::dontSendNotification);
    for (const auto& binding : switchBindings)
        binding.control->setToggleState (valueOf (binding.parameter) != 0.0f, juce::dontSendNotification);
    for (const auto& binding : menuBindings)
        binding.control->setSelectedId (menuItemIdFor (valueOf (binding.parameter), binding.control->getNumItems()),
                                        juce::dontSendNotification);
    micLeft_->setAxis (valueOf (micAxisA));
    micLeft_->setDistance (valueOf (micDistanceA));
    micRight_->setAxis (valueOf (micAxisB));
    micRight_->setDistance (valueOf (micDistanceB));
}

void HalvorinBassAmpAudioProcessorEditor::timerCallback()
{
    inputMeter_->setValue (processor.getInputLevel());
    clipLed_->setValue (processor.getClipIndicator());

    // Each request is read and cleared in one step: one raised while this tick runs
    // stays raised for the next. The processor raises the cabinet and microphone
    // requests just after the general one, so each is taken on its own, not only on a
    // tick that also saw a parameter change.
    auto& requests = processor.getRefreshFlags();
    const bool parametersChanged = requests.parametersChanged.exchange (false);
    if (parametersChanged)
        refreshParameterControls();
    if (requests.cabinetModeChanged.exchange (false))
        updateMicMode (valueOf (cabIrType));
    const bool cabinetAChanged = requests.cabinetAChanged.exchange (false);
    const bool cabinetBChanged = requests.cabinetBChanged.exchange (false);
    if (cabinetAChanged)
        updateCabDisplay (true, valueOf (cabOnA), valueOf (cabTypeA));
    if (cabinetBChanged)
        updateCabDisplay (false, valueOf (cabOnB), valueOf (cabTypeB));
    if (cabinetAChanged || cabinetBChanged)
        irMenu_->refreshResponse(); // whether the built-in cabinet plays before the response
    if (requests.micAChanged.exchange (false))
        updateMicPosition (micTypeLeft_->getSelectedId(), micAngleLeftSwitch_->getToggleState(), true);
    if (requests.micBChanged.exchange (false))
        updateMicPosition (micTypeRight_->getSelectedId(), micAngleRightSwitch_->getToggleState(), false);
    if (requests.channelChanged.exchange (false))
        showChannel (processor.getActiveChannel() != 0);
    if (requests.irPathChanged.exchange (false))
    {
        // the editor showed a response it assigned itself already; its state (loading,
        // loaded, refused) is read again all the same
        if (! skipRefresh)
            irMenu_->setFilePath (processor.getIrPath());
        else
            irMenu_->refreshResponse();
        skipRefresh = false;
    }
    if (requests.presetNameChanged.exchange (false))
    {
        presetNameRefresh = true;
        presetNameRefreshTicks = 0;
    }
    else if (parametersChanged)
    {
        presetMenu_->markEdited();
    }

    // the name is read again on three ticks after a preset change, as the host may
    // finish applying it in between
    if (presetNameRefresh)
    {
        if (presetNameRefreshTicks > 2)
        {
            presetNameRefresh = false;
        }
        else
        {
            presetMenu_->setCurrentFile (processor.getPresetPath());
            presetMenu_->compareWithFile (processor);
            ++presetNameRefreshTicks;
        }
    }

    // a restored host state may bring another size
    if (processor.getEditorScalePercent() != shownScalePercent)
        setScale (processor.getEditorScalePercent() / 100.0);
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::setScale (double newScale)
{
    newScale = juce::jlimit (editorscale::minimumPercent / 100.0, constrainer.getLargestPercent() / 100.0, newScale);
    setSize (juce::roundToInt (windowWidth * newScale), juce::roundToInt (windowHeight * newScale));
}

void HalvorinBassAmpAudioProcessorEditor::parentHierarchyChanged()
{
    fitToScreen();
}

void HalvorinBassAmpAudioProcessorEditor::fitToScreen()
{
    // only a window on a screen has one to fit; offscreen (snapshots, tests) any size goes
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    auto& topLevel = *getTopLevelComponent();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (topLevel.getScreenBounds());
    if (display == nullptr)
        return;
    // what surrounds the editor in its window (the application's bars), and the title bar
    const auto own = topLevel.getLocalArea (this, getLocalBounds());
    // a window manager may not have told the title bar's size yet: none counted then
    const auto titleBar = peer->getFrameSizeIfPresent();
    auto frame = titleBar ? *titleBar : juce::BorderSize<int>();
    frame.setLeft (frame.getLeft() + own.getX());
    frame.setTop (frame.getTop() + own.getY());
    frame.setRight (frame.getRight() + topLevel.getWidth() - own.getRight());
    frame.setBottom (frame.getBottom() + topLevel.getHeight() - own.getBottom());
    constrainer.setLargestPercent (editorscale::largestFittingPercent (display->userArea, frame));
    if (getWidth() > windowWidth * constrainer.getLargestPercent() / 100)
        setScale (constrainer.getLargestPercent() / 100.0);
}

void HalvorinBassAmpAudioProcessorEditor::resized()
{
    scale = static_cast<double> (getWidth()) / windowWidth;
    content.setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    shownScalePercent = editorscale::limitPercent (juce::roundToInt (scale * 100.0));
    processor.setEditorScalePercent (shownScalePercent);

    const bool sharp = scale > 1.0;
    if (sharp != micsSharp && micLeft_ != nullptr)
    {
        micsSharp = sharp;
        updateMicPosition (micTypeLeft_->getSelectedId(), micAngleLeftSwitch_->getToggleState(), true);
        updateMicPosition (micTypeRight_->getSelectedId(), micAngleRightSwitch_->getToggleState(), false);
    }
}

} // namespace halvorin
