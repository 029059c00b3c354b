#include "TarselNewFolderComponent.h"

#include "editor/EditorPictures.h"

namespace halvorin
{
namespace
{
    constexpr int okTimerMs = 200;
    constexpr int buttonWidth = 108, buttonHeight = 30, buttonTop = 154;
    /** An extension longer than this is no extension worth keeping when a name is cut. */
    constexpr int longestKeptExtension = 16;

    void setButtonPicture (Tarsel2StateKickButton& button, pictures::Picture picture)
    {
        button.setPicture (pictures::loadPicture (picture, 1), pictures::loadPicture (picture, 2));
    }
}

TarselNewFolderComponent::TarselNewFolderComponent (juce::FileBrowserComponent& browserWhoseFolderReceivesIt)
    : TarselModalPanel ("newFolderComponent_"), browser (browserWhoseFolderReceivesIt)
{
    background = pictures::loadPicture (pictures::Picture::dialogBackground, 1);
    setSize (background.isValid() ? background.getWidth() : TarselAlertComponent::dialogWidth,
             background.isValid() ? background.getHeight() : TarselAlertComponent::dialogHeight);

    titleText_.setText ("Please enter the name of the new folder:", juce::dontSendNotification);
    titleText_.setJustificationType (juce::Justification::centred);
    titleText_.setColour (juce::Label::textColourId, juce::Colours::black.withAlpha (static_cast<juce::uint8> (250)));
    titleText_.setInterceptsMouseClicks (false, false);
    // the upper part of the dialog, from a fifth of its height down for three tenths
    titleText_.setBounds (getLocalBounds().getProportion (juce::Rectangle<float> (0.0f, 0.2f, 1.0f, 0.3f)));
    addAndMakeVisible (titleText_);

    textEditor_.setBounds (20, 88, 446, 24);
    textEditor_.setMultiLine (false);
    textEditor_.addListener (this);
    addAndMakeVisible (textEditor_);

    setButtonPicture (okButton, pictures::Picture::buttonOk);
    setButtonPicture (cancelButton, pictures::Picture::buttonCancel);
    okButton.setBounds (129, buttonTop, buttonWidth, buttonHeight);
    cancelButton.setBounds (248, buttonTop, buttonWidth, buttonHeight);
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    alertComponent_.setBounds (0, 0, TarselAlertComponent::dialogWidth, TarselAlertComponent::dialogHeight);
    alertComponent_.setSuspendParent (true);
    addChildComponent (alertComponent_);

    setVisible (false);
}

TarselNewFolderComponent::~TarselNewFolderComponent()
{
    stopTimer();
    textEditor_.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

juce::String TarselNewFolderComponent::makeLegalFolderName (const juce::String& typed)
{
    auto name = typed.removeCharacters ("\"#@,;:<>*^|?\\/");
    const int length = name.length();
    if (length <= maximumNameLength)
        return name;

    const int lastDot = name.lastIndexOfChar ('.');
    const int extensionLength = length - lastDot;
    if (lastDot > 0 && extensionLength <= longestKeptExtension)
        return name.substring (0, maximumNameLength - extensionLength) + name.substring (lastDot);
    return name.substring (0, maximumNameLength);
}

void TarselNewFolderComponent::show()
{
    suspendParentIfNeeded();
    if (! isCurrentlyModal (false))
        enterModalState (false);
    setVisible (true);
    toFront (false);
    textEditor_.selectAll();
    textEditor_.grabKeyboardFocus();
    timerCallback();
    startTimer (okTimerMs);
}

void TarselNewFolderComponent::close()
{
    closeModally();
    stopTimer();
}

void TarselNewFolderComponent::okPressed()
{
    const auto name = makeLegalFolderName (textEditor_.getText());
    if (name.isEmpty())
        return;

    const auto folder = browser.getRoot().getChildFile (name);
    if (folder.exists())
    {
        alertComponent_.setMessage ("The folder name already exist! Try different name.");
        alertComponent_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        return;
    }
    // a name such as ".." resolves outside the browser's folder: never create there
    if (folder.getParentDirectory() != browser.getRoot() || ! folder.createDirectory().wasOk() || ! folder.isDirectory())
    {
        alertComponent_.setMessage ("Couldn't create the folder! Try different name.");
        alertComponent_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        return;
    }
    browser.refresh();
    close();
}

void TarselNewFolderComponent::updateOkButton()
{
    const bool hasText = textEditor_.getText().isNotEmpty();
    okButton.setEnabled (hasText);
    okButton.setAlpha (hasText ? 1.0f : 0.5f);
}

void TarselNewFolderComponent::timerCallback() { updateOkButton(); }

void TarselNewFolderComponent::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat());
}

void TarselNewFolderComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        okPressed();
    else if (button == &cancelButton)
        close();
}

void TarselNewFolderComponent::textEditorReturnKeyPressed (juce::TextEditor&) { okButton.triggerClick(); }

void TarselNewFolderComponent::textEditorEscapeKeyPressed (juce::TextEditor&) { cancelButton.triggerClick(); }

} // namespace halvorin
