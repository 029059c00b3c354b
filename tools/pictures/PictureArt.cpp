/*
 * Renders each Picture as a vertical strip of frames. drawPicture looks up the picture's format,
 * makes a cleared ARGB image at an integer scale, gets a FrameDrawer from drawerFor, and calls it
 * once per frame with the clip and origin moved to that frame's band. Every drawer paints through
 * a Canvas, which bundles the image, its Graphics, the scale, the fonts and the y at which the
 * picture's top lies. Surfaces are a flat or gradient fill followed by per-pixel shading through
 * shadeArea. The large pictures (head, cabinets, strips, dialogs, tuner) combine those surfaces
 * with PaintKit's parts, and microphone pictures have their channels coarsened after drawing.
 */
#include "PictureArt.h"

#include "MicrophoneArt.h"

#include "editor/TunerFace.h"

#include <cmath>

namespace halvorin::pictures
{
namespace
{

using juce::Colour;
using juce::Point;
using Rect = juce::Rectangle<float>;

// What every drawer receives: g already carries the scale and the frame's offset, while image is
// the same bitmap, written per pixel by shadePixels, which does not see g's transform.
struct Canvas
{
    // The bitmap g draws into; shadePixels writes to it directly, so its pixel rows must line up
    // with g's logical coordinates through scale and originY.
    juce::Image& image;
    juce::Graphics& g;
    // Device pixels per logical pixel, the integer scale drawPicture was given, as a float.
    float scale;
    const Lettering& fonts;
    /** Where the picture's top lies in the coordinates drawn in (pixel shaders need it). */
    float originY = 0.0f;
};

using FrameDrawer = std::function<void (Canvas&, int frame, Rect area)>;

/** shadePixels over an area given in the coordinates drawn in. */
void shadeArea (Canvas& c, Rect area, const std::function<juce::Colour (float, float)>& shader)
{
    // shadePixels works in picture coordinates, while the cabinets draw in window coordinates
    // shifted by originY. The area is therefore moved up by originY, and the shader gets y moved
    // back down, so textures are keyed to the coordinates the caller uses. With originY 100, an
    // area at y 300 is shaded at picture y 200 while the shader still sees y 300.
    const float originY = c.originY;
    shadePixels (c.image, c.scale, area.translated (0.0f, -originY),
                 [&shader, originY] (float x, float y) { return shader (x, y + originY); });
}

//==============================================================================
// surfaces

void fillTolex (Canvas& c, Rect area, std::uint32_t seed)
{
    // The flat base colour; the shader below only lightens or darkens it with partly transparent
    // white or black.
    c.g.setColour (palette::tolex);
    c.g.fillRect (area);
    // a pebbled grain: coarse bumps lit from above plus a fine speckle
    shadeArea (c, area, [seed] (float x, float y)
    {
        // The bump height is sampled at the pixel and 0.7 cells above it. Their difference is a
        // slope along y, so rises facing up turn light and those facing down turn dark.
        const float bump = valueNoise (x * 0.9f, y * 0.9f, seed);
        const float below = valueNoise (x * 0.9f, (y - 0.7f) * 0.9f, seed);
        const float relief = (bump - below) * 1.6f;
        // A fine speckle on a lattice four times denser. Its seed is offset by 7 so it does not
        // follow the bumps.
        const float fine = latticeNoise (static_cast<int> (x * 4.0f), static_cast<int> (y * 4.0f), seed + 7) - 0.5f;
        const float v = relief + 0.12f * fine;
        // Positive values lighten with white, capped at alpha 0.16, and negative ones darken with
        // black, capped at 0.5. For example, v = 0.5 gives white at 0.11, and v = -0.5 gives black
        // at 0.225.
        return v > 0.0f ? juce::Colours::white.withAlpha (juce::jmin (0.16f, v * 0.22f))
                        : juce::Colours::black.withAlpha (juce::jmin (0.5f, -v * 0.45f));
    });
}

void fillBrushedBlack (Canvas& c, Rect area, std::uint32_t seed)
{
    // A top-to-bottom gradient from a slightly lighter to a darker black, under the streaks.
    c.g.setGradientFill (juce::ColourGradient (Colour (0xff232425), area.getX(), area.getY(),
                                               Colour (0xff0f1010), area.getX(), area.getBottom(), false));
    c.g.fillRect (area);
    shadeArea (c, area, [seed] (float x, float y)
    {
        // x is scaled by 0.015 and y by 2.2, so the noise changes about 150 times more slowly
        // across than down. That yields long horizontal brush streaks, with a finer, shorter grain
        // added from a second seed.
        const float streak = valueNoise (x * 0.015f, y * 2.2f, seed) - 0.5f;
        const float fine = valueNoise (x * 0.2f, y * 3.0f, seed + 3) - 0.5f;
        const float v = streak * 0.7f + fine * 0.5f;
        // Lightening is scaled far below darkening (0.09 against 0.25), so the streaks mostly read
        // as darker lines on the gradient.
        return v > 0.0f ? juce::Colours::white.withAlpha (v * 0.09f) : juce::Colours::black.withAlpha (-v * 0.25f);
    });
}

void fillGrilleCloth (Canvas& c, Rect area, float brightness)
{
    // basket weave: threads a little under two pixels wide alternate over and under
    constexpr float pitch = 2.5f;
    c.g.setColour (Colour (0xff141414));
    c.g.fillRect (area);
    shadeArea (c, area, [brightness] (float x, float y)
    {
        // Position in thread units. The integer cell (i, j) says which thread lies on top in that
        // cell, in a chequerboard.
        const float u = x / pitch, v = y / pitch;
        const int i = static_cast<int> (std::floor (u)), j = static_cast<int> (std::floor (v));
        const bool horizontalOnTop = ((i + j) & 1) == 0;
        // across runs over the width of the visible thread (0..1 from edge to edge), and along
        // runs along its length within the cell.
        const float across = horizontalOnTop ? v - std::floor (v) : u - std::floor (u);
        const float along = horizontalOnTop ? u - std::floor (u) : v - std::floor (v);
        // roundness is 0 at both edges of a thread and 1 in its middle, which shades it like a
        // cylinder. dip goes from 0.75 at the cell's ends, where the thread passes under its
        // neighbours, to 1 midway.
        const float roundness = std::sin (across * juce::MathConstants<float>::pi);
        const float dip = 0.75f + 0.25f * std::sin (along * juce::MathConstants<float>::pi);
        // every few threads carry a silver fleck
        const int thread = horizontalOnTop ? j : i;
        // The fleck is chosen per thread, not per cell, so a silver thread runs its whole length.
        // The second coordinate (1 or 2) keeps horizontal and vertical threads apart, and the seed
        // is fixed, so the pattern does not depend on the caller.
        const bool fleck = latticeNoise (thread, horizontalOnTop ? 1 : 2, 91) > 0.86f;
        const float base = fleck ? 0.29f : 0.19f;
        // For example, with brightness 2.6 as the 4x10 cabinet uses, a plain thread at its crest
        // gives 2.6 × 0.19 ≈ 0.49, and a flecked one gives about 0.75. The jmin caps brighter
        // settings at white.
        const float lum = juce::jmin (1.0f, brightness * (base * roundness * dip + 0.03f * latticeNoise (i, j, 17)));
        // A slight warm tint (red up 2 %, blue down 4 %) at full alpha, so the cloth covers
        // whatever lies under it.
        return Colour::fromFloatRGBA (lum * 1.02f, lum, lum * 0.96f, 1.0f);
    });
}

// Darkens a band of the given depth along each of the four edges, fading inward. The corners lie
// in two bands and come out darker.
void vignette (Canvas& c, Rect area, float depth, float alpha)
{
    auto& g = c.g;
    const Colour dark = juce::Colours::black.withAlpha (alpha);
    // Each gradient varies along one axis only, so its other coordinate can be anything; 0 is
    // used. Each strip is filled just over its depth, so the fade ends at transparent inside the
    // area.
    g.setGradientFill (juce::ColourGradient (dark, area.getX(), 0, juce::Colours::transparentBlack, area.getX() + depth, 0, false));
    g.fillRect (area.withWidth (depth));
    g.setGradientFill (juce::ColourGradient (dark, area.getRight(), 0, juce::Colours::transparentBlack, area.getRight() - depth, 0, false));
    g.fillRect (area.withLeft (area.getRight() - depth));
    g.setGradientFill (juce::ColourGradient (dark, 0, area.getY(), juce::Colours::transparentBlack, 0, area.getY() + depth, false));
    g.fillRect (area.withHeight (depth));
    g.setGradientFill (juce::ColourGradient (dark, 0, area.getBottom(), juce::Colours::transparentBlack, 0, area.getBottom() - depth, false));
    g.fillRect (area.withTop (area.getBottom() - depth));
}

void cornerProtector (Canvas& c, Point<float> corner, float size, bool left, bool top)
{
    // sx and sy point from the corner into the object, so one shape serves all four corners. For
    // example, (800, 188) with left false and top true runs from the corner to (774, 188), then
    // curves to (800, 214).
    const float sx = left ? 1.0f : -1.0f, sy = top ? 1.0f : -1.0f;
    juce::Path p;
    p.startNewSubPath (corner);
    p.lineTo (corner.x + sx * size, corner.y);
    // The quadratic's control point lies 0.55 of the size along the diagonal, so the inner edge is
    // a curve rather than a straight hypotenuse.
    p.quadraticTo (corner.x + sx * size * 0.55f, corner.y + sy * size * 0.55f, corner.x, corner.y + sy * size);
    p.closeSubPath();
    // The shadow goes first so the chrome fill covers its inner part and only the offset shows.
    softShadow (c.g, p, 3.0f, { 1, 2 }, 0.7f);
    c.g.setGradientFill (juce::ColourGradient (palette::chromeLight, corner.x, corner.y, palette::chromeDark,
                                               corner.x + sx * size, corner.y + sy * size, false));
    c.g.fillPath (p);
    c.g.setColour (juce::Colours::white.withAlpha (0.5f));
    c.g.strokePath (p, juce::PathStrokeType (0.6f));
    // The screw sits 0.27 of the size in from the corner on both axes, with a radius of 8 % of the
    // size, inside the protector's curve.
    drawScrew (c.g, { corner.x + sx * size * 0.27f, corner.y + sy * size * 0.27f }, size * 0.08f, 0.4f);
}

//==============================================================================
// the window

struct KnobPlace { float x, y; const char* legend; };

/** The capital height of the window's legends at 100 %, where the layout has room. */
constexpr float legendCaps = 8.0f;
/** The 30-pixel strips have room for less above their knobs. */
constexpr float stripCaps = 7.0f;

void drawAmpHead (Canvas& c)
{
    auto& g = c.g;
    // The head spans window x 6..794 and y 30..182. The feet, the drop shadow and the corner
    // protectors in drawBackground depend on that lower edge at 182.
    const Rect head (6.0f, 30.0f, 788.0f, 152.0f);
    fillTolex (c, head, 11);
    // piping and a rounded shadow along the head's lower edge
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (head, 1.0f);

    // The faceplate sits inside the head's tolex with about 16 pixels of border at the sides. The
    // screws, legends and knob places below are all in these window coordinates.
    const Rect plate (22.0f, 33.0f, 756.0f, 133.0f);
    juce::Path platePath;
    platePath.addRoundedRectangle (plate, 3.0f);
    // The shadow is drawn before the brushed fill, so only its offset rim shows around the plate.
    softShadow (g, platePath, 4.0f, { 0, 2 }, 0.9f);
    fillBrushedBlack (c, plate, 5);
    // chrome frame around the faceplate
    g.setColour (Colour (0xffbfc1c2));
    g.drawRoundedRectangle (plate.reduced (0.5f), 3.0f, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (plate.reduced (1.8f), 2.0f, 0.8f);
    // cream pinstripe
    g.setColour (palette::cream.withAlpha (0.35f));
    g.drawRoundedRectangle (plate.reduced (4.5f), 2.0f, 0.6f);

    // The screws sit 8 pixels in from each plate corner. Their slot angle varies with x (0.8 rad
    // at x 30, 8.2 at x 770), so the four do not look stamped alike.
    for (auto p : { Point<float> (30.0f, 41.0f), Point<float> (770.0f, 41.0f), Point<float> (30.0f, 158.0f), Point<float> (770.0f, 158.0f) })
        drawScrew (g, p, 2.6f, 0.5f + p.x * 0.01f);

    // brand
    drawLegend (g, c.fonts, "HALVORIN", { 36.0f, 43.0f, 160.0f, 20.0f }, 19.0f, palette::cream, juce::Justification::centredLeft);
    drawLegend (g, c.fonts, "BASS  AMPLIFIER", { 37.0f, 63.0f, 160.0f, 9.0f }, 7.5f, palette::amber.withAlpha (0.9f), juce::Justification::centredLeft);
    g.setColour (palette::cream.withAlpha (0.5f));
    // drawHorizontalLine takes an integer row, so the rule falls on a whole logical pixel.
    g.drawHorizontalLine (76, 37.0f, 110.0f);

    // model selector legends beside the three-position switch (value 0 at the top)
    // legends at 8 pixels cap height wherever the panel has room (see drawCapsLegend)
    drawCapsLegend (g, c.fonts, "MODEL", { 48.0f, 86.0f, 56.0f, 10.0f }, legendCaps);
    // Three right-aligned boxes stand 17.5 pixels apart, beside the switch's three positions from
    // top to bottom, which ampTypeSwitch draws as lever up, level and down for values 0, 1 and 2.
    drawCapsLegend (g, c.fonts, "VALVE", { 27.0f, 107.0f, 34.0f, 9.0f }, legendCaps, palette::cream, juce::Justification::centredRight);
    drawCapsLegend (g, c.fonts, "FET", { 27.0f, 124.5f, 34.0f, 9.0f }, legendCaps, palette::cream, juce::Justification::centredRight);
    drawCapsLegend (g, c.fonts, "DRIVE", { 27.0f, 142.0f, 34.0f, 9.0f }, legendCaps, palette::cream, juce::Justification::centredRight);

    // section dividers
    g.setColour (palette::cream.withAlpha (0.22f));
    // These dividers separate the model switch, preamp, tone, graphic equaliser and volume
    // sections.
    for (float x : { 106.0f, 291.0f, 508.0f, 678.0f })
        g.drawLine (x, 44.0f, x, 156.0f, 0.7f);

    // knob scales and legends, at the knob positions of the window
    const KnobPlace knobs[] { { 120, 113, "GAIN" }, { 178, 113, "COMP" }, { 236, 113, "CONTOUR" },
                              { 307, 110, "BASS" }, { 357, 110, "LO-MID" }, { 407, 110, "HI-MID" }, { 456, 110, "TREBLE" },
                              { 352, 53, "FREQ" }, { 411, 53, "FREQ" }, { 692, 113, "VOLUME" } };
    // Each place is the top-left of the knob's frame in the window, not its centre.
    for (const auto& k : knobs)
    {
        // the knob's body sits a little up and left in its frame, leaving room for its shadow
        const Point<float> centre (k.x + 16.3f, k.y + 16.0f);
        // A scale of 11 ticks between radius 16.5 and 19, just outside the knob body.
        drawKnobScale (g, centre, 16.5f, 19.0f, 11, palette::cream);
        // the tone row's knobs stand 50 pixels apart: a few pixels between their legends
        const float room = k.y < 112.0f && k.y > 100.0f ? 43.0f : 52.0f;
        // The legend box starts 16.5 below the centre, just under the knob body. drawCapsLegend
        // shrinks any text too wide for its room.
        drawCapsLegend (g, c.fonts, k.legend, { centre.x - 0.5f * room, centre.y + 16.5f, room, 9.0f }, legendCaps);
    }
    // switch legends
    drawCapsLegend (g, c.fonts, "COMP", { 166.0f, 49.0f, 61.0f, 10.0f }, legendCaps);
    // the sweep knobs' scales leave the boost switches 48 pixels of room
    drawCapsLegend (g, c.fonts, "LO BOOST", { 300.0f, 50.0f, 49.0f, 10.0f }, legendCaps);
    // This box mirrors LO BOOST 150 pixels to the right: x 450..499 against 300..349.
    drawCapsLegend (g, c.fonts, "HI BOOST", { 450.0f, 50.0f, 49.0f, 10.0f }, legendCaps);
    drawCapsLegend (g, c.fonts, "POWER", { 681.0f, 50.0f, 51.0f, 10.0f }, legendCaps);
    drawCapsLegend (g, c.fonts, "TONE", { 360.0f, 36.5f, 80.0f, 10.0f }, legendCaps, palette::amber.withAlpha (0.9f));
    drawCapsLegend (g, c.fonts, "PREAMP", { 150.0f, 36.5f, 90.0f, 10.0f }, legendCaps, palette::amber.withAlpha (0.9f));

    // graphic equaliser scale: 0 dB in the middle of the cap's travel
    const float top = 62.0f + 11.0f, bottom = 62.0f + 77.0f;
    for (int i = 0; i <= 4; ++i)
    {
        // The five lines fall at y 73, 89.5, 106, 122.5 and 139. The middle one (i == 2) is the 0
        // dB line, drawn brighter and thicker.
        const float y = top + (bottom - top) * static_cast<float> (i) / 4.0f;
        g.setColour (palette::cream.withAlpha (i == 2 ? 0.6f : 0.3f));
        g.drawLine (546.0f, y, 668.0f, y, i == 2 ? 0.8f : 0.5f);
    }
    // Each label box is 10 tall and starts 5 above its line, so the capitals centre on it.
    drawCapsLegend (g, c.fonts, "+12", { 511.0f, top - 5.0f, 33.0f, 10.0f }, legendCaps, palette::cream, juce::Justification::centredRight, false);
    drawCapsLegend (g, c.fonts, "0", { 511.0f, 0.5f * (top + bottom) - 5.0f, 33.0f, 10.0f }, legendCaps, palette::cream, juce::Justification::centredRight, false);
    drawCapsLegend (g, c.fonts, "-12", { 511.0f, bottom - 5.0f, 33.0f, 10.0f }, legendCaps, palette::cream, juce::Justification::centredRight, false);
    // These are the faders' left frame edges in the window. Each band number gets a 15-wide box
    // starting half a pixel left of that edge.
    const float faderX[] { 550, 567, 584, 600, 616, 633, 650 };
    const char* bands[] { "62", "125", "250", "500", "1K", "2K", "4K" };
    constexpr float bandCaps = 6.0f; // one height for all, as large as "500" fits in 15 pixels
    for (int i = 0; i < 7; ++i)
        // the faders stand 16 pixels apart: the band numbers are as large as that allows
        drawCapsLegend (g, c.fonts, bands[i], { faderX[i] - 0.5f, 150.5f, 15.0f, 10.0f }, bandCaps, palette::cream, juce::Justification::centred, false);
}

//==============================================================================
// what stands under the head: drawn in window coordinates, the picture starting at
// y = cabinetTop. Every cabinet puts a speaker under each microphone's travel: the
// microphones' axis runs across the cone of the speaker centred at x 200 (channel A)
// and x 600 (channel B), at the height their capsules reach.

constexpr float speakerY = 452.0f;
// Both cabinets and the 1x12 place their speakers on these centres, and the 4x10 and 8x10 add a
// second row above, 236 or 224 pixels higher.
constexpr float speakerLeftX = 200.0f, speakerRightX = 600.0f;

/** A speaker seen from the front: surround, cone with its ribs, dust cap; radius in pixels. */
void drawSpeaker (Canvas& c, Point<float> centre, float radius)
{
    // r is the basket's outer radius. Every other part is a fraction of it: the surround at 0.95,
    // the cone at 0.82 and the dust cap at 0.26.
    auto& g = c.g;
    const float r = radius;
    // the basket's rim and the surround's roll
    g.setGradientFill (juce::ColourGradient (Colour (0xff2e2f31), centre.x, centre.y - r, Colour (0xff0c0c0d), centre.x, centre.y + r, false));
    g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    // A radial gradient from the centre out to 0.95 r. The stops at 0.86 (dark) and 0.93 (light)
    // leave a bright ring just inside the rim, the surround's roll, before it darkens again at the
    // edge.
    juce::ColourGradient roll (Colour (0xff3a3a3b), centre.x, centre.y, Colour (0xff101011), centre.x + r * 0.95f, centre.y, true);
    roll.addColour (0.86, Colour (0xff151516));
    roll.addColour (0.93, Colour (0xff4a4a4c));
    g.setGradientFill (roll);
    g.fillEllipse (centre.x - r * 0.95f, centre.y - r * 0.95f, 1.9f * r, 1.9f * r);
    // the cone: paper lit from above, darker towards the centre
    const float cone = r * 0.82f;
    // Radial, dark at the centre and lighter at the cone's rim, which gives the paper its depth.
    juce::ColourGradient paper (Colour (0xff1b1b1c), centre.x, centre.y, Colour (0xff3b3a39), centre.x, centre.y - cone, true);
    g.setGradientFill (paper);
    g.fillEllipse (centre.x - cone, centre.y - cone, 2.0f * cone, 2.0f * cone);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Three faint rings at 45, 62 and 78 % of the cone's radius stand for its ribs.
    for (float k : { 0.45f, 0.62f, 0.78f })
        g.drawEllipse (centre.x - cone * k, centre.y - cone * k, 2.0f * cone * k, 2.0f * cone * k, 0.8f);
    // dust cap
    const float cap = r * 0.26f;
    // The highlight point sits up and left and the dark point down and right, so the cap looks
    // domed and lit from the upper left.
    g.setGradientFill (juce::ColourGradient (Colour (0xff5c5b59), centre.x - cap * 0.4f, centre.y - cap * 0.6f,
                                             Colour (0xff121212), centre.x + cap * 0.5f, centre.y + cap, true));
    g.fillEllipse (centre.x - cap, centre.y - cap, 2.0f * cap, 2.0f * cap);
    // mounting screws on the rim
    for (int i = 0; i < 8; ++i)
    {
        // The half step puts the eight screws between the compass points (22.5°, 67.5°, …),
        // measured clockwise from straight up through sin and −cos. Each slot is turned to its own
        // angle.
        const float a = juce::MathConstants<float>::twoPi * (static_cast<float> (i) + 0.5f) / 8.0f;
        drawScrew (g, { centre.x + std::sin (a) * r * 0.975f, centre.y - std::cos (a) * r * 0.975f }, 2.2f, a);
    }
}

/** Tolex box from the head's feet to the bottom edge, the head's shadow on its top. */
void drawCabinetShell (Canvas& c, std::uint32_t seed)
{
    auto& g = c.g;
    // The shell runs from the head's feet at y 188 to the window's bottom at 600, in window
    // coordinates. The cabinet drawers shift them by cabinetTop.
    const Rect cab (0.0f, 188.0f, 800.0f, 412.0f);
    fillTolex (c, cab, seed);
    // The head's shadow fades out over the top 12 pixels of the shell.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.85f), 0.0f, 188.0f, juce::Colours::transparentBlack, 0.0f, 200.0f, false));
    g.fillRect (cab.withHeight (12.0f));
    cornerProtector (c, { 0.0f, 188.0f }, 26.0f, true, true);
    cornerProtector (c, { 800.0f, 188.0f }, 26.0f, false, true);
}

/** A model badge: a small plate with engraved lettering. */
void drawBadge (Canvas& c, Rect plate, const juce::String& text)
{
    juce::Path p;
    p.addRoundedRectangle (plate, 3.0f);
    // Shadow first, then the chrome plate over it, then a dark outline.
    softShadow (c.g, p, 2.0f, { 0, 1 }, 0.8f);
    c.g.setGradientFill (juce::ColourGradient (palette::chromeLight, plate.getX(), plate.getY(), palette::chromeDark, plate.getX(), plate.getBottom(), false));
    c.g.fillPath (p);
    c.g.setColour (juce::Colours::black.withAlpha (0.6f));
    c.g.strokePath (p, juce::PathStrokeType (0.8f));
    // Dark ink on the chrome, kept 4 pixels clear of each side. The capitals are 9 tall unless the
    // text is too wide.
    drawCapsLegend (c.g, c.fonts, text, plate.reduced (4.0f, 0.0f), 9.0f, Colour (0xff1a1a1a));
}

void drawCabinet4x10 (Canvas& c)
{
    auto& g = c.g;
    drawCabinetShell (c, 23);
    // two rows of two: the upper row's lower half shows under the head, the lower row
    // carries the microphones; a horn between them
    const Rect front (16.0f, 200.0f, 768.0f, 400.0f);
    // A 60 × 52 horn shadow centred at x 400, between the two microphone speakers at their height.
    const Rect horn (370.0f, speakerY - 26.0f, 60.0f, 52.0f);
    // silver-grey cloth over all of it: the speakers and the horn show through as shadows
    fillGrilleCloth (c, front, 2.6f);
    // Rows at y 216 and 452, each speaker a shadow disc of radius 118. The rows are 236 apart, so
    // the discs of a column just touch.
    for (float y : { speakerY - 236.0f, speakerY })
        for (float x : { speakerLeftX, speakerRightX })
        {
            // Radial from 0.55 black at the centre to clear at radius 118, with 0.35 at 80 %, so
            // the cone reads as a shadow through the cloth.
            juce::ColourGradient shade (juce::Colours::black.withAlpha (0.55f), x, y, juce::Colours::black.withAlpha (0.0f), x + 118.0f, y, true);
            shade.addColour (0.8, juce::Colours::black.withAlpha (0.35f));
            g.setGradientFill (shade);
            g.fillEllipse (x - 118.0f, y - 118.0f, 236.0f, 236.0f);
        }
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (horn.expanded (4.0f), 8.0f);
    vignette (c, front, 18.0f, 0.6f);
    g.setColour (Colour (0xffe6e0cc));
    // The light piping is drawn 1.5 outside the front, over the vignette's edge.
    g.drawRect (front.expanded (1.5f), 1.4f);
    // The badge is centred at x 400, below the horn and in front of the lower row.
    drawBadge (c, { 360.0f, 540.0f, 80.0f, 20.0f }, juce::String::fromUTF8 ("4 \xc3\x97 10"));
}

void drawCabinet8x10 (Canvas& c)
{
    auto& g = c.g;
    drawCabinetShell (c, 27);
    // a tall cabinet of two halves, each behind a steel grille; the window shows the top
    // half's lower row and, under the head, a little of the row above
    const Rect front (16.0f, 196.0f, 768.0f, 404.0f);
    // The black fill shows through wherever the speakers do not reach.
    g.setColour (Colour (0xff0c0c0c));
    g.fillRect (front);
    // Rows at y 228 and 452, radius 104. The speakers are drawn before the steel so the
    // perforation lies over them.
    for (float y : { speakerY - 224.0f, speakerY })
        for (float x : { speakerLeftX, speakerRightX })
            drawSpeaker (c, { x, y }, 104.0f);
    // perforated steel: a black sheet with a regular field of round holes
    shadeArea (c, front, [] (float x, float y)
    {
        constexpr float pitch = 4.0f, hole = 1.25f;
        // The offset from the nearest hole centre on a 4-pixel grid. Using floor rather than fmod
        // keeps the grid regular for negative coordinates too.
        const float u = x - pitch * std::floor (x / pitch) - 0.5f * pitch;
        const float v = y - pitch * std::floor (y / pitch) - 0.5f * pitch;
        const float d = std::sqrt (u * u + v * v);
        // Inside radius 1.25 the pixel is left as it is, so the speaker shows through the hole.
        if (d < hole)
            return juce::Colours::transparentBlack;
        // The rim darkens over half a pixel. For example, d = 1.5 gives edge 0.5 and alpha 0.65,
        // and from d = 1.75 on alpha is 0.95, so the sheet never hides what lies behind it
        // completely.
        const float edge = juce::jlimit (0.0f, 1.0f, (d - hole) * 2.0f);
        return Colour::fromFloatRGBA (0.07f, 0.07f, 0.075f, 0.35f + 0.6f * edge);
    });
    vignette (c, front, 16.0f, 0.6f);
    // the steel frame and the bar between the two halves, and the second half's top
    g.setGradientFill (juce::ColourGradient (Colour (0xff8e9092), 0.0f, 196.0f, Colour (0xff2c2d2e), 0.0f, 204.0f, false));
    // The frame's gradient runs over only its top 8 pixels, so the top edge reads as lit and the
    // rest stays dark steel.
    g.drawRect (front, 3.0f);
    // The bar fills y 578..600, so it runs to the window's bottom edge.
    const Rect bar (16.0f, 578.0f, 768.0f, 22.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffa3a5a7), 0.0f, bar.getY(), Colour (0xff303132), 0.0f, bar.getBottom(), false));
    g.fillRect (bar);
    // The badge at y 540..560 sits on the perforated sheet just above the bar.
    drawBadge (c, { 360.0f, 540.0f, 80.0f, 20.0f }, juce::String::fromUTF8 ("8 \xc3\x97 10"));
}

void drawCabinet1x12 (Canvas& c)
{
    auto& g = c.g;
    drawCabinetShell (c, 31);
    // a compact cabinet: one large speaker behind a round steel guard under channel A's
    // microphone, two bass ports beside it (the window mirrors the picture when it shows
    // channel B's cabinet, so nothing here may read only one way round)
    const Rect baffle (16.0f, 200.0f, 768.0f, 400.0f);
    // The fill goes under brushed black, which paints its own gradient over the whole baffle.
    g.setColour (Colour (0xff151515));
    g.fillRect (baffle);
    fillBrushedBlack (c, baffle, 33);
    // Only channel A's speaker. The window mirrors the picture for channel B, which puts the
    // speaker under microphone B.
    drawSpeaker (c, { speakerLeftX, speakerY }, 128.0f);
    // the guard: concentric rings and four spokes
    g.setColour (Colour (0xffb8babc).withAlpha (0.8f));
    // Four rings from 35 % to 102 % of the speaker's radius; the outermost lies just past the
    // basket.
    for (float k : { 0.35f, 0.6f, 0.85f, 1.02f })
        g.drawEllipse (speakerLeftX - 128.0f * k, speakerY - 128.0f * k, 256.0f * k, 256.0f * k, 1.3f);
    for (int i = 0; i < 4; ++i)
    {
        // 0.785 is close to a quarter of π, so the four spokes run diagonally, from radius 20
        // (clear of the dust cap) to 131, just past the outer ring.
        const float a = juce::MathConstants<float>::halfPi * static_cast<float> (i) + 0.785f;
        g.drawLine (speakerLeftX + std::sin (a) * 20.0f, speakerY - std::cos (a) * 20.0f,
                    speakerLeftX + std::sin (a) * 131.0f, speakerY - std::cos (a) * 131.0f, 1.6f);
    }
    // Two ports on the right half, away from the speaker, each a rim of radius 34 with a dark
    // throat of 0.8 of that.
    for (const auto& port : { Point<float> (560.0f, 330.0f), Point<float> (660.0f, 330.0f) })
    {
        const float r = 34.0f;
        g.setGradientFill (juce::ColourGradient (Colour (0xff3a3a3a), port.x, port.y - r, Colour (0xff0a0a0a), port.x, port.y + r, false));
        g.fillEllipse (port.x - r, port.y - r, 2.0f * r, 2.0f * r);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, port.x, port.y, Colour (0xff161616), port.x, port.y - r * 0.8f, true));
        g.fillEllipse (port.x - r * 0.8f, port.y - r * 0.8f, 1.6f * r, 1.6f * r);
    }
    vignette (c, baffle, 16.0f, 0.6f);
    g.setColour (Colour (0xff8c8e90));
    g.drawRect (baffle, 2.0f);
}

void drawCabinetDI (Canvas& c)
{
    auto& g = c.g;
    // no cabinet: the head stands on a road case, the direct box sits in front of it
    const Rect caseFront (0.0f, 188.0f, 800.0f, 412.0f);
    g.setColour (Colour (0xff1a1a1b));
    g.fillRect (caseFront);
    // The brushed panel is inset 10 by 8, so the base colour shows as a border under the edging.
    fillBrushedBlack (c, caseFront.reduced (10.0f, 8.0f), 37);
    // The same 12-pixel head shadow as the cabinet shells, so the head sits alike on every
    // picture.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.85f), 0.0f, 188.0f, juce::Colours::transparentBlack, 0.0f, 200.0f, false));
    g.fillRect (caseFront.withHeight (12.0f));
    // aluminium edging and ball corners
    for (const auto& edge : { Rect (0.0f, 188.0f, 800.0f, 10.0f), Rect (0.0f, 188.0f, 12.0f, 412.0f), Rect (788.0f, 188.0f, 12.0f, 412.0f) })
    {
        g.setGradientFill (juce::ColourGradient (palette::chromeLight, edge.getX(), edge.getY(), palette::chromeDark, edge.getRight(), edge.getBottom(), false));
        g.fillRect (edge);
    }
    // x < 1 picks the left-hand orientation for the protector at x 0.
    for (float x : { 0.0f, 800.0f })
        cornerProtector (c, { x, 188.0f }, 30.0f, x < 1.0f, true);
    // butterfly latches
    for (float x : { 190.0f, 610.0f })
    {
        const Rect latch (x - 24.0f, 210.0f, 48.0f, 26.0f);
        g.setGradientFill (juce::ColourGradient (palette::chromeLight, latch.getX(), latch.getY(), palette::chromeDark, latch.getX(), latch.getBottom(), false));
        g.fillRoundedRectangle (latch, 4.0f);
        drawScrew (g, { latch.getCentreX(), latch.getCentreY() }, 5.0f, 0.3f);
    }
    // the direct box
    const Rect box (270.0f, 390.0f, 260.0f, 130.0f);
    juce::Path boxPath;
    boxPath.addRoundedRectangle (box, 8.0f);
    softShadow (g, boxPath, 8.0f, { 0, 6 }, 0.9f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3b6fa8), box.getX(), box.getY(), Colour (0xff1c3554), box.getX(), box.getBottom(), false));
    g.fillPath (boxPath);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (box.reduced (1.0f), 7.0f, 1.0f);
    drawCapsLegend (g, c.fonts, "D.I.", { box.getX(), box.getY() + 10.0f, box.getWidth(), 26.0f }, 20.0f, palette::cream);
    drawCapsLegend (g, c.fonts, "DIRECT BOX", { box.getX(), box.getY() + 38.0f, box.getWidth(), 12.0f }, legendCaps, palette::cream.withAlpha (0.8f));
    // a jack input, a ground-lift switch and the balanced output
    const Point<float> jack (box.getX() + 50.0f, box.getBottom() - 38.0f), xlr (box.getRight() - 50.0f, box.getBottom() - 38.0f);
    for (const auto& socket : { jack, xlr })
    {
        g.setGradientFill (juce::ColourGradient (palette::chromeLight, socket.x - 16.0f, socket.y - 16.0f, palette::chromeDark, socket.x + 16.0f, socket.y + 16.0f, false));
        g.fillEllipse (socket.x - 17.0f, socket.y - 17.0f, 34.0f, 34.0f);
        g.setColour (Colour (0xff0b0b0b));
        g.fillEllipse (socket.x - 11.0f, socket.y - 11.0f, 22.0f, 22.0f);
    }
    g.setColour (Colour (0xffc8c8c8));
    for (int i = 0; i < 3; ++i)
    {
        // Three pins 120° apart on a radius of 5.5, turned by 0.5 rad so none stands straight up.
        const float a = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 3.0f + 0.5f;
        g.fillEllipse (xlr.x + std::sin (a) * 5.5f - 1.6f, xlr.y - std::cos (a) * 5.5f - 1.6f, 3.2f, 3.2f);
    }
    g.fillEllipse (jack.x - 3.5f, jack.y - 3.5f, 7.0f, 7.0f);
    // The ground-lift toggle stands between the sockets at x 400, lever up.
    drawToggle (g, { box.getCentreX(), box.getBottom() - 38.0f }, 7.0f, 1);
    drawCapsLegend (g, c.fonts, "IN", { jack.x - 20.0f, box.getBottom() - 17.0f, 40.0f, 12.0f }, 7.0f, palette::cream);
    drawCapsLegend (g, c.fonts, "LIFT", { box.getCentreX() - 20.0f, box.getBottom() - 17.0f, 40.0f, 12.0f }, 7.0f, palette::cream);
    drawCapsLegend (g, c.fonts, "OUT", { xlr.x - 20.0f, box.getBottom() - 17.0f, 40.0f, 12.0f }, 7.0f, palette::cream);
    // cables: from the amplifier's side into the jack, out of the XLR towards the desk
    juce::Path in, out;
    in.startNewSubPath (jack.x - 14.0f, jack.y);
    // Each cable starts just outside its socket rim and curves outward and down to a point below
    // the window's bottom edge at y 600, so it runs off the picture.
    in.cubicTo (jack.x - 90.0f, jack.y + 10.0f, 140.0f, 560.0f, 40.0f, 610.0f);
    out.startNewSubPath (xlr.x + 14.0f, xlr.y);
    out.cubicTo (xlr.x + 90.0f, xlr.y + 10.0f, 660.0f, 560.0f, 760.0f, 610.0f);
    for (const auto& cable : { in, out })
    {
        g.setColour (Colour (0xff080808));
        g.strokePath (cable, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        // A thin light line offset up and left of the black cable gives it a round, lit look.
        g.strokePath (cable, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (-1.0f, -1.5f));
    }
}

/** The plate of the cabinet strip with its legends: it hides with the strip's controls. */
void drawCabinetStrip (Canvas& c)
{
    // The strip's plate in its own coordinates, 1 pixel in from the top, 98 tall.
    auto& g = c.g;
    const Rect plate (14.0f, 1.0f, 772.0f, 98.0f);
    juce::Path platePath;
    platePath.addRoundedRectangle (plate, 3.0f);
    softShadow (g, platePath, 3.0f, { 0, 1 }, 0.9f);
    {
        // The brushed fill is clipped to the rounded plate so its corners stay clear. The saved
        // state is restored before the frame lines, so those are not clipped.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (platePath);
        fillBrushedBlack (c, plate, 29);
    }
    g.setColour (Colour (0xffa9abad));
    g.drawRoundedRectangle (plate.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (palette::cream.withAlpha (0.3f));
    g.drawRoundedRectangle (plate.reduced (3.5f), 2.0f, 0.6f);

    // row names beside the switches (rows at 8, 34 and 60 in the strip)
    const char* rows[] { "CAB", "PHASE", "ANGLE" };
    for (int i = 0; i < 3; ++i)
    {
        // Rows fall at y 8, 34 and 60, 26 apart, each box 20 tall.
        const float y = 8.0f + 26.0f * static_cast<float> (i);
        // Each row name appears twice, right-aligned on the left and left-aligned on the right,
        // both facing the switches of their microphone.
        drawCapsLegend (g, c.fonts, rows[i], { 18.0f, y, 36.0f, 20.0f }, legendCaps, palette::cream, juce::Justification::centredRight);
        drawCapsLegend (g, c.fonts, rows[i], { 746.0f, y, 36.0f, 20.0f }, legendCaps, palette::cream, juce::Justification::centredLeft);
    }
    drawCapsLegend (g, c.fonts, "MIC A", { 84.0f, 82.0f, 120.0f, 16.0f }, legendCaps, palette::amber.withAlpha (0.9f), juce::Justification::centredLeft);
    drawCapsLegend (g, c.fonts, "MIC B", { 596.0f, 82.0f, 120.0f, 16.0f }, legendCaps, palette::amber.withAlpha (0.9f), juce::Justification::centredRight);
    // A dimmer cream than the microphone titles, right-aligned to end just before its control.
    drawCapsLegend (g, c.fonts, "MONO / STEREO", { 250.0f, 82.0f, 132.0f, 16.0f }, legendCaps, palette::creamDim, juce::Justification::centredRight);
}

void drawBackground (Canvas& c)
{
    auto& g = c.g;
    // a dark wall behind the head; the cabinet pictures cover everything below y 188
    g.setGradientFill (juce::ColourGradient (Colour (0xff2a2826), 400.0f, 100.0f, Colour (0xff0b0b0b), 0.0f, 600.0f, true));
    g.fillAll();
    g.setColour (Colour (0xff0e0e0e));
    // Everything below the feet gets a dark fill as well, so the background reads as finished even
    // where no cabinet is drawn.
    g.fillRect (0.0f, 188.0f, 800.0f, 412.0f);
    // feet of the head standing on the cabinet
    for (float x : { 40.0f, 740.0f })
    {
        g.setColour (juce::Colours::black);
        // The feet span y 180..188, from under the head's edge at 182 to the cabinet's top.
        g.fillRoundedRectangle (x, 180.0f, 20.0f, 8.0f, 2.0f);
    }
    // The head comes after the wall and feet, so it covers their upper part.
    drawAmpHead (c);
    // the head's lower edge casts onto the cabinet
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), 0, 182.0f, juce::Colours::transparentBlack, 0, 187.0f, false));
    g.fillRect (6.0f, 182.0f, 788.0f, 5.0f);
    // The head's lower corner protectors point up (top false) and are smaller than the cabinet's.
    cornerProtector (c, { 6.0f, 182.0f }, 16.0f, true, false);
    cornerProtector (c, { 794.0f, 182.0f }, 16.0f, false, false);
}

void drawStripBase (Canvas& c, std::uint32_t seed)
{
    auto& g = c.g;
    // Both strips are 800 × 30. Every strip drawer starts with this base.
    const Rect all (0.0f, 0.0f, 800.0f, 30.0f);
    fillBrushedBlack (c, all, seed);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // A light top row and a black bottom row (row 29) give the strip a raised edge.
    g.drawHorizontalLine (0, 0.0f, 800.0f);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (29, 0.0f, 800.0f);
}

void drawInputStrip (Canvas& c)
{
    auto& g = c.g;
    drawStripBase (c, 41);
    // These three recesses are sunken fields where the strip's other controls and readouts sit.
    drawRecess (g, { 6.0f, 4.0f, 53.0f, 22.0f }, 3.0f);
    drawRecess (g, { 97.0f, 6.0f, 48.0f, 18.0f }, 2.0f, Colour (0xff050505));
    drawRecess (g, { 183.0f, 4.0f, 201.0f, 23.0f }, 3.0f);
    // above the gate's switch and knobs (from y 14) there are 11 pixels of room
    const float labelY = 2.5f;
    drawCapsLegend (g, c.fonts, "GATE", { 494.0f, labelY, 34.0f, 10.0f }, stripCaps);
    // the gate knobs stand 24 pixels apart
    drawCapsLegend (g, c.fonts, "THR", { 530.0f, labelY, 21.0f, 10.0f }, stripCaps);
    drawCapsLegend (g, c.fonts, "ATT", { 555.0f, labelY, 21.0f, 10.0f }, stripCaps);
    drawCapsLegend (g, c.fonts, "DEC", { 579.0f, labelY, 21.0f, 10.0f }, stripCaps);
    drawCapsLegend (g, c.fonts, "MIX", { 735.0f, 10.0f, 31.0f, 10.0f }, legendCaps);
    {
        // the input knob's legend stands upright in the 9 pixels between the channel
        // field and the knob, read from below like a console's strip label
        juce::Graphics::ScopedSaveState state (g);
        // A rotation by −90° turns +x into −y, so the text reads upward. The translation then
        // moves the origin to (65, 15.5). The box −13..13 by −4.5..4.5 therefore lands at x
        // 60.5..69.5 and y 2.5..28.5.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (65.0f, 15.5f));
        drawCapsLegend (g, c.fonts, "IN", { -13.0f, -4.5f, 26.0f, 9.0f }, stripCaps);
    }
    g.setColour (palette::cream.withAlpha (0.18f));
    // Faint vertical dividers between the strip's control groups, inset 5 from top and bottom.
    for (float x : { 148.5f, 490.0f, 606.0f, 700.0f })
        g.drawLine (x, 5.0f, x, 25.0f, 0.7f);
}

void drawOutputStrip (Canvas& c)
{
    auto& g = c.g;
    drawStripBase (c, 43);
    // One wide recess for the output strip's field; the tuner button and its arrows sit around it,
    // per the divider comment below.
    drawRecess (g, { 191.0f, 3.0f, 418.0f, 24.0f }, 3.0f);
    drawCapsLegend (g, c.fonts, "OUT", { 756.0f, 10.0f, 40.0f, 10.0f }, legendCaps);
    g.setColour (palette::cream.withAlpha (0.18f));
    for (float x : { 97.0f, 186.0f, 700.0f }) // the tuner button stands between the field and its arrows
        g.drawLine (x, 5.0f, x, 25.0f, 0.7f);
}

//==============================================================================
// knobs, faders, switches

KnobStyle ampKnobStyle (Picture p)
{
    // Starts from KnobStyle's defaults; only the pictures named below change it.
    KnobStyle s;
    if (p == Picture::ampMidLowFreqKnob || p == Picture::ampMidHighFreqKnob)
    {
        // the sweep knobs wear a cream cap so the two rows read apart
        s.capTop = Colour (0xfff6ecd0);
        s.capBottom = Colour (0xff8f8367);
        s.pointer = Colour (0xff1a1a1a);
    }
    else if (p == Picture::ampVolKnob || p == Picture::ampGainKnob)
    {
        s.pointer = Colour (0xffffd9a0);
    }
    return s;
}

void drawFader (Canvas& c, int frame, Rect a)
{
    auto& g = c.g;
    // Frames run from 0 to 100, so p is the position from 0 (bottom) to 1 (top).
    const float p = static_cast<float> (frame) / 100.0f;
    const float cx = a.getCentreX();
    // slot
    g.setColour (juce::Colours::black);
    // The slot stops 4 short of the frame's top and bottom, and a faint line on its right side
    // gives it a lit edge.
    g.fillRoundedRectangle (cx - 1.6f, a.getY() + 4.0f, 3.2f, a.getHeight() - 8.0f, 1.5f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawLine (cx + 1.8f, a.getY() + 5.0f, cx + 1.8f, a.getBottom() - 4.0f, 0.5f);
    // cap: value 0 at the bottom, 1 at the top
    const float capH = 10.0f;
    // 66 pixels of travel. For example, frame 50 puts the cap's centre at frame top + 44, on the 0
    // dB line of the head's scale.
    const float travelTop = a.getY() + 11.0f, travelBottom = a.getY() + 77.0f;
    const float cy = travelBottom - (travelBottom - travelTop) * p;
    Rect cap (a.getX() + 1.0f, cy - capH * 0.5f, a.getWidth() - 2.0f, capH);
    juce::Path capPath;
    capPath.addRoundedRectangle (cap, 1.5f);
    // The shadow goes before the cap. The cap is drawn only once, so the slot stays visible above
    // and below it.
    softShadow (g, capPath, 2.0f, { 0, 2 }, 0.9f);
    juce::ColourGradient metal (Colour (0xffd9dadb), cap.getX(), cap.getY(), Colour (0xff3d3e40), cap.getX(), cap.getBottom(), false);
    metal.addColour (0.45, Colour (0xff8d8f92));
    metal.addColour (0.55, Colour (0xff5f6164));
    g.setGradientFill (metal);
    g.fillPath (capPath);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (capPath, juce::PathStrokeType (0.5f));
    g.setColour (palette::cream);
    // The cream line marks the cap's centre, which is the point read against the scale.
    g.drawLine (cap.getX() + 1.0f, cy, cap.getRight() - 1.0f, cy, 1.2f);
}

void drawTextButton (Canvas& c, Rect a, const juce::String& text, bool lit, bool lampLeft, float capHeight)
{
    auto& g = c.g;
    // The face sinks and darkens when lit, and the legend turns amber below.
    drawButtonFace (g, a, 2.5f, lit);
    auto inner = a.reduced (2.0f, 1.0f);
    if (lampLeft)
    {
        // The lamp radius is capped at 2.3 and at 20 % of the height. With r = 2.3 the legend's
        // box loses 6.1 pixels on the left, so the text centres in what remains.
        const float r = juce::jmin (2.3f, a.getHeight() * 0.2f);
        drawLamp (g, { inner.getX() + r + 1.0f, inner.getCentreY() }, r, palette::amber, lit);
        inner.removeFromLeft (2.0f * r + 1.5f);
    }
    drawCapsLegend (g, c.fonts, text, inner.reduced (0.5f, 0.0f), capHeight, lit ? palette::amberGlow : palette::cream);
}

void drawArrow (Canvas& c, Rect a, bool left, bool pressed)
{
    auto& g = c.g;
    drawButtonFace (g, a.reduced (0.5f), 2.0f, pressed);
    // The arrow drops 0.6 when pressed, together with the face.
    const auto cen = a.getCentre().translated (0.0f, pressed ? 0.6f : 0.0f);
    // s is 26 % of the shorter side. The tip lies s from the centre, and the back edge lies 0.8 s
    // the other way, so the triangle stays inside the face.
    const float s = juce::jmin (a.getWidth(), a.getHeight()) * 0.26f;
    juce::Path t;
    if (left)
        t.addTriangle (cen.x - s, cen.y, cen.x + s * 0.8f, cen.y - s, cen.x + s * 0.8f, cen.y + s);
    else
        t.addTriangle (cen.x + s, cen.y, cen.x - s * 0.8f, cen.y - s, cen.x - s * 0.8f, cen.y + s);
    g.setColour (pressed ? palette::amberGlow : palette::cream);
    g.fillPath (t);
}

void drawIconButton (Canvas& c, Rect a, bool lit, const std::function<void (juce::Graphics&, Rect, Colour)>& icon)
{
    auto& g = c.g;
    // The face is 0.5 inside the frame, and for a lit button a faint amber wash is laid over it
    // before the icon.
    drawButtonFace (g, a.reduced (0.5f), 3.0f, lit);
    const Colour ink = lit ? palette::amberGlow : palette::cream;
    if (lit)
    {
        g.setColour (palette::amber.withAlpha (0.18f));
        g.fillRoundedRectangle (a.reduced (2.0f), 2.0f);
    }
    // reduced uses 20 % of the width on all four sides, so a 20 × 16 button gives the icon 12 × 8.
    // The icon moves down 0.5 when lit, like the face.
    icon (g, a.reduced (a.getWidth() * 0.2f).translated (0.0f, lit ? 0.5f : 0.0f), ink);
}

void drawSwitchWithLamp (Canvas& c, Rect a, bool on)
{
    // lamp at the top, toggle below: lever down when off, up when on
    drawLamp (c.g, { a.getCentreX(), a.getY() + 6.0f }, 3.2f, palette::amber, on);
    drawToggle (c.g, { a.getCentreX(), a.getY() + 22.0f }, 6.0f, on ? 1 : -1);
}

void drawMeter (Canvas& c, int frame, Rect a)
{
    auto& g = c.g;
    g.setColour (Colour (0xff050505));
    g.fillRect (a);
    // Nine segments. frame is how many are lit, from the left: frame 0 lights none and frame 9
    // all. Segments 0–5 are green, 6–7 amber and 8 red.
    const int segments = 9;
    const float gap = 1.0f;
    // The width left after a 2-pixel margin on each side and eight 1-pixel gaps. For example, a
    // 100-wide meter gives (100 − 4 − 8) / 9 ≈ 9.8 per segment.
    const float w = (a.getWidth() - 4.0f - gap * (segments - 1)) / segments;
    for (int i = 0; i < segments; ++i)
    {
        const Colour base = i < 6 ? palette::green : (i < 8 ? palette::amber : palette::red);
        const bool lit = i < frame;
        Rect seg (a.getX() + 2.0f + static_cast<float> (i) * (w + gap), a.getY() + 3.0f, w, a.getHeight() - 6.0f);
        if (lit)
        {
            // A lit segment first gets a soft halo one pixel larger than itself.
            g.setColour (base.withAlpha (0.35f));
            g.fillRoundedRectangle (seg.expanded (1.0f), 1.5f);
        }
        // Unlit segments keep their hue but are darkened heavily, so an empty meter still shows
        // where the red and amber zones lie.
        g.setGradientFill (juce::ColourGradient (lit ? base.brighter (0.5f) : base.darker (2.6f), seg.getX(), seg.getY(),
                                                 lit ? base : base.darker (3.2f), seg.getX(), seg.getBottom(), false));
        g.fillRoundedRectangle (seg, 1.0f);
    }
}

void drawTrack (Canvas& c, Rect track)
{
    auto& g = c.g;
    // The groove is 4 tall, centred in the 9-pixel track height, with a black inside.
    drawRecess (g, track.withSizeKeepingCentre (track.getWidth(), 4.0f), 2.0f, Colour (0xff000000));
    g.setColour (palette::cream.withAlpha (0.35f));
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks from 5 pixels in on each side. Every fifth tick (0, 5, 10) is longer,
        // marking the ends and the middle.
        const float x = track.getX() + 5.0f + (track.getWidth() - 10.0f) * static_cast<float> (i) / 10.0f;
        g.drawLine (x, track.getBottom() - 0.5f, x, track.getBottom() + (i % 5 == 0 ? 2.5f : 1.2f), 0.6f);
    }
}

void drawTrackField (Canvas& c, Rect a, std::initializer_list<std::pair<float, const char*>> tracks, float trackWidth)
{
    // slider tracks along the top 9 pixels, their names underneath
    for (const auto& [x, name] : tracks)
    {
        // Each track's x is relative to the field's left edge. The name sits 2 pixels under the
        // 9-pixel track, in a box as wide as the track.
        drawTrack (c, { a.getX() + x, a.getY(), trackWidth, 9.0f });
        drawCapsLegend (c.g, c.fonts, name, { a.getX() + x, a.getY() + 11.0f, trackWidth, 10.0f }, legendCaps, palette::creamDim);
    }
}

void drawSelectorField (Canvas& c, Rect a)
{
    drawRecess (c.g, a, 3.0f, Colour (0xff0a0b0c));
    c.g.setColour (palette::amber.withAlpha (0.12f));
    c.g.drawRoundedRectangle (a.reduced (1.5f), 2.0f, 0.6f);
}

void drawDialogPanel (Canvas& c, Rect a, std::uint32_t seed)
{
    auto& g = c.g;
    // Tolex shows as an 8-pixel border around the brushed face. The face uses seed + 1, so its
    // texture differs from the tolex's.
    fillTolex (c, a, seed);
    const Rect face = a.reduced (8.0f);
    juce::Path facePath;
    facePath.addRoundedRectangle (face, 4.0f);
    softShadow (g, facePath, 4.0f, { 0, 2 }, 0.9f);
    fillBrushedBlack (c, face, seed + 1);
    g.setColour (Colour (0xffbfc1c2));
    g.drawRoundedRectangle (face.reduced (0.5f), 4.0f, 1.2f);
    g.setColour (palette::cream.withAlpha (0.35f));
    g.drawRoundedRectangle (face.reduced (4.5f), 3.0f, 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRect (a, 1.0f);
    // Screws 9 pixels in from each face corner, inside the cream pinstripe.
    for (auto p : { face.getTopLeft().translated (9, 9), face.getTopRight().translated (-9, 9),
                    face.getBottomLeft().translated (9, -9), face.getBottomRight().translated (-9, -9) })
        drawScrew (g, p, 2.6f, 0.7f);
}

void drawDialogButton (Canvas& c, Rect a, const juce::String& text, bool pressed)
{
    auto& g = c.g;
    // The body is inset 3 by 2, leaving room in the frame for the shadow under a raised button.
    const Rect body = a.reduced (3.0f, 2.0f);
    juce::Path p;
    p.addRoundedRectangle (body, 5.0f);
    // A pressed button casts no shadow and looks flush with the panel.
    if (! pressed)
        softShadow (g, p, 3.0f, { 0, 2 }, 0.7f);
    drawButtonFace (g, body, 5.0f, pressed);
    g.setColour (palette::cream.withAlpha (pressed ? 0.6f : 0.3f));
    g.drawRoundedRectangle (body.reduced (2.5f), 3.5f, 0.6f);
    // The legend drops 0.7 when pressed and turns amber.
    drawLegend (g, c.fonts, text, body.translated (0.0f, pressed ? 0.7f : 0.0f), 11.0f, pressed ? palette::amberGlow : palette::cream);
}

void drawFace (juce::Graphics& g, Rect a, Colour colour, bool smile)
{
    // A diagonal gradient from a lighter to a darker shade of the colour, lit from the top-left.
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.6f), a.getX(), a.getY(), colour.darker (0.6f), a.getRight(), a.getBottom(), false));
    g.fillEllipse (a);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (a, 1.5f);
    const auto cen = a.getCentre();
    const float r = a.getWidth() * 0.5f;
    g.setColour (Colour (0xff161616));
    // The eyes are mirror images about the centre: from −0.38 r to −0.2 r and from 0.2 r to 0.38
    // r.
    g.fillEllipse (cen.x - r * 0.38f, cen.y - r * 0.35f, r * 0.18f, r * 0.26f);
    g.fillEllipse (cen.x + r * 0.2f, cen.y - r * 0.35f, r * 0.18f, r * 0.26f);
    juce::Path mouth;
    // For a smile, the mouth is higher and its control point lies below it, so it curves down. For
    // a frown, it is lower and the control lies above.
    const float y = cen.y + r * (smile ? 0.22f : 0.48f);
    mouth.startNewSubPath (cen.x - r * 0.42f, y);
    mouth.quadraticTo (cen.x, y + (smile ? r * 0.42f : -r * 0.34f), cen.x + r * 0.42f, y);
    g.strokePath (mouth, juce::PathStrokeType (r * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
// the tuner panel: a face like the dialogs', a sunken meter with its scale, lamps and fields

Rect rectOf (const tunerface::Box& b) { return { b.x, b.y, b.width, b.height }; }

void drawTunerScale (Canvas& c)
{
    using namespace tunerface;
    auto& g = c.g;
    // Turns a reading in cents and a radius into a point on the needle's line, so the ticks,
    // labels and zone follow the same geometry as the window's needle.
    const auto at = [] (double cents, float radius)
    {
        const auto p = alongNeedle (needleRadians (cents), radius);
        return Point<float> (p.x, p.y);
    };

    // the centre zone, dark until the panel lights it
    const float half = needleRadians (centreZoneCents);
    juce::Path zone;
    zone.addCentredArc (pivotX, pivotY, scaleRadius - 6.0f, scaleRadius - 6.0f, 0.0f, -half, half, true);
    g.setColour (palette::green.darker (2.2f));
    g.strokePath (zone, juce::PathStrokeType (10.0f));

    juce::Path arc;
    const float end = needleRadians (fullScaleCents);
    arc.addCentredArc (pivotX, pivotY, scaleRadius, scaleRadius, 0.0f, -end, end, true);
    g.setColour (palette::cream.withAlpha (0.55f));
    g.strokePath (arc, juce::PathStrokeType (1.0f));

    // Ticks every 5 cents from −50 to +50, 21 in all. The five multiples of 25 are longer,
    // thicker, brighter and labelled.
    for (int cents = -50; cents <= 50; cents += 5)
    {
        const bool major = cents % 25 == 0;
        g.setColour (palette::cream.withAlpha (major ? 0.95f : 0.6f));
        g.drawLine ({ at (cents, scaleRadius - (major ? 12.0f : 6.0f)), at (cents, scaleRadius) }, major ? 1.5f : 0.8f);
        if (major)
        {
            // Labels sit 11 outside the scale radius, each centred in a 30 × 10 box.
            const auto label = at (cents, scaleRadius + 11.0f);
            // Positive readings get a plus sign; negative ones already carry their minus, and zero
            // stays bare.
            const juce::String text = cents > 0 ? "+" + juce::String (cents) : juce::String (cents);
            drawCapsLegend (g, c.fonts, text, { label.x - 15.0f, label.y - 5.0f, 30.0f, 10.0f }, 7.0f, palette::cream,
                            juce::Justification::centred, false);
        }
    }

    // the flat and sharp lamps, unlit: triangles pointing to the centre, their signs outside
    for (const bool flat : { true, false })
    {
        // d flips the triangle: its tip lies at x + d × half-size and its back at x − d ×
        // half-size. The two lamps point in opposite directions, and each sign is placed 24 pixels
        // on the back side.
        const float x = flat ? flatLampX : sharpLampX, d = flat ? 1.0f : -1.0f;
        juce::Path lamp;
        lamp.addTriangle (x - d * lampHalfSize, lampY - lampHalfSize, x + d * lampHalfSize, lampY, x - d * lampHalfSize, lampY + lampHalfSize);
        g.setColour (palette::red.darker (2.4f));
        g.fillPath (lamp);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.strokePath (lamp, juce::PathStrokeType (0.8f));
        // The flat lamp gets one glyph and the sharp lamp the other, each centred in a 20 × 22 box
        // at the lamp's height.
        drawLegend (g, c.fonts, flat ? juce::String::fromUTF8 ("\xe2\x99\xad") : juce::String::fromUTF8 ("\xe2\x99\xaf"),
                    { x - d * 24.0f - 10.0f, lampY - 12.0f, 20.0f, 22.0f }, 20.0f, palette::cream.withAlpha (0.7f), juce::Justification::centred, false);
    }
}

void drawTunerPanel (Canvas& c, Rect a)
{
    using namespace tunerface;
    auto& g = c.g;
    // The same panel as the dialogs with its own seed, so its grain does not repeat theirs.
    drawDialogPanel (c, a, 57);
    drawCapsLegend (g, c.fonts, "TUNER", { 150.0f, 11.0f, 100.0f, 12.0f }, legendCaps, palette::amber.withAlpha (0.9f));

    // The meter's window comes from the same tunerface geometry the needle and scale use.
    const auto window = rectOf (meter);
    drawRecess (g, window, 5.0f, Colour (0xff0b0c0d));
    drawTunerScale (c);
    // glass over the meter: a faint light across its upper half
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), window.getX(), window.getY(),
                                             juce::Colours::transparentWhite, window.getX(), window.getCentreY(), false));
    g.fillRoundedRectangle (window.reduced (1.5f), 4.0f);

    for (const auto& field : { frequencyField, referenceField })
        drawSelectorField (c, rectOf (field));
    // All three small legends share one row, 3 pixels under the frequency field.
    const float legendY = frequencyField.y + frequencyField.height + 3.0f;
    drawCapsLegend (g, c.fonts, "WHILE TUNING", { 22.0f, legendY, 60.0f, 8.0f }, 6.0f, palette::creamDim);
    drawCapsLegend (g, c.fonts, "FREQUENCY", { frequencyField.x, legendY, frequencyField.width, 8.0f }, 6.0f, palette::creamDim);
    // The reference legend is 16 pixels wider than its field on each side, because its text is
    // longer.
    drawCapsLegend (g, c.fonts, "REFERENCE  A4", { referenceField.x - 16.0f, legendY, referenceField.width + 32.0f, 8.0f }, 6.0f,
                    palette::creamDim);
}

//==============================================================================

FrameDrawer drawerFor (Picture p)
{
    using P = Picture;
    // The picture enum is tested as integer ranges, so each group's members must stay adjacent and
    // in order in the enum.
    const int index = static_cast<int> (p);
    // Amp knob frames run from 0 to 100. knobAngle maps 0..1 onto a 300° sweep centred on straight
    // up, so frame 50 points up and frame 0 points 150° to the left.
    if (index >= static_cast<int> (P::ampGainKnob) && index <= static_cast<int> (P::ampVolKnob))
        return [p] (Canvas& c, int k, Rect a) { drawKnob (c.g, a, knobAngle (static_cast<float> (k) / 100.0f), ampKnobStyle (p)); };
    if (index >= static_cast<int> (P::geqFader62) && index <= static_cast<int> (P::geqFader4K))
        return drawFader;
    // Twenty-four microphone pictures in order. Each index m carries three choices, decoded below.
    if (index >= static_cast<int> (P::firstMicrophone) && index < static_cast<int> (P::firstMicrophone) + 24)
    {
        const int m = index - static_cast<int> (P::firstMicrophone);
        return [m] (Canvas& c, int k, Rect a)
        {
            // m / 4 + 1 gives 1..6, (m / 2) % 2 picks the middle choice, and m % 2 == 0 the last.
            // For example, m = 13 gives 4, false and false. Frames are divided by 32.
            drawMicrophone (c.g, m / 4 + 1, (m / 2) % 2 == 1, m % 2 == 0, static_cast<float> (k) / 32.0f, a);
        };
    }

    switch (p)
    {
        case P::background: return [] (Canvas& c, int, Rect) { drawBackground (c); };
        case P::cabinetStrip: return [] (Canvas& c, int, Rect) { drawCabinetStrip (c); };
        case P::cabinetDI:
        case P::cabinet1x12:
        case P::cabinet4x10:
        case P::cabinet8x10:
            // One drawer for all four cabinets, which share the same shift.
            return [p] (Canvas& c, int, Rect)
            {
                // drawn in window coordinates, from the picture's top at cabinetTop
                juce::Graphics::ScopedSaveState state (c.g);
                // The cabinets are drawn in window coordinates. Moving the origin up by cabinetTop
                // puts window y cabinetTop at the picture's top. The shifted canvas carries the
                // same amount, so shadeArea can undo it for the pixel shaders.
                c.g.addTransform (juce::AffineTransform::translation (0.0f, -static_cast<float> (cabinetTop)));
                Canvas shifted { c.image, c.g, c.scale, c.fonts, static_cast<float> (cabinetTop) };
                if (p == P::cabinetDI)
                    drawCabinetDI (shifted);
                else if (p == P::cabinet1x12)
                    drawCabinet1x12 (shifted);
                else if (p == P::cabinet4x10)
                    drawCabinet4x10 (shifted);
                else
                    drawCabinet8x10 (shifted);
            };
        case P::inputStrip: return [] (Canvas& c, int, Rect) { drawInputStrip (c); };
        case P::outputStrip: return [] (Canvas& c, int, Rect) { drawOutputStrip (c); };
        case P::smallKnob:
            return [] (Canvas& c, int k, Rect a)
            {
                KnobStyle s;
                s.pointerWidth = 0.085f;
                s.pointer = Colour (0xffffd9a0);
                // Small knobs use 0..50 frames, not 0..100, and a broader pointer.
                drawKnob (c.g, a, knobAngle (static_cast<float> (k) / 50.0f), s);
            };
        case P::gateKnob:
            return [] (Canvas& c, int k, Rect a)
            {
                // 15 pixels across: a dark cap under a broad bright pointer, which a light
                // cap would swallow at this size
                KnobStyle s;
                s.knurled = false;
                s.capRatio = 0.55f;
                s.capTop = Colour (0xff6a6c70);
                s.capBottom = Colour (0xff1c1d1f);
                s.pointer = Colour (0xfffff4dc);
                s.pointerWidth = 0.14f;
                // Also 0..50 frames, like the small knob.
                drawKnob (c.g, a, knobAngle (static_cast<float> (k) / 50.0f), s);
            };
        case P::ampTypeSwitch:
            return [] (Canvas& c, int k, Rect a)
            {
                // The recess is inset 6 by 2, so the toggle's plate stands inside the switch's
                // frame.
                drawRecess (c.g, a.reduced (6.0f, 2.0f), 4.0f, Colour (0xff0e0e0e));
                // Frame 0 puts the lever up, 1 straight out and 2 down, matching the head's
                // legends from top to bottom.
                drawToggle (c.g, a.getCentre(), 7.5f, 1 - k);
            };
        case P::fileButton: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f, 1.0f), "FILE", k == 1, false, 7.0f); };
        case P::arrowLeftSmall:
        case P::arrowLeftTall: return [] (Canvas& c, int k, Rect a) { drawArrow (c, a, true, k == 1); };
        case P::arrowRightSmall:
        case P::arrowRightTall: return [] (Canvas& c, int k, Rect a) { drawArrow (c, a, false, k == 1); };
        case P::abSwitch:
            return [] (Canvas& c, int k, Rect a)
            {
                drawButtonFace (c.g, a.reduced (0.5f), 3.0f, false);
                // The two halves of the frame. The lit one gets an amber wash, and the other
                // letter is dimmed.
                const auto left = a.withWidth (a.getWidth() * 0.5f), right = a.withTrimmedLeft (a.getWidth() * 0.5f);
                const auto lit = k == 0 ? left : right;
                c.g.setColour (palette::amber.withAlpha (0.22f));
                c.g.fillRoundedRectangle (lit.reduced (2.5f), 2.0f);
                drawLegend (c.g, c.fonts, "A", left, 11.0f, k == 0 ? palette::amberGlow : palette::creamDim.withAlpha (0.6f));
                drawLegend (c.g, c.fonts, "B", right, 11.0f, k == 1 ? palette::amberGlow : palette::creamDim.withAlpha (0.6f));
                c.g.setColour (juce::Colours::black.withAlpha (0.8f));
                c.g.drawLine (a.getCentreX(), a.getY() + 3.0f, a.getCentreX(), a.getBottom() - 3.0f, 1.0f);
            };
        // The two copy buttons differ only in the order of the letters around the same separator
        // glyph.
        case P::copyAToB: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), juce::String ("A") + juce::String::fromUTF8 ("\xe2\x96\xb8") + "B", k == 1, false, 8.0f); };
        case P::copyBToA: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), juce::String ("B") + juce::String::fromUTF8 ("\xe2\x96\xb8") + "A", k == 1, false, 8.0f); };
        case P::gateSwitch: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a, "ON", k == 1, true, 6.0f); };
        case P::cabViewSwitch: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), "CAB", k == 1, true, 7.0f); };
        case P::highQualitySwitch: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), "HI-Q", k == 1, true, 7.0f); };
        case P::resampleButton: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), "RES", k == 1, true, 7.0f); };
        case P::limiterButton: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), "LIM", k == 1, true, 7.0f); };
        case P::powerSwitch:
            // the "bypass" parameter is on (frame 1) while the chain processes: the power
            // lamp is lit then, and dark while the audio passes untouched (frame 0)
            return [] (Canvas& c, int k, Rect a)
            {
                // The face is always drawn unpressed. The state shows only in the icon's colour
                // and in a red glow behind it.
                drawIconButton (c, a.reduced (0.5f), false, [k] (juce::Graphics& g, Rect r, Colour)
                {
                    const bool running = k == 1;
                    const Colour ink = running ? palette::red.brighter (0.4f) : palette::creamDim.withAlpha (0.7f);
                    if (running)
                    {
                        g.setColour (palette::red.withAlpha (0.3f));
                        g.fillEllipse (r.expanded (2.0f));
                    }
                    juce::Path arc;
                    // The arc leaves a gap of 0.7 rad either side of straight up, where the
                    // vertical stroke of the power sign stands.
                    arc.addCentredArc (r.getCentreX(), r.getCentreY() + 0.4f, r.getWidth() * 0.42f, r.getHeight() * 0.42f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
                    g.setColour (ink);
                    g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                    g.drawLine (r.getCentreX(), r.getY() - 0.5f, r.getCentreX(), r.getCentreY(), 1.4f);
                });
            };
        case P::compSwitch:
        case P::lowBoostSwitch:
        case P::highBoostSwitch: return [] (Canvas& c, int k, Rect a) { drawSwitchWithLamp (c, a, k == 1); };
        case P::ampPowerSwitch:
            return [] (Canvas& c, int k, Rect a)
            {
                // The jewel sits at the top and the toggle 18 below it; both follow the same on
                // state.
                drawJewel (c.g, { a.getCentreX(), a.getY() + 9.0f }, 8.0f, palette::red, k == 1);
                drawToggle (c.g, { a.getCentreX(), a.getY() + 27.0f }, 5.5f, k == 1 ? 1 : -1);
            };
        case P::eqSwitch: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (1.0f, 2.0f), "EQ", k == 1, true, 8.0f); };
        case P::cabOnSwitch:
            return [] (Canvas& c, int k, Rect a)
            {
                drawIconButton (c, a, k == 1, [] (juce::Graphics& g, Rect r, Colour ink)
                {
                    g.setColour (ink);
                    g.drawRect (r, 1.0f);
                    // A box with a circle and a centre dot stands for a speaker seen from the
                    // front.
                    g.drawEllipse (r.reduced (r.getWidth() * 0.2f), 1.0f);
                    g.fillEllipse (r.withSizeKeepingCentre (2.0f, 2.0f));
                });
            };
        case P::phaseSwitch:
            return [] (Canvas& c, int k, Rect a)
            {
                drawIconButton (c, a, k == 1, [] (juce::Graphics& g, Rect r, Colour ink)
                {
                    g.setColour (ink);
                    g.drawEllipse (r.reduced (r.getWidth() * 0.12f), 1.1f);
                    // A circle crossed by a diagonal, the usual phase-invert sign.
                    g.drawLine (r.getX() + 1.0f, r.getBottom() - 1.0f, r.getRight() - 1.0f, r.getY() + 1.0f, 1.1f);
                });
            };
        case P::micAngleLeftSwitch:
        case P::micAngleRightSwitch:
            return [p] (Canvas& c, int k, Rect a)
            {
                const bool right = p == P::micAngleRightSwitch;
                drawIconButton (c, a, k == 1, [right] (juce::Graphics& g, Rect r, Colour ink)
                {
                    // a small microphone, tilted when angled towards the cone
                    g.setColour (ink);
                    // sx mirrors the tilted line, so the left and right switches lean opposite
                    // ways. The arc spans the angle between the upright and the tilted line on
                    // that side.
                    const float sx = right ? -1.0f : 1.0f;
                    g.drawLine (r.getCentreX(), r.getBottom(), r.getCentreX(), r.getY() + 2.0f, 1.0f);
                    g.drawLine (r.getCentreX(), r.getBottom(), r.getCentreX() + sx * r.getWidth() * 0.5f, r.getY() + 2.5f, 1.0f);
                    juce::Path arc;
                    arc.addCentredArc (r.getCentreX(), r.getBottom(), r.getWidth() * 0.35f, r.getWidth() * 0.35f, 0.0f,
                                       right ? -0.78f : 0.0f, right ? 0.0f : 0.78f, true);
                    g.strokePath (arc, juce::PathStrokeType (0.8f));
                });
            };
        case P::monoStereoButton:
            return [] (Canvas& c, int k, Rect a)
            {
                drawIconButton (c, a, k == 1, [k] (juce::Graphics& g, Rect r, Colour ink)
                {
                    g.setColour (ink);
                    // The circle diameter is 90 % of the icon's height. Frame 0 draws one circle,
                    // and frame 1 draws two overlapping circles offset ±0.3 of the diameter.
                    const float d = r.getHeight() * 0.9f;
                    if (k == 0)
                        g.drawEllipse (r.withSizeKeepingCentre (d, d), 1.1f);
                    else
                    {
                        g.drawEllipse (r.withSizeKeepingCentre (d, d).translated (-d * 0.3f, 0.0f), 1.1f);
                        g.drawEllipse (r.withSizeKeepingCentre (d, d).translated (d * 0.3f, 0.0f), 1.1f);
                    }
                });
            };
        case P::irLoadButton:
            return [] (Canvas& c, int k, Rect a)
            {
                drawIconButton (c, a, k == 1, [] (juce::Graphics& g, Rect r, Colour ink)
                {
                    // an open folder
                    juce::Path f;
                    // The first subpath is the folder's back with its tab. The second is the front
                    // flap, slanted from the bottom-left out past the right edge, then closed.
                    f.startNewSubPath (r.getX(), r.getBottom());
                    f.lineTo (r.getX(), r.getY() + 1.0f);
                    f.lineTo (r.getX() + r.getWidth() * 0.4f, r.getY() + 1.0f);
                    f.lineTo (r.getX() + r.getWidth() * 0.5f, r.getY() + 2.5f);
                    f.lineTo (r.getRight() - 1.0f, r.getY() + 2.5f);
                    f.lineTo (r.getRight() - 1.0f, r.getY() + 4.5f);
                    f.startNewSubPath (r.getX(), r.getBottom());
                    f.lineTo (r.getX() + 2.0f, r.getY() + 4.5f);
                    f.lineTo (r.getRight() + 1.0f, r.getY() + 4.5f);
                    f.lineTo (r.getRight() - 1.0f, r.getBottom());
                    f.closeSubPath();
                    g.setColour (ink);
                    g.strokePath (f, juce::PathStrokeType (0.9f, juce::PathStrokeType::mitered));
                });
            };
        case P::irUnloadButton:
            return [] (Canvas& c, int k, Rect a)
            {
                drawIconButton (c, a, k == 1, [] (juce::Graphics& g, Rect r, Colour ink)
                {
                    g.setColour (ink);
                    const auto s = r.reduced (1.0f);
                    g.drawLine (s.getX(), s.getY(), s.getRight(), s.getBottom(), 1.4f);
                    g.drawLine (s.getRight(), s.getY(), s.getX(), s.getBottom(), 1.4f);
                });
            };
        case P::logo:
            return [] (Canvas& c, int k, Rect a)
            {
                // The word mark is nudged up 0.3 and turns amber for frame 1.
                drawLegend (c.g, c.fonts, "TARSEL", a.translated (0.0f, -0.3f), 10.0f, k == 1 ? palette::amberGlow : palette::cream.withAlpha (0.85f));
            };
        case P::inputMeter: return drawMeter;
        // The lamp radius is 30 % of the frame's width, centred in the frame.
        case P::clipLamp: return [] (Canvas& c, int k, Rect a) { drawLamp (c.g, a.getCentre(), a.getWidth() * 0.3f, palette::red, k == 1); };
        case P::cabMicEmblem:
            return [] (Canvas& c, int, Rect a)
            {
                auto& g = c.g;
                const Rect box (a.getX() + 3.0f, a.getY() + 2.0f, 18.0f, 20.0f);
                g.setColour (juce::Colour (0xff2a2a2a));
                g.fillRoundedRectangle (box, 1.5f);
                g.setColour (palette::cream.withAlpha (0.8f));
                g.drawRoundedRectangle (box, 1.5f, 0.8f);
                g.drawEllipse (box.getCentreX() - 5.5f, box.getCentreY() - 5.5f, 11.0f, 11.0f, 0.8f);
                g.fillEllipse (box.getCentreX() - 1.5f, box.getCentreY() - 1.5f, 3.0f, 3.0f);
                // a microphone in front
                g.setColour (palette::amber);
                // A small amber microphone body and stand in front of the lower-right corner of
                // the box.
                g.fillRoundedRectangle (a.getX() + 17.0f, a.getY() + 18.0f, 5.0f, 7.0f, 2.0f);
                g.drawLine (a.getX() + 19.5f, a.getY() + 25.0f, a.getX() + 22.5f, a.getY() + 33.0f, 1.5f);
            };
        case P::pointerLeft:
        case P::pointerRight:
            return [p] (Canvas& c, int, Rect a)
            {
                juce::Path t;
                // Each triangle points out of its frame on its own side, inset half a pixel so the
                // edges stay inside the clip.
                if (p == P::pointerLeft)
                    t.addTriangle (a.getX() + 0.5f, a.getCentreY(), a.getRight() - 0.5f, a.getY() + 0.5f, a.getRight() - 0.5f, a.getBottom() - 0.5f);
                else
                    t.addTriangle (a.getRight() - 0.5f, a.getCentreY(), a.getX() + 0.5f, a.getY() + 0.5f, a.getX() + 0.5f, a.getBottom() - 0.5f);
                c.g.setColour (palette::amber);
                c.g.fillPath (t);
            };
        case P::selectorField: return [] (Canvas& c, int, Rect a) { drawSelectorField (c, a); };
        // The right-hand field lists the same tracks in mirrored order, so each side's TONE sits
        // at its outer edge.
        case P::diFieldLeft: return [] (Canvas& c, int, Rect a) { drawTrackField (c, a, { { 0.0f, "TONE" }, { 150.0f, "CHARACTER" } }, 139.0f); };
        case P::diFieldRight: return [] (Canvas& c, int, Rect a) { drawTrackField (c, a, { { 0.0f, "CHARACTER" }, { 150.0f, "TONE" } }, 139.0f); };
        case P::micRatioTrack:
            return [] (Canvas& c, int, Rect a)
            {
                drawTrack (c, { a.getX(), a.getY(), a.getWidth(), 9.0f });
                // "A" at the left end, "B" at the right, and the title centred across the whole
                // width between them.
                drawCapsLegend (c.g, c.fonts, "A", { a.getX(), a.getY() + 10.0f, 20.0f, 10.0f }, legendCaps, palette::creamDim);
                drawCapsLegend (c.g, c.fonts, "MIC RATIO", { a.getX(), a.getY() + 10.0f, a.getWidth(), 10.0f }, legendCaps, palette::creamDim);
                drawCapsLegend (c.g, c.fonts, "B", { a.getRight() - 20.0f, a.getY() + 10.0f, 20.0f, 10.0f }, legendCaps, palette::creamDim);
            };
        case P::micMixTracks:
            return [] (Canvas& c, int, Rect a)
            {
                // Tracks at x 0, 150, 348 and 498 in the field, each 139 wide, with the B pair
                // mirroring the A pair.
                drawTrackField (c, a, { { 0.0f, "LEVEL A" }, { 150.0f, "PAN A" }, { 348.0f, "PAN B" }, { 498.0f, "LEVEL B" } }, 139.0f);
            };
        case P::sliderHandle:
            return [] (Canvas& c, int, Rect a)
            {
                juce::Path h;
                // Half a pixel in from the frame on all sides, so its outline is not clipped. The
                // amber centre line marks the value.
                h.addRoundedRectangle (a.reduced (0.5f), 1.5f);
                juce::ColourGradient metal (Colour (0xfff0f0ee), a.getX(), a.getY(), Colour (0xff5a5c5f), a.getX(), a.getBottom(), false);
                c.g.setGradientFill (metal);
                c.g.fillPath (h);
                c.g.setColour (juce::Colours::black.withAlpha (0.8f));
                c.g.strokePath (h, juce::PathStrokeType (0.6f));
                c.g.setColour (palette::amber);
                c.g.drawLine (a.getCentreX(), a.getY() + 1.5f, a.getCentreX(), a.getBottom() - 1.5f, 1.0f);
            };
        case P::dialogBackground:
            return [] (Canvas& c, int, Rect a)
            {
                drawDialogPanel (c, a, 51);
                // the dialogs write their messages and prompts in black: a light plate
                // holds the icon and the text, the buttons sit below it on the panel
                drawRecess (c.g, { 22.0f, 22.0f, a.getWidth() - 44.0f, 124.0f }, 4.0f, palette::cream);
            };
        case P::browserBackground:
            return [] (Canvas& c, int, Rect a)
            {
                drawDialogPanel (c, a, 53);
                drawRecess (c.g, { 24.0f, 48.0f, 592.0f, 360.0f }, 4.0f, Colour (0xff0b0b0c));
            };
        case P::aboutBackground:
            return [] (Canvas& c, int, Rect a)
            {
                drawDialogPanel (c, a, 55);
                drawLegend (c.g, c.fonts, "HALVORIN", { 0.0f, 70.0f, a.getWidth(), 44.0f }, 42.0f);
                drawLegend (c.g, c.fonts, "BASS  AMPLIFIER", { 0.0f, 118.0f, a.getWidth(), 18.0f }, 14.0f, palette::amber);
                // the about box writes its version line in dark grey, centred in the row
                // 175..191: a light plate under it, and the jewel below
                drawRecess (c.g, { a.getCentreX() - 80.0f, 171.0f, 160.0f, 22.0f }, 3.0f, palette::cream);
                // The jewel is always lit in the about box.
                drawJewel (c.g, { a.getCentreX(), 226.0f }, 16.0f, palette::red, true);
                c.g.setColour (palette::cream.withAlpha (0.3f));
                c.g.drawHorizontalLine (262, 60.0f, a.getWidth() - 60.0f);
                // the maker's word mark stands clear above the close button (210, 467, 40 x 48)
                drawLegend (c.g, c.fonts, "TARSEL", { 0.0f, 412.0f, a.getWidth(), 24.0f }, 20.0f);
                c.g.setColour (palette::cream.withAlpha (0.3f));
                c.g.drawHorizontalLine (452, 60.0f, a.getWidth() - 60.0f);
            };
        case P::closeButton:
            return [] (Canvas& c, int k, Rect a)
            {
                // The close button is always 30 × 30, centred in its frame, whatever the frame's
                // size.
                const auto r = a.withSizeKeepingCentre (30.0f, 30.0f);
                drawIconButton (c, r, k == 1, [] (juce::Graphics& g, Rect s, Colour ink)
                {
                    g.setColour (ink);
                    g.drawLine (s.getX(), s.getY(), s.getRight(), s.getBottom(), 2.2f);
                    g.drawLine (s.getRight(), s.getY(), s.getX(), s.getBottom(), 2.2f);
                });
            };
        case P::warningIcon:
            return [] (Canvas& c, int, Rect a)
            {
                juce::Path t;
                const auto r = a.reduced (4.0f);
                t.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom() - 2.0f, r.getX(), r.getBottom() - 2.0f);
                // The corners are rounded before the shadow, so the shadow follows the rounded
                // outline.
                t = t.createPathWithRoundedCorners (4.0f);
                softShadow (c.g, t, 3.0f, { 0, 2 }, 0.7f);
                c.g.setGradientFill (juce::ColourGradient (palette::amberGlow, r.getCentreX(), r.getY(), palette::amber.darker (0.4f), r.getCentreX(), r.getBottom(), false));
                c.g.fillPath (t);
                c.g.setColour (Colour (0xff1a1a1a));
                // The exclamation bar runs from 13 to 28 below the triangle's top, and the dot
                // starts 11 above its bottom.
                c.g.fillRoundedRectangle (r.getCentreX() - 2.2f, r.getY() + 13.0f, 4.4f, 15.0f, 2.0f);
                c.g.fillEllipse (r.getCentreX() - 2.6f, r.getBottom() - 11.0f, 5.2f, 5.2f);
            };
        case P::smileIcon: return [] (Canvas& c, int, Rect a) { drawFace (c.g, a.reduced (5.0f), Colour (0xff57b65f), true); };
        case P::sadIcon: return [] (Canvas& c, int, Rect a) { drawFace (c.g, a.reduced (5.0f), Colour (0xffc8583f), false); };
        case P::buttonOk: return [] (Canvas& c, int k, Rect a) { drawDialogButton (c, a, "OK", k == 1); };
        case P::buttonCancel: return [] (Canvas& c, int k, Rect a) { drawDialogButton (c, a, "CANCEL", k == 1); };
        case P::buttonSave: return [] (Canvas& c, int k, Rect a) { drawDialogButton (c, a, "SAVE", k == 1); };
        case P::buttonLoad: return [] (Canvas& c, int k, Rect a) { drawDialogButton (c, a, "LOAD", k == 1); };
        case P::buttonNewFolder: return [] (Canvas& c, int k, Rect a) { drawDialogButton (c, a, "NEW FOLDER", k == 1); };
        case P::titleSaveAs: return [] (Canvas& c, int, Rect a) { drawLegend (c.g, c.fonts, "SAVE AS", a, 14.0f, palette::cream, juce::Justification::centredLeft); };
        case P::titleLoad: return [] (Canvas& c, int, Rect a) { drawLegend (c.g, c.fonts, "LOAD", a, 14.0f, palette::cream, juce::Justification::centredLeft); };
        case P::tunerButton:
            return [] (Canvas& c, int k, Rect a)
            {
                // a tuning fork, lit while the panel is open
                drawButtonFace (c.g, a.reduced (0.5f), 2.0f, k == 1);
                // A lit button gets an amber wash, and its fork drops half a pixel with the face.
                if (k == 1)
                {
                    c.g.setColour (palette::amber.withAlpha (0.18f));
                    c.g.fillRoundedRectangle (a.reduced (1.5f), 1.5f);
                }
                const float x = a.getCentreX(), top = a.getY() + 4.0f + (k == 1 ? 0.5f : 0.0f);
                juce::Path fork;
                // Two tines 4.4 apart and 6 tall, joined by a rounded bottom 8.4 below the top,
                // then a stem down to 12.
                fork.startNewSubPath (x - 2.2f, top);
                fork.lineTo (x - 2.2f, top + 6.0f);
                fork.quadraticTo (x - 2.2f, top + 8.4f, x, top + 8.4f);
                fork.quadraticTo (x + 2.2f, top + 8.4f, x + 2.2f, top + 6.0f);
                fork.lineTo (x + 2.2f, top);
                fork.startNewSubPath (x, top + 8.4f);
                fork.lineTo (x, top + 12.0f);
                c.g.setColour (k == 1 ? palette::amberGlow : palette::cream);
                c.g.strokePath (fork, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            };
        case P::muteButton: return [] (Canvas& c, int k, Rect a) { drawTextButton (c, a.reduced (0.5f), "MUTE", k == 1, true, 7.0f); };
        case P::tunerPanel: return [] (Canvas& c, int, Rect a) { drawTunerPanel (c, a); };
        default: break;
    }
    // Pictures without a case get an empty FrameDrawer; drawPicture's assertion reports that in
    // debug builds.
    return {};
}

/** Rounds every channel to a multiple of 4. The microphone strips are most of the
    embedded data; six bits a channel take about a third off their PNG size and cannot be
    told apart on screen. */
void coarsenChannels (juce::Image& image)
{
    // readWrite maps the pixels for in-place changes. The image was created as ARGB, so each pixel
    // can be read as PixelARGB.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // Adding 2 and clearing the two low bits rounds to the nearest multiple of 4, with
            // ties going up. For example, 129 becomes 128 and 130 becomes 132. The jmin stops 254
            // and 255 from wrapping at 256; they become 255.
            const auto coarse = [] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jmin (255, (v + 2) & ~3)); };
            const juce::uint8 a = coarse (p->getAlpha());
            // premultiplied: no colour channel may exceed the alpha
            p->setARGB (a, juce::jmin (a, coarse (p->getRed())), juce::jmin (a, coarse (p->getGreen())), juce::jmin (a, coarse (p->getBlue())));
        }
}

} // namespace

juce::Image drawPicture (Picture picture, int scale, const Lettering& fonts)
{
    // The format gives the picture's logical width and height and its frame count; frameHeight()
    // is the band each frame gets.
    const auto& s = pictureFormat (picture);
    // The image is cleared to transparent, which the drawers rely on wherever they leave pixels
    // unpainted.
    juce::Image image (juce::Image::ARGB, s.width * scale, s.height * scale, true);
    juce::Graphics g (image);
    // From here on, every drawer works in logical pixels; only shadePixels deals in device pixels.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    // originY stays 0 except in the cabinet drawer, which sets it on its shifted canvas.
    Canvas canvas { image, g, static_cast<float> (scale), fonts };
    const auto drawer = drawerFor (picture);
    jassert (drawer != nullptr);
    const int fh = s.frameHeight();
    // Frames are stacked from top to bottom. For example, with fh 40, frame 3 fills logical y
    // 120..160, which is 240..320 at scale 2.
    for (int k = 0; k < s.frames; ++k)
    {
        // The saved state is restored after each frame. Without that, the clips would intersect to
        // nothing and the translations would add up.
        juce::Graphics::ScopedSaveState state (g);
        // The clip keeps a drawer that reaches past its frame, such as a knob's shadow, out of the
        // neighbouring bands.
        g.reduceClipRegion (0, k * fh, s.width, fh);
        g.addTransform (juce::AffineTransform::translation (0.0f, static_cast<float> (k * fh)));
        // Each drawer sees its frame at the origin, whatever its place in the strip.
        drawer (canvas, k, { 0.0f, 0.0f, static_cast<float> (s.width), static_cast<float> (fh) });
    }
    const int index = static_cast<int> (picture);
    // The same 24-index microphone range as in drawerFor. Only those pictures are coarsened.
    if (index >= static_cast<int> (Picture::firstMicrophone) && index < static_cast<int> (Picture::firstMicrophone) + 24)
        coarsenChannels (image);
    return image;
}

} // namespace halvorin::pictures
