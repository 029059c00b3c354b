#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace halvorin
{

/** The sub-folders and matching files of a folder tree, listed once and kept.

    Each real folder is listed once: a link back into the tree (a cycle), a second
    link to a folder already listed, and whatever lies past the depth, folder or
    file limits are left out, and the listing says that it was cut. refresh() asks
    every listed folder for its modification time and lists again only those that
    changed, so an unchanged tree costs one status call per folder, whatever it
    holds. Files are numbered depth-first: the files of a folder's sub-folder trees
    (in name order) come before its own. One thread at a time (the message thread). */
class FolderListing final
{
public:
    struct Limits
    {
        /** Levels of sub-folders below the root that are listed. */
        int maxDepth = 12;
        /** Folders listed, the root included. */
        int maxFolders = 2000;
        /** Matching files listed. */
        int maxFiles = 20000;
    };

    struct Folder
    {
        juce::File location;
        /** Indices into getFolders(), in name order. */
        std::vector<int> subFolders;
        /** Its own files: items firstItem to firstItem + numItems - 1. */
        int firstItem = 0;
        int numItems = 0;
    };

    FolderListing() = default;
    explicit FolderListing (Limits);

    /** What to list: the tree below root (or root alone when not recursive), files
        matching any of the ";"-separated wildcards of pattern. A change forgets the
        listing. */
    void setRoot (const juce::File& root, const juce::String& pattern, bool recursive);
    const juce::File& getRoot() const noexcept { return root; }

    /** Brings the listing up to date; true when it changed (a new version). */
    bool refresh();

    /** Index 0 is the root; empty when the root is no folder. */
    const std::vector<Folder>& getFolders() const noexcept { return folders; }
    int getNumItems() const noexcept { return static_cast<int> (itemFiles.size()); }
    const juce::File& getItemFile (int index) const;
    /** The full path of a listed file, and its name with and without extension. */
    juce::String getItemPath (int index) const;
    juce::String getItemFileName (int index) const;
    juce::String getItemName (int index) const;
    /** The index of the listed file with that full path (exact comparison), or -1. */
    int indexOfPath (const juce::String& fullPath) const;

    /** Whether a limit left folders or files out. */
    bool wasCut() const noexcept { return cut; }
    /** Grows by one at every change of the listing. */
    int getVersion() const noexcept { return version; }
    /** How many folders have been read from disk so far (a cached folder is not). */
    int getFoldersRead() const noexcept { return foldersRead; }

    const Limits& getLimits() const noexcept { return limits; }

    /** A folder modified this close before it was read is read again at the next
        refresh: a change in the same tick of a coarse file-system clock would not
        move its time. */
    static constexpr juce::int64 settleMilliseconds = 2000;

private:
    /** One folder's entries as read from disk, kept while its time does not move. */
    struct Entries
    {
        juce::Time modified, readAt;
        juce::Array<juce::File> subFolders, files;
    };

    bool isUnchanged() const;
    const Entries& entriesOf (const juce::File& folder, std::map<juce::String, Entries>& stillUsed);
    int addFolder (const juce::File& folder, int depth, std::set<juce::String>& foldersSeen,
                   std::map<juce::String, Entries>& stillUsed);
    bool matchesPattern (const juce::String& fileName) const;

    Limits limits;
    juce::File root;
    juce::StringArray wildcards;
    bool recursive = true;
    bool listed = false;

    std::vector<Folder> folders;
    std::vector<juce::File> itemFiles;
    std::unordered_map<juce::String, int> indexByPath;
    std::map<juce::String, Entries> cache;
    bool cut = false;
    int version = 0;
    int foldersRead = 0;
};

} // namespace halvorin
