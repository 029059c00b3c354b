/*
 * Keeps a label's current file in step with a FolderListing of the root folder and turns a click
 * into a popup menu of that listing. The root folder, file pattern and recursion flag all feed
 * configureListing, which re-roots the listing. rescan refreshes the listing and finds the current
 * file's item ID, which is its index + 1. Popup choices, steps and setCurrentFile each set three
 * things together: currentFile relative to the root, the item ID and the shown text; of these,
 * only handleMenuResult tells the listeners. getShown and restoreShown bracket a choice that is
 * refused, and leave stepAnchorFile set so the next step goes on past the refused file.
 */
#include "TarselOptionMenuTree.h"

namespace halvorin
{

TarselOptionMenuTree::TarselOptionMenuTree (const juce::String& name, FolderListing::Limits limits)
    : juce::Label (name, {}), listing (limits)
{
    // The root starts at the user's documents folder until setRootFolder is called;
    // configureListing must follow every change of root, pattern or recursion.
    rootFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    configureListing();
    setEditable (false, false, false);
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setFont (juce::Font (13.0f));
}

TarselOptionMenuTree::~TarselOptionMenuTree() = default;

juce::String TarselOptionMenuTree::toPlatformSeparators (const juce::String& path)
{
    if (juce::File::getSeparatorChar() == '/')
        return path; // a backslash is an ordinary file-name character here
    return path.replaceCharacter ('/', juce::File::getSeparatorChar());
}

void TarselOptionMenuTree::configureListing()
{
    // A relative or empty root passes a default File to the listing instead of being resolved
    // against the working directory; rootFolder itself keeps the string as given.
    listing.setRoot (juce::File::isAbsolutePath (rootFolder) ? juce::File (rootFolder) : juce::File(), filePattern, recursive);
}

void TarselOptionMenuTree::setRootFolder (const juce::String& path)
{
    rootFolder = toPlatformSeparators (path);
    configureListing();
}

void TarselOptionMenuTree::setRecursive (bool shouldListSubFolders)
{
    recursive = shouldListSubFolders;
    configureListing();
}

void TarselOptionMenuTree::setFilePattern (const juce::String& pattern)
{
    // An empty pattern falls back to "*", so every file matches.
    filePattern = pattern.isEmpty() ? juce::String ("*") : pattern;
    configureListing();
}

void TarselOptionMenuTree::setCurrentFile (const juce::String& relativePath)
{
    currentFile = toPlatformSeparators (relativePath);
    // A newly set file is its own step origin, so any anchor left by a refused choice is dropped.
    stepAnchorFile.clear();
    rescan();
    // The name is shown whether or not rescan found the file: "amps/Lead.wav" shows "Lead".
    showText (juce::File::createFileWithoutCheckingPath (currentFile).getFileNameWithoutExtension());
}

juce::String TarselOptionMenuTree::getItemPath (int index) const
{
    return listing.getItemPath (index);
}

juce::String TarselOptionMenuTree::getItemName (int index) const
{
    return listing.getItemName (index);
}

juce::String TarselOptionMenuTree::getCurrentFilePath() const
{
    // Either part empty gives an empty path, which rescan treats as no current item.
    if (rootFolder.isEmpty() || currentFile.isEmpty())
        return {};
    return rootFolder + juce::File::getSeparatorString() + currentFile;
}

juce::String TarselOptionMenuTree::relativeToRoot (const juce::String& fullPath) const
{
    // A path outside the root is returned whole; inside it, the root and one separator are cut
    // off, so root "/ir" and "/ir/a/b.wav" give "a/b.wav".
    if (! fullPath.startsWith (rootFolder))
        return fullPath;
    return fullPath.substring (rootFolder.length() + 1);
}

void TarselOptionMenuTree::showText (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
}

bool TarselOptionMenuTree::rescan()
{
    listing.refresh();
    const auto path = getCurrentFilePath();
    // IDs are indices + 1, so that 0 can mean no current item; index 4 gives ID 5.
    const auto index = path.isEmpty() ? -1 : listing.indexOfPath (path);
    currentFound = index >= 0;
    currentItemId = currentFound ? index + 1 : 0;
    return currentFound;
}

juce::PopupMenu TarselOptionMenuTree::buildMenu (int folderIndex) const
{
    const auto& folders = listing.getFolders();
    const auto& folder = folders[static_cast<size_t> (folderIndex)];
    juce::PopupMenu menu;
    // Sub-folder menus come first (built recursively), then the folder's own items, so the menu
    // order follows the depth-first ID order.
    for (const auto subFolder : folder.subFolders)
        menu.addSubMenu (folders[static_cast<size_t> (subFolder)].location.getFileName(), buildMenu (subFolder));
    for (int index = folder.firstItem; index < folder.firstItem + folder.numItems; ++index)
        menu.addItem (index + 1, listing.getItemFileName (index), true, index + 1 == currentItemId);
    return menu;
}

const juce::PopupMenu& TarselOptionMenuTree::getRootMenu() const
{
    // The menu is rebuilt only when the listing's version or the ticked item has changed;
    // otherwise the cached menu from the last call is returned.
    if (builtMenu.listingVersion != listing.getVersion() || builtMenu.tickedItemId != currentItemId)
    {
        builtMenu.menu = listing.getFolders().empty() ? juce::PopupMenu() : buildMenu (0);
        if (listing.wasCut())
        {
            juce::PopupMenu::Item more (listingCutText);
            more.itemID = -1; // disabled, so it can never be the result
            more.isEnabled = false;
            builtMenu.menu.addItem (std::move (more));
        }
        builtMenu.listingVersion = listing.getVersion();
        builtMenu.tickedItemId = currentItemId;
    }
    return builtMenu.menu;
}

juce::PopupMenu TarselOptionMenuTree::getMenuToShow() const
{
    // This is a copy, so the placeholder never enters the cached menu.
    auto menu = getRootMenu();
    if (menu.getNumItems() == 0)
    {
        juce::PopupMenu::Item placeholder ("(no choices)");
        placeholder.itemID = -1; // disabled, so it can never be the result
        placeholder.isEnabled = false;
        menu.addItem (std::move (placeholder));
    }
    return menu;
}

void TarselOptionMenuTree::selectItem (int itemId)
{
    // Does nothing for an ID outside the last rescan, or when the first item has no path.
    if (itemId < 1 || itemId > getNextItemId() - 1 || getItemPath (0).isEmpty())
        return;
    currentItemId = itemId;
    currentFile = relativeToRoot (getItemPath (itemId - 1));
    stepAnchorFile.clear();
    showText (getItemName (itemId - 1));
}

int TarselOptionMenuTree::stepOrigin() const
{
    // A refused file that is still listed is the origin, so the step moves on past it; if that
    // file has gone, the step starts from the current item.
    if (stepAnchorFile.isNotEmpty())
        if (const auto index = listing.indexOfPath (rootFolder + juce::File::getSeparatorString() + stepAnchorFile); index >= 0)
            return index + 1;
    return currentItemId;
}

void TarselOptionMenuTree::selectNext()
{
    const auto lastId = getNextItemId() - 1;
    const auto origin = stepOrigin();
    // Wraps from the last ID to 1. With 5 items, origin 5 gives 1, and origin 0 (nothing current)
    // also gives 1.
    selectItem (origin >= lastId ? 1 : origin + 1);
}

void TarselOptionMenuTree::selectPrevious()
{
    const auto lastId = getNextItemId() - 1;
    const auto origin = stepOrigin();
    // Origin 1, or 0 when nothing is current, wraps to the last ID. With no items lastId is 0,
    // which selectItem ignores.
    selectItem (origin <= 1 ? lastId : origin - 1);
}

TarselOptionMenuTree::Shown TarselOptionMenuTree::getShown() const
{
    return { currentFile, getText(), lastNotifiedFile, currentItemId };
}

void TarselOptionMenuTree::restoreShown (const Shown& shown)
{
    // The chosen and refused file is remembered before it is overwritten.
    const auto refused = currentFile;
    currentFile = shown.currentFile;
    lastNotifiedFile = shown.lastNotifiedFile;
    currentItemId = shown.itemId;
    showText (shown.text);
    // The refused file becomes the step anchor only when it differs from the restored file.
    stepAnchorFile = refused != currentFile ? refused : juce::String();
}

void TarselOptionMenuTree::handleMenuResult (int itemId)
{
    if (itemId < 1 || itemId > getNextItemId() - 1)
        return;

    currentItemId = itemId;
    currentFile = relativeToRoot (getItemPath (itemId - 1));
    stepAnchorFile.clear();

    // Listeners are called only when the chosen file differs from the last file they were told
    // about; lastNotifiedFile and the name change only after they return.
    if (currentFile != lastNotifiedFile)
    {
        // The listeners load the new file before the name changes on screen.
        callChangeListeners();
        lastNotifiedFile = currentFile;
        showText (getItemName (itemId - 1));
    }
    else
    {
        // Reaches the listeners only when the shown text changes, e.g. when it carried the edited mark.
        setText (getItemName (itemId - 1), juce::sendNotificationSync);
    }
}

void TarselOptionMenuTree::showMenu()
{
    // Rescans first so that the menu and its tick match the disk at the moment of the click.
    rescan();
    // The menu reports its result after this call returns; the SafePointer drops the result if the
    // label was deleted in the meantime.
    juce::Component::SafePointer<TarselOptionMenuTree> safeThis (this);
    getMenuToShow().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                   [safeThis] (int result)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->handleMenuResult (result);
                                   });
}

void TarselOptionMenuTree::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

} // namespace halvorin
