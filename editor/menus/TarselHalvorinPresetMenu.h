#pragma once

#include "TarselOptionMenuTree.h"

namespace halvorin
{

class EditorInterface;

/** The preset name of the input strip: a menu over the preset library that marks
    the shown name with a trailing "*" while the settings differ from the file. */
class TarselHalvorinPresetMenu : public TarselOptionMenuTree
{
public:
    static constexpr const char* editedMark = "*";

    explicit TarselHalvorinPresetMenu (const juce::String& componentName = "presetMenu_");

    /** Appends the edited mark to the shown name unless it is there already. */
    virtual void markEdited();
    /** Shows the name with the edited mark, or without it again (a reference to a file
        that was not found keeps its mark). */
    void showEdited (bool isEdited);
    /** Marks the name edited when the current file differs from the processor's settings. */
    virtual void compareWithFile (EditorInterface& processor);
    /** Loads a preset (relative to the root folder unless it contains the root's
        path) into the processor; loadPatch's code, or 0 when the file is missing. */
    virtual int loadFile (EditorInterface& processor, const juce::String& presetName);
    /** Writes the processor's active channel as a preset (relative to the root
        folder unless it contains the root's path). The file is replaced only once
        the new content is complete; on failure the old file stays and false is
        returned. On success the menu shows the saved preset. */
    virtual bool savePreset (EditorInterface& processor, const juce::String& path);
    virtual void setEdited (bool isNowEdited) noexcept { edited = isNowEdited; }
    bool isEdited() const noexcept { return edited; }

    void setCurrentFile (const juce::String& relativePath) override;
    void selectItem (int itemId) override;
    void handleMenuResult (int itemId) override;

    /** The file a preset reference names: relative to the root folder unless it
        already contains the root's path. */
    juce::File resolve (const juce::String& presetName) const;

private:
    bool edited = false;
};

} // namespace halvorin
