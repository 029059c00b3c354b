/*
 * Builds the about panel: the background picture sets the panel's size, and a close button and a
 * version label sit on it at fixed positions. The panel starts hidden. show() and close() hand
 * over to the modal panel's showModally and closeModally. A click on the close button ends in
 * close(). The label's text comes from outside through setVersionText, and versionLine() supplies
 * that text.
 */
#include "TarselSplashScreen.h"

#include "editor/EditorPictures.h"

namespace halvorin
{

TarselSplashScreen::TarselSplashScreen()
    : TarselModalPanel ("splashScreen_")
{
    constexpr int aboutWidth = 460, aboutHeight = 532, versionWidth = 360;
    background = pictures::loadPicture (pictures::Picture::aboutBackground, 1);
    // When the picture fails to load, the panel falls back to 460 by 532.
    setSize (background.isValid() ? background.getWidth() : aboutWidth,
             background.isValid() ? background.getHeight() : aboutHeight);
    setWantsKeyboardFocus (true);

    closeButton_.setPicture (pictures::loadPicture (pictures::Picture::closeButton, 1),
                             pictures::loadPicture (pictures::Picture::closeButton, 2));
    closeButton_.setBounds (210, 467, 40, 48);
    closeButton_.addListener (this);
    addAndMakeVisible (closeButton_);

    // centred under the word mark, on the plate the picture draws for it
    versionLabel_.setJustificationType (juce::Justification::centredBottom);
    versionLabel_.setColour (juce::Label::textColourId, juce::Colour (50, 50, 50));
    versionLabel_.setInterceptsMouseClicks (false, false);
    // The label is centred across the panel's width: at 460 wide it starts at (460 - 360) / 2 =
    // 50.
    versionLabel_.setBounds ((getWidth() - versionWidth) / 2, 175, versionWidth, 16);
    addAndMakeVisible (versionLabel_);

    setVisible (false);
}

// Undoes the addListener made in the constructor.
TarselSplashScreen::~TarselSplashScreen() { closeButton_.removeListener (this); }

void TarselSplashScreen::setVersionText (const juce::String& text)
{
    versionLabel_.setText (text, juce::dontSendNotification);
}

// Appends " (64bit)" to the plug-in's version string.
juce::String TarselSplashScreen::versionLine() { return juce::String (JucePlugin_VersionString) + " (64bit)"; }

void TarselSplashScreen::show() { showModally(); }

void TarselSplashScreen::close() { closeModally(); }

void TarselSplashScreen::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat());
}

void TarselSplashScreen::buttonClicked (juce::Button* button)
{
    // Only the close button is listened to here; any other button is ignored.
    if (button == &closeButton_)
        close();
}

} // namespace halvorin
