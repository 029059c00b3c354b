#pragma once

#include "TarselOptionMenuTree.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

class EditorInterface;

/** The preset name of the input strip: a menu over the preset library that marks
    the shown name with a trailing "*" while the settings differ from the file. A
    name too long for its place is shortened with an ellipsis (the mark kept), and
    drawn clear of the controls lying over the label's right end (the step arrows). */
class TarselHalvorinPresetMenu : public TarselOptionMenuTree
{
public:
    static constexpr const char* editedMark = "*";

    explicit TarselHalvorinPresetMenu (const juce::String& componentName = "presetMenu_",
                                       FolderListing::Limits limits = FolderListing::Limits());

    /** Appends the edited mark to the shown name unless it is there already. */
    virtual void markEdited();
    /** Marks the name edited when the current file differs from the processor's settings. */
    virtual void compareWithFile (EditorInterface& processor);
    /** Loads a preset (relative to the root folder unless it contains the root's
        path) into the processor: loadPatch's code and, when nothing was applied, why. */
    virtual PresetLibrary::LoadResult loadFile (EditorInterface& processor, const juce::String& presetName);

    enum class SaveResult
    {
        saved,
        /** The target's real location (links resolved) is not inside the root folder: nothing written. */
        outsideLibrary,
        /** The file could not be written; an old file is kept as it was. */
        failed
    };
    /** Writes the processor's active channel as a preset (relative to the root
        folder unless it contains the root's path), only inside the root folder. The
        file is replaced only once the new content is complete. When saved, the menu
        shows the saved preset. */
    virtual SaveResult savePreset (EditorInterface& processor, const juce::String& path);
    virtual void setEdited (bool isNowEdited) noexcept { edited = isNowEdited; }
    bool isEdited() const noexcept { return edited; }

    /** Called by a listener while it handles a choice from the menu, when the chosen
        preset could not be loaded: the menu then shows what it showed before, edited
        mark included. */
    void refuseChoice() noexcept { choiceRefused = true; }

    /** What is shown, edited mark included, to be put back after a refused step. */
    struct ShownPreset
    {
        Shown shown;
        bool edited = false;
    };
    ShownPreset getShownPreset() const { return { getShown(), edited }; }
    void restoreShownPreset (const ShownPreset& before);

    void setCurrentFile (const juce::String& relativePath) override;
    void selectItem (int itemId) override;
    void handleMenuResult (int itemId) override;

    /** The file a preset reference names: relative to the root folder unless it
        already contains the root's path. */
    juce::File resolve (const juce::String& presetName) const;

    /** The text fitted to a width: as it is when it fits, else shortened with an
        ellipsis before a trailing edited mark (kept). */
    static juce::String fitName (const juce::String& text, const juce::Font& font, float width);
    /** Where the name is drawn: the label less its border and less any sibling
        drawn over it. */
    juce::Rectangle<int> getNameArea() const;

    void paint (juce::Graphics& g) override;

private:
    bool edited = false;
    bool choiceRefused = false;
};

} // namespace halvorin
