/*
 * A push button that never latches; its two-frame picture follows only whether the mouse is held
 * down on it.
 */
#include "Tarsel2StateKickButton.h"

namespace halvorin
{

Tarsel2StateKickButton::Tarsel2StateKickButton (const juce::String& name)
    : juce::Button (name)
{
    // With toggling off, the toggle state stays unchanged, so paintButton can rely on isButtonDown
    // alone.
    setClickingTogglesState (false);
}

void Tarsel2StateKickButton::setPicture (const juce::Image& picture, const juce::Image& doubleSize)
{
    strip.set (picture, 2, doubleSize);
    repaint();
}

void Tarsel2StateKickButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    strip.drawFrame (g, isButtonDown ? 1 : 0, getLocalBounds());
}

} // namespace halvorin
