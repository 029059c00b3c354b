#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A film-strip knob: the framework slider's dragging, double-click return and wheel,
    drawn from one frame of its picture. The editor also uses it, in the vertical linear
    style, for the equaliser faders: only the mouse handling changes. */
class TarselKnob : public juce::Slider
{
public:
    explicit TarselKnob (const juce::String& componentName);

    void setPicture (const juce::Image& picture, int frames, const juce::Image& doubleSize = {});
    void paint (juce::Graphics& g) override;

private:
    FilmStrip strip;
};

/** The low-mid sweep: its value reads as 100 Hz to 1000 Hz. */
class TarselMidLowFreqKnob final : public TarselKnob
{
public:
    using TarselKnob::TarselKnob;
    juce::String getTextFromValue (double value) override;
};

/** The high-mid sweep: its value reads as 500 Hz to 5000 Hz. */
class TarselMidHighFreqKnob final : public TarselKnob
{
public:
    using TarselKnob::TarselKnob;
    juce::String getTextFromValue (double value) override;
};

} // namespace halvorin
