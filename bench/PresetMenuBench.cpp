// What a click on the preset name costs before the popup shows, with a large library:
// 10,000 presets in 500 folders (20 folders of 24 sub-folders each, 20 presets in
// each of the 500). Beside it, the first listing of the library (once per window), the listing
// after a preset was saved into one folder, a library holding links back to its own
// folders, and as the baseline a plain recursive walk of the library, which is what
// every click, A/B switch and preset change used to cost.

#include "editor/menus/TarselHalvorinPresetMenu.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using halvorin::TarselHalvorinPresetMenu;

constexpr int topFolders = 20, foldersPerSet = 25, presetsPerFolder = 20;

/** A preset library in a temporary folder, made once for the whole run. */
class BenchLibrary
{
public:
    static BenchLibrary& get()
    {
        static BenchLibrary library;
        return library;
    }

    ~BenchLibrary() { root.getParentDirectory().deleteRecursively(); }

    juce::File root, withCycles;
    juce::String currentFile;

private:
    BenchLibrary()
    {
        const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("halvorin-menu-bench", {}, false);
        root = base.getChildFile ("Library");
        const juce::String content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tarselPatch/>\n";
        for (int t = 0; t < topFolders; ++t)
            for (int s = 0; s < foldersPerSet; ++s)
            {
                // the top folders hold presets of their own too: 20 + 480 folders
                const auto folder = s == 0 ? root.getChildFile ("Set " + juce::String (t))
                                           : root.getChildFile ("Set " + juce::String (t)).getChildFile ("Song " + juce::String (s));
                folder.createDirectory();
                for (int p = 0; p < presetsPerFolder; ++p)
                    folder.getChildFile ("Preset " + juce::String (p) + ".zelp").replaceWithText (content);
            }
        currentFile = juce::String ("Set 7") + juce::File::getSeparatorString() + "Song 3" + juce::File::getSeparatorString() + "Preset 5.zelp";

        // the same library with two links back up: one to the root, one to a folder's parent
        withCycles = base.getChildFile ("With cycles");
        withCycles.createDirectory();
        for (int s = 0; s < 4; ++s)
            for (int p = 0; p < presetsPerFolder; ++p)
                withCycles.getChildFile ("Set/Song " + juce::String (s) + "/Preset " + juce::String (p) + ".zelp").create();
        withCycles.createSymbolicLink (withCycles.getChildFile ("Set/Song 1/Back to the top"), true);
        withCycles.getChildFile ("Set").createSymbolicLink (withCycles.getChildFile ("Set/Song 2/Up one"), true);

        // a library last touched a while ago: its folders' times have settled
        const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1.0);
        for (const auto& folder : { root, withCycles })
        {
            folder.setLastModificationTime (anHourAgo);
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories,
                                                                    juce::File::FollowSymlinks::no))
                entry.getFile().setLastModificationTime (anHourAgo);
        }
    }
};

std::unique_ptr<TarselHalvorinPresetMenu> menuOver (const juce::File& root, const juce::String& currentFile)
{
    auto menu = std::make_unique<TarselHalvorinPresetMenu>();
    menu->setRootFolder (root.getFullPathName());
    menu->setCurrentFile (currentFile);
    return menu;
}

/** A click on the preset name: the listing brought up to date and the popup menu
    built, ready to show. */
void BM_OpenPresetMenu (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto& library = BenchLibrary::get();
    auto menu = menuOver (library.root, library.currentFile);
    for (auto _ : state)
    {
        menu->rescan();
        const auto popup = menu->getMenuToShow();
        benchmark::DoNotOptimize (popup.getNumItems());
    }
    state.counters["presets"] = menu->getNextItemId() - 1;
    state.counters["folders"] = static_cast<double> (menu->getListing().getFolders().size());
}

/** The window re-setting the shown name after a preset change or an A/B switch. */
void BM_ReshowPresetName (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto& library = BenchLibrary::get();
    auto menu = menuOver (library.root, library.currentFile);
    for (auto _ : state)
        menu->setCurrentFile (library.currentFile);
    benchmark::DoNotOptimize (menu->getCurrentItemId());
}

/** The first listing, when the window opens. */
void BM_FirstListing (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto& library = BenchLibrary::get();
    for (auto _ : state)
    {
        auto menu = menuOver (library.root, library.currentFile);
        benchmark::DoNotOptimize (menu->getCurrentItemId());
    }
}

/** A preset saved into one folder since the last click: that folder is read again. */
void BM_OpenPresetMenuAfterASave (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto& library = BenchLibrary::get();
    auto menu = menuOver (library.root, library.currentFile);
    const auto folder = library.root.getChildFile ("Set 3").getChildFile ("Song 9");
    const auto saved = folder.getChildFile ("Saved.zelp");
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if ((round++ & 1) == 0)
            saved.create();
        else
            saved.deleteFile();
        // as if it happened a moment ago but past the clock's settling time
        folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (60.0 + round));
        state.ResumeTiming();

        menu->rescan();
        const auto popup = menu->getMenuToShow();
        benchmark::DoNotOptimize (popup.getNumItems());
    }
    saved.deleteFile();
}

/** Links back to the root and to a parent: listed once, whatever the links. */
void BM_FirstListingWithLinkCycles (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    auto& library = BenchLibrary::get();
    int folders = 0;
    for (auto _ : state)
    {
        auto menu = menuOver (library.withCycles, {});
        folders = static_cast<int> (menu->getListing().getFolders().size());
        benchmark::DoNotOptimize (menu->getNextItemId());
    }
    state.counters["folders"] = folders;
}

/** Baseline: one recursive walk of the library finding every preset. */
void BM_BaselineFullWalk (benchmark::State& state)
{
    auto& library = BenchLibrary::get();
    int found = 0;
    for (auto _ : state)
    {
        found = library.root.findChildFiles (juce::File::findFiles, true, "*.zelp").size();
        benchmark::DoNotOptimize (found);
    }
    state.counters["presets"] = found;
}

BENCHMARK (BM_OpenPresetMenu)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReshowPresetName)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenPresetMenuAfterASave)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FirstListing)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FirstListingWithLinkCycles)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BaselineFullWalk)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
