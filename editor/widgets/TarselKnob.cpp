/*
 * Paints a film-strip slider by mapping its value, as a proportion of its range, to one frame. Two
 * subclasses change only how a 0..1 value reads as whole hertz.
 */
#include "TarselKnob.h"

#include <cmath>

namespace halvorin
{

namespace
{
    // the current rounding mode, round-to-nearest, sends ties to the even neighbour
    juce::String hertzText (double hertz)
    {
        return juce::String (static_cast<long long> (std::nearbyint (hertz))) + " Hz";
    }
}

TarselKnob::TarselKnob (const juce::String& name)
    : juce::Slider (name)
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.00001);
}

void TarselKnob::setPicture (const juce::Image& picture, int frames, const juce::Image& doubleSize)
{
    strip.set (picture, frames, doubleSize);
    repaint();
}

void TarselKnob::paint (juce::Graphics& g)
{
    if (strip.isEmpty())
        return;
    // Dividing by the range lets the frame follow any range a caller sets. With the constructor's
    // 0..1 range, the proportion is the value itself.
    const double proportion = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    strip.drawFrame (g, FilmStrip::frameFor (proportion, strip.getFrames()), getLocalBounds());
}

juce::String TarselMidLowFreqKnob::getTextFromValue (double value)
{
    // Linear map: 0.5 reads as 0.5 x 900 + 100 = 550 Hz.
    return hertzText (value * 900.0 + 100.0);
}

juce::String TarselMidHighFreqKnob::getTextFromValue (double value)
{
    // 0.5 reads as 2750 Hz; 0 and 1 read as 500 Hz and 5000 Hz.
    return hertzText (value * 4500.0 + 500.0);
}

} // namespace halvorin
