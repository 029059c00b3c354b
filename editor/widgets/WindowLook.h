#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** The window's look: the framework's third look-and-feel, with tooltips drawn as the
    window's own boxes (black faceplate, cream lettering and edge) instead of the
    framework's yellow ones. The read-out bubble draws the same box. */
class WindowLook final : public juce::LookAndFeel_V3
{
public:
    WindowLook();

    /** Lettering of tooltips and read-outs, in window pixels at 100 %. */
    static juce::Font textFont();
    static juce::Font smallFont();
    /** The box a tooltip or read-out sits in. */
    static void drawBox (juce::Graphics& g, juce::Rectangle<float> area);
    static constexpr int textPadding = 6;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};

} // namespace halvorin
