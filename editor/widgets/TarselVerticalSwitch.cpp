/*
 * A three-position vertical lever. The slider's proportion mapping is flipped so value 0 sits at
 * the top. paint maps the value to one of three frames.
 */
#include "TarselVerticalSwitch.h"

#include <cmath>

namespace halvorin
{

TarselVerticalSwitch::TarselVerticalSwitch (const juce::String& name)
    : juce::Slider (name)
{
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    // The step is 0 until setPicture, so the lever moves freely until then.
    setRange (0.0, 1.0, 0.0);
}

void TarselVerticalSwitch::setPicture (const juce::Image& picture, const juce::Image& doubleSize)
{
    // A step of 0.5 snaps the value to 0, 0.5 and 1.
    setRange (0.0, 1.0, 0.5);
    strip.set (picture, 3, doubleSize);
    repaint();
}

void TarselVerticalSwitch::paint (juce::Graphics& g)
{
    if (strip.isEmpty())
        return;
    const double p = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    // Values 0, 0.5 and 1 give frames 0, 1 and 2. Because of the ceiling, any value above 0 gives
    // at least frame 1.
    const int frame = static_cast<int> (std::ceil (2.0 * (frameOrder ? p : 1.0 - p)));
    strip.drawFrame (g, frame, getLocalBounds());
}

double TarselVerticalSwitch::valueToProportionOfLength (double value)
{
    const double p = juce::Slider::valueToProportionOfLength (value);
    // Flipping both conversions keeps them inverse to each other. With inverted set, value 0 maps
    // to proportion 1, the top of a vertical slider.
    return inverted ? 1.0 - p : p;
}

double TarselVerticalSwitch::proportionOfLengthToValue (double proportion)
{
    return juce::Slider::proportionOfLengthToValue (inverted ? 1.0 - proportion : proportion);
}

} // namespace halvorin
