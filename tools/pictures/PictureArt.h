#pragma once

#include "PaintKit.h"
#include "editor/PictureSet.h"

namespace halvorin::pictures
{

/** Draws one picture of the set at the given scale (1 or 2): scale times the table's
    width and height, the same frame count. */
juce::Image drawPicture (Picture picture, int scale, const Lettering& fonts);

} // namespace halvorin::pictures
