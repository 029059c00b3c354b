/*
 * An indicator that shows the film-strip frame for a 0..1 value.
 */
#include "TarselImage.h"

namespace halvorin
{

TarselImage::TarselImage (const juce::String& name)
    : juce::Component (name)
{
}

void TarselImage::setPicture (const juce::Image& picture, int frames, const juce::Image& doubleSize)
{
    strip.set (picture, frames, doubleSize);
    repaint();
}

void TarselImage::setValue (float value)
{
    const int frame = FilmStrip::frameFor (static_cast<double> (value), strip.getFrames());
    // Values that land on the same frame cause no repaint. With 10 frames, 0.45 and 0.5 both give
    // frame 5.
    if (frame == currentFrame)
        return;
    currentFrame = frame;
    repaint();
}

void TarselImage::paint (juce::Graphics& g)
{
    strip.drawFrame (g, currentFrame, getLocalBounds());
}

} // namespace halvorin
