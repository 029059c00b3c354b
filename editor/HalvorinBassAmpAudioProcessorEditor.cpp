/*
 * Builds the plug-in window from the layout table and keeps it in step with the processor. The
 * constructor creates each row's component, parents it, and binds it either with a ControlEdit or
 * with a listener on this editor. User actions reach the processor through those edits,
 * buttonClicked, comboBoxChanged and labelTextChanged, or go to EditorMenuActions for file work.
 * The processor raises atomic refresh flags, which timerCallback takes and clears each tick to
 * re-read controls, cabinet and microphone views, preset name and tuner, slowing its period after
 * quiet ticks. The window's size is a percentage of the design size, kept within the screen by
 * fitToScreen.
 */
#include "HalvorinBassAmpAudioProcessorEditor.h"

#include "EditorPictures.h"
#include "plugin/Parameters.h"
#include "plugin/PresetLibrary.h"

#include <cmath>
#include <filesystem>

namespace halvorin
{

namespace
{
    using pictures::Picture;
    using layout::Id;
    using layout::Kind;

    juce::Image picture1x (Picture p) { return pictures::loadPicture (p, 1); }
    juce::Image picture2x (Picture p) { return pictures::loadPicture (p, 2); }

    // True when the context maps one logical pixel to more than one device pixel, which is when
    // the 2x pictures give a sharper result.
    bool drawsSharp (juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f; }

    /** A still picture that takes its 2x version when drawn above 100 %. */
    class PictureComponent final : public juce::ImageComponent
    {
    public:
        using juce::ImageComponent::ImageComponent;

        void setPictures (Picture p)
        {
            setImage (picture1x (p), juce::RectanglePlacement::stretchToFit);
            // doubleSize stays null when no 2x picture loads; paint then falls back to the 1x
            // image.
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

    // Returns the item texts of a layout list in table order; Items::none gives an empty list.
    juce::StringArray itemsOf (layout::Items items)
    {
        juce::StringArray texts;
        switch (items)
        {
            case layout::Items::inputChannels:
                for (const char* item : layout::inputChannelItems)
                    texts.add (item);
                break;
            case layout::Items::cabinets:
                for (const char* item : layout::cabinetItems)
                    texts.add (item);
                break;
            case layout::Items::microphones:
                for (const char* item : pictures::micTypeNames)
                    texts.add (item);
                break;
            case layout::Items::none: break;
        }
        return texts;
    }

    /** The menus' 13-point text, made smaller only where a field is too narrow for its
        widest item (the 52-pixel channel field holding "Sum L+R"). */
    juce::Font fontFittingEveryItem (juce::Font font, const juce::StringArray& items, float roomInPixels)
    {
        for (const auto& item : items)
        {
            // Each item is measured with the font as already shrunk, so the final height fits the
            // widest item. Example: room 50, an item 60 wide at 13 → 13 × 0.98 × 50 / 60 ≈ 10.6.
            // The 0.98 leaves a small margin.
            const float widthInPixels = font.getStringWidthFloat (item);
            if (widthInPixels > roomInPixels)
                font.setHeight (font.getHeight() * 0.98f * roomInPixels / widthInPixels);
        }
        return font;
    }

    /** A widget drawn from one picture, at 1x and 2x. */
    template <typename Widget>
    std::unique_ptr<Widget> pictured (const juce::String& name, Picture picture)
    {
        auto widget = std::make_unique<Widget> (name);
        widget->setPicture (picture1x (picture), picture2x (picture));
        return widget;
    }

    /** A dialog of the window: named as its row, and leaving the window usable around it. */
    template <typename Dialog>
    std::unique_ptr<Dialog> inWindow (std::unique_ptr<Dialog> dialog, const juce::String& name)
    {
        dialog->setName (name);
        dialog->setSuspendParent (false);
        return dialog;
    }

    juce::Rectangle<int> rectangleOf (const layout::Bounds& b) { return { b.x, b.y, b.width, b.height }; }

    constexpr int micHitSize = 150, micHorizontalTravel = 225, micVerticalTravel = 120;

    /** The step buttons of the four type menus. */
    struct MenuStep
    {
        Id button, menu;
        int direction;
    };
    // buttonClicked searches this table: each step button names the menu it moves and the
    // direction.
    constexpr MenuStep menuSteps[] {
        { Id::cabLeftDec, Id::cabTypeLeft, -1 },  { Id::cabLeftInc, Id::cabTypeLeft, 1 },
        { Id::cabRightDec, Id::cabTypeRight, -1 }, { Id::cabRightInc, Id::cabTypeRight, 1 },
        { Id::micLeftDec, Id::micTypeLeft, -1 },  { Id::micLeftInc, Id::micTypeLeft, 1 },
        { Id::micRightDec, Id::micTypeRight, -1 }, { Id::micRightInc, Id::micTypeRight, 1 },
    };
}

//==============================================================================
float HalvorinBassAmpAudioProcessorEditor::valueOf (int parameter) const
{
    // Returns the parameter's normalised 0..1 value, the same value the ControlEdits send and
    // show.
    return processor.getParameterObject (parameter).getValue();
}

MenuEdit& HalvorinBassAmpAudioProcessorEditor::menuEditOf (Id id) const
{
    // The cast is unchecked, so only ids of rows bound as menus may be passed; menuSteps names
    // only such rows.
    return *static_cast<MenuEdit*> (edits[static_cast<size_t> (id)].get());
}

void HalvorinBassAmpAudioProcessorEditor::Content::paint (juce::Graphics& g)
{
    const bool sharp = drawsSharp (g);
    // The 2x background is used only when it loaded and the context draws sharp; otherwise the 1x
    // picture is drawn.
    const auto& image = background2x.isValid() && sharp ? background2x : background;
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
    const auto& cabinetImage = cabinet2x.isValid() && sharp ? cabinet2x : cabinet;
    if (cabinetImage.isValid())
    {
        const auto area = getLocalBounds().withTrimmedTop (pictures::cabinetTop).toFloat();
        // When mirrored, the picture is first fitted into the area below cabinetTop, then flipped
        // around the area's centre line, so it stays in the same place.
        if (cabinetMirrored)
            g.drawImageTransformed (cabinetImage, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                                      .getTransformToFit (cabinetImage.getBounds().toFloat(), area)
                                                      .followedBy (juce::AffineTransform::scale (-1.0f, 1.0f, area.getCentreX(), 0.0f)));
        else
            g.drawImage (cabinetImage, area);
    }
}

//==============================================================================
HalvorinBassAmpAudioProcessorEditor::HalvorinBassAmpAudioProcessorEditor (juce::AudioProcessor& host, EditorInterface& rig)
    : AudioProcessorEditor (host), processor (rig)
{
    // The look and feel is cleared again in the destructor.
    setLookAndFeel (&look);

    content.background = picture1x (Picture::background);
    content.background2x = picture2x (Picture::background);
    content.setBounds (0, 0, windowWidth, windowHeight);
    addAndMakeVisible (content);
    addMouseListener (this, true); // the pointer's moves over any child bring the tips

    // the table's rows in order: a parent comes before its children, later rows lie above
    for (const auto& row : layout::components)
    {
        // createPart looks up parts made by earlier rows (the browsers take the preset and IR
        // menus and the alert), so those rows must come first in the table.
        auto component = createPart (row);
        component->setBounds (rectangleOf (row.bounds));
        // Id::window means the scaled content. Any other parent must be a row already stored in
        // parts.
        auto& parent = row.parent == Id::window ? static_cast<juce::Component&> (content) : getPart (row.parent);
        if (row.shown)
            parent.addAndMakeVisible (*component);
        else
            parent.addChildComponent (*component);
        // The part is stored before bindPart, which looks it up by id.
        parts[static_cast<size_t> (row.id)] = std::move (component);
        bindPart (row);
    }

    showTuner (false); // the panel opens closed, and with it the tuner
    // The cabinet view's open state lives in the processor, so a reopened window shows it as it
    // was left.
    part<juce::Component> (Id::cabContainer).setVisible (processor.isCabinetViewOpen());
    part<juce::Button> (Id::cabViewSwitch).setToggleState (processor.isCabinetViewOpen(), juce::dontSendNotification);
    showChannel (processor.getActiveChannel() != 0);
    for (const bool left : { true, false })
    {
        // Both sides are set up here, because the first tick's requests may find nothing changed
        // to redraw.
        updateMicPosition (left);
        updateCabDisplay (left);
    }
    updateMicMode();

    // sets the menus' folders and patterns, so the current names come after it
    auto& presetMenu = part<TarselHalvorinPresetMenu> (Id::presetMenu);
    auto& irMenu = part<TarselIrMenu> (Id::irMenu);
    menuActions = std::make_unique<EditorMenuActions> (EditorMenuActions::Parts {
        processor, presetMenu, irMenu, part<TarselAlertComponent> (Id::alert),
        part<TarselHalvorinOverwriteComponent> (Id::overwritePresetComponent),
        part<TarselHalvorinPresetBrowser> (Id::savePresetBrowser), part<TarselHalvorinIrBrowser> (Id::irBrowser),
        skipRefresh, defaultSystemOpener() });
    presetMenu.setCurrentFile (processor.getPresetPath());
    irMenu.setFilePath (processor.getIrPath());

    // setScale clamps to the constrainer's largest percent, which stays 200 until fitToScreen
    // learns the screen.
    const int startPercent = processor.getEditorScalePercent();
    setResizable (true, true);
    setConstrainer (&constrainer);
    setScale (startPercent / 100.0);

    // the first tick re-reads every control; nothing is sent to the host on opening
    skipRefresh = false;
    auto& requests = processor.getRefreshFlags();
    // irPathChanged is left as it is, because the IR menu's path was already set above.
    for (auto* request : { &requests.presetNameChanged, &requests.parametersChanged, &requests.channelChanged,
                           &requests.cabinetAChanged, &requests.cabinetBChanged, &requests.cabinetModeChanged,
                           &requests.micAChanged, &requests.micBChanged })
        request->store (true);
    // Raising presetNameRefresh starts the three-tick re-read of the preset name.
    presetNameRefresh = true;
    presetNameRefreshTicks = 0;
    startTimer (timerPeriodMs);
}

HalvorinBassAmpAudioProcessorEditor::~HalvorinBassAmpAudioProcessorEditor()
{
    // the members go in reverse order: the bindings before the controls they listen to,
    // so a drag in progress still ends its gestures
    stopTimer();
    processor.setTunerShown (false); // nothing left to show it: the tuner stops listening and the mute lifts
    setLookAndFeel (nullptr);
}

//==============================================================================
std::unique_ptr<juce::Component> HalvorinBassAmpAudioProcessorEditor::createPart (const layout::Component& row)
{
    // Each kind maps to one widget class. Pictured kinds get their 1x and 2x pictures from the
    // row's picture.
    const juce::String name (row.name);
    const auto picture = row.picture;
    switch (row.kind)
    {
        case Kind::container: return std::make_unique<juce::Component> (name);
        case Kind::picture:
        {
            auto still = std::make_unique<PictureComponent> (name);
            still->setPictures (picture);
            return still;
        }
        case Kind::knob:
        case Kind::midLowFreqKnob:
        case Kind::midHighFreqKnob:
        case Kind::fader:
        {
            std::unique_ptr<TarselKnob> knob;
            if (row.kind == Kind::midLowFreqKnob)
                knob = std::make_unique<TarselMidLowFreqKnob> (name);
            else if (row.kind == Kind::midHighFreqKnob)
                knob = std::make_unique<TarselMidHighFreqKnob> (name);
            else
                knob = std::make_unique<TarselKnob> (name);
            // A fader is the knob class drawn as a vertical linear slider.
            if (row.kind == Kind::fader)
                knob->setSliderStyle (juce::Slider::LinearVertical);
            knob->setPicture (picture1x (picture), row.frames(), picture2x (picture));
            return knob;
        }
        case Kind::slider: return pictured<TarselHorizontalSlider> (name, picture);
        case Kind::lever: return pictured<TarselVerticalSwitch> (name, picture);
        case Kind::toggle: return pictured<Tarsel2StateButton> (name, picture);
        case Kind::kick: return pictured<Tarsel2StateKickButton> (name, picture);
        case Kind::menu:
        {
            auto menu = std::make_unique<ComboBoxCustom> (name);
            const auto items = itemsOf (row.items);
            menu->addItemList (items, 1);
            menu->setJustificationType (juce::Justification::centred);
            // The room is the field's width less 2 pixels, so the centred text stays off the
            // field's edges.
            menu->setFont (fontFittingEveryItem (menuFont, items, static_cast<float> (row.bounds.width - 2)));
            menu->setColour (ComboBoxCustom::textColourId, juce::Colours::white);
            menu->setColour (ComboBoxCustom::backgroundColourId, juce::Colours::transparentBlack);
            menu->setColour (ComboBoxCustom::outlineColourId, juce::Colours::transparentBlack);
            // Nothing selected shows no text rather than a placeholder.
            menu->setTextWhenNothingSelected ({});
            menu->setEditableText (false);
            return menu;
        }
        case Kind::indicator:
        {
            auto indicator = std::make_unique<TarselImage> (name);
            indicator->setPicture (picture1x (picture), row.frames(), picture2x (picture));
            return indicator;
        }
        case Kind::presetMenu:
        {
            auto menu = std::make_unique<TarselHalvorinPresetMenu> (name);
            menu->setFont (menuFont);
            return menu;
        }
        case Kind::irMenu:
        {
            auto menu = std::make_unique<TarselIrMenu> (name);
            menu->setFont (menuFont);
            menu->setJustificationType (juce::Justification::centred);
            return menu;
        }
        case Kind::microphone:
        {
            auto microphone = std::make_unique<TarselMicSlider> (name);
            microphone->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0); // the picture is the whole control
            return microphone;
        }
        case Kind::tunerPanel:
        {
            auto panel = std::make_unique<TunerPanel> (name);
            panel->setPictures (picture1x (picture), picture2x (picture));
            return panel;
        }
        case Kind::aboutBox: return inWindow (std::make_unique<TarselSplashScreen>(), name);
        case Kind::presetBrowser:
            // The preset browser needs the preset menu part, so the presetMenu row must come
            // earlier in the table.
            return inWindow (std::make_unique<TarselHalvorinPresetBrowser> (processor, part<TarselHalvorinPresetMenu> (Id::presetMenu),
                                                                             EditorMenuActions::presetRoot()),
                             name);
        case Kind::overwriteQuestion:
            return inWindow (std::make_unique<TarselHalvorinOverwriteComponent> (&processor, &part<TarselHalvorinPresetMenu> (Id::presetMenu)),
                             name);
        case Kind::alert: return inWindow (std::make_unique<TarselAlertComponent> (name), name);
        case Kind::irBrowser:
        {
            // The IR browser needs the IR menu and alert parts, so those rows must come earlier.
            auto browser = inWindow (std::make_unique<TarselHalvorinIrBrowser> (processor, part<TarselIrMenu> (Id::irMenu),
                                                                                 part<TarselAlertComponent> (Id::alert)),
                                     name);
            // The browser sets skipRefresh after assigning a response itself. The next
            // irPathChanged then only refreshes the IR menu instead of setting its path again.
            browser->setSkipRefreshFlag (&skipRefresh);
            return browser;
        }
    }
    // A kind outside the cases above gets a plain, empty component.
    return std::make_unique<juce::Component> (name);
}

void HalvorinBassAmpAudioProcessorEditor::bindPart (const layout::Component& row)
{
    auto& component = getPart (row.id);
    std::unique_ptr<ControlEdit> edit;
    switch (row.bound)
    {
        case layout::Bound::parameter:
        {
            auto& parameter = processor.getParameterObject (row.parameter);
            // The edit type follows the widget's class: sliders are tested first, then menus, then
            // buttons.
            if (auto* slider = dynamic_cast<juce::Slider*> (&component))
            {
                // The noDoubleClickValue sentinel leaves double-click reset off for that slider.
                if (row.doubleClickValue != layout::noDoubleClickValue)
                    slider->setDoubleClickReturnValue (true, row.doubleClickValue);
                edit = std::make_unique<SliderEdit> (*slider, parameter, row.parameter);
            }
            else if (auto* menu = dynamic_cast<ComboBoxCustom*> (&component))
            {
                edit = std::make_unique<MenuEdit> (*menu, parameter, row.parameter);
                // The editor also listens, so a microphone-type pick moves the microphone at once
                // (comboBoxChanged).
                menu->addListener (this);
            }
            else if (auto* button = dynamic_cast<juce::Button*> (&component))
            {
                edit = std::make_unique<ToggleEdit> (*button, parameter, row.parameter);
                // The editor also hears bound buttons, for example the angle switches and the
                // mono/stereo button.
                button->addListener (this);
            }
            break;
        }
        case layout::Bound::microphone:
            edit = std::make_unique<MicrophoneEdit> (part<TarselMicSlider> (row.id), processor.getParameterObject (row.parameter),
                                                     row.parameter, processor.getParameterObject (row.secondParameter),
                                                     row.secondParameter);
            break;
        case layout::Bound::nothing:
        case layout::Bound::activeChannel:
        case layout::Bound::cabinetView:
        case layout::Bound::tunerShown:
        case layout::Bound::tunerMute:
            // Unbound buttons and labels, such as the preset and IR menus, report only to the
            // editor.
            if (auto* button = dynamic_cast<juce::Button*> (&component))
                button->addListener (this);
            else if (auto* label = dynamic_cast<juce::Label*> (&component))
                label->addListener (this);
            break;
        case layout::Bound::inputLevel:
        case layout::Bound::clipIndicator: break;
    }

    const juce::String tooltip (row.tooltip);
    if (edit != nullptr && edit->readout().isNotEmpty())
        readouts.add (*edit, tooltip); // its read-out names it
    else if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component);
             client != nullptr && tooltip.isNotEmpty() && row.kind != Kind::irMenu) // the response display's tip names what plays
        client->setTooltip (tooltip);
    // Rows without an edit hold null here; timerCallback skips them.
    edits[static_cast<size_t> (row.id)] = std::move (edit);
}

//==============================================================================
HalvorinBassAmpAudioProcessorEditor::MicGeometry HalvorinBassAmpAudioProcessorEditor::micGeometry (int micType, bool angled) noexcept
{
    // straight places; an angled microphone sits 15 pixels further out on its side
    static constexpr MicGeometry straight[pictures::numMicrophoneTypes] {
        { 0, 425, 362, 375, 238, 0 }, { 0, 415, 330, 385, 270, 10 }, { 0, 415, 360, 385, 240, 10 },
        { 0, 425, 363, 375, 237, 0 }, { 0, 405, 330, 395, 270, 20 }, { 0, 425, 336, 375, 264, 0 } };
    // The type is clamped to 1..numMicrophoneTypes before becoming a 0-based row, so 0 picks the
    // first row and a larger value picks the last.
    auto g = straight[static_cast<size_t> (juce::jlimit (1, pictures::numMicrophoneTypes, micType) - 1)];
    if (angled)
    {
        g.leftX -= 15;
        g.rightX += 15;
    }
    return g;
}

void HalvorinBassAmpAudioProcessorEditor::updateMicPosition (bool isLeft)
{
    // The menu's selected id is the 1-based microphone type.
    const int micType = part<ComboBoxCustom> (isLeft ? Id::micTypeLeft : Id::micTypeRight).getSelectedId();
    const bool angled = part<juce::Button> (isLeft ? Id::micAngleLeftSwitch : Id::micAngleRightSwitch).getToggleState();
    // With nothing selected (id 0) the microphone keeps its current picture and place.
    if (micType < 1 || micType > pictures::numMicrophoneTypes)
        return;
    auto& mic = part<TarselMicSlider> (isLeft ? Id::micLeft : Id::micRight);
    const auto g = micGeometry (micType, angled);
    // the strips at twice the size are large: decoded only while the window is shown above 100 %
    const auto picture = pictures::micPicture (micType, angled, isLeft);
    // The 1x strips come from the shared MicrophonePictures. The 2x picture is decoded only while
    // micsSharp is set; otherwise an empty image is passed.
    mic.setPicture (micPictures->get (pictures::micIndex (micType, angled, isLeft)), isLeft,
                    micsSharp ? pictures::loadPicture (picture, 2) : juce::Image());
    mic.setBounds (isLeft ? g.leftX : g.rightX, g.y, g.width, g.height);
    // Only the left microphone gets a horizontal offset.
    mic.setGeometry (micHitSize, micHitSize, micHorizontalTravel, micVerticalTravel, isLeft ? g.leftOffset : 0, 0);
}

void HalvorinBassAmpAudioProcessorEditor::updateCabDisplay (bool isLeft)
{
    const float cabOn = valueOf (isLeft ? cabOnA : cabOnB);
    // A cabinet-type value above 0 means a miked cabinet: the microphone controls show and the DI
    // slider background hides. At 0 it is the other way round.
    const bool microphone = valueOf (isLeft ? cabTypeA : cabTypeB) > 0.0f;
    static constexpr Id microphoneRow[2][4] { { Id::micTypeLeftBG, Id::cabLeftPointer, Id::micLeftPointer, Id::micAngleLeftSwitch },
                                              { Id::micTypeRightBG, Id::cabRightPointer, Id::micRightPointer, Id::micAngleRightSwitch } };
    for (const auto id : microphoneRow[isLeft ? 0 : 1])
        getPart (id).setVisible (microphone);
    // The microphone itself also needs its cabinet switched on.
    getPart (isLeft ? Id::micLeft : Id::micRight).setVisible (microphone && cabOn > 0.0f);
    getPart (isLeft ? Id::diSliderLeftBG : Id::diSliderRightBG).setVisible (! microphone);
    // The picture depends on both channels' settings, so it is checked again after either side
    // changes.
    updateCabinetPicture();
}

void HalvorinBassAmpAudioProcessorEditor::updateCabinetPicture()
{
    // channel A's cabinet, or B's while A is off; the one-speaker cabinet keeps its
    // speaker under the microphone of the channel it shows
    const bool followB = valueOf (cabOnA) <= 0.0f;
    // The normalised type maps to a menu item id the same way the menu shows it. For example, with
    // 3 items, 0.5 → id 2.
    const int item = MenuEdit::itemIdFor (valueOf (followB ? cabTypeB : cabTypeA), static_cast<int> (std::size (layout::cabinetItems)));
    const auto picture = pictures::cabinetPicture (item);
    const bool mirrored = followB && picture == Picture::cabinet1x12;
    // When neither the picture nor the mirroring changed, nothing is reloaded or repainted.
    if (picture == shownCabinet && mirrored == content.cabinetMirrored)
        return;
    shownCabinet = picture;
    content.cabinet = picture1x (picture);
    content.cabinet2x = picture2x (picture);
    content.cabinetMirrored = mirrored;
    content.repaint();
}

void HalvorinBassAmpAudioProcessorEditor::updateMicMode()
{
    // A cabIrType value above 0 is stereo and shows the stereo slider background.
    const bool stereo = valueOf (cabIrType) > 0.0f;
    getPart (Id::cabMicMonoSliderBG).setVisible (! stereo);
    getPart (Id::cabMicStereoSliderBG).setVisible (stereo);
}

void HalvorinBassAmpAudioProcessorEditor::showChannel (bool channelB)
{
    // Set without notification, so buttonClicked does not select the channel a second time.
    part<juce::Button> (Id::presetABSwitch).setToggleState (channelB, juce::dontSendNotification);
    const auto copy = channelB ? Picture::copyBToA : Picture::copyAToB;
    // The copy button shows the direction away from the shown channel: B shows copy B to A.
    part<Tarsel2StateKickButton> (Id::presetCopyButton).setPicture (picture1x (copy), picture2x (copy));
}

void HalvorinBassAmpAudioProcessorEditor::showPresetName()
{
    auto& menu = part<TarselHalvorinPresetMenu> (Id::presetMenu);
    menu.setCurrentFile (processor.getPresetPath());
    presetDocumentPath.clear(); // read the file again: the change may have been a save
    showWhetherEdited();
}

void HalvorinBassAmpAudioProcessorEditor::showWhetherEdited()
{
    auto& menu = part<TarselHalvorinPresetMenu> (Id::presetMenu);
    const auto path = menu.getCurrentFilePath();
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return; // no file to compare with: the name shows as the menu found it
    // the file is read again when the name changes or the file was written since (a save
    // within the same second as the last read counts: the time is taken in nanoseconds)
    std::error_code error;
    // The stamp joins the path and the write time. A change in either one makes the file be read
    // again.
    const auto written = std::filesystem::last_write_time (path.toStdString(), error);
    const auto stamp = path + "|" + juce::String (static_cast<juce::int64> (written.time_since_epoch().count()));
    if (stamp != presetDocumentPath)
    {
        presetDocumentPath = stamp;
        // When the file cannot be read, presetDocument is null and the edited mark is left as it
        // is.
        presetDocument = PresetLibrary::readPresetFile (juce::File (path));
    }
    if (presetDocument != nullptr)
        menu.showEdited (processor.differsFromPreset (std::make_unique<juce::XmlElement> (*presetDocument)));
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& requests = processor.getRefreshFlags();
    // Compares the clicked button with the part of a given id.
    const auto is = [this, button] (Id id) { return button == &getPart (id); };

    if (is (Id::presetABSwitch))
    {
        const bool channelB = button->getToggleState();
        // After the channel switch, the preset and IR menus read their paths again, since these
        // come from the processor for the active channel.
        processor.selectChannel (channelB ? 1 : 0);
        part<TarselHalvorinPresetMenu> (Id::presetMenu).setCurrentFile (processor.getPresetPath());
        showChannel (channelB);
        part<TarselIrMenu> (Id::irMenu).setFilePath (processor.getIrPath());
    }
    else if (is (Id::presetCopyButton))
    {
        // Copies from the shown channel to the other: with B shown, from is 1 and to is 0.
        const int from = part<juce::Button> (Id::presetABSwitch).getToggleState() ? 1 : 0;
        processor.copyChannel (from, 1 - from);
    }
    else if (is (Id::fileButton))
        menuActions->showOptionMenu (*button);
    else if (is (Id::presetDecButton) || is (Id::presetIncButton))
        menuActions->stepPreset (is (Id::presetDecButton) ? -1 : 1);
    else if (is (Id::irDecButton) || is (Id::irIncButton))
        menuActions->stepIr (is (Id::irDecButton) ? -1 : 1);
    else if (is (Id::irLoadButton))
        menuActions->openIrBrowser();
    else if (is (Id::irUnloadButton))
        menuActions->unloadIr();
    else if (is (Id::tarselLogoButton))
    {
        auto& about = part<TarselSplashScreen> (Id::aboutBox);
        about.setVersionText (TarselSplashScreen::versionLine());
        about.show();
    }
    else if (is (Id::cabViewSwitch))
    {
        // The open state is stored in the processor, which the constructor reads when a window
        // opens.
        processor.setCabinetViewOpen (button->getToggleState());
        getPart (Id::cabContainer).setVisible (button->getToggleState());
    }
    else if (is (Id::tunerButton))
        showTuner (button->getToggleState());
    else if (is (Id::tunerMuteSwitch))
        processor.setMutedWhileTuning (button->getToggleState());
    else if (is (Id::tunerReferenceDown) || is (Id::tunerReferenceUp))
        stepTunerReference (is (Id::tunerReferenceDown) ? -1 : 1);
    else if (is (Id::micAngleLeftSwitch) || is (Id::micAngleRightSwitch))
        updateMicPosition (is (Id::micAngleLeftSwitch));
    else if (is (Id::monoStereoButton))
        requests.cabinetModeChanged.store (true);
    else
    {
        // step changes the selection without notification, so comboBoxChanged does not run. For
        // microphone menus the raised flag makes the next tick move the picture.
        for (const auto& step : menuSteps)
            if (is (step.button))
            {
                menuEditOf (step.menu).step (step.direction);
                if (step.menu == Id::micTypeLeft || step.menu == Id::micTypeRight)
                    (step.menu == Id::micTypeLeft ? requests.micAChanged : requests.micBChanged).store (true);
            }
    }
}

void HalvorinBassAmpAudioProcessorEditor::comboBoxChanged (ComboBoxCustom* box)
{
    // A microphone type picked in the menu moves the microphone picture at once.
    if (box == &getPart (Id::micTypeLeft) || box == &getPart (Id::micTypeRight))
        updateMicPosition (box == &getPart (Id::micTypeLeft));
}

void HalvorinBassAmpAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    // The preset and IR menus report here as labels when a name is chosen.
    if (label == &getPart (Id::presetMenu))
        menuActions->presetChosenFromMenu();
    else if (label == &getPart (Id::irMenu))
        menuActions->irChosenFromMenu();
}

void HalvorinBassAmpAudioProcessorEditor::showTuner (bool open)
{
    // The processor is told first; the destructor's call shows that setTunerShown(false) stops the
    // tuner.
    processor.setTunerShown (open);
    part<juce::Button> (Id::tunerButton).setToggleState (open, juce::dontSendNotification);
    auto& panel = part<TunerPanel> (Id::tunerPanel);
    if (open)
    {
        panel.showReading (processor.getTunerReading());
        showTunerSettings();
        // A timer that has slowed to its resting pace is put back to the quick pace now, rather
        // than on the next tick.
        if (getTimerInterval() != timerPeriodMs && isTimerRunning())
            startTimer (timerPeriodMs);
    }
    panel.setVisible (open);
}

void HalvorinBassAmpAudioProcessorEditor::showTunerSettings()
{
    // a restored host state may bring other settings while the panel is open
    part<juce::Button> (Id::tunerMuteSwitch).setToggleState (processor.isMutedWhileTuning(), juce::dontSendNotification);
    part<TunerPanel> (Id::tunerPanel).showReferenceHz (processor.getTunerReferenceHz());
}

void HalvorinBassAmpAudioProcessorEditor::stepTunerReference (int direction)
{
    // whole hertz: a reference between two (from a state) steps to the next whole one
    const double hz = processor.getTunerReferenceHz();
    // Example: 440 steps up to 441 and down to 439. 440.5 steps up to floor(441.5) = 441 and down
    // to ceil(439.5) = 440.
    const double next = direction > 0 ? std::floor (hz + 1.0) : std::ceil (hz - 1.0);
    processor.setTunerReferenceHz (next);
    // The display then shows whatever value the processor holds after the set.
    showTunerSettings();
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::mouseMove (const juce::MouseEvent&)
{
    // The time of the last move is for timerCallback's rest check. The tooltip window is created
    // only on the first move and is attached to the content.
    lastPointerMoveMs = juce::Time::getMillisecondCounter();
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (&content);
}

// Entering a component counts as a move, so tips can come back without the pointer moving.
void HalvorinBassAmpAudioProcessorEditor::mouseEnter (const juce::MouseEvent& e) { mouseMove (e); }

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::timerCallback()
{
    const float inputLevel = processor.getInputLevel(), clip = processor.getClipIndicator();
    part<TarselImage> (Id::inputMeter).setValue (inputLevel);
    part<TarselImage> (Id::clipLed).setValue (clip);
    // Any signal on the meters counts as activity and keeps the quick pace.
    bool active = inputLevel > 0.0f || clip > 0.0f;

    // the tips go once the pointer has left the window, or has rested a while without a tip showing
    if (tooltips != nullptr
        && (! isMouseOverOrDragging (true)
            || (! tooltips->isVisible() && juce::Time::getMillisecondCounter() - lastPointerMoveMs > tooltipRestMs)))
        tooltips.reset();

    // Each request is read and cleared in one step: one raised while this tick runs
    // stays raised for the next. The processor raises the cabinet and microphone
    // requests just after the general one, so each is taken on its own, not only on a
    // tick that also saw a parameter change.
    auto& requests = processor.getRefreshFlags();
    const auto taken = [&active] (std::atomic<bool>& request)
    {
        const bool raised = request.exchange (false);
        active = active || raised;
        return raised;
    };
    const bool parametersChanged = taken (requests.parametersChanged);
    if (parametersChanged)
    {
        // Every edit re-reads its parameter, then the read-outs are redrawn from the refreshed
        // controls.
        for (auto& edit : edits)
            if (edit != nullptr)
                edit->refresh();
        readouts.refresh();
    }
    if (taken (requests.cabinetModeChanged))
        updateMicMode();
    const bool cabinetAChanged = taken (requests.cabinetAChanged);
    const bool cabinetBChanged = taken (requests.cabinetBChanged);
    if (cabinetAChanged)
        updateCabDisplay (true);
    if (cabinetBChanged)
        updateCabDisplay (false);
    if (cabinetAChanged || cabinetBChanged)
        part<TarselIrMenu> (Id::irMenu).refreshResponse(); // whether the built-in cabinet plays before the response
    if (taken (requests.micAChanged))
        updateMicPosition (true);
    if (taken (requests.micBChanged))
        updateMicPosition (false);
    if (taken (requests.channelChanged))
        showChannel (processor.getActiveChannel() != 0);
    if (taken (requests.irPathChanged))
    {
        // the editor showed a response it assigned itself already; its state (loading,
        // loaded, refused) is read again all the same
        if (! skipRefresh)
            part<TarselIrMenu> (Id::irMenu).setFilePath (processor.getIrPath());
        else
            part<TarselIrMenu> (Id::irMenu).refreshResponse();
        // The flag covers only one path change: the first one after the editor's own assignment.
        skipRefresh = false;
    }
    if (taken (requests.presetNameChanged))
    {
        // A new preset restarts the count, so the three re-reads begin again.
        presetNameRefresh = true;
        presetNameRefreshTicks = 0;
    }
    else if (parametersChanged && ! presetNameRefresh)
    {
        // the mark says whether the settings differ from the preset, not whether anything moved
        showWhetherEdited();
    }

    // the name is read again on three ticks after a preset change, as the host may
    // finish applying it in between
    if (presetNameRefresh)
    {
        // Ticks 0, 1 and 2 show the name; on the fourth tick the re-reading stops.
        if (presetNameRefreshTicks > 2)
            presetNameRefresh = false;
        else
        {
            showPresetName();
            ++presetNameRefreshTicks;
        }
    }

    // a restored host state may bring another size
    if (processor.getEditorScalePercent() != shownScalePercent)
        setScale (processor.getEditorScalePercent() / 100.0);

    // an open tuner follows the string at the quick pace
    if (isTunerOpen())
    {
        part<TunerPanel> (Id::tunerPanel).showReading (processor.getTunerReading());
        showTunerSettings();
        active = true;
    }

    active = active || presetNameRefresh;
    // Any activity resets the count. After quietTicksBeforeResting quiet ticks in a row, the timer
    // runs at the resting period.
    quietTicks = active ? 0 : quietTicks + 1;
    const int period = quietTicks >= quietTicksBeforeResting ? restingTimerPeriodMs : timerPeriodMs;
    // The timer is restarted only when the period changes, since startTimer restarts the
    // countdown.
    if (getTimerInterval() != period)
        startTimer (period);
}

//==============================================================================
void HalvorinBassAmpAudioProcessorEditor::setScale (double newScale)
{
    // The scale is clamped between 75 % and the largest percent the current screen allows.
    newScale = juce::jlimit (editorscale::minimumPercent / 100.0, constrainer.getLargestPercent() / 100.0, newScale);
    setSize (juce::roundToInt (windowWidth * newScale), juce::roundToInt (windowHeight * newScale));
}

void HalvorinBassAmpAudioProcessorEditor::parentHierarchyChanged()
{
    // This runs when the editor is placed in a window or that window changes, so the largest size
    // is recomputed then.
    fitToScreen();
}

void HalvorinBassAmpAudioProcessorEditor::fitToScreen()
{
    // only a window on a screen has one to fit; offscreen (snapshots, tests) any size goes
    auto* peer = getPeer();
    if (peer == nullptr)
        return;
    // The top-level component may be a host's window or the standalone application's, with bars
    // around the editor.
    auto& topLevel = *getTopLevelComponent();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (topLevel.getScreenBounds());
    if (display == nullptr)
        return;
    // what surrounds the editor in its window (the application's bars), and the title bar
    const auto own = topLevel.getLocalArea (this, getLocalBounds());
    // a window manager may not have told the title bar's size yet: none counted then
    const auto titleBar = peer->getFrameSizeIfPresent();
    auto frame = titleBar ? *titleBar : juce::BorderSize<int>();
    // The title bar's border is grown by the space between the editor and each edge of its
    // top-level window.
    frame.setLeft (frame.getLeft() + own.getX());
    frame.setTop (frame.getTop() + own.getY());
    frame.setRight (frame.getRight() + topLevel.getWidth() - own.getRight());
    frame.setBottom (frame.getBottom() + topLevel.getHeight() - own.getBottom());
    constrainer.setLargestPercent (editorscale::largestFittingPercent (display->userArea, frame));
    // The window shrinks only when it is too large for the screen; a smaller window keeps its
    // size.
    if (getWidth() > windowWidth * constrainer.getLargestPercent() / 100)
        setScale (constrainer.getLargestPercent() / 100.0);
}

void HalvorinBassAmpAudioProcessorEditor::resized()
{
    // Only the width sets the scale; the constrainer's fixed ratio keeps the height matching.
    scale = static_cast<double> (getWidth()) / windowWidth;
    content.setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    // The percent is rounded and limited, so a scale of 1.234 is stored as 123.
    shownScalePercent = editorscale::limitPercent (juce::roundToInt (scale * 100.0));
    // The processor keeps the percent, which the constructor and timerCallback read back.
    processor.setEditorScalePercent (shownScalePercent);

    const bool sharp = scale > 1.0;
    // The parts check covers resized calls made before the microphone rows exist. The pictures are
    // reloaded only when the scale crosses 100 %.
    if (sharp != micsSharp && parts[static_cast<size_t> (Id::micLeft)] != nullptr)
    {
        micsSharp = sharp;
        updateMicPosition (true);
        updateMicPosition (false);
    }
}

} // namespace halvorin
