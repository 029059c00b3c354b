/*
 * A kit of stateless drawing helpers that the pictures are built from. It provides fonts from a
 * Lettering pair, repeatable hashed value noise, a per-pixel shader for images, embossed legends,
 * soft shadows, and panel parts: lamps, jewels, screws, recesses, buttons, toggles, knobs and knob
 * scales. Each function takes a Graphics and plain geometry and sets its own colours and fills.
 * Most parts are lit from above or the upper left, and several use softShadow for their drop
 * shadow.
 */
#include "PaintKit.h"

#include <cmath>

namespace halvorin::pictures
{

// Copies the bold or regular face and sets height and kerning on the copy, so the stored fonts
// stay unchanged.
juce::Font Lettering::font (float height, bool isBold, float kerning) const
{
    juce::Font f (isBold ? bold : regular);
    f.setHeight (height);
    f.setExtraKerningFactor (kerning);
    return f;
}

// Hashes a lattice point and a seed into [0, 1) by scaling the top 24 bits of the mixed hash by
// 2^-24. Equal inputs always give equal values.
float latticeNoise (int x, int y, std::uint32_t seed) noexcept
{
    // Coordinates are cast to unsigned first, so negative values and large products wrap modulo
    // 2^32.
    std::uint32_t h = seed * 0x9e3779b9u ^ static_cast<std::uint32_t> (x) * 0x85ebca6bu ^ static_cast<std::uint32_t> (y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float> (h >> 8) * (1.0f / 16777216.0f);
}

// Blends the four surrounding lattice values, so the result also stays within [0, 1).
float valueNoise (float x, float y, std::uint32_t seed) noexcept
{
    // floor is used rather than truncation, so negative coordinates pick the cell on their left.
    // For example, x = -0.5 gives ix = -1 and tx = 0.5.
    const float fx = std::floor (x), fy = std::floor (y);
    const int ix = static_cast<int> (fx), iy = static_cast<int> (fy);
    float tx = x - fx, ty = y - fy;
    // Smoothstep weights (3t² - 2t³) flatten the blend at lattice points, so cell edges show no
    // creases. A t of 0.25 becomes 0.15625, and 0.5 stays 0.5.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float a = latticeNoise (ix, iy, seed), b = latticeNoise (ix + 1, iy, seed);
    const float c = latticeNoise (ix, iy + 1, seed), d = latticeNoise (ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Calls shader once for each device pixel whose centre lies in logicalArea. It passes that centre
// in logical units and blends the returned colour over the existing pixel.
void shadePixels (juce::Image& image, float scale, juce::Rectangle<float> logicalArea,
                  const std::function<juce::Colour (float, float)>& shader)
{
    // Scales the area to device pixels, widens it to whole pixels and clips it to the image. An
    // area entirely outside the image returns here.
    const auto device = (logicalArea * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    if (device.isEmpty())
        return;
    juce::Image::BitmapData pixels (image, device.getX(), device.getY(), device.getWidth(), device.getHeight(),
                                    juce::Image::BitmapData::readWrite);
    for (int y = 0; y < device.getHeight(); ++y)
        for (int x = 0; x < device.getWidth(); ++x)
        {
            // Example with scale 2 and an area from x 10 to 15.25: the container covers pixels 20
            // to 30. The centre of pixel 30 maps to 15.25, which is on the right edge, so contains
            // rejects it.
            const float lx = (static_cast<float> (device.getX() + x) + 0.5f) / scale;
            const float ly = (static_cast<float> (device.getY() + y) + 0.5f) / scale;
            if (! logicalArea.contains (lx, ly))
                continue;
            // Treats each pixel as PixelARGB, so the image is expected to use the ARGB format.
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            p->blend (shader (lx, ly).getPixelARGB());
        }
}

void drawLegend (juce::Graphics& g, const Lettering& fonts, const juce::String& text,
                 juce::Rectangle<float> box, float height, juce::Colour colour,
                 juce::Justification justification, bool isBold)
{
    g.setFont (fonts.font (height, isBold));
    // The dark copy drawn 0.6 px lower takes its opacity from the text colour's alpha, so faded
    // text gets a faded shadow.
    g.setColour (juce::Colours::black.withAlpha (0.55f * colour.getFloatAlpha()));
    g.drawText (text, box.translated (0.0f, 0.6f), justification, false);
    g.setColour (colour);
    g.drawText (text, box, justification, false);
}

float capHeightOf (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    // Measures the ink of a capital H, which gives the cap height at this font size.
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path ink; // the outline's own bounds: glyph boxes span the whole line
    glyphs.createPath (ink);
    return ink.getBounds().getHeight();
}

void drawCapsLegend (juce::Graphics& g, const Lettering& fonts, const juce::String& text,
                     juce::Rectangle<float> box, float capHeight, juce::Colour colour,
                     juce::Justification justification, bool isBold)
{
    constexpr float narrowest = 0.82f;
    auto font = fonts.font (100.0f, isBold);
    // Lays the text out at height 100 and rescales so the H matches capHeight. If the H measures
    // 70 at that height, a cap height of 7 gives a font height of 10.
    font.setHeight (100.0f * capHeight / capHeightOf (font));
    const float width = font.getStringWidthFloat (text);
    if (width > box.getWidth())
    {
        // Text that is too wide is squeezed, but never below 0.82. For text 120 wide in a 90 box,
        // the 0.75 ratio is raised to 0.82.
        const float squeeze = juce::jmax (narrowest, box.getWidth() / width);
        font.setHorizontalScale (squeeze);
        // If the text is still too wide, the height shrinks by the remaining ratio and capHeight
        // shrinks with it, so the baseline stays centred. In the example, 98.4 against 90 gives
        // about 0.915.
        if (width * squeeze > box.getWidth())
        {
            const float smaller = box.getWidth() / (width * squeeze);
            font.setHeight (font.getHeight() * smaller);
            capHeight *= smaller;
        }
    }
    const float drawnWidth = font.getStringWidthFloat (text);
    const float x = justification.testFlags (juce::Justification::left) ? box.getX()
                  : justification.testFlags (juce::Justification::right) ? box.getRight() - drawnWidth
                                                                          : box.getCentreX() - 0.5f * drawnWidth;
    // Putting the baseline half a cap height below the box centre centres the capitals vertically.
    const float baseline = box.getCentreY() + 0.5f * capHeight;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);
    g.setColour (juce::Colours::black.withAlpha (0.55f * colour.getFloatAlpha()));
    glyphs.draw (g, juce::AffineTransform::translation (0.0f, 0.6f));
    g.setColour (colour);
    glyphs.draw (g);
}

// The blur radius is rounded and is at least 1 pixel.
void softShadow (juce::Graphics& g, const juce::Path& shape, float radius, juce::Point<int> offset, float alpha)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, juce::roundToInt (radius)), offset)
        .drawForPath (g, shape);
}

// The bezel is graded out to 1.35 r and a black seat fills out to 1.08 r. The glass and a small
// highlight are drawn on top.
void drawLamp (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour colour, bool lit)
{
    // bezel
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8c8c8c), c.x, c.y - r * 1.4f,
                                             juce::Colour (0xff202020), c.x, c.y + r * 1.4f, false));
    g.fillEllipse (c.x - r * 1.35f, c.y - r * 1.35f, r * 2.7f, r * 2.7f);
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillEllipse (c.x - r * 1.08f, c.y - r * 1.08f, r * 2.16f, r * 2.16f);

    if (lit)
    {
        // A lit lamp gets a halo that fades out at 3.2 r. It is drawn before the glass, which
        // covers its centre.
        juce::ColourGradient halo (colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + r * 3.2f, c.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (c.x - r * 3.2f, c.y - r * 3.2f, r * 6.4f, r * 6.4f);
        juce::ColourGradient glass (juce::Colours::white, c.x - r * 0.15f, c.y - r * 0.2f, colour.darker (0.15f), c.x + r, c.y + r, true);
        glass.addColour (0.35, colour.brighter (0.6f));
        g.setGradientFill (glass);
    }
    else
    {
        // Unlit glass has no halo and uses a much darker, less saturated colour.
        juce::ColourGradient glass (colour.darker (1.6f).withMultipliedSaturation (0.7f), c.x - r * 0.3f, c.y - r * 0.4f,
                                    colour.darker (3.5f), c.x + r, c.y + r, true);
        g.setGradientFill (glass);
    }
    g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.85f : 0.35f));
    g.fillEllipse (c.x - r * 0.55f, c.y - r * 0.62f, r * 0.5f, r * 0.38f);
}

// Draws an optional halo out to 2.6 r, a chrome bezel with 24 knurl ticks, then eight-facet glass
// of radius 0.74 r with an octagonal table and a highlight.
void drawJewel (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour colour, bool lit)
{
    if (lit)
    {
        juce::ColourGradient halo (colour.withAlpha (0.6f), c.x, c.y, colour.withAlpha (0.0f), c.x + r * 2.6f, c.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (c.x - r * 2.6f, c.y - r * 2.6f, r * 5.2f, r * 5.2f);
    }
    // chrome bezel with a knurled rim
    g.setGradientFill (juce::ColourGradient (palette::chromeLight, c.x - r, c.y - r, palette::chromeDark, c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Angles run clockwise from the top (x uses sin, y uses minus cos). The ticks span 0.84 r to
    // 0.98 r.
    for (int i = 0; i < 24; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 24.0f;
        g.drawLine (c.x + std::sin (a) * r * 0.84f, c.y - std::cos (a) * r * 0.84f,
                    c.x + std::sin (a) * r * 0.98f, c.y - std::cos (a) * r * 0.98f, r * 0.05f);
    }
    const float jr = r * 0.74f;
    // lit glass keeps its saturation: brightening a red towards white reads as pink
    const juce::Colour glassLight = lit ? colour.withBrightness (1.0f) : colour.darker (1.2f);
    const juce::Colour glassDark = lit ? colour.darker (0.9f) : colour.darker (3.0f);
    // facets: a ring of triangles around a flat table
    const int facets = 8;
    // Each facet is a triangle from two neighbouring rim points to a point at 0.45 of the glass
    // radius on their mid-angle.
    for (int i = 0; i < facets; ++i)
    {
        const float a0 = juce::MathConstants<float>::twoPi * static_cast<float> (i) / facets;
        const float a1 = juce::MathConstants<float>::twoPi * static_cast<float> (i + 1) / facets;
        juce::Path facet;
        facet.addTriangle (c.x + std::sin (a0) * jr, c.y - std::cos (a0) * jr,
                           c.x + std::sin (a1) * jr, c.y - std::cos (a1) * jr,
                           c.x + std::sin (0.5f * (a0 + a1)) * jr * 0.45f, c.y - std::cos (0.5f * (a0 + a1)) * jr * 0.45f);
        // The light factor peaks for facets at -0.8 rad, towards the upper left, and is lowest on
        // the opposite side.
        const float light = 0.5f + 0.5f * std::cos (0.5f * (a0 + a1) + 0.8f);
        g.setColour (glassDark.interpolatedWith (glassLight, light));
        g.fillPath (facet);
    }
    juce::Path table;
    for (int i = 0; i < facets; ++i)
    {
        // Table corners sit on the facet mid-angles at 0.48, just past each facet's inner tip at
        // 0.45, so the octagon covers those tips.
        const float a = juce::MathConstants<float>::twoPi * (static_cast<float> (i) + 0.5f) / facets;
        const juce::Point<float> p (c.x + std::sin (a) * jr * 0.48f, c.y - std::cos (a) * jr * 0.48f);
        if (i == 0)
            table.startNewSubPath (p);
        else
            table.lineTo (p);
    }
    table.closeSubPath();
    g.setGradientFill (juce::ColourGradient (lit ? colour.withBrightness (1.0f).withMultipliedSaturation (0.75f) : colour.darker (0.9f),
                                             c.x - jr * 0.4f, c.y - jr * 0.4f, glassDark, c.x + jr * 0.5f, c.y + jr * 0.5f, false));
    g.fillPath (table);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.9f : 0.4f));
    g.fillEllipse (c.x - jr * 0.5f, c.y - jr * 0.62f, jr * 0.32f, jr * 0.22f);
}

void drawScrew (juce::Graphics& g, juce::Point<float> c, float r, float slotAngle)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.x - r + 0.4f, c.y - r + 0.8f, r * 2.0f, r * 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0d0d0), c.x - r, c.y - r, juce::Colour (0xff4a4a4a), c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    // The slot half-length is 0.75 r. The second line uses (dy, -dx), which is the first line
    // turned a quarter turn, making a cross at slotAngle radians.
    const float dx = std::cos (slotAngle) * r * 0.75f, dy = std::sin (slotAngle) * r * 0.75f;
    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawLine (c.x - dx, c.y - dy, c.x + dx, c.y + dy, r * 0.32f);
    g.drawLine (c.x + dy, c.y - dx, c.x - dy, c.y + dx, r * 0.32f);
}

// Draws a faint light lip 0.8 px below, a black rim, an inside that gets lighter towards the
// bottom, and a dark shadow under the top edge.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> a, float corner, juce::Colour inside)
{
    g.setColour (juce::Colours::white.withAlpha (0.13f));
    g.fillRoundedRectangle (a.translated (0.0f, 0.8f), corner);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (a, corner);
    g.setGradientFill (juce::ColourGradient (inside, a.getX(), a.getY(), inside.brighter (0.25f), a.getX(), a.getBottom(), false));
    // The inside is inset 0.8 px, and its corner shrinks by the same amount without going below
    // zero.
    g.fillRoundedRectangle (a.reduced (0.8f), juce::jmax (0.0f, corner - 0.8f));
    // The top shadow fades out within 4 px or 40 % of the height, whichever is less.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), a.getX(), a.getY(),
                                             juce::Colours::transparentBlack, a.getX(), a.getY() + juce::jmin (4.0f, a.getHeight() * 0.4f), false));
    g.fillRoundedRectangle (a.reduced (0.8f), juce::jmax (0.0f, corner - 0.8f));
}

// A pressed face drops 0.6 px from the top and is darker at the top. A raised face is lighter at
// the top and gets a highlight line.
void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> a, float corner, bool pressed)
{
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (a, corner);
    auto face = a.reduced (0.9f);
    if (pressed)
        face = face.withTrimmedTop (0.6f);
    const juce::Colour top = pressed ? juce::Colour (0xff202122) : juce::Colour (0xff4a4b4d);
    const juce::Colour bottom = pressed ? juce::Colour (0xff2c2d2f) : juce::Colour (0xff1e1f20);
    g.setGradientFill (juce::ColourGradient (top, face.getX(), face.getY(), bottom, face.getX(), face.getBottom(), false));
    g.fillRoundedRectangle (face, juce::jmax (0.5f, corner - 0.9f));
    if (! pressed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        // The highlight stops a corner radius short of each end, so it stays off the rounded
        // corners.
        g.drawHorizontalLine (static_cast<int> (face.getY()), face.getX() + corner, face.getRight() - corner);
    }
}

// Draws a washer, a hex nut and a dark bushing, then the lever. A leverDirection of 0 shows the
// lever end-on, a positive value points it up, and a negative value points it down.
void drawToggle (juce::Graphics& g, juce::Point<float> c, float s, int leverDirection)
{
    // hex nut and washer
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffbdbdbd), c.x - s, c.y - s, juce::Colour (0xff3c3c3c), c.x + s, c.y + s, false));
    g.fillEllipse (c.x - s, c.y - s, s * 2.0f, s * 2.0f);
    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 6.0f + 0.52f;
        const juce::Point<float> p (c.x + std::cos (a) * s * 0.78f, c.y + std::sin (a) * s * 0.78f);
        if (i == 0)
            nut.startNewSubPath (p);
        else
            nut.lineTo (p);
    }
    nut.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeee), c.x - s * 0.6f, c.y - s * 0.6f, juce::Colour (0xff5a5a5a), c.x + s * 0.6f, c.y + s * 0.6f, false));
    g.fillPath (nut);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillEllipse (c.x - s * 0.34f, c.y - s * 0.34f, s * 0.68f, s * 0.68f);

    if (leverDirection == 0)
    {
        // lever pointing at the viewer: a round tip
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, c.x - s * 0.3f, c.y - s * 0.3f, juce::Colour (0xff777777), c.x + s * 0.4f, c.y + s * 0.4f, true));
        g.fillEllipse (c.x - s * 0.42f, c.y - s * 0.42f, s * 0.84f, s * 0.84f);
        return;
    }
    // A dir of -1 moves towards smaller y, which is up the screen.
    const float dir = leverDirection > 0 ? -1.0f : 1.0f;
    // The lever tapers from 0.44 s wide at the bushing to 0.72 s wide at 1.75 s out, and ends in a
    // ball of radius 0.42 s. Its shadow is drawn before the fill.
    const float length = s * 1.75f;
    juce::Path lever;
    lever.startNewSubPath (c.x - s * 0.22f, c.y);
    lever.lineTo (c.x - s * 0.36f, c.y + dir * length);
    lever.lineTo (c.x + s * 0.36f, c.y + dir * length);
    lever.lineTo (c.x + s * 0.22f, c.y);
    lever.closeSubPath();
    lever.addEllipse (c.x - s * 0.42f, c.y + dir * length - s * 0.42f, s * 0.84f, s * 0.84f);
    softShadow (g, lever, s * 0.35f, { 1, 2 }, 0.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6a6a), c.x - s * 0.4f, c.y, juce::Colour (0xff5a5a5a), c.x + s * 0.4f, c.y, false));
    juce::ColourGradient chrome (juce::Colour (0xff555555), c.x - s * 0.4f, c.y, juce::Colour (0xff3a3a3a), c.x + s * 0.4f, c.y, false);
    chrome.addColour (0.3, juce::Colours::white);
    chrome.addColour (0.55, juce::Colour (0xffaaaaaa));
    g.setGradientFill (chrome);
    g.fillPath (lever);
}

// angle is in radians, clockwise from straight up. The knob has a shadowed skirt, optional
// knurling that turns with it, a turned metal cap and an edged pointer.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> frame, float angle, const KnobStyle& style)
{
    // Sizing from the shorter side keeps the knob round in any frame.
    const float d = juce::jmin (frame.getWidth(), frame.getHeight());
    // The centre is nudged up and left, leaving room for the shadow that falls down and right.
    const auto c = frame.getCentre().translated (-d * 0.02f, -d * 0.03f);
    const float r = d * 0.405f;

    juce::Path body;
    body.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    softShadow (g, body, d * 0.07f, { juce::roundToInt (d * 0.03f), juce::roundToInt (d * 0.06f) }, 0.85f);

    // skirt: dark, lit from the upper left
    g.setGradientFill (juce::ColourGradient (style.skirt.brighter (0.9f), c.x - r, c.y - r, style.skirt.darker (0.8f), c.x + r * 0.6f, c.y + r, false));
    g.fillPath (body);
    if (style.knurled)
    {
        const int ridges = 36;
        for (int i = 0; i < ridges; ++i)
        {
            // Each ridge is offset by angle so the ridges turn with the knob. The lighting uses
            // the ridge's screen angle, so the light stays fixed at the upper left.
            const float a = angle + juce::MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (ridges);
            // ridges catch the light on the upper left, fall dark on the lower right
            const float light = 0.5f + 0.5f * std::cos (a + juce::MathConstants<float>::pi * 0.25f);
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.22f * light));
            g.drawLine (c.x + std::sin (a) * r * 0.80f, c.y - std::cos (a) * r * 0.80f,
                        c.x + std::sin (a) * r * 0.99f, c.y - std::cos (a) * r * 0.99f, d * 0.018f);
        }
    }
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, d * 0.02f);

    // metal cap with concentric turning marks
    const float cr = r * style.capRatio;
    juce::ColourGradient cap (style.capTop, c.x - cr * 0.7f, c.y - cr * 0.9f, style.capBottom, c.x + cr * 0.6f, c.y + cr, false);
    cap.addColour (0.45, style.capTop.interpolatedWith (style.capBottom, 0.55f));
    g.setGradientFill (cap);
    g.fillEllipse (c.x - cr, c.y - cr, cr * 2.0f, cr * 2.0f);
    // Four faint rings at 1/5 to 4/5 of the cap radius alternate dark and light.
    for (int i = 1; i < 5; ++i)
    {
        const float rr = cr * static_cast<float> (i) / 5.0f;
        g.setColour ((i % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.07f));
        g.drawEllipse (c.x - rr, c.y - rr, rr * 2.0f, rr * 2.0f, d * 0.012f);
    }
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.55f), c.x - cr * 0.35f, c.y - cr * 0.55f,
                                juce::Colours::white.withAlpha (0.0f), c.x - cr * 0.35f + cr * 0.9f, c.y - cr * 0.55f, true);
    g.setGradientFill (sheen);
    g.fillEllipse (c.x - cr, c.y - cr, cr * 2.0f, cr * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (c.x - cr, c.y - cr, cr * 2.0f, cr * 2.0f, d * 0.015f);

    // pointer: a cream line from the cap centre across the skirt, with a dark edge
    const juce::Point<float> dir (std::sin (angle), -std::cos (angle));
    const auto from = c + dir * (r * 0.22f);
    const auto to = c + dir * (r * 0.93f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawLine ({ from, to }, d * (style.pointerWidth + 0.045f));
    g.setColour (style.pointer);
    g.drawLine ({ from, to }, d * style.pointerWidth);
}

void drawKnobScale (juce::Graphics& g, juce::Point<float> c, float inner, float outer, int ticks, juce::Colour colour)
{
    for (int i = 0; i < ticks; ++i)
    {
        // knobAngle places the ticks at even steps of p from 0 to 1. With 11 ticks, p steps by
        // 0.1.
        const float p = static_cast<float> (i) / static_cast<float> (ticks - 1);
        const float a = knobAngle (p);
        // The majors are index 0, the last index and index (ticks - 1) / 2. So 11 ticks give
        // majors at 0, 5 and 10, while 10 ticks put the middle major at index 4.
        const bool major = i == 0 || i == ticks - 1 || i == (ticks - 1) / 2;
        const float o = major ? outer + 1.0f : outer;
        g.setColour (colour.withAlpha (major ? 1.0f : 0.75f));
        g.drawLine (c.x + std::sin (a) * inner, c.y - std::cos (a) * inner,
                    c.x + std::sin (a) * o, c.y - std::cos (a) * o, major ? 1.1f : 0.8f);
    }
}

} // namespace halvorin::pictures
