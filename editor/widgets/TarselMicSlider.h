#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace halvorin
{

/** The microphone in front of the speaker: dragging its head moves it across the cone
    (axis) and away from the grille (distance). The axis moves the picture sideways; the
    distance picks one of 33 frames, the picture itself never moves down, only the head's
    hit area does. The slider's own value carries no meaning: it changes to a fresh random
    number whenever listeners should read axis and distance again, at once. A press on the
    head calls onDragStart and its release onDragEnd, so that a drag is one gesture. */
class TarselMicSlider final : public juce::Slider
{
public:
    static constexpr int frameCount = 33;

    explicit TarselMicSlider (const juce::String& componentName);

    /** A left control (mirrored) draws its picture shifted left by frame width minus hit
        width, so that the microphone drawn at the picture's right edge sits on the head. */
    void setPicture (const juce::Image& picture, bool mirrored, const juce::Image& doubleSize = {});
    void setGeometry (int hitWidth, int hitHeight, int horizontalTravel, int verticalTravel,
                      int horizontalOffset, int verticalOffset);

    void setAxis (float value);
    void setDistance (float value);
    float getAxis() const noexcept { return axis; }
    float getDistance() const noexcept { return distance; }

    /** The head's top-left point and the frame shown, as of the last paint. */
    juce::Point<int> getHeadPosition() const noexcept { return head; }
    int getDrawingX() const noexcept;
    int getCurrentFrame() const noexcept;
    /** The draggable head, in the control's coordinates. */
    juce::Rectangle<int> getHeadArea() const noexcept { return headArea(); }

    /** v rounded up to 5 decimals, in single precision: ceiling(v x 100000) x 0.00001. */
    static float roundUpToFiveDecimals (float value) noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    /** Ends the drag that a press on the head began (onDragEnd). */
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void updateHead() noexcept;
    juce::Rectangle<int> headArea() const noexcept { return { head.x, head.y, hitWidth, hitHeight }; }
    void notify();
    double nextRandom() noexcept;

    FilmStrip strip;
    bool mirrored = false;
    float axis = 0.5f, distance = 0.0f;
    int hitWidth = 150, hitHeight = 150, horizontalTravel = 225, verticalTravel = 120;
    int horizontalOffset = 0, verticalOffset = 0;
    juce::Point<int> head;
    juce::Point<float> anchor;
    bool dragging = false;
    std::uint64_t randomState = 0x5deece66dULL;
};

} // namespace halvorin
