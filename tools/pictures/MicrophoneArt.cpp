/*
 * Draws one microphone picture in perspective. A per-type list of turned body sections is turned
 * into paths, each section is shaded, and one affine transform places them all. sectionsFor
 * describes the sections in a local frame where x runs along the axis and y runs from minus to
 * plus the radius. outline turns a section into a path, and shadeSection paints it. drawMicrophone
 * works in layers: the shadow of the whole silhouette and cable, then the cable, then the sections
 * in list order under the transform, then the connector end, so each layer covers the ones before
 * it.
 */
#include "MicrophoneArt.h"

#include "PaintKit.h"

#include <cmath>
#include <vector>

namespace halvorin::pictures
{
namespace
{

using juce::Colour;

// Chrome and bars get the stronger highlight in shadeSection. Mesh, slots and bars each add a
// texture clipped to the outline.
enum class Finish { satin, mesh, slots, chrome, bars };
// A flat section is a trapezoid from r0 to r1. The other shapes are sized from r0 alone.
enum class Front { flat, rounded, egg, stadium };

/** One turned part of a microphone body along its axis: x from the capsule's front
    (0) towards the connector, radius at each end. */
struct Section
{
    float x0, x1, r0, r1;
    Colour base;
    Finish finish;
    Front front = Front::flat;
};

// Any type other than 1 to 5 gets the default body. Sections are shaded in list order, so a later
// entry paints over an earlier one where they overlap. For example, the type 2 mesh head (x 0 to
// 66) covers the dark collar listed before it (56 to 70).
std::vector<Section> sectionsFor (int type)
{
    switch (type)
    {
        case 1: return { { 0, 38, 15, 15, Colour (0xffb4b6b8), Finish::mesh, Front::rounded },
                         { 38, 44, 15, 13.5f, Colour (0xff3a3a3a), Finish::satin },
                         { 44, 148, 13.5f, 10.5f, Colour (0xff2a2b2e), Finish::satin },
                         { 148, 160, 10.5f, 10.5f, Colour (0xff8a8a8a), Finish::chrome } };
        case 2: return { { 56, 70, 22, 22, Colour (0xff151515), Finish::satin },
                         { 0, 66, 30, 30, Colour (0xff4a4d50), Finish::mesh, Front::egg },
                         { 70, 138, 22, 16, Colour (0xff222222), Finish::satin },
                         { 138, 148, 16, 16, Colour (0xff7a7a7a), Finish::chrome } };
        case 3: return { { 0, 46, 17, 17, Colour (0xff2a2c2f), Finish::slots, Front::rounded },
                         { 46, 52, 17.5f, 17.5f, Colour (0xff9a9a9a), Finish::chrome },
                         { 52, 168, 17, 15, Colour (0xff33373c), Finish::satin },
                         { 168, 178, 15, 15, Colour (0xff7a7a7a), Finish::chrome } };
        case 4: return { { 0, 42, 14, 14, Colour (0xffa9abad), Finish::slots, Front::rounded },
                         { 42, 48, 14.5f, 14.5f, Colour (0xff161616), Finish::satin },
                         { 48, 176, 14, 13, Colour (0xff54585d), Finish::satin },
                         { 176, 184, 13, 13, Colour (0xff8a8a8a), Finish::chrome } };
        case 5: return { { 0, 30, 20, 20, Colour (0xffd2bb84), Finish::mesh, Front::rounded },
                         { 30, 36, 20.5f, 20.5f, Colour (0xffe9e2cf), Finish::chrome },
                         { 36, 150, 20, 19, Colour (0xffbda36b), Finish::satin },
                         { 150, 160, 19, 19, Colour (0xffd8d8d8), Finish::chrome } };
        default: return { { 84, 98, 7, 7, Colour (0xff141414), Finish::satin },
                          { 0, 86, 24, 24, Colour (0xffc6c7c8), Finish::bars, Front::stadium },
                          { 98, 150, 9, 9, Colour (0xff1e1e1e), Finish::satin },
                          { 150, 158, 9, 9, Colour (0xff7a7a7a), Finish::chrome } };
    }
}

juce::Path outline (const Section& s)
{
    juce::Path p;
    switch (s.front)
    {
        // The ellipse fills the whole span with half-height r0, so both ends are ovals rather than
        // flat faces.
        case Front::egg: p.addEllipse (s.x0, -s.r0, s.x1 - s.x0, 2.0f * s.r0); break;
        // A corner of 0.95 r0 makes both ends nearly semicircular.
        case Front::stadium: p.addRoundedRectangle (s.x0, -s.r0, s.x1 - s.x0, 2.0f * s.r0, s.r0 * 0.95f); break;
        // The shape is widened past x1 by half the radius, so its rounded back corners hide under
        // the next section, which is drawn later. For type 1 the head reaches x 45.5 and is
        // covered by the collar at 38 to 44.
        case Front::rounded: p.addRoundedRectangle (s.x0, -s.r0, s.x1 - s.x0 + s.r0 * 0.5f, 2.0f * s.r0, s.r0 * 0.55f); break;
        case Front::flat:
            p.startNewSubPath (s.x0, -s.r0);
            p.lineTo (s.x1, -s.r1);
            p.lineTo (s.x1, s.r1);
            p.lineTo (s.x0, s.r0);
            p.closeSubPath();
            break;
    }
    return p;
}

// Works in local coordinates, so the caller must already have applied the frame transform. It
// draws a body gradient, an optional texture, a second light pass and a thin dark edge.
void shadeSection (juce::Graphics& g, const Section& s)
{
    const auto path = outline (s);
    // The larger end radius bounds every gradient and texture line, so a tapering section is still
    // fully covered.
    const float r = juce::jmax (s.r0, s.r1);
    const bool bright = s.finish == Finish::chrome || s.finish == Finish::bars;
    // a turned cylinder lit from above: a bright band a third of the way down
    juce::ColourGradient body (s.base.darker (0.8f), 0.0f, -r, s.base.darker (1.4f), 0.0f, r, false);
    // Stops run from the top of the section (0) to the bottom (1). Bright finishes get a stronger
    // highlight at 0.18.
    body.addColour (0.18, s.base.brighter (bright ? 1.2f : 0.55f));
    body.addColour (0.32, s.base.brighter (bright ? 0.5f : 0.2f));
    body.addColour (0.6, s.base);
    body.addColour (0.88, s.base.darker (1.0f));
    g.setGradientFill (body);
    g.fillPath (path);

    {
        // Only the texture and the sheen are clipped to the outline. Restoring the state before
        // the stroke keeps the edge line whole.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path);
        // The texture runs one radius past each end, and the clip trims the excess.
        const float x0 = s.x0 - r, x1 = s.x1 + r;
        if (s.finish == Finish::mesh)
        {
            g.setColour (juce::Colours::black.withAlpha (0.42f));
            // Each step draws two opposing diagonals, which makes a crossed mesh. Starting two
            // further radii to the left lets lines that slant in from outside still cover the
            // front.
            for (float t = x0 - 2.0f * r; t < x1; t += 1.9f)
            {
                g.drawLine (t, -r, t + 2.0f * r, r, 0.45f);
                g.drawLine (t + 2.0f * r, -r, t, r, 0.45f);
            }
        }
        else if (s.finish == Finish::slots)
        {
            for (float x = s.x0 + 4.0f; x < s.x1 - 2.0f; x += 3.2f)
            {
                g.setColour (juce::Colours::black.withAlpha (0.7f));
                g.drawLine (x, -r * 0.8f, x, r * 0.8f, 1.3f);
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                g.drawLine (x + 1.1f, -r * 0.8f, x + 1.1f, r * 0.8f, 0.5f);
            }
        }
        else if (s.finish == Finish::bars)
        {
            // the ribbon's grille: a row of thin bars across the body
            for (float x = s.x0 + 6.0f; x < s.x1 - 5.0f; x += 2.6f)
            {
                g.setColour (juce::Colours::black.withAlpha (0.55f));
                g.drawLine (x, -r * 0.78f, x, r * 0.78f, 1.0f);
            }
            // A lighter line along the axis, kept 4 units from each end.
            g.setColour (s.base.brighter (0.4f));
            g.drawLine (s.x0 + 4.0f, 0.0f, s.x1 - 4.0f, 0.0f, 1.4f);
        }
        // the cylinder's light again over the texture, so mesh and slots stay round
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), 0.0f, -r, juce::Colours::black.withAlpha (0.45f), 0.0f, r, false);
        sheen.addColour (0.2, juce::Colours::white.withAlpha (bright ? 0.45f : 0.25f));
        sheen.addColour (0.45, juce::Colours::white.withAlpha (0.0f));
        g.setGradientFill (sheen);
        g.fillPath (path);
    }
    // Stroked outside the clip so the full edge line shows.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (path, juce::PathStrokeType (0.6f));
}

} // namespace

// distance scales size, drop, shadow and cable linearly. At 1 the body is 1.45 times its size at 0
// and sits 120 px lower.
void drawMicrophone (juce::Graphics& g, int type, bool angled, bool left, float distance, juce::Rectangle<float> frame)
{
    const auto sections = sectionsFor (type);

    // farther from the speaker is nearer the listener: larger and lower on the screen
    const float size = 1.0f + 0.45f * distance;
    // Squashing the axis by 0.72, or 0.9 when angled, makes the body look tilted away from the
    // viewer.
    const float foreshortening = angled ? 0.9f : 0.72f;
    const float heading = juce::degreesToRadians (angled ? 165.0f : 145.0f);
    // The capsule stays at x 300. It is 58 px below the frame top at distance 0 and 178 px below
    // at distance 1.
    const juce::Point<float> capsule (300.0f, frame.getY() + 120.0f * distance + 58.0f);

    // Local y is flipped, then the axis is rotated. At 145 degrees, local +x (towards the
    // connector) maps to about (-0.82, 0.57) times the scale, which is down and to the left on
    // screen.
    auto toFrame = juce::AffineTransform::scale (foreshortening * size, -size)
                       .rotated (heading)
                       .translated (capsule.x, capsule.y);
    // Right pictures are mirrored across the frame width after placement, so all geometry is built
    // as for a left picture.
    if (! left)
        toFrame = toFrame.followedBy (juce::AffineTransform::scale (-1.0f, 1.0f).translated (frame.getWidth(), 0.0f));

    juce::Path silhouette;
    for (const auto& s : sections)
        silhouette.addPath (outline (s));
    // The last section is taken as the connector end. sectionsFor returns four sections for every
    // type.
    const float tailX = sections.back().x1;
    const float tailR = sections.back().r1;
    // the cable leaves the connector and falls out of the frame
    const auto tail = juce::Point<float> (tailX + tailR * 0.3f, 0.0f).transformedBy (toFrame);
    // The cable bends to the left in a left picture and to the right in a mirrored one.
    const float outward = left ? -1.0f : 1.0f;
    juce::Path cable;
    cable.startNewSubPath (tail);
    // The control points are in screen space and grow with size. The end point lies 20 px below
    // the frame, so the cable leaves the picture.
    cable.cubicTo (tail.x + outward * 50.0f * size, tail.y + 10.0f * size,
                   tail.x + outward * 80.0f * size, tail.y + 60.0f,
                   tail.x + outward * 90.0f * size, frame.getBottom() + 20.0f);
    juce::Path cableShape;
    // Stroking turns the cable into a filled outline, so it can join the body silhouette in a
    // single shadow.
    juce::PathStrokeType (5.0f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (cableShape, cable);

    // shadow on the grille: farther from the cloth it falls farther off and softer
    auto shadowShape = silhouette;
    // Only the body needs the transform, because the cable was built in screen space.
    shadowShape.applyTransform (toFrame);
    shadowShape.addPath (cableShape);
    // At distance 0.5 the throw is 23 px, which gives an offset of (9, 23), a blur radius of 6.5
    // and an opacity of 0.6. The offset is the same for left and right pictures.
    const float throwPx = 10.0f + 26.0f * distance;
    softShadow (g, shadowShape, 3.0f + 7.0f * distance, { juce::roundToInt (throwPx * 0.4f), juce::roundToInt (throwPx) },
                0.75f - 0.3f * distance);

    g.setColour (Colour (0xff0d0d0d));
    g.fillPath (cableShape);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (cable, juce::PathStrokeType (1.0f * size), juce::AffineTransform::translation (-0.8f * size, -1.2f * size));

    // The cable is drawn first, so the body covers it where it meets the connector.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toFrame);
    for (const auto& s : sections)
        shadeSection (g, s);

    // the connector end faces the listener: a dark ring with its pins
    const float e = (angled ? 0.28f : 0.48f) * tailR;
    // The end cap is a narrow ellipse on the axis with half-width e. For type 1 (tailR 10.5) and
    // not angled, e is about 5 units. The inner dark ellipse is 70 % of that size.
    g.setGradientFill (juce::ColourGradient (Colour (0xff9a9a9a), tailX, -tailR, Colour (0xff2a2a2a), tailX, tailR, false));
    g.fillEllipse (tailX - e, -tailR, 2.0f * e, 2.0f * tailR);
    g.setColour (Colour (0xff101010));
    g.fillEllipse (tailX - e * 0.7f, -tailR * 0.72f, 1.4f * e, 1.44f * tailR);
}

} // namespace halvorin::pictures
