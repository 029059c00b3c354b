/*
 * A microphone control. axis and distance, each 0..1, place a head through updateHead. Paint uses
 * the head's x and picks one of 33 frames from distance. Mouse handlers drag the head, bracket the
 * drag with onDragStart and onDragEnd, and signal each change by setting the slider's value to a
 * fresh pseudo-random number through notify.
 */
#include "TarselMicSlider.h"

#include <cmath>

namespace halvorin
{

TarselMicSlider::TarselMicSlider (const juce::String& name)
    : juce::Slider (name)
{
    // Places the head from the default geometry and the initial axis 0.5, distance 0, before any
    // setGeometry call.
    updateHead();
}

void TarselMicSlider::setPicture (const juce::Image& picture, bool isMirrored, const juce::Image& doubleSize)
{
    strip.set (picture, frameCount, doubleSize);
    mirrored = isMirrored;
    repaint();
}

void TarselMicSlider::setGeometry (int newHitWidth, int newHitHeight, int newHorizontalTravel, int newVerticalTravel,
                                   int newHorizontalOffset, int newVerticalOffset)
{
    hitWidth = newHitWidth;
    hitHeight = newHitHeight;
    horizontalTravel = newHorizontalTravel;
    verticalTravel = newVerticalTravel;
    horizontalOffset = newHorizontalOffset;
    verticalOffset = newVerticalOffset;
    updateHead();
    repaint();
}

float TarselMicSlider::roundUpToFiveDecimals (float value) noexcept
{
    // Example: 0.123451 becomes ceil(12345.1) x 0.00001, about 0.12346. Single precision can leave
    // the last digit slightly off.
    return std::ceil (value * 100000.0f) * 0.00001f;
}

void TarselMicSlider::setAxis (float value)
{
    const float rounded = roundUpToFiveDecimals (value);
    // Comparing the rounded value means changes below 0.00001 are ignored.
    if (rounded == axis)
        return; // the picture is large: redrawn only when it moves
    axis = rounded;
    updateHead();
    repaint();
}

void TarselMicSlider::setDistance (float value)
{
    const float rounded = roundUpToFiveDecimals (value);
    if (rounded == distance)
        return;
    distance = rounded;
    updateHead();
    repaint();
}

void TarselMicSlider::updateHead() noexcept
{
    // Example: travel 225 and axis 0.5 give ceil(112.5) = 113, plus the offset.
    head = { static_cast<int> (std::ceil (static_cast<float> (horizontalTravel) * axis)) + horizontalOffset,
             static_cast<int> (std::ceil (static_cast<float> (verticalTravel) * distance)) + verticalOffset };
}

int TarselMicSlider::getDrawingX() const noexcept
{
    // Mirrored, the picture shifts by hit width minus frame width. A 150 hit area and a 300-wide
    // frame draw the picture 150 pixels left of the head.
    return head.x + (mirrored ? hitWidth - strip.getFrameWidth() : 0);
}

int TarselMicSlider::getCurrentFrame() const noexcept
{
    // Distance 0.5 gives ceil(32 x 0.5) = 16; any distance above 0 shows at least frame 1.
    return static_cast<int> (std::ceil (static_cast<float> (frameCount - 1) * distance));
}

void TarselMicSlider::paint (juce::Graphics& g)
{
    if (strip.isEmpty())
        return;
    // Recomputed so the head matches axis and distance even after a geometry change.
    updateHead();
    // own size: the picture never moves vertically, the frame shows the distance
    strip.drawFrame (g, getCurrentFrame(), { getDrawingX(), verticalOffset, strip.getFrameWidth(), strip.getFrameHeight() });
}

void TarselMicSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = headArea().contains (e.getPosition());
    if (dragging)
    {
        // Stores the press's offset from the head, so that in mouseDrag (x - anchor.x) / travel
        // starts at the current axis. The head then follows the pointer without jumping on the
        // press.
        anchor = { static_cast<float> (horizontalOffset) + e.position.x - static_cast<float> (head.x),
                   static_cast<float> (verticalOffset) + e.position.y - static_cast<float> (head.y) };
        if (onDragStart != nullptr)
            onDragStart();
    }
    // Called even for a press outside the head, so listeners re-read axis and distance after any
    // press.
    notify();
}

void TarselMicSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
    {
        // Each axis is clamped to 0..1, so dragging past the travel pins the head at its end.
        axis = juce::jlimit (0.0f, 1.0f, roundUpToFiveDecimals ((e.position.x - anchor.x) / static_cast<float> (horizontalTravel)));
        distance = juce::jlimit (0.0f, 1.0f, roundUpToFiveDecimals ((e.position.y - anchor.y) / static_cast<float> (verticalTravel)));
        updateHead();
    }
    repaint();
    notify();
}

void TarselMicSlider::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    if (onDragEnd != nullptr)
        onDragEnd();
}

void TarselMicSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! headArea().contains (e.getPosition()))
        return;
    // Resets to the centre of the cone and the closest distance. Each setter repaints only if its
    // value actually changes.
    setAxis (0.5f);
    setDistance (0.0f);
    notify();
}

double TarselMicSlider::nextRandom() noexcept
{
    // 48-bit linear congruential generator
    randomState = (randomState * 25214903917ULL + 11ULL) & ((1ULL << 48) - 1ULL);
    // The top 32 of the 48 state bits are divided by 2^32, giving a value in [0, 1).
    return static_cast<double> (static_cast<std::uint32_t> (randomState >> 16)) / 4294967296.0;
}

void TarselMicSlider::notify()
{
    // at once, so that a change lands inside the gesture of the drag that made it
    setValue (nextRandom(), juce::sendNotificationSync);
}

} // namespace halvorin
