#pragma once

#include "TarselOptionMenuTree.h"

namespace halvorin
{

/** The impulse-response name of the output strip: lists the WAV files of the
    assigned file's folder (no sub-folders). Shows the name in white when the file
    is in its folder, in dark grey when it is missing, and a dark-grey prompt when
    nothing is assigned. */
class TarselIrMenu : public TarselOptionMenuTree
{
public:
    static constexpr const char* loadPrompt = "(Load Impulse Response...)";
    static juce::Colour presentColour() { return juce::Colours::white; }
    static juce::Colour missingColour() { return juce::Colour (85, 85, 85); }

    explicit TarselIrMenu (const juce::String& componentName = "irMenu_");

    /** Shows an assigned response (empty: nothing assigned). Never notifies. */
    void setFilePath (const juce::String& fullPath);
};

} // namespace halvorin
