#pragma once

// What a film-strip control of the window must look like, made from the picture
// pack alone: the frame for a value over the background, as tests expect it on screen
// or in a snapshot at 100 %.

#include "editor/EditorPictures.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace halvorin::test
{

/** The control's picture frame for the value (ceil((frames - 1) * value)) drawn over the
    background at the control's bounds in the window. */
inline juce::Image expectedControlOverBackground (pictures::Picture control, juce::Rectangle<int> bounds, float value)
{
    using namespace pictures;
    const auto& format = pictureTable[static_cast<size_t> (control)];
    const int frame = static_cast<int> (std::ceil ((format.frames - 1) * static_cast<double> (value)));
    juce::Image expected (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g (expected);
    g.drawImageAt (loadPicture (Picture::background).getClippedImage (bounds), 0, 0);
    g.drawImage (loadPicture (control), 0, 0, bounds.getWidth(), bounds.getHeight(), 0, frame * format.frameHeight(), format.width,
                 format.frameHeight());
    return expected;
}

} // namespace halvorin::test
