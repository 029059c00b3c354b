#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A latching switch drawn from a two-frame picture: upper frame off, lower frame on.
    The mouse-over state is not shown. */
class Tarsel2StateButton final : public juce::Button
{
public:
    explicit Tarsel2StateButton (const juce::String& componentName);

    void setPicture (const juce::Image& picture, const juce::Image& doubleSize = {});

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    FilmStrip strip;
};

} // namespace halvorin
