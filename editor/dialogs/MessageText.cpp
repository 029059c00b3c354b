/*
 * Draws a block of message text centred in the component, at the largest font height whose
 * word-wrapped lines fit the box. wrap splits the text into paragraphs at line breaks and into
 * words at spaces, and cuts overlong words, preferring separators. layOut tries heights from
 * largestFontHeight downward in half-point steps, wrapping at each; paint and getLayout both run
 * it on the current text and the box inside the side margins, so the layout is worked out anew on
 * each call.
 */
#include "MessageText.h"

namespace halvorin
{

namespace
{
    bool isBreakAfter (juce::juce_wchar c) noexcept
    {
        return c == '/' || c == '\\' || c == '-' || c == '_' || c == '.' || c == ',';
    }

    /** How many characters of a word, at least one, fit the width: up to its last
        separator that fits, or else as many as fit. */
    int fittingPart (const juce::String& word, const juce::Font& font, float width)
    {
        // Starting at one character means a word always yields at least one, even if that
        // character alone is wider than the width.
        int fits = 1;
        while (fits < word.length() && font.getStringWidthFloat (word.substring (0, fits + 1)) <= width)
            ++fits;
        // Backs up to the last separator inside the fitting part: if "C:/Musi" is what fits of
        // "C:/Music/Take", the cut comes after "C:/", at 3.
        for (int end = fits; end > 0; --end)
            if (isBreakAfter (word[end - 1]))
                return end;
        return fits;
    }
} // namespace

MessageText::MessageText (const juce::String& name) : juce::Component (name)
{
    setInterceptsMouseClicks (false, false);
}

void MessageText::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void MessageText::setTextColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

juce::StringArray MessageText::wrap (const juce::String& message, const juce::Font& font, float width)
{
    juce::StringArray lines;
    for (const auto& paragraph : juce::StringArray::fromLines (message))
    {
        juce::String line;
        bool lineStarted = false;
        for (auto word : juce::StringArray::fromTokens (paragraph, " ", {}))
        {
            // A word joins the current line only if the line with a space and the word still fits.
            if (lineStarted && font.getStringWidthFloat (line + " " + word) <= width)
            {
                line << " " << word;
                continue;
            }
            if (lineStarted)
                lines.add (line);
            // a word wider than a whole line goes over as many lines as it needs
            while (font.getStringWidthFloat (word) > width && word.length() > 1)
            {
                const auto part = fittingPart (word, font, width);
                lines.add (word.substring (0, part));
                word = word.substring (part);
            }
            line = word;
            lineStarted = true;
        }
        // Each paragraph ends with one added line, so an empty paragraph adds an empty line.
        lines.add (line);
    }
    return lines;
}

MessageText::Layout MessageText::layOut (const juce::String& message, juce::Rectangle<float> box)
{
    constexpr float step = 0.5f;
    // drawn glyphs may come out a fraction wider than measured: a line drawn past its
    // box would lose its last character
    constexpr float measuringSlack = 2.0f;
    Layout layout;
    // If no height fits, the last height tried is kept with fits false.
    for (auto height = largestFontHeight; height >= smallestFontHeight; height -= step)
    {
        layout.font = juce::Font (height);
        layout.lines = wrap (message, layout.font, box.getWidth() - measuringSlack);
        // Only height is checked here; wrap has already kept lines within the width, except single
        // characters too wide for it.
        layout.fits = static_cast<float> (layout.lines.size()) * layout.font.getHeight() <= box.getHeight();
        if (layout.fits)
            break;
    }
    return layout;
}

void MessageText::setSideMargin (float pixels)
{
    sideMargin = pixels;
    repaint();
}

juce::Rectangle<float> MessageText::getTextBox() const
{
    return getLocalBounds().toFloat().reduced (sideMargin, 0.0f);
}

MessageText::Layout MessageText::getLayout() const
{
    return layOut (text, getTextBox());
}

void MessageText::paint (juce::Graphics& g)
{
    const auto box = getTextBox();
    const auto layout = layOut (text, box);
    const auto lineHeight = layout.font.getHeight();
    const auto blockHeight = lineHeight * static_cast<float> (layout.lines.size());
    // The block is centred vertically; when it is taller than the box, the jmax starts it at the
    // top and it runs past the bottom.
    auto y = box.getY() + juce::jmax (0.0f, (box.getHeight() - blockHeight) / 2.0f);

    g.setColour (colour);
    g.setFont (layout.font);
    for (const auto& line : layout.lines)
    {
        g.drawText (line, juce::Rectangle<float> (box.getX(), y, box.getWidth(), lineHeight), juce::Justification::centred, false);
        y += lineHeight;
    }
}

} // namespace halvorin
