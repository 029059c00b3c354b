/*
 * Prompts for a folder name and makes that folder inside the browser's current folder. A 200 ms
 * timer keeps OK enabled only while text is typed. OK checks the name in turn against the
 * library's naming rule, an existing entry, the allowed root and the creation itself, and reports
 * the first problem through its own alert. Because that alert has suspend-parent on, it takes the
 * modal state from the prompt and returns it on close, leaving the prompt modal again. A created
 * folder refreshes the browser and closes the prompt.
 */
#include "TarselNewFolderComponent.h"

#include "editor/EditorPictures.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{
namespace
{
    constexpr int okTimerMs = 200;
    constexpr int buttonWidth = 108, buttonHeight = 30, buttonTop = 154;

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

    // The alert covers the dialog from its top-left corner at the alert's own fixed size.
    alertComponent_.setBounds (0, 0, TarselAlertComponent::dialogWidth, TarselAlertComponent::dialogHeight);
    alertComponent_.setSuspendParent (true);
    addChildComponent (alertComponent_);

    // Hidden until show is called.
    setVisible (false);
}

TarselNewFolderComponent::~TarselNewFolderComponent()
{
    stopTimer();
    textEditor_.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

// Does showModally's steps by hand so the text editor, not the panel, gets the keyboard focus.
// Selecting all the text lets typing replace an earlier name. The direct timerCallback call sets
// OK's state at once, before the first 200 ms tick.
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
    // The timer is stopped as well, so nothing polls the editor while the prompt is hidden.
    stopTimer();
}

void TarselNewFolderComponent::okPressed()
{
    const auto name = textEditor_.getText();
    // An empty name does nothing: no alert, and the prompt stays open.
    if (name.isEmpty())
        return;

    // Each refusal leaves the prompt open with the name still typed, so it can be corrected.
    auto tell = [this] (const juce::String& message)
    {
        alertComponent_.setMessage (message);
        alertComponent_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
    };

    if (const auto problem = PresetLibrary::nameProblem (name); problem.isNotEmpty())
        return tell (problem);

    const auto folder = browser.getRoot().getChildFile (name);
    // Any existing entry counts, whether a file or a folder.
    if (folder.exists())
        return tell ("The folder name already exist! Try different name.");
    if (allowedRoot != juce::File() && ! PresetLibrary::liesWithin (folder, allowedRoot))
        return tell (PresetLibrary::outsideLibraryMessage (folder.getFullPathName()));
    // A name that does not resolve to a direct child of the browser's folder is refused here, as
    // is a creation that reports success but leaves no directory behind.
    if (folder.getParentDirectory() != browser.getRoot() || ! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return tell ("Couldn't create the folder! Try different name.");

    // Refreshing first makes the new folder show in the browser once the prompt is gone.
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

// Return and Escape go through triggerClick, so they take the same path through buttonClicked as a
// mouse click.
void TarselNewFolderComponent::textEditorReturnKeyPressed (juce::TextEditor&) { okButton.triggerClick(); }

void TarselNewFolderComponent::textEditorEscapeKeyPressed (juce::TextEditor&) { cancelButton.triggerClick(); }

} // namespace halvorin
