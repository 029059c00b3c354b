#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A three-position lever (values 0, 0.5 and 1) drawn from a three-frame strip.
    Inverted, so value 0 sits at the top, as the lever's top frame shows. */
class TarselVerticalSwitch final : public juce::Slider
{
public:
    explicit TarselVerticalSwitch (const juce::String& componentName);

    /** Also makes the switch snap to its three positions. */
    void setPicture (const juce::Image& picture, const juce::Image& doubleSize = {});
    void paint (juce::Graphics& g) override;

    double valueToProportionOfLength (double value) override;
    double proportionOfLengthToValue (double proportion) override;

private:
    FilmStrip strip;
    bool frameOrder = true;
    bool inverted = true;
};

} // namespace halvorin
