/*
 * Builds the message box from the dialog picture, an icon picture, a MessageText and two picture
 * buttons, sized to the background picture or, when that is not valid, to dialogWidth by
 * dialogHeight. show picks the button layout and the icon, then hands over to showModally; either
 * button ends in closeModally. The current icon number is remembered, so a repeated show with the
 * same icon keeps its picture.
 */
#include "TarselAlertComponent.h"

#include "editor/EditorPictures.h"

namespace halvorin
{
namespace
{
    // Fixed pixel places in the 486-wide dialog: a lone OK at 189 has its centre at 243, the
    // middle; the pair at 129 and 248 leaves an 11-pixel gap, with its centre near 243.
    constexpr int buttonWidth = 108, buttonHeight = 30, buttonTop = 154;
    constexpr int singleOkX = 189, pairOkX = 129, pairCancelX = 248;
    constexpr int iconTop = 12;
    /** The message box reaches under the picture's frame on both sides. */
    constexpr float messageSideMargin = 18.0f;

    // Only the smile and sad numbers get their own picture; the warning number and every other
    // number give the warning picture.
    pictures::Picture iconPicture (int number) noexcept
    {
        switch (number)
        {
            case TarselAlertComponent::smileIcon: return pictures::Picture::smileIcon;
            case TarselAlertComponent::sadIcon: return pictures::Picture::sadIcon;
            default: return pictures::Picture::warningIcon;
        }
    }

    /** 1, 3 and 4 name icons; every other number shows the warning triangle. */
    int knownIconNumber (int number) noexcept
    {
        return number == TarselAlertComponent::smileIcon || number == TarselAlertComponent::sadIcon
                   ? number
                   : static_cast<int> (TarselAlertComponent::warningIcon);
    }

    // The picture's first and second images become the button's two state pictures.
    void setButtonPicture (Tarsel2StateKickButton& button, pictures::Picture picture)
    {
        button.setPicture (pictures::loadPicture (picture, 1), pictures::loadPicture (picture, 2));
    }
}

TarselAlertComponent::TarselAlertComponent (const juce::String& name)
    : TarselModalPanel (name)
{
    background = pictures::loadPicture (pictures::Picture::dialogBackground, 1);
    setSize (background.isValid() ? background.getWidth() : dialogWidth,
             background.isValid() ? background.getHeight() : dialogHeight);
    setWantsKeyboardFocus (true);

    // Loading the warning icon here matches iconNumber's starting value, so a first show with the
    // warning icon loads nothing more.
    loadIcon (warningIcon);

    titleText_.setTextColour (juce::Colours::black);
    titleText_.setSideMargin (messageSideMargin);
    // The box is 472 wide from x 6; MessageText keeps 18 pixels free on each side, so lines wrap
    // within 436.
    titleText_.setBounds (6, 56, 472, 92);
    addAndMakeVisible (titleText_);

    setButtonPicture (okButton, pictures::Picture::buttonOk);
    setButtonPicture (cancelButton, pictures::Picture::buttonCancel);
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addChildComponent (cancelButton);
    // until a layout is chosen the alert has its one-button look, so it can always be closed
    okButton.setBounds (singleOkX, buttonTop, buttonWidth, buttonHeight);
    cancelButton.setBounds (pairCancelX, buttonTop, buttonWidth, buttonHeight);
}

TarselAlertComponent::~TarselAlertComponent()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void TarselAlertComponent::setMessage (const juce::String& text)
{
    titleText_.setText (text);
}

juce::String TarselAlertComponent::getMessage() const { return titleText_.getText(); }

void TarselAlertComponent::loadIcon (int number)
{
    iconNumber = number;
    icon = pictures::loadPicture (iconPicture (number), 1);
    ++iconLoads;
    repaint();
}

void TarselAlertComponent::show (int layout, int requestedIcon)
{
    if (layout == okOnly)
    {
        okButton.setBounds (singleOkX, buttonTop, buttonWidth, buttonHeight);
        okButton.setVisible (true);
        cancelButton.setVisible (false);
    }
    else if (layout == okCancel)
    {
        okButton.setBounds (pairOkX, buttonTop, buttonWidth, buttonHeight);
        cancelButton.setBounds (pairCancelX, buttonTop, buttonWidth, buttonHeight);
        okButton.setVisible (true);
        cancelButton.setVisible (true);
    }

    // The requested number is mapped first, so an unknown number such as 2 becomes 1; when the
    // icon is already 1, no picture is loaded.
    if (const int number = knownIconNumber (requestedIcon); number != iconNumber)
        loadIcon (number);

    titleText_.setBounds (6, 56, 472, 92);
    showModally();
}

void TarselAlertComponent::close() { closeModally(); }

void TarselAlertComponent::okPressed() { close(); }

void TarselAlertComponent::cancelPressed() { close(); }

void TarselAlertComponent::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat());
    if (icon.isValid())
        g.drawImageAt (icon, juce::roundToInt (getWidth() / 2.0) - icon.getWidth() / 2, iconTop);
}

void TarselAlertComponent::buttonClicked (juce::Button* button)
{
    // Goes through the virtual okPressed and cancelPressed, so a subclass can change what a button
    // does; both close by default.
    if (button == &okButton)
        okPressed();
    else if (button == &cancelButton)
        cancelPressed();
}

} // namespace halvorin
