/*
 * Holds one vertical film strip plus an optional 2x copy of it. set derives each frame's size from
 * the frame count. frameFor maps a 0..1 proportion to a frame index. drawFrame scales one frame
 * into a destination rectangle, reading from the 2x copy on high-density contexts.
 */
#include "FilmStrip.h"

#include <cmath>

namespace halvorin
{

void FilmStrip::set (const juce::Image& newPicture, int frameCount, const juce::Image& newDoubleSize)
{
    picture = newPicture;
    doubleSize = newDoubleSize;
    // A negative count is stored as 0, which makes isEmpty true and drawFrame draw nothing.
    frames = juce::jmax (0, frameCount);
    frameWidth = picture.getWidth();
    // integer division: rows below the last whole frame are never shown
    frameHeight = frames > 0 ? picture.getHeight() / frames : 0;
}

int FilmStrip::frameFor (double proportion, int frameCount) noexcept
{
    // Example: with 33 frames, p = 0.01 gives ceil(32 x 0.01) = 1, p = 0 gives 0 and p = 1 gives
    // 32. The result is not clamped here; drawFrame clamps it.
    return static_cast<int> (std::ceil (static_cast<double> (frameCount - 1) * proportion));
}

void FilmStrip::drawFrame (juce::Graphics& g, int frame, juce::Rectangle<int> dest) const
{
    if (isEmpty())
        return;
    frame = juce::jlimit (0, frames - 1, frame);
    const bool sharp = doubleSize.isValid() && g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
    const auto& source = sharp ? doubleSize : picture;
    // The 2x frame height comes from the 2x picture itself. With 3 frames, a 128 x 660 picture
    // gives 220-row frames, so frame 2 reads rows 440 to 660.
    const int sourceFrameHeight = sharp ? doubleSize.getHeight() / frames : frameHeight;
    g.drawImage (source, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                 0, frame * sourceFrameHeight, source.getWidth(), sourceFrameHeight);
}

} // namespace halvorin
