/*
 * Shows the assigned impulse response as a menu over the WAV files in that file's folder, with its
 * load state beside the name. setFilePath points the listing at the file's folder and picks the
 * file. refreshResponse then asks the response source for the current state, and showState sets
 * the colour, tooltip and a short state text from it. A click when nothing can be listed calls
 * onLoadRequested instead of opening the menu. Paint draws the name and the bracketed state
 * centred together when there is state text.
 */
#include "TarselIrMenu.h"

namespace halvorin
{

TarselIrMenu::TarselIrMenu (const juce::String& name)
    : TarselOptionMenuTree (name)
{
    // Only the response's own folder is listed, not its subfolders.
    setRecursive (false);
    setFilePattern (wavPattern);
    // Starts in the empty state: the prompt text, the missing colour and the prompt tooltip.
    setFilePath ({});
}

void TarselIrMenu::setFilePath (const juce::String& fullPath)
{
    const auto path = toPlatformSeparators (fullPath);
    // An empty or relative path cannot be listed. The root is cleared and the load prompt, or the
    // path's bare name, is shown in the missing colour.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        setRootFolder ({});
        TarselOptionMenuTree::setCurrentFile ({});
        setColour (juce::Label::textColourId, missingColour());
        showText (path.isEmpty() ? juce::String (loadPrompt)
                                 : juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension());
        setTooltip (path.isEmpty() ? juce::String (promptTooltip) : path);
    }
    else
    {
        const juce::File file (path);
        // The listing root is the file's folder, and the current file is the file's name within
        // it.
        setRootFolder (file.getParentDirectory().getFullPathName());
        TarselOptionMenuTree::setCurrentFile (file.getFileName());

        const bool found = wasCurrentFileFound();
        setColour (juce::Label::textColourId, found ? presentColour() : missingColour());
        // A listed file shows its item name (ids count from 1, names from 0). An unlisted file
        // shows its name without extension, in the missing colour.
        showText (found ? getItemName (getCurrentItemId() - 1) : file.getFileNameWithoutExtension());
        setTooltip (path);
    }
    // Old state text is dropped here, so without a response source the name is shown with no stale
    // state.
    stateText.clear();
    refreshResponse();
}

void TarselIrMenu::setResponseSource (std::function<ResponseState()> source)
{
    responseSource = std::move (source);
    // The new source's state is shown at once rather than at the next refresh.
    refreshResponse();
}

void TarselIrMenu::refreshResponse()
{
    // Without a source, the label keeps what setFilePath showed.
    if (responseSource != nullptr)
        showState (responseSource());
}

void TarselIrMenu::showState (const ResponseState& state)
{
    const auto path = toPlatformSeparators (state.path);
    const auto name = juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
    auto colour = presentColour();
    juce::String tooltip = path;
    stateText.clear();
    stateTextColour = stateColour();

    // An empty path counts as none, whatever status the source reports.
    switch (path.isEmpty() ? ResponseState::Status::none : state.status)
    {
        case ResponseState::Status::none:
            if (path.isEmpty())
            {
                colour = missingColour();
                tooltip = promptTooltip;
            }
            break;
        case ResponseState::Status::loading:
            colour = loadingColour();
            stateText = loadingState;
            tooltip << "\nLoading...";
            break;
        case ResponseState::Status::failed:
        {
            // A failure is shown as missing or refused depending on whether the file still exists.
            // A problem text from the source replaces the default reason in the tooltip.
            const bool missing = ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile();
            colour = failedColour();
            stateTextColour = failedColour();
            stateText = missing ? missingState : refusedState;
            tooltip << "\nNot loaded: " << (state.problem.isNotEmpty() ? state.problem
                                            : juce::String (missing ? "the file is missing" : "the file was refused"));
            break;
        }
        case ResponseState::Status::loaded:
            // A loaded response only gets state text when the cabinet also plays; otherwise the
            // name alone is shown in the present colour.
            if (state.cabinetAlsoPlays)
            {
                stateText = withCabinetState;
                tooltip << "\nPlays after the built-in cabinet: switch both microphone channels off to hear this response alone";
            }
            break;
    }

    setColour (juce::Label::textColourId, colour);
    // The shown name follows the state's path, not the menu's current file.
    showText (path.isEmpty() ? juce::String (loadPrompt) : name);
    setTooltip (tooltip);
    repaint();
}

void TarselIrMenu::handleMenuResult (int itemId)
{
    TarselOptionMenuTree::handleMenuResult (itemId);
    // the listeners ran the assignment check: show what plays now, chosen or refused
    refreshResponse();
}

void TarselIrMenu::mouseDown (const juce::MouseEvent& e)
{
    // nothing to choose from: a click asks for the load panel rather than an empty list
    const bool nothingListed = getCurrentFilePath().isEmpty() || (rescan(), getNextItemId() <= 1);
    if (nothingListed && onLoadRequested != nullptr)
    {
        onLoadRequested();
        return;
    }
    // Otherwise the usual menu opens, and with no onLoadRequested handler it opens even when
    // empty.
    TarselOptionMenuTree::mouseDown (e);
}

void TarselIrMenu::paint (juce::Graphics& g)
{
    // Without state text, the plain label drawing is used.
    if (stateText.isEmpty())
    {
        juce::Label::paint (g);
        return;
    }
    // the name and its state side by side, centred together; the name gives way first
    const auto nameFont = getFont();
    // The state is drawn at 85% of the name font's height, half a name-height away from the name.
    const auto stateFont = nameFont.withHeight (nameFont.getHeight() * 0.85f);
    const juce::String state = "(" + stateText + ")";
    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    const float gap = nameFont.getHeight() * 0.5f;
    const float stateWidth = stateFont.getStringWidthFloat (state);
    // The name is capped to the room left after the state and the gap, and never below zero, so
    // the name is clipped before the state. For example, area 200, state 60 and gap 8 cap the name
    // at 132.
    const float nameWidth = juce::jmin (nameFont.getStringWidthFloat (getText()), juce::jmax (0.0f, area.getWidth() - stateWidth - gap));
    // Centres the pair: left = x + (width - name - gap - state) / 2. With the numbers above and a
    // 100-wide name, left = x + 16.
    const float left = area.getX() + 0.5f * (area.getWidth() - nameWidth - gap - stateWidth);

    g.setFont (nameFont);
    g.setColour (findColour (juce::Label::textColourId));
    g.drawText (getText(), juce::Rectangle<float> (left, area.getY(), nameWidth, area.getHeight()),
                juce::Justification::centredLeft, true);
    g.setFont (stateFont);
    g.setColour (stateTextColour);
    g.drawText (state, juce::Rectangle<float> (left + nameWidth + gap, area.getY(), stateWidth + 1.0f, area.getHeight()),
                juce::Justification::centredLeft, false);
}

} // namespace halvorin
