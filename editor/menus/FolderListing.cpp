/*
 * Lists a folder tree's sub-folders and matching files. Each folder's entries are cached, keyed by
 * full path, so a refresh rereads only folders whose modification time moved or that were read too
 * soon after it. refresh() first asks isUnchanged(). Otherwise it rebuilds folders, itemFiles and
 * indexByPath through addFolder, which recurses depth-first and takes each folder's entries from
 * entriesOf. Entries reused or read during a pass move into a new map that replaces the cache, so
 * folders no longer reached drop out. folderIdentity tells real folders apart, and no identity is
 * entered twice in one pass.
 */
#include "FolderListing.h"

#include "plugin/PresetLibrary.h"

#include <set>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace halvorin
{

namespace
{
    /** What names a folder on its disk, whatever the path or link that leads to it;
        empty when it cannot be told. */
    juce::String folderIdentity (const juce::File& folder)
    {
#if JUCE_WINDOWS
        // On Windows the identity is the folder's resolved real path.
        return PresetLibrary::realPathOf (folder);
#else
        struct stat info {};
        // stat follows links, so a link's identity is its target's. A failed stat gives an empty
        // identity, and addFolder never goes into such a folder.
        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
            return {};
        // Device 2049 with inode 131 gives "2049:131".
        return juce::String (static_cast<juce::int64> (info.st_dev)) + ":" + juce::String (static_cast<juce::int64> (info.st_ino));
#endif
    }

    void sortByName (juce::Array<juce::File>& files)
    {
        struct ByName
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                // Natural comparison puts "Preset 2" before "Preset 10".
                return a.getFileName().compareNatural (b.getFileName());
            }
        };
        ByName order;
        files.sort (order);
    }
} // namespace

FolderListing::FolderListing (Limits chosenLimits) : limits (chosenLimits) {}

void FolderListing::setRoot (const juce::File& newRoot, const juce::String& pattern, bool listSubFolders)
{
    // An empty pattern lists every file. "*.wav; *.aif" splits at ";" and trims to two wildcards.
    auto newWildcards = juce::StringArray::fromTokens (pattern.isEmpty() ? juce::String ("*") : pattern, ";", {});
    newWildcards.trim();
    newWildcards.removeEmptyStrings();
    // The same settings keep the listing and its cache. Any change forgets both and bumps the
    // version, so holders of an old version know to re-read.
    if (newRoot == root && newWildcards == wildcards && listSubFolders == recursive)
        return;

    root = newRoot;
    wildcards = newWildcards;
    recursive = listSubFolders;
    listed = false;
    folders.clear();
    itemFiles.clear();
    indexByPath.clear();
    cache.clear();
    cut = false;
    ++version;
}

const juce::File& FolderListing::getItemFile (int index) const
{
    static const juce::File none;
    // An out-of-range index returns a reference to a static empty File, so the result is always a
    // valid reference.
    return juce::isPositiveAndBelow (index, getNumItems()) ? itemFiles[static_cast<size_t> (index)] : none;
}

juce::String FolderListing::getItemPath (int index) const { return getItemFile (index).getFullPathName(); }

juce::String FolderListing::getItemFileName (int index) const { return getItemFile (index).getFileName(); }

juce::String FolderListing::getItemName (int index) const { return getItemFile (index).getFileNameWithoutExtension(); }

int FolderListing::indexOfPath (const juce::String& fullPath) const
{
    const auto found = indexByPath.find (fullPath);
    // The lookup compares full paths exactly, case included. Any path not listed gives -1.
    return found != indexByPath.end() ? found->second : -1;
}

bool FolderListing::matchesPattern (const juce::String& fileName) const
{
    for (const auto& wildcard : wildcards)
        if (fileName.matchesWildcard (wildcard, ! juce::File::areFileNamesCaseSensitive()))
            return true;
    return false;
}

bool FolderListing::isUnchanged() const
{
    // A listing never built always counts as changed.
    if (! listed)
        return false;
    // No folders means the root was no folder at the last refresh. That stays unchanged only while
    // it is still no folder.
    if (folders.empty())
        return ! root.isDirectory();

    for (const auto& folder : folders)
    {
        const auto entries = cache.find (folder.location.getFullPathName());
        if (entries == cache.end())
            return false;
        const auto& e = entries->second;
        // A folder modified at t and read at t + 1500 ms is still inside the 2000 ms window, so it
        // counts as changed.
        if (folder.location.getLastModificationTime() != e.modified
            || (e.readAt - e.modified).inMilliseconds() < settleMilliseconds)
            return false;
    }
    return true;
}

bool FolderListing::refresh()
{
    // No change means the version stays the same and false is returned.
    if (isUnchanged())
        return false;

    folders.clear();
    itemFiles.clear();
    indexByPath.clear();
    cut = false;

    std::map<juce::String, Entries> stillUsed;
    if (root.isDirectory())
    {
        // The root's identity is claimed first, so a link back to it is never gone into.
        std::set<juce::String> foldersSeen { folderIdentity (root) };
        addFolder (root, 0, foldersSeen, stillUsed);
    }
    // Folders not visited in this pass are dropped from the cache.
    cache = std::move (stillUsed);
    listed = true;
    ++version;
    return true;
}

const FolderListing::Entries& FolderListing::entriesOf (const juce::File& folder, std::map<juce::String, Entries>& stillUsed)
{
    const auto key = folder.getFullPathName();
    const auto modified = folder.getLastModificationTime();

    // A settled, unmoved entry moves out of the old cache into stillUsed. The old map is replaced
    // after the pass anyway.
    if (auto cached = cache.find (key); cached != cache.end())
    {
        const auto& e = cached->second;
        if (e.modified == modified && (e.readAt - e.modified).inMilliseconds() >= settleMilliseconds)
            return stillUsed.emplace (key, std::move (cached->second)).first->second;
    }

    Entries entries;
    entries.modified = modified;
    // readAt is kept to judge the settle window at the next refresh.
    entries.readAt = juce::Time::getCurrentTime();
    // The iterator reads one level only, skipping hidden entries. Folders are kept whatever the
    // pattern; files must match it.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                              juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
    {
        if (entry.isDirectory())
            entries.subFolders.add (entry.getFile());
        else if (matchesPattern (entry.getFile().getFileName()))
            entries.files.add (entry.getFile());
    }
    sortByName (entries.subFolders);
    sortByName (entries.files);
    // The counter counts disk reads only; reused entries do not raise it.
    ++foldersRead;
    return stillUsed.insert_or_assign (key, std::move (entries)).first->second;
}

int FolderListing::addFolder (const juce::File& folder, int depth, std::set<juce::String>& foldersSeen,
                              std::map<juce::String, Entries>& stillUsed)
{
    // The index is reserved before recursing, so sub-folders get higher indices. Recursive
    // push_back calls may reallocate folders, so no reference is held across them.
    const auto index = static_cast<int> (folders.size());
    folders.push_back ({ folder, {}, 0, 0 });
    const auto& entries = entriesOf (folder, stillUsed);

    if (recursive && ! entries.subFolders.isEmpty())
    {
        // The root is depth 0. With maxDepth 12, folders at depth 12 are listed but their
        // sub-folders are not, and the listing is marked cut.
        if (depth >= limits.maxDepth)
            cut = true;
        else
        {
            // Every sub-folder's real folder is claimed before any of them is gone
            // into, folders before links, so a link back up (a cycle), a second link
            // to a folder, or a link deeper down never takes a folder's own place.
            const auto numSubFolders = static_cast<size_t> (entries.subFolders.size());
            std::vector<bool> goInto (numSubFolders, false);
            // The first pass claims real folders and the second claims links, so a link to a
            // folder in the same parent loses to that folder.
            for (const bool links : { false, true })
                for (size_t i = 0; i < numSubFolders; ++i)
                {
                    const auto& subFolder = entries.subFolders.getReference (static_cast<int> (i));
                    if (subFolder.isSymbolicLink() != links)
                        continue;
                    const auto identity = folderIdentity (subFolder);
                    // insert() fails for an identity already seen, so only the first claimant is
                    // gone into.
                    goInto[i] = identity.isNotEmpty() && foldersSeen.insert (identity).second;
                }

            for (size_t i = 0; i < numSubFolders; ++i)
            {
                if (! goInto[i])
                    continue;
                // The check runs before each child, so a cut here also leaves out the remaining
                // siblings.
                if (static_cast<int> (folders.size()) >= limits.maxFolders)
                {
                    cut = true;
                    break;
                }
                const auto child = addFolder (entries.subFolders.getReference (static_cast<int> (i)), depth + 1, foldersSeen, stillUsed);
                folders[static_cast<size_t> (index)].subFolders.push_back (child);
            }
        }
    }

    // The entry is re-fetched after the recursion, since the vector may have moved.
    auto& self = folders[static_cast<size_t> (index)];
    // The folder's own files are numbered after all the files of its sub-folder trees.
    self.firstItem = getNumItems();
    for (const auto& file : entries.files)
    {
        if (getNumItems() >= limits.maxFiles)
        {
            cut = true;
            break;
        }
        // emplace keeps the first index should a path come twice.
        indexByPath.emplace (file.getFullPathName(), getNumItems());
        itemFiles.push_back (file);
    }
    self.numItems = getNumItems() - self.firstItem;
    return index;
}

} // namespace halvorin
