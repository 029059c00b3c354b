#include "Tarsel2StateButton.h"

namespace halvorin
{

Tarsel2StateButton::Tarsel2StateButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

void Tarsel2StateButton::setPicture (const juce::Image& picture, const juce::Image& doubleSize)
{
    strip.set (picture, 2, doubleSize);
    repaint();
}

void Tarsel2StateButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    // a switch that does not latch would show the pressed state instead
    const bool on = getClickingTogglesState() ? getToggleState() : isButtonDown;
    strip.drawFrame (g, on ? 1 : 0, getLocalBounds());
}

} // namespace halvorin
