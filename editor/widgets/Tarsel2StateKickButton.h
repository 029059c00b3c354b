#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A momentary button drawn from a two-frame picture: up, and held down. Its click
    reaches the listeners on release, as the framework's buttons do. */
class Tarsel2StateKickButton final : public juce::Button
{
public:
    explicit Tarsel2StateKickButton (const juce::String& componentName);

    void setPicture (const juce::Image& picture, const juce::Image& doubleSize = {});

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    FilmStrip strip;
};

} // namespace halvorin
