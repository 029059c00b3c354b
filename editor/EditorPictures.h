#pragma once

#include "PictureSet.h"

#include <juce_graphics/juce_graphics.h>

namespace halvorin::pictures
{

/** Pointer and size of one embedded PNG (scale 1 or 2) inside the plug-in's read-only
    data; null when the pack is damaged. */
struct EmbeddedBytes
{
    const void* data = nullptr;
    std::size_t size = 0;
};
EmbeddedBytes embeddedBytes (Picture picture, int scale);

/** One picture decoded through the framework's image cache (decoded once, shared by
    every control that shows it); a null image when it cannot be decoded. */
juce::Image loadPicture (Picture picture, int scale = 1);

} // namespace halvorin::pictures
