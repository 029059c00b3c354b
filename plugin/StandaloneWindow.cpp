/*
 * Builds the standalone application's window around the framework's plug-in holder, which owns the
 * device manager, the processor and the input mute. The constructor adds the extra device types,
 * writes any command-line choice into the stored setup, opens the devices, builds the content and
 * places the window. Content puts the editor under a mute strip and sizes itself to the editor,
 * while Constrainer sends window resizes through the editor's constraints. SettingsPanel and
 * FirstRunNotice make up the settings dialog, whose answer clears the first-run flag. Device and
 * mute changes are written to the settings file as they happen.
 */
#include "StandaloneWindow.h"

#include "editor/EditorPictures.h"
#include "editor/dialogs/TarselAlertComponent.h"
#include "editor/widgets/Tarsel2StateKickButton.h"

namespace halvorin::standalone
{
namespace
{
    // the keys the framework's plug-in holder keeps its part of the settings under
    constexpr const char* audioSetupKey = "audioSetup";
    constexpr const char* muteKey = "shouldMuteInput";
    // set once the first run's explanation has been answered
    constexpr const char* explainedKey = "audioSettingsExplained";

    const juce::Colour stripColour { 0xff1c1c1e };
    const juce::Colour amberText { 0xffe8a33d };

    /** The framework's holder opens the devices while it is built, before JACK can join
        its device manager: it is built on a stand-in setup that names no device (so
        nothing opens twice), then handed the real settings. */
    std::unique_ptr<juce::StandalonePluginHolder> createHolder (juce::PropertiesFile& settings)
    {
        // standIn is destroyed when this function returns, so the holder must be switched to the
        // real settings before that.
        juce::PropertySet standIn;
        juce::XmlElement noDevice ("DEVICESETUP");
        noDevice.setAttribute ("audioInputDeviceName", juce::String());
        noDevice.setAttribute ("audioOutputDeviceName", juce::String());
        standIn.setValue (audioSetupKey, &noDevice);
        // false asks the holder to let this window handle the settings dialog and mute.
        auto holder = std::make_unique<juce::StandalonePluginHolder> (&standIn, false);
        holder->settings.setNonOwned (&settings);
        return holder;
    }
} // namespace

//==============================================================================
/** Says the input is muted, with one click to unmute and one to the settings. */
class StandaloneWindow::MuteStrip final : public juce::Component
{
public:
    static constexpr int height = 30;

    MuteStrip (juce::Value& muted, std::function<void()> openSettings)
    {
        setOpaque (true);
        message.setText ("Input muted, so that a microphone and speakers cannot feed back.", juce::dontSendNotification);
        message.setColour (juce::Label::textColourId, amberText);
        // The reference is held, so the Value must outlive the strip; Content passes the holder's
        // own mute Value.
        unmuteButton.onClick = [&muted] { muted.setValue (false); };
        settingsButton.onClick = std::move (openSettings);
        addAndMakeVisible (message);
        addAndMakeVisible (unmuteButton);
        addAndMakeVisible (settingsButton);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (stripColour);
        g.setColour (amberText.withAlpha (0.6f));
        g.fillRect (getLocalBounds().removeFromBottom (1));
    }

    void resized() override
    {
        // Buttons are laid out from the right. For a 600-pixel strip, r is 590 wide: Settings
        // takes 80, the gap 6 and Unmute 80, so the message gets 424.
        auto r = getLocalBounds().reduced (5, 4);
        settingsButton.setBounds (r.removeFromRight (80));
        r.removeFromRight (6);
        unmuteButton.setBounds (r.removeFromRight (80));
        message.setBounds (r);
    }

private:
    juce::Label message;
    juce::TextButton unmuteButton { "Unmute" }, settingsButton { "Settings..." };
};

//==============================================================================
/** The first run's explanation, on the window's dialog plate: OK unmutes, CANCEL keeps
    the input muted; either puts the plate away for good. */
class StandaloneWindow::FirstRunNotice final : public juce::Component
{
public:
    FirstRunNotice (std::function<void (bool unmute)> answeredIn) : answered (std::move (answeredIn))
    {
        background = pictures::loadPicture (pictures::Picture::dialogBackground, 1);
        icon = pictures::loadPicture (pictures::Picture::smileIcon, 1);
        // The notice takes the alert's size, so the fixed text and button positions below line up
        // with its background picture.
        setSize (TarselAlertComponent::dialogWidth, TarselAlertComponent::dialogHeight);

        text.setText ("Pick your interface's input and your headphones below, then press OK to hear the amp.\n"
                      "Until then the input stays muted, so that built-in microphones and speakers cannot make "
                      "a feedback loop. CANCEL keeps it muted.",
                      juce::dontSendNotification);
        text.setJustificationType (juce::Justification::centred);
        text.setColour (juce::Label::textColourId, juce::Colours::black);
        text.setBounds (30, 56, 426, 88);
        addAndMakeVisible (text);

        for (auto* button : { &okButton, &cancelButton })
            addAndMakeVisible (button);
        okButton.setPicture (pictures::loadPicture (pictures::Picture::buttonOk, 1), pictures::loadPicture (pictures::Picture::buttonOk, 2));
        cancelButton.setPicture (pictures::loadPicture (pictures::Picture::buttonCancel, 1),
                                 pictures::loadPicture (pictures::Picture::buttonCancel, 2));
        // the alert's two-button places
        okButton.setBounds (129, 154, 108, 30);
        cancelButton.setBounds (248, 154, 108, 30);
        okButton.onClick = [this] { answered (true); };
        cancelButton.onClick = [this] { answered (false); };
    }

    void paint (juce::Graphics& g) override
    {
        // The background is stretched over the whole notice.
        g.drawImage (background, getLocalBounds().toFloat());
        if (icon.isValid())
            g.drawImageAt (icon, getWidth() / 2 - icon.getWidth() / 2, 12);
    }

private:
    std::function<void (bool)> answered;
    juce::Image background, icon;
    juce::Label text;
    Tarsel2StateKickButton okButton { "OK" }, cancelButton { "CANCEL" };
};

//==============================================================================
/** The audio settings: the first run's explanation, the mute, the devices, and the
    round-trip latency of what is chosen. */
class StandaloneWindow::SettingsPanel final : public juce::Component,
                                               private juce::Timer,
                                               private juce::Value::Listener
{
public:
    static constexpr int width = 520;

    SettingsPanel (juce::StandalonePluginHolder& holderIn, bool explain, std::function<void (bool)> explained)
        : holder (holderIn),
          selector (holderIn.deviceManager, 0, holderIn.getNumInputChannels(), 0, holderIn.getNumOutputChannels(),
                    false, false, true, false)
    {
        setOpaque (true);
        if (explain)
        {
            // Answering hides the notice, not deletes it, because this lambda is running inside
            // the notice's own button. The layout is then redone so the mute row and devices move
            // up into its place.
            notice = std::make_unique<FirstRunNotice> ([this, explained] (bool unmute) {
                if (unmute)
                    muted.setValue (false);
                notice->setVisible (false);
                explained (unmute);
                layOut();
            });
            addAndMakeVisible (*notice);
        }
        // The panel shares the holder's mute Value, so the strip, the options and this panel all
        // show the same state.
        muted.referTo (holder.getMuteInputValue());
        muted.addListener (this);
        muteButton.onClick = [this] { muted.setValue (! static_cast<bool> (muted.getValue())); };
        addAndMakeVisible (muteState);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (selector);
        latency.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (latency);
        showMute();
        showLatency();
        layOut();
        startTimer (500); // the device and the plug-in may change their latency at any time
    }

    void paint (juce::Graphics& g) override { g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)); }

    void childBoundsChanged (juce::Component* child) override
    {
        // The selector changes its own height when another device or system is picked. The flag
        // stops this handler from running again while layOut itself sets the selector's bounds.
        if (child == &selector && ! layingOut)
            layOut();
    }

private:
    void layOut()
    {
        // The flag is cleared when this function returns, even if it returns early.
        const juce::ScopedValueSetter<bool> busy (layingOut, true);
        int y = 10;
        // Stacked from the top: notice, mute row, selector, latency line. The panel's height
        // follows from whatever the selector currently needs.
        if (notice != nullptr && notice->isVisible())
        {
            notice->setTopLeftPosition ((width - notice->getWidth()) / 2, y);
            y = notice->getBottom() + 10;
        }
        muteState.setBounds (16, y, 300, 26);
        muteButton.setBounds (width - 16 - 130, y, 130, 26);
        y += 36;
        // Before the selector has laid itself out its height is zero; 360 is used until it reports
        // one.
        selector.setBounds (0, y, width, selector.getHeight() > 0 ? selector.getHeight() : 360);
        y = selector.getBottom() + 6;
        latency.setBounds (16, y, width - 32, 24);
        setSize (width, latency.getBottom() + 12);
    }

    void showMute()
    {
        const bool isMuted = muted.getValue();
        muteState.setText (isMuted ? "Input muted" : "Input live", juce::dontSendNotification);
        muteState.setColour (juce::Label::textColourId, isMuted ? amberText : juce::Colours::lightgreen);
        muteButton.setButtonText (isMuted ? "Unmute input" : "Mute input");
    }

    void showLatency()
    {
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        // The plug-in's latency counts as 0 while the holder has no processor.
        const auto text = device != nullptr && device->isOpen()
                              ? describeLatency (roundTripLatency (*device, holder.processor != nullptr ? holder.processor->getLatencySamples() : 0))
                              : juce::String ("No audio device is open.");
        // Comparing first avoids repainting the label every half second when nothing has changed.
        if (text != latency.getText())
            latency.setText (text, juce::dontSendNotification);
    }

    void timerCallback() override { showLatency(); }
    void valueChanged (juce::Value&) override { showMute(); }

    juce::StandalonePluginHolder& holder;
    std::unique_ptr<FirstRunNotice> notice;
    juce::Value muted;
    juce::Label muteState;
    juce::TextButton muteButton;
    juce::AudioDeviceSelectorComponent selector;
    juce::Label latency;
    bool layingOut = false;
};

//==============================================================================
/** The plug-in's window, the mute strip above it while the input is muted, and the
    alert that says when the devices could not be opened. Follows the editor's size. */
class StandaloneWindow::Content final : public juce::Component,
                                        private juce::ComponentListener,
                                        private juce::Value::Listener
{
public:
    Content (StandaloneWindow& ownerIn)
        : owner (ownerIn),
          strip (owner.holder->getMuteInputValue(), [this] { owner.showAudioSettings(); })
    {
        auto& processor = *owner.holder->processor;
        // A processor without its own editor gets the framework's generic parameter editor.
        editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded() : new juce::GenericAudioProcessorEditor (processor));
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        // Strip and alert start hidden; the mute state and showProblem decide when they appear.
        addChildComponent (strip);
        addChildComponent (alert);
        muted.referTo (owner.holder->getMuteInputValue());
        muted.addListener (this);
        strip.setVisible (showsStrip());
        followEditor();
    }

    ~Content() override
    {
        editor->removeComponentListener (this);
        // The editor is deleted only after this, when the unique_ptr member is destroyed, so the
        // processor is told first.
        owner.holder->processor->editorBeingDeleted (editor.get());
    }

    void showProblem (const juce::String& message)
    {
        alert.setMessage (message);
        alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        // Lays out again so the alert is centred in the current size.
        resized();
    }

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    int stripHeight() const noexcept { return showsStrip() ? MuteStrip::height : 0; }

    void resized() override
    {
        auto r = getLocalBounds();
        if (showsStrip())
            strip.setBounds (r.removeFromTop (MuteStrip::height));
        // A resize that came from the window, for example a user drag, gives the editor the area
        // below the strip. The area is converted into the editor's own coordinates so that a
        // scaled editor still fills it. A resize that came from the editor is left alone.
        if (! followingEditor)
            editor->setBounds (editor->getLocalArea (this, r.toFloat()).withPosition (r.getTopLeft().toFloat()).toNearestInt());
        alert.setCentrePosition (getLocalBounds().getCentre());
    }

private:
    // The strip appears only when the input is muted and the holder reports the processor could
    // feed back.
    bool showsStrip() const noexcept { return owner.holder->getProcessorHasPotentialFeedbackLoop() && static_cast<bool> (muted.getValue()); }

    void followEditor()
    {
        // While this flag is set, resized leaves the editor alone, so the editor's new size is not
        // pushed back onto it.
        const juce::ScopedValueSetter<bool> busy (followingEditor, true);
        const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
        editor->setTopLeftPosition (0, stripHeight());
        // The editor's area converted into this component's coordinates, plus the strip. For
        // example, a 600x400 editor with the strip shown gives content of 600x430.
        setSize (area.getWidth(), area.getHeight() + stripHeight());
    }

    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Only when the editor changes its own size; changes the window made are already being
        // handled.
        if (wasResized && ! followingEditor)
            followEditor();
    }

    void valueChanged (juce::Value&) override
    {
        // Muting or unmuting moves the editor down or up by the strip's height, and the window
        // grows or shrinks to match.
        strip.setVisible (showsStrip());
        followEditor();
        resized();
    }

    StandaloneWindow& owner;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    MuteStrip strip;
    TarselAlertComponent alert;
    juce::Value muted;
    bool followingEditor = false;
};

//==============================================================================
/** Sizes the window's user (or window manager) asks for go through the editor's own
    constraints, with the window's frame and the mute strip around them. */
class StandaloneWindow::Constrainer final : public juce::ComponentBoundsConstrainer
{
public:
    explicit Constrainer (StandaloneWindow& ownerIn) : owner (ownerIn) {}

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                      bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight) override
    {
        auto* content = owner.getContent();
        // Without an editor constrainer, or while the content is cleared, the base class's own
        // limits apply.
        auto* inner = content != nullptr && content->getEditor() != nullptr ? content->getEditor()->getConstrainer() : nullptr;
        if (inner == nullptr)
        {
            ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
            return;
        }
        // The border collects everything between the window's edge and the editor: content border,
        // native frame if present, and the strip. For example, 30 pixels of title bar and a
        // 30-pixel strip turn an 800x660 request into 800x600 for the editor. If the editor limits
        // that to 800x500, the window becomes 800x560.
        auto border = owner.getContentComponentBorder();
        if (auto* peer = owner.getPeer())
            if (const auto frame = peer->getFrameSizeIfPresent())
                border = border.addedTo (*frame);
        border = border.addedTo (juce::BorderSize<int> (content->stripHeight(), 0, 0, 0));

        const auto requested = bounds;
        border.subtractFrom (bounds);
        inner->checkBounds (bounds, border.subtractedFrom (previous), limits, stretchingTop, stretchingLeft, stretchingBottom, stretchingRight);
        border.addTo (bounds);
        // The editor's constrainer may move the rectangle, so the requested position is put back.
        bounds = bounds.withPosition (requested.getPosition());
        // the edge held still stays where it was
        if (stretchingTop && ! stretchingBottom)
            bounds = bounds.withBottomY (previous.getBottom());
        if (stretchingLeft && ! stretchingRight)
            bounds = bounds.withRightX (previous.getRight());
    }

private:
    StandaloneWindow& owner;
};

//==============================================================================
StandaloneWindow::StandaloneWindow (juce::PropertiesFile& settingsIn, const DeviceChoice& choice)
    : juce::DocumentWindow (juce::CharPointer_UTF8 (JucePlugin_Name),
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      settings (settingsIn),
      holder (createHolder (settingsIn)),
      constrainer (std::make_unique<Constrainer> (*this))
{
    auto& devices = holder->deviceManager;
    // Added before any device opens, so that a stored or chosen JACK setup can be found.
    addDeviceTypes (devices);

    auto stored = settings.getXmlValue (audioSetupKey);
    // The explanation is shown only when there is no stored setup, no choice on the command line,
    // and it has never been answered.
    firstRun = stored == nullptr && choice.isEmpty() && ! settings.getBoolValue (explainedKey, false);
    if (! choice.isEmpty())
    {
        // kept as a choice made in the settings would be
        stored = applyChoice (devices, stored.get(), choice);
        settings.setValue (audioSetupKey, stored.get());
    }
    // With no stored mute, the input starts muted.
    holder->getMuteInputValue().setValue (settings.getBoolValue (muteKey, true));
    // The plug-in's state is loaded before the devices open and audio starts.
    holder->reloadPluginState();
    deviceProblem = openDevices (devices, holder->getNumInputChannels(), holder->getNumOutputChannels(), stored.get());

    setConstrainer (constrainer.get());
    // false keeps the title-bar buttons on the right, leaving the left end for the options button.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    Component::addAndMakeVisible (optionsButton);
    optionsButton.setTriggeredOnMouseDown (true);
    optionsButton.onClick = [this] { showOptionsMenu(); };
    // The content has to exist before positioning, because the window takes its size from it.
    setContent();

    // -100000 marks a position that was never saved. A saved one is clamped into the display's
    // user area: with an area 0 to 1920 wide and an 800-wide window, x 1500 becomes 1120. A window
    // wider than the area is pinned to its left edge.
    const int x = settings.getIntValue ("windowX", -100000), y = settings.getIntValue ("windowY", -100000);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (x != -100000 && y != -100000)
    {
        const auto limits = displays.getDisplayForRect ({ x, y, getWidth(), getHeight() })->userArea;
        setTopLeftPosition (juce::jlimit (limits.getX(), juce::jmax (limits.getX(), limits.getRight() - getWidth()), x),
                            juce::jlimit (limits.getY(), juce::jmax (limits.getY(), limits.getBottom() - getHeight()), y));
    }
    else
    {
        centreWithSize (getWidth(), getHeight());
    }
    // false: a resizable editor is sized from the window's border, not from a corner resizer.
    setResizable (getContent()->getEditor()->isResizable(), false);

    devices.addChangeListener (this);
    holder->getMuteInputValue().addListener (this);
    // Writes the setup just opened, including any command-line choice, together with the plug-in
    // state.
    saveState();

    // When the devices fail, the alert is shown instead of the settings. firstRun stays set, so
    // the explanation still appears the first time the settings are opened.
    if (deviceProblem.isNotEmpty())
        getContent()->showProblem (deviceProblem);
    else if (firstRun)
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<StandaloneWindow> (this)] {
            // The call runs after the constructor has returned; the SafePointer guards against the
            // window being deleted first.
            if (safe != nullptr)
                safe->showAudioSettings();
        });
}

StandaloneWindow::~StandaloneWindow()
{
    // The listeners are removed first, so tearing things down below does not trigger more saves
    // through them.
    holder->deviceManager.removeChangeListener (this);
    holder->getMuteInputValue().removeListener (this);
    if (settingsWindow != nullptr)
        delete settingsWindow.getComponent();
    settings.setValue ("windowX", getX());
    settings.setValue ("windowY", getY());
    holder->savePluginState();
    holder->stopPlaying();
    // The content, and with it the editor, is destroyed while the processor still exists.
    clearContentComponent();
    holder = nullptr; // saves the device setup and the mute as it goes
}

juce::AudioProcessor* StandaloneWindow::getAudioProcessor() const noexcept { return holder->processor.get(); }

// Null while there is no content or it is of another type, such as during a reset.
StandaloneWindow::Content* StandaloneWindow::getContent() const noexcept { return dynamic_cast<Content*> (getContentComponent()); }

void StandaloneWindow::setContent()
{
    setContentOwned (new Content (*this), true);
}

void StandaloneWindow::saveState()
{
    holder->saveAudioDeviceState();
    holder->savePluginState();
    settings.saveIfNeeded();
}

void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The device manager broadcasts every change of device or setup; saveAudioDeviceState writes
    // the mute along with the setup.
    holder->saveAudioDeviceState();
    settings.saveIfNeeded();
}

void StandaloneWindow::valueChanged (juce::Value&)
{
    holder->saveAudioDeviceState();
    settings.saveIfNeeded();
}

void StandaloneWindow::showAudioSettings()
{
    // At most one settings dialog at a time; the SafePointer becomes null once the dialog is
    // deleted.
    if (settingsWindow != nullptr)
    {
        settingsWindow->toFront (true);
        return;
    }
    // The panel calls this when the explanation is answered, whichever button is pressed. Storing
    // the flag at once means later opens and later runs skip the explanation.
    auto panel = std::make_unique<SettingsPanel> (*holder, firstRun, [this] (bool) {
        firstRun = false;
        settings.setValue (explainedKey, true);
        settings.saveIfNeeded();
    });
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (panel.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = getBackgroundColour();
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // The dialog is not modal and owns the panel; it is deleted when closed.
    settingsWindow = options.launchAsync();
}

void StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Audio/MIDI Settings...", [this] { showAudioSettings(); });
    menu.addSeparator();
    menu.addItem ("Save current state...", [this] { holder->askUserToSaveState(); });
    menu.addItem ("Load a saved state...", [this] { holder->askUserToLoadState(); });
    menu.addSeparator();
    menu.addItem ("Reset to default state", [this] { resetToDefaultState(); });
    // The menu drops from the options button, which fires on mouse down.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
}

void StandaloneWindow::resetToDefaultState()
{
    // Audio is stopped and the editor removed before the processor they use is deleted.
    holder->stopPlaying();
    clearContentComponent();
    holder->deletePlugin();
    // The plug-in state stored under this key is dropped, so the new plug-in keeps its defaults.
    settings.removeValue ("filterState");
    holder->createPlugin();
    // The new content builds an editor for the new processor before audio starts again.
    setContent();
    holder->startPlaying();
}

void StandaloneWindow::closeButtonPressed()
{
    // Saved here as well as in the destructor, so the state is kept however the quit proceeds.
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    // The button sits inside the title bar at its left end, 4 pixels shorter than the bar at top
    // and bottom.
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

} // namespace halvorin::standalone
