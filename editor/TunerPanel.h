#pragma once

#include "TunerFace.h"

#include "dsp/PitchDetector.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** The tuner's panel over the cabinet: its face is a picture (the scale, the centre zone,
    the unlit lamps, the fields); over it the panel draws what the tuner hears: the
    note's name large, a needle over +-50 cents that turns green with the centre zone
    within +-2 cents, the flat or sharp lamp beyond that, the frequency, and the
    reference pitch. Its switch and arrows are children the window builds from its table.

    The window polls the processor and hands the panel each reading; the panel repaints
    only when what it shows changes. Without a note the needle rests dimmed at the left
    end of the scale and the fields show dashes. */
class TunerPanel final : public juce::Component
{
public:
    explicit TunerPanel (const juce::String& name);

    void setPictures (const juce::Image& face, const juce::Image& faceDoubleSize);

    void showReading (const PitchReading& reading);
    void showReferenceHz (double referenceHz);
    const PitchReading& getShownReading() const noexcept { return shown; }

    /** The needle's tip for a deviation, in the panel's coordinates. */
    static juce::Point<float> needleTip (double cents) noexcept;
    /** The needle's colours: in tune, off tune, and at rest without a note. */
    static juce::Colour needleColour (bool hasNote, double cents) noexcept;

    /** The text of the frequency field: "41.20 Hz", or dashes without a note. */
    static juce::String frequencyText (const PitchReading& reading);
    static juce::String referenceText (double referenceHz);

    void paint (juce::Graphics& g) override;

private:
    void paintNote (juce::Graphics& g) const;
    void paintLamps (juce::Graphics& g) const;
    void paintNeedle (juce::Graphics& g) const;

    juce::Image face, face2x;
    PitchReading shown;
    double referenceHz = 440.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerPanel)
};

} // namespace halvorin
