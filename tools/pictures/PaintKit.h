#pragma once

// Drawing helpers shared by every picture: the palette, lettering, textures and the
// small parts (lamps, screws, knob bodies) the pictures are made of. Everything is
// deterministic: textures come from a hash of the pixel position, never from a clock.

#include "editor/WindowPalette.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace halvorin::pictures
{

// the colours the window also draws in code come from its palette, so the two never drift
namespace palette
{
    const juce::Colour cream { ::halvorin::palette::cream };
    const juce::Colour creamDim { ::halvorin::palette::creamDim };
    const juce::Colour amber { ::halvorin::palette::amber };
    const juce::Colour amberGlow { 0xffffd27a };
    const juce::Colour red { 0xffe8302a };
    const juce::Colour green { 0xff4bd25a };
    const juce::Colour panel { ::halvorin::palette::panel };
    const juce::Colour panelEdge { ::halvorin::palette::panelEdge };
    const juce::Colour tolex { 0xff1d1c1b };
    const juce::Colour chromeLight { 0xfff2f2f0 };
    const juce::Colour chromeDark { 0xff55575a };
    const juce::Colour field { 0xff0c0d0e };
}

/** The two DejaVu faces the lettering uses, loaded from their files. */
struct Lettering
{
    juce::Typeface::Ptr bold, regular;

    juce::Font font (float height, bool isBold = true, float kerning = 0.06f) const;
};

/** Hash noise in 0..1 of an integer lattice point; the same on every machine. */
float latticeNoise (int x, int y, std::uint32_t seed) noexcept;
/** Smooth value noise from the lattice, for coordinates in lattice cells. */
float valueNoise (float x, float y, std::uint32_t seed) noexcept;

/** Runs shader (x, y) -> colour for every device pixel of the logical area and blends
    its result over the image; x and y are the logical coordinates of the pixel centre. */
void shadePixels (juce::Image& image, float scale, juce::Rectangle<float> logicalArea,
                  const std::function<juce::Colour (float, float)>& shader);

/** Lettering centred in a box, with an optional dark under-glow that lifts it off the panel. */
void drawLegend (juce::Graphics& g, const Lettering& fonts, const juce::String& text,
                 juce::Rectangle<float> box, float height, juce::Colour colour = palette::cream,
                 juce::Justification justification = juce::Justification::centred, bool isBold = true);

/** Lettering whose capitals stand capHeight pixels tall (at 1x), on a baseline placed so
    the capitals are centred in the box's height. Where the box is too narrow it is first
    squeezed sideways (to 82 % at most), then made smaller: as large as the room allows. */
void drawCapsLegend (juce::Graphics& g, const Lettering& fonts, const juce::String& text,
                     juce::Rectangle<float> box, float capHeight, juce::Colour colour = palette::cream,
                     juce::Justification justification = juce::Justification::centred, bool isBold = true);

/** The capital height a font of that height draws, in pixels. */
float capHeightOf (const juce::Font& font);

void softShadow (juce::Graphics& g, const juce::Path& shape, float radius, juce::Point<int> offset, float alpha);

/** A round lamp: dark glass when off, a glowing core and halo when lit. */
void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

/** A faceted jewel lamp in a chrome bezel. */
void drawJewel (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

/** A rectangle sunk into the panel: dark inside, light lower edge, dark upper edge. */
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour inside = palette::field);

/** A small push-button face; pressed faces sit lower and darker. */
void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed);

/** A bat-handle toggle seen from the front: the lever points up (1), straight out (0) or down (-1). */
void drawToggle (juce::Graphics& g, juce::Point<float> centre, float size, int leverDirection);

/** A rotary knob turned to the given angle (radians, 0 = straight up). */
struct KnobStyle
{
    juce::Colour capTop { 0xffe9e9e6 }, capBottom { 0xff6b6d70 };
    juce::Colour skirt { 0xff1b1b1c };
    juce::Colour pointer { palette::cream };
    bool knurled = true;
    float capRatio = 0.62f;
    /** Pointer width as a part of the knob's size: the smallest knobs need a broader one. */
    float pointerWidth = 0.05f;
};
void drawKnob (juce::Graphics& g, juce::Rectangle<float> frame, float angle, const KnobStyle& style);

/** Tick marks and end labels around a knob centre, drawn on the panel. */
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius,
                    int ticks, juce::Colour colour);

constexpr float knobSweepRadians = juce::MathConstants<float>::pi * 300.0f / 180.0f;
inline float knobAngle (float proportion) noexcept { return -0.5f * knobSweepRadians + knobSweepRadians * proportion; }

} // namespace halvorin::pictures
