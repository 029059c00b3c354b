#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halvorin::pictures
{

/** One frame of a microphone strip: the microphone of the given type (1..6) in
    perspective over a transparent ground, its capsule inside the draggable head area
    (the right 150 pixels of a left picture, the left 150 of a right one, moving down
    120 pixels over the distance), growing as it comes away from the speaker towards
    the listener, with its shadow on the grille behind. */
void drawMicrophone (juce::Graphics& g, int type, bool angled, bool left, float distance, juce::Rectangle<float> frame);

} // namespace halvorin::pictures
