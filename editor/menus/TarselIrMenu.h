#pragma once

#include "TarselOptionMenuTree.h"
#include "plugin/EditorInterface.h"

#include <functional>

namespace halvorin
{

/** The impulse-response name of the output strip: lists the WAV files of the
    assigned file's folder (no sub-folders).

    Once it knows where to ask (setResponseSource), it shows what the processor says
    plays, not merely what was last picked: the name in white while the response plays,
    a short state beside the name while it loads, when it did not load (in amber, with
    the reason in the tooltip) and when the built-in cabinet plays in front of it, and a
    dark-grey prompt when nothing is assigned. A click on the prompt, or on a name whose
    folder lists no WAV file, asks for the load panel instead of an empty list. */
class TarselIrMenu : public TarselOptionMenuTree
{
public:
    static constexpr const char* loadPrompt = "(Load Impulse Response...)";
    static constexpr const char* promptTooltip = "Load an impulse response (a WAV file) to play after the amplifier";
    /** WAV files, also where file names are case-sensitive and the extension is in capitals. */
    static constexpr const char* wavPattern = "*.wav;*.WAV";
    static juce::Colour presentColour() { return juce::Colours::white; }
    static juce::Colour missingColour() { return juce::Colour (85, 85, 85); }
    static juce::Colour loadingColour() { return juce::Colour (170, 170, 170); }
    static juce::Colour failedColour() { return juce::Colour (0xffffa930); }
    static juce::Colour stateColour() { return juce::Colour (0xffd8c9a0); }

    /** The short states shown beside the name. */
    static constexpr const char* loadingState = "loading";
    static constexpr const char* missingState = "missing";
    static constexpr const char* refusedState = "not loaded";
    static constexpr const char* withCabinetState = "+ cabinet";

    explicit TarselIrMenu (const juce::String& componentName = "irMenu_");

    /** Shows an assigned response (empty: nothing assigned) and moves the step position
        to it. Never notifies. */
    void setFilePath (const juce::String& fullPath);

    /** Where the menu reads what really plays; without one it shows what it was given. */
    void setResponseSource (std::function<ResponseState()> source);
    /** Reads the source again and shows its state; the step position stays where it is,
        so stepping on from a refused file reaches the next one. */
    void refreshResponse();
    /** Called on a click that should open the load panel. */
    std::function<void()> onLoadRequested;

    /** The short state beside the name; empty when the name says it all. */
    juce::String getStateText() const { return stateText; }

    void handleMenuResult (int itemId) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void showState (const ResponseState& state);

    std::function<ResponseState()> responseSource;
    juce::String stateText;
    juce::Colour stateTextColour = stateColour();
};

} // namespace halvorin
