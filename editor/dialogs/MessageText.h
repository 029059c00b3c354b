#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A dialog's message, laid out to fit its box whole: broken into lines at spaces,
    and a word too wide for a line (a long path) broken after a path separator or,
    failing that, between two characters, so nothing is cut off, squeezed or
    replaced by an ellipsis. The font shrinks, down to a floor, until every line fits
    the height; the lines are centred. */
class MessageText final : public juce::Component
{
public:
    static constexpr float largestFontHeight = 15.0f;
    static constexpr float smallestFontHeight = 10.0f;

    explicit MessageText (const juce::String& componentName = {});

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    void setTextColour (juce::Colour colour);
    /** Room kept free at the left and right, where the box reaches under a frame. */
    void setSideMargin (float pixels);

    struct Layout
    {
        juce::Font font;
        juce::StringArray lines;
        /** False when even the smallest font leaves lines below the box. */
        bool fits = true;
    };

    /** The lines of a text at one font, none wider than width. Line breaks in the
        text are kept; a space where a line is broken is dropped, nothing else. */
    static juce::StringArray wrap (const juce::String& text, const juce::Font& font, float width);
    /** The largest font from largestFontHeight down to smallestFontHeight (in
        half-pixel steps) at which the wrapped text fits the box. */
    static Layout layOut (const juce::String& text, juce::Rectangle<float> box);
    Layout getLayout() const;
    /** The box the lines are laid out in: the component less its side margins. */
    juce::Rectangle<float> getTextBox() const;

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Colour colour { juce::Colours::black };
    float sideMargin = 0.0f;
};

} // namespace halvorin
