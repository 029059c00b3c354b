#pragma once

#include "PictureSet.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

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

/** The 24 microphone strips at 1x, shared by every window of the process (hold it
    through a juce::SharedResourcePointer). Each is decoded on its first request: all
    24 take about 300 MB and seconds to decode, which a host scanning plug-ins or an
    offline render should not pay. Message thread only. */
class MicrophonePictures final
{
public:
    /** A strip in the order of micIndex; a null image for an index out of range. */
    const juce::Image& get (int index);

private:
    std::array<juce::Image, 24> strips;
};

} // namespace halvorin::pictures
