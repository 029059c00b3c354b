#pragma once

#include "FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** An indicator drawn from a film strip (the input meter, the clip lamp). It repaints
    only when a new value lands on another frame, so a meter polled every 50 ms costs
    nothing while the level holds. */
class TarselImage : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit TarselImage (const juce::String& componentName);

    void setPicture (const juce::Image& picture, int frames, const juce::Image& doubleSize = {});
    void setValue (float value);
    int getCurrentFrame() const noexcept { return currentFrame; }

    void paint (juce::Graphics& g) override;

private:
    FilmStrip strip;
    int currentFrame = 0;
};

} // namespace halvorin
