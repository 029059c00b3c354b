/*
 * A 0..1 horizontal slider that paints only a one-frame handle, at the handle picture's own pixel
 * size, placed by handleX.
 */
#include "TarselHorizontalSlider.h"

#include <cmath>

namespace halvorin
{

TarselHorizontalSlider::TarselHorizontalSlider (const juce::String& name)
    : juce::Slider (name)
{
    setSliderStyle (LinearHorizontal);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.00001);
}

void TarselHorizontalSlider::setPicture (const juce::Image& picture, const juce::Image& doubleSize)
{
    handle.set (picture, 1, doubleSize);
    repaint();
}

int TarselHorizontalSlider::handleX() const
{
    // Example: width 200, handle 20 and value 0.5 give ceil(180 x 0.5) = 90. Value 1 puts the
    // handle's right edge on the component's edge.
    return static_cast<int> (std::ceil (static_cast<double> (getWidth() - handle.getFrameWidth()) * getValue()));
}

void TarselHorizontalSlider::paint (juce::Graphics& g)
{
    if (handle.isEmpty())
        return;
    // The handle is drawn at its own size, not stretched to the component.
    handle.drawFrame (g, 0, { handleX(), 0, handle.getFrameWidth(), handle.getFrameHeight() });
}

} // namespace halvorin
