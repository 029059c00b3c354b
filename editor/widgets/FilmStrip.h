#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvorin
{

/** A picture of N equal frames stacked top to bottom, with an optional picture at
    twice the size (same frame count) used whenever the drawing lands on a display or
    an editor scale above 1. Widgets keep one each; the images are shared,
    reference-counted pictures. */
class FilmStrip final
{
public:
    void set (const juce::Image& picture, int frames, const juce::Image& doubleSize = {});

    bool isEmpty() const noexcept { return ! picture.isValid() || frames <= 0; }
    int getFrames() const noexcept { return frames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    const juce::Image& getPicture() const noexcept { return picture; }

    /** The frame for a proportion 0..1 of N frames: the ceiling of (N - 1) p, so any
        p above 0 shows at least frame 1. */
    static int frameFor (double proportion, int frameCount) noexcept;

    /** Draws one frame into dest; the 2x picture serves when the context's physical
        pixel scale is above 1 and such a picture was given. */
    void drawFrame (juce::Graphics& g, int frame, juce::Rectangle<int> dest) const;

private:
    juce::Image picture, doubleSize;
    int frames = 0, frameWidth = 0, frameHeight = 0;
};

} // namespace halvorin
