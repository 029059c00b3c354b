/*
 * Draws tooltips in the window's palette. Bounds come from the text width plus padding and flip
 * away from the parent's right and bottom edges. The same drawBox frames tooltips and read-outs.
 * Static fonts and padding keep sizing and drawing in step.
 */
#include "WindowLook.h"

#include "editor/WindowPalette.h"

namespace halvorin
{

WindowLook::WindowLook()
{
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (palette::panel));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (palette::cream));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (palette::cream).withAlpha (0.55f));
}

juce::Font WindowLook::textFont() { return juce::Font (12.0f); }

juce::Font WindowLook::smallFont() { return juce::Font (10.0f); }

void WindowLook::drawBox (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (palette::panelEdge));
    g.fillRect (area);
    g.setColour (juce::Colour (palette::panel));
    // Fills a 1-pixel inset so the panelEdge colour stays only as a 1-pixel border.
    g.fillRect (area.reduced (1.0f));
    g.setColour (juce::Colour (palette::cream).withAlpha (0.55f));
    g.drawRect (area.reduced (1.0f), 1.0f);
}

juce::Rectangle<int> WindowLook::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                                   juce::Rectangle<int> parentArea)
{
    // Example: text 80.3 pixels wide gives 81 + 12 = 93; a 12-point font gives a height of 12 + 6
    // = 18.
    const auto width = juce::roundToInt (std::ceil (textFont().getStringWidthFloat (tipText))) + 2 * textPadding;
    const auto height = juce::roundToInt (textFont().getHeight()) + textPadding;
    // below and right of the pointer; above it near the bottom, left of it near the right edge
    const int x = mouse.x + width + 16 > parentArea.getRight() ? mouse.x - width - 4 : mouse.x + 12;
    const int y = mouse.y + height + 22 > parentArea.getBottom() ? mouse.y - height - 6 : mouse.y + 20;
    // Clamps the box inside the parent area even when the flipped position would overflow the left
    // or top.
    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void WindowLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    drawBox (g, area);
    g.setColour (juce::Colour (palette::cream));
    g.setFont (textFont());
    // Padding applies only to the sides. At most one line is drawn, and text that does not fit is
    // squeezed or cut to fit.
    g.drawFittedText (text, area.toNearestInt().reduced (textPadding, 0), juce::Justification::centred, 1);
}

} // namespace halvorin
