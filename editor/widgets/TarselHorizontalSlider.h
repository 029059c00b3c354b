#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A horizontal fader that draws only its handle, at its own size; the track is the
    picture of the component behind it. */
class TarselHorizontalSlider final : public juce::Slider
{
public:
    explicit TarselHorizontalSlider (const juce::String& componentName);

    void setPicture (const juce::Image& handle, const juce::Image& doubleSize = {});
    void paint (juce::Graphics& g) override;

    /** Where paint puts the handle's left edge: ceiling((width - handle width) x value). */
    int handleX() const;

private:
    FilmStrip handle;
};

} // namespace halvorin
