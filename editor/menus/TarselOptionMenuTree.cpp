#include "TarselOptionMenuTree.h"

#include "editor/widgets/MenuCleanup.h"

namespace halvorin
{

namespace
{
    // A folder linked into itself must not make the rescan run forever.
    constexpr int maxFolderDepth = 16;

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& pattern)
    {
        auto children = folder.findChildFiles (whatToFind | juce::File::ignoreHiddenFiles, false, pattern);
        struct ByName
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                return a.getFileName().compareNatural (b.getFileName());
            }
        };
        ByName order;
        children.sort (order);
        return children;
    }
} // namespace

TarselOptionMenuTree::TarselOptionMenuTree (const juce::String& name)
    : juce::Label (name, {})
{
    rootFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    setEditable (false, false, false);
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setFont (juce::Font (13.0f));
    menus.emplace_back();
}

TarselOptionMenuTree::~TarselOptionMenuTree() = default;

juce::String TarselOptionMenuTree::toPlatformSeparators (const juce::String& path)
{
    if (juce::File::getSeparatorChar() == '/')
        return path; // a backslash is an ordinary file-name character here
    return path.replaceCharacter ('/', juce::File::getSeparatorChar());
}

void TarselOptionMenuTree::setRootFolder (const juce::String& path)
{
    rootFolder = toPlatformSeparators (path);
}

void TarselOptionMenuTree::setFilePattern (const juce::String& pattern)
{
    filePattern = pattern.isEmpty() ? juce::String ("*") : pattern;
}

void TarselOptionMenuTree::setCurrentFile (const juce::String& relativePath)
{
    currentFile = toPlatformSeparators (relativePath);
    rescan();
    showText (juce::File::createFileWithoutCheckingPath (currentFile).getFileNameWithoutExtension());
}

juce::String TarselOptionMenuTree::getItemPath (int index) const
{
    return itemPaths[index];
}

juce::String TarselOptionMenuTree::getItemName (int index) const
{
    return itemNames[index];
}

juce::String TarselOptionMenuTree::getCurrentFilePath() const
{
    if (rootFolder.isEmpty() || currentFile.isEmpty())
        return {};
    return rootFolder + juce::File::getSeparatorString() + currentFile;
}

juce::String TarselOptionMenuTree::relativeToRoot (const juce::String& fullPath) const
{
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
    itemPaths.clearQuick();
    itemNames.clearQuick();
    menus.clear();
    nextItemId = 1;
    menuCount = 0;
    currentFound = false;

    if (juce::File::isAbsolutePath (rootFolder) && juce::File (rootFolder).isDirectory())
    {
        buildMenu (juce::File (rootFolder), 0);
    }
    else
    {
        menus.emplace_back();
        menuCount = 1;
    }

    if (! currentFound)
        currentItemId = 0;
    return currentFound;
}

int TarselOptionMenuTree::buildMenu (const juce::File& folder, int depth)
{
    juce::PopupMenu menu;

    if (recursive && depth < maxFolderDepth)
    {
        for (const auto& subFolder : sortedChildren (folder, juce::File::findDirectories, "*"))
        {
            const auto index = buildMenu (subFolder, depth + 1);
            menu.addSubMenu (subFolder.getFileName(), menus[static_cast<size_t> (index)]);
        }
    }

    const auto currentPath = getCurrentFilePath();
    for (const auto& file : sortedChildren (folder, juce::File::findFiles, filePattern))
    {
        const auto fullPath = file.getFullPathName();
        const bool isCurrent = currentPath.isNotEmpty() && fullPath == currentPath;
        if (isCurrent)
        {
            currentItemId = nextItemId;
            currentFound = true;
        }
        menu.addItem (nextItemId, file.getFileName(), true, isCurrent);
        itemPaths.add (fullPath);
        itemNames.add (file.getFileNameWithoutExtension());
        ++nextItemId;
    }

    menus.push_back (std::move (menu));
    return menuCount++;
}

const juce::PopupMenu& TarselOptionMenuTree::getRootMenu() const
{
    return menus.back();
}

juce::PopupMenu TarselOptionMenuTree::getMenuToShow() const
{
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
    if (itemId < 1 || itemId > nextItemId - 1 || itemPaths[0].isEmpty())
        return;
    currentItemId = itemId;
    currentFile = relativeToRoot (itemPaths[itemId - 1]);
    showText (itemNames[itemId - 1]);
}

void TarselOptionMenuTree::selectNext()
{
    const auto lastId = nextItemId - 1;
    selectItem (currentItemId >= lastId ? 1 : currentItemId + 1);
}

void TarselOptionMenuTree::selectPrevious()
{
    const auto lastId = nextItemId - 1;
    selectItem (currentItemId <= 1 ? lastId : currentItemId - 1);
}

void TarselOptionMenuTree::handleMenuResult (int itemId)
{
    if (itemId < 1 || itemId > nextItemId - 1)
        return;

    currentItemId = itemId;
    currentFile = relativeToRoot (itemPaths[itemId - 1]);

    if (currentFile != lastNotifiedFile)
    {
        // The listeners load the new file before the name changes on screen.
        callChangeListeners();
        lastNotifiedFile = currentFile;
        showText (itemNames[itemId - 1]);
    }
    else
    {
        // Reaches the listeners only when the shown text changes, e.g. when it carried the edited mark.
        setText (itemNames[itemId - 1], juce::sendNotificationSync);
    }
}

void TarselOptionMenuTree::showMenu()
{
    rescan();
    juce::Component::SafePointer<TarselOptionMenuTree> safeThis (this);
    getMenuToShow().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                   redrawingWhereTheMenuLay (*this, [safeThis] (int result)
                                   {
                                       if (safeThis != nullptr)
                                           safeThis->handleMenuResult (result);
                                   }));
}

void TarselOptionMenuTree::mouseDown (const juce::MouseEvent&)
{
    showMenu();
}

} // namespace halvorin
