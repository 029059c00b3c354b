/*
 * Draws the tuner panel: the prepared face picture stretched over the whole panel, then the lamps,
 * the needle, the note name and the two read-out fields on top, all placed from the tunerface
 * constants so they land on the picture's features. showReading and showReferenceHz store what to
 * show and ask for a repaint only when the result would look different. paint reads the stored
 * reading and reference pitch and draws the layers in a fixed order, so the needle lies over the
 * lit zone and the note over the needle. The static helpers compute needle tip, colour and field
 * texts from their arguments alone.
 */
#include "TunerPanel.h"

#include "WindowPalette.h"

#include <cmath>
#include <cstring>

namespace halvorin
{

namespace
{
    juce::Rectangle<float> rectangleOf (const tunerface::Box& b) { return { b.x, b.y, b.width, b.height }; }

    // True when the context's physical pixel scale exceeds 1, i.e. on a high-density display,
    // where paint prefers the double-size picture.
    bool drawsSharp (juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f; }

    juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

    /** The same note shown the same way: nothing to repaint. */
    bool showsAlike (const PitchReading& a, const PitchReading& b) noexcept
    {
        // Two readings without a note are always alike; with a note they must share the name and
        // differ by under 0.05 cents and 0.005 Hz, so 41.201 Hz and 41.204 Hz with the same name
        // and nearly equal cents skip the repaint.
        if (a.hasNote != b.hasNote)
            return false;
        return ! a.hasNote
            || (std::strcmp (a.name, b.name) == 0 && std::abs (a.cents - b.cents) < 0.05 && std::abs (a.frequencyHz - b.frequencyHz) < 0.005);
    }

    // The bound is inclusive and a note is required: a reading of exactly +2.0 cents counts as in
    // tune.
    bool inTune (const PitchReading& r) noexcept { return r.hasNote && std::abs (r.cents) <= tunerface::centreZoneCents; }

    const juce::Colour cream { palette::cream }, creamDim { palette::creamDim }, amber { palette::amber };
    const juce::Colour green { palette::lampGreen }, red { palette::lampRed };
}

TunerPanel::TunerPanel (const juce::String& name) : juce::Component (name)
{
    setInterceptsMouseClicks (true, true); // the cabinet's microphones below do not take clicks through the panel
}

void TunerPanel::setPictures (const juce::Image& picture, const juce::Image& doubleSize)
{
    face = picture;
    face2x = doubleSize;
    repaint();
}

void TunerPanel::showReading (const PitchReading& reading)
{
    if (showsAlike (reading, shown))
        return;
    shown = reading;
    repaint();
}

void TunerPanel::showReferenceHz (double hz)
{
    // Exact comparison: setting the same reference again does nothing, and a change repaints only
    // the reference field, rounded to whole pixels.
    if (hz == referenceHz)
        return;
    referenceHz = hz;
    repaint (rectangleOf (tunerface::referenceField).toNearestInt());
}

juce::Point<float> TunerPanel::needleTip (double cents) noexcept
{
    // At +50 cents the angle is 45 degrees, so the tip lands near (200 + 166 × 0.707, 218 − 166 ×
    // 0.707) = (317.4, 100.6).
    const auto p = tunerface::alongNeedle (tunerface::needleRadians (cents), tunerface::needleOuterRadius);
    return { p.x, p.y };
}

juce::Colour TunerPanel::needleColour (bool hasNote, double cents) noexcept
{
    if (! hasNote)
        return creamDim.withAlpha (0.45f);
    // The same inclusive centre zone as inTune, so the needle and the lit zone turn green
    // together.
    return std::abs (cents) <= tunerface::centreZoneCents ? green.brighter (0.3f) : amber;
}

juce::String TunerPanel::frequencyText (const PitchReading& reading)
{
    return reading.hasNote ? juce::String (reading.frequencyHz, 2) + " Hz" : juce::String ("--.-- Hz");
}

juce::String TunerPanel::referenceText (double hz)
{
    // whole hertz as such, a state's half hertz with its decimal
    const bool whole = std::abs (hz - std::round (hz)) < 0.005;
    return (whole ? juce::String (juce::roundToInt (hz)) : juce::String (hz, 1)) + " Hz";
}

void TunerPanel::paint (juce::Graphics& g)
{
    // The double-size picture is used only if it is valid and the display is dense; either picture
    // is stretched to the local bounds, and with no valid picture the overlays are drawn on
    // nothing.
    const auto& picture = face2x.isValid() && drawsSharp (g) ? face2x : face;
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat());

    paintLamps (g);
    paintNeedle (g);
    paintNote (g);

    g.setFont (boldFont (13.0f));
    // The frequency text dims without a note, while the reference text is always full cream.
    g.setColour (shown.hasNote ? cream : creamDim);
    g.drawText (frequencyText (shown), rectangleOf (tunerface::frequencyField), juce::Justification::centred, false);
    g.setColour (cream);
    g.drawText (referenceText (referenceHz), rectangleOf (tunerface::referenceField), juce::Justification::centred, false);
}

void TunerPanel::paintLamps (juce::Graphics& g) const
{
    using namespace tunerface;
    // In tune, only the centre zone lights and neither lamp does. Its half-angle is
    // needleRadians(2) = 2/50 × 45° = 1.8°, swept either side of straight up at radius 154; a wide
    // translucent stroke forms the glow and a narrower brighter one the band.
    if (inTune (shown))
    {
        // the centre zone lights: a band over the scale, its glow around it
        const float half = needleRadians (centreZoneCents);
        juce::Path zone;
        zone.addCentredArc (pivotX, pivotY, scaleRadius - 6.0f, scaleRadius - 6.0f, 0.0f, -half, half, true);
        g.setColour (green.withAlpha (0.35f));
        g.strokePath (zone, juce::PathStrokeType (18.0f));
        g.setColour (green.brighter (0.4f));
        g.strokePath (zone, juce::PathStrokeType (10.0f));
        return;
    }
    // Without a note nothing is lit.
    if (! shown.hasNote)
        return;
    // flat lights the lamp left of the note, sharp the right one: each points to the centre
    const bool flat = shown.cents < 0.0;
    const float x = flat ? flatLampX : sharpLampX;
    juce::Path lamp;
    // The flat triangle's tip is at x + 7, pointing right toward the centre; the sharp one is
    // mirrored with its tip at x − 7.
    if (flat)
        lamp.addTriangle (x - lampHalfSize, lampY - lampHalfSize, x + lampHalfSize, lampY, x - lampHalfSize, lampY + lampHalfSize);
    else
        lamp.addTriangle (x + lampHalfSize, lampY - lampHalfSize, x - lampHalfSize, lampY, x + lampHalfSize, lampY + lampHalfSize);
    g.setColour (red.withAlpha (0.3f));
    g.strokePath (lamp, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (red.brighter (0.35f));
    g.fillPath (lamp);
}

void TunerPanel::paintNeedle (juce::Graphics& g) const
{
    using namespace tunerface;
    // The saved state ends the clip below when the method returns, so later layers are not clipped
    // to the meter.
    juce::Graphics::ScopedSaveState state (g);
    // The needle and its shadow are clipped to the meter window less 3 px on each side.
    g.reduceClipRegion (rectangleOf (meter).reduced (3.0f).toNearestInt());
    // With no note the needle rests at −50 cents, the left end of the scale, drawn in the dim
    // colour.
    const double cents = shown.hasNote ? shown.cents : -fullScaleCents;
    const float angle = needleRadians (cents);
    const auto inner = alongNeedle (angle, needleInnerRadius);
    const auto outer = alongNeedle (angle, needleOuterRadius);
    const juce::Line<float> needle (inner.x, inner.y, outer.x, outer.y);
    // a soft shadow on the face, then the needle itself
    const juce::Point<float> shadowOffset (0.8f, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine ({ needle.getStart() + shadowOffset, needle.getEnd() + shadowOffset }, 3.6f);
    g.setColour (needleColour (shown.hasNote, cents));
    g.drawLine (needle, 2.2f);
}

void TunerPanel::paintNote (juce::Graphics& g) const
{
    const auto box = rectangleOf (tunerface::note);
    if (! shown.hasNote)
    {
        g.setColour (creamDim.withAlpha (0.5f));
        g.setFont (boldFont (34.0f));
        g.drawText ("-", box, juce::Justification::centred, false);
        return;
    }
    // "A#1": the letter large, the sharp raised beside it, the octave lowered
    const juce::String name (shown.name);
    // The first digit or minus sign starts the octave: "A#1" gives 2, so letter "A", accidental
    // "#", octave "1"; "E2" gives 1 and no accidental.
    const int octaveStart = name.indexOfAnyOf ("-0123456789");
    const auto letter = name.substring (0, 1);
    const auto accidental = octaveStart > 1 ? name.substring (1, octaveStart) : juce::String();
    const auto octave = octaveStart >= 0 ? name.substring (octaveStart) : juce::String();

    const auto big = boldFont (44.0f), small = boldFont (20.0f);
    const float letterWidth = big.getStringWidthFloat (letter);
    // Accidental and octave share one column beside the letter, so the wider of the two sets the
    // group's width, and the group is centred in the note box.
    const float sideWidth = juce::jmax (small.getStringWidthFloat (accidental), small.getStringWidthFloat (octave));
    const float left = box.getCentreX() - 0.5f * (letterWidth + sideWidth);
    // The baseline sits at 124 + 48 − 8 = 164; the accidental is raised 17 px to 147.
    const float baseline = box.getBottom() - 8.0f;

    g.setColour (inTune (shown) ? green.brighter (0.4f) : cream);
    g.setFont (big);
    g.drawSingleLineText (letter, juce::roundToInt (left), juce::roundToInt (baseline));
    g.setFont (small);
    if (accidental.isNotEmpty())
        g.drawSingleLineText (accidental, juce::roundToInt (left + letterWidth + 1.0f), juce::roundToInt (baseline - 17.0f));
    g.drawSingleLineText (octave, juce::roundToInt (left + letterWidth + 1.0f), juce::roundToInt (baseline));
}

} // namespace halvorin
