#pragma once

#include "FolderListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A label that shows the name of the current file of a folder tree and, when
    clicked, pops up a menu mirroring that tree: each sub-folder a sub-menu, each
    matching file an entry, the current file ticked.

    Item IDs run depth-first: the files of the first sub-folder tree (its deepest
    folders first) come before those of a folder itself, so the root folder's own
    files get the highest IDs. Paths use the platform's separator.

    The tree is kept in a FolderListing: a rescan re-reads only the folders that
    changed, and the popup menu is built only when it is shown, so a click, a step
    or a re-set name costs about one status call per folder, not a walk of the
    whole library. */
class TarselOptionMenuTree : public juce::Label
{
public:
    explicit TarselOptionMenuTree (const juce::String& componentName,
                                   FolderListing::Limits limits = FolderListing::Limits());
    ~TarselOptionMenuTree() override;

    virtual void setRootFolder (const juce::String& path);
    /** The current file, relative to the root folder; rescans. */
    virtual void setCurrentFile (const juce::String& relativePath);
    /** Makes an item of the last rescan current and shows its name, without notifying. */
    virtual void selectItem (int itemId);

    void setRecursive (bool shouldListSubFolders);
    void setFilePattern (const juce::String& pattern);
    juce::String getCurrentFile() const { return currentFile; }
    int getCurrentItemId() const noexcept { return currentItemId; }
    /** Full path and name without extension of an item by zero-based index (ID - 1). */
    juce::String getItemPath (int index) const;
    juce::String getItemName (int index) const;
    int getNextItemId() const noexcept { return listing.getNumItems() + 1; }
    juce::String getRootFolder() const { return rootFolder; }
    const FolderListing& getListing() const noexcept { return listing; }

    /** The next item, or the first after the last. */
    virtual void selectNext();
    /** The previous item, or the last before the first. */
    virtual void selectPrevious();

    /** Brings the item lists up to date with the disk; true when the current file was found. */
    bool rescan();
    /** Root folder + separator + current file, or empty when either is empty. */
    juce::String getCurrentFilePath() const;

    /** The root folder's menu for the last rescan (built on first use). */
    const juce::PopupMenu& getRootMenu() const;
    /** What the popup shows: the root menu, or a disabled "(no choices)" entry when it is empty. */
    juce::PopupMenu getMenuToShow() const;
    /** The disabled last entry of a menu whose listing was cut by its limits. */
    static constexpr const char* listingCutText = "(more than the menu can list)";
    /** Whether the last rescan found the current file. */
    bool wasCurrentFileFound() const noexcept { return currentFound; }

    /** What the label shows and which item it stands for: taken before a choice, and
        put back when the choice is refused (a file that cannot be used). */
    struct Shown
    {
        juce::String currentFile, text, lastNotifiedFile;
        int itemId = 0;
    };
    Shown getShown() const;
    /** Puts back what was shown before a refused choice. The next step with
        selectNext or selectPrevious goes on from the refused item, so one file that
        cannot be used never blocks the way. */
    void restoreShown (const Shown& shown);

    /** A path with "/" turned into the platform's separator where that is another character. */
    static juce::String toPlatformSeparators (const juce::String& path);

    /** What a choice in the popup does (the popup's result handler; tests call it
        with the ID directly). 0 means the menu was dismissed. */
    virtual void handleMenuResult (int itemId);

    /** Rescans and pops up the menu under the label; the choice reaches
        handleMenuResult once the menu closes. */
    void showMenu();

    void mouseDown (const juce::MouseEvent& e) override;

protected:
    /** Turns an item's full path into the form relative to the root folder. */
    juce::String relativeToRoot (const juce::String& fullPath) const;
    /** Sets the shown text without telling the listeners. */
    void showText (const juce::String& text);

private:
    void configureListing();
    juce::PopupMenu buildMenu (int folderIndex) const;
    /** The item the next step starts from. */
    int stepOrigin() const;

    FolderListing listing;
    juce::String rootFolder;
    juce::String filePattern { "*" };
    juce::String currentFile;
    int currentItemId = 0;
    juce::String lastNotifiedFile;
    /** The refused file a step goes on from; empty when the current item is the origin. */
    juce::String stepAnchorFile;
    bool recursive = true;
    bool currentFound = false;

    struct BuiltMenu
    {
        juce::PopupMenu menu;
        int listingVersion = -1;
        int tickedItemId = -1;
    };
    mutable BuiltMenu builtMenu;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TarselOptionMenuTree)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarselOptionMenuTree)
};

} // namespace halvorin
