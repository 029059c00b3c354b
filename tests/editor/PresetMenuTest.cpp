// The preset menu over a scratch preset library: its numbering and sub-menus, stepping,
// the edited mark, loading and comparing, and every way of saving (in place, under a
// new name, over an existing file, outside the library, onto a disk that fails).

#include "EditorTestSupport.h"
#include "MenuTestRig.h"
#include "ReviewPictures.h"

#include "amp/Random15.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace halvorin
{
namespace
{

using testing::makeFile;
using testing::MenuRig;
using testing::pumpMessages;
using testing::ScratchUser;

// The platform's separator, so expected relative paths match what the menu and processor store on
// any system.
juce::String sep()
{
    return juce::File::getSeparatorString();
}

// A flat copy of one menu item's text, id, sub-menu presence and tick, so tests can compare items
// by value.
struct TopItem
{
    juce::String text;
    int id;
    bool isSubMenu, ticked;
};

// MenuItemIterator is built without recursion here, so only the menu's own level is listed;
// sub-menus appear as single items with isSubMenu set.
std::vector<TopItem> topItems (const juce::PopupMenu& menu)
{
    std::vector<TopItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.text, item.itemID, item.subMenu != nullptr, item.isTicked });
    }
    return items;
}

// Gives the sub-menu of the first item with this text. It is null when no item matches, or when
// the matching item has no sub-menu.
const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The menu alone over a scratch library. The user member is declared first, so HOME and the XDG
// folders are redirected before the menu is built, and restored only after it is gone.
class PresetMenuTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = user.documents.getChildFile ("Tarsel/Presets/HalvorinBassAmp");
        root.createDirectory();
        // Every test in this fixture then adds files below root and calls setCurrentFile or rescan
        // to have them listed.
        menu.setRootFolder (root.getFullPathName());
    }

    ScratchUser user;
    juce::File root;
    TarselHalvorinPresetMenu menu;
};

//==============================================================================
TEST_F (PresetMenuTree, NumbersTheFilesOfSubFoldersFirstAndShowsSubMenusBeforeEntries)
{
    makeFile (root, "Bass/a.zelp");
    makeFile (root, "Bass/b.zelp");
    makeFile (root, "c.zelp");
    makeFile (root, "notes.txt"); // not a preset

    // Setting the current file lists the library. Ids start at 1, so the three presets take ids 1
    // to 3; notes.txt is not counted because it lacks the preset extension.
    menu.setCurrentFile ("c.zelp");

    // The next free id is one past the last preset: three presets give 4.
    ASSERT_EQ (menu.getNextItemId(), 4);
    // getItemPath takes a zero-based index, so index 0 is item id 1 and index 2 is id 3.
    EXPECT_EQ (menu.getItemPath (0), root.getChildFile ("Bass/a.zelp").getFullPathName());
    EXPECT_EQ (menu.getItemPath (1), root.getChildFile ("Bass/b.zelp").getFullPathName());
    EXPECT_EQ (menu.getItemPath (2), root.getChildFile ("c.zelp").getFullPathName());
    EXPECT_EQ (menu.getItemName (0), "a");
    EXPECT_EQ (menu.getCurrentItemId(), 3);

    // At the top level, Bass appears as one sub-menu item ahead of the root's own file, even
    // though c.zelp was numbered last.
    const auto items = topItems (menu.getRootMenu());
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Bass");
    EXPECT_TRUE (items[0].isSubMenu);
    EXPECT_EQ (items[1].text, "c.zelp");
    EXPECT_EQ (items[1].id, 3);
    EXPECT_TRUE (items[1].ticked);

    const auto* bass = subMenuNamed (menu.getRootMenu(), "Bass");
    ASSERT_NE (bass, nullptr);
    const auto bassItems = topItems (*bass);
    ASSERT_EQ (bassItems.size(), 2u);
    EXPECT_EQ (bassItems[0].text, "a.zelp");
    EXPECT_EQ (bassItems[0].id, 1);
    EXPECT_FALSE (bassItems[0].ticked);
    EXPECT_EQ (bassItems[1].id, 2);
}

TEST_F (PresetMenuTree, DeeperFoldersComeFirstAndEveryLevelIsASubMenu)
{
    makeFile (root, "Bass/a.zelp");
    makeFile (root, "Bass/Deep/d.zelp");
    makeFile (root, "Clean/e.zelp");
    makeFile (root, "Empty/readme.txt");
    makeFile (root, "c.zelp");

    // The current file is given relative to the root with platform separators, as the processor
    // stores it.
    menu.setCurrentFile ("Bass" + sep() + "Deep" + sep() + "d.zelp");

    // Order traced: Bass/Deep/d.zelp is id 1, Bass/a.zelp id 2, Clean/e.zelp id 3 and c.zelp id 4,
    // so the next id is 5. At each level, sub-folders are numbered before files.
    const juce::StringArray expected { "Bass/Deep/d.zelp", "Bass/a.zelp", "Clean/e.zelp", "c.zelp" };
    ASSERT_EQ (menu.getNextItemId(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (menu.getItemPath (i), root.getChildFile (expected[i]).getFullPathName()) << i;
    EXPECT_EQ (menu.getCurrentItemId(), 1);
    EXPECT_EQ (menu.getText(), "d");
    EXPECT_FALSE (menu.isEdited());

    const auto* bass = subMenuNamed (menu.getRootMenu(), "Bass");
    ASSERT_NE (bass, nullptr);
    const auto* deep = subMenuNamed (*bass, "Deep");
    ASSERT_NE (deep, nullptr);
    ASSERT_EQ (topItems (*deep).size(), 1u);
    EXPECT_TRUE (topItems (*deep)[0].ticked);
    // a folder without presets is still a (empty) sub-menu, and the root's own files come last
    const auto rootItems = topItems (menu.getRootMenu());
    ASSERT_EQ (rootItems.size(), 4u);
    EXPECT_EQ (rootItems[2].text, "Empty");
    EXPECT_EQ (rootItems[3].text, "c.zelp");
}

TEST_F (PresetMenuTree, AnEmptyLibraryOffersNoChoicesAndStepsNowhere)
{
    makeFile (root, "Bass/readme.txt");
    // The name is not in the library, so no id matches and the current id stays 0.
    menu.setCurrentFile ("Classic Jbass.zelp");

    // Only readme.txt exists, so no preset is listed and the next id is the first one, 1.
    EXPECT_EQ (menu.getNextItemId(), 1);
    EXPECT_EQ (menu.getCurrentItemId(), 0);
    EXPECT_EQ (menu.getText(), "Classic Jbass*"); // a name not found in the library carries the mark
    EXPECT_TRUE (menu.isEdited());

    const auto shown = menu.getMenuToShow();
    ASSERT_EQ (topItems (shown).size(), 1u); // the empty folder's sub-menu
    const auto* bass = subMenuNamed (shown, "Bass");
    ASSERT_NE (bass, nullptr);
    ASSERT_EQ (topItems (*bass).size(), 0u);

    // With no items to step onto, both steps leave the current file and its marked text as they
    // were.
    menu.selectNext();
    menu.selectPrevious();
    EXPECT_EQ (menu.getCurrentFile(), "Classic Jbass.zelp");
    EXPECT_EQ (menu.getText(), "Classic Jbass*");

    // no folder at all: the popup has the one disabled placeholder
    root.deleteRecursively();
    menu.rescan();
    const auto withPlaceholder = menu.getMenuToShow();
    const auto placeholder = topItems (withPlaceholder);
    ASSERT_EQ (placeholder.size(), 1u);
    EXPECT_EQ (placeholder[0].text, "(no choices)");
    juce::PopupMenu::MenuItemIterator it (withPlaceholder);
    ASSERT_TRUE (it.next());
    EXPECT_FALSE (it.getItem().isEnabled);
}

TEST_F (PresetMenuTree, SteppingWrapsAroundAtBothEnds)
{
    makeFile (root, "Bass/a.zelp");
    makeFile (root, "Bass/b.zelp");
    makeFile (root, "c.zelp");
    menu.setCurrentFile ("c.zelp");

    struct Step
    {
        int direction;
        int expectedId;
        const char* expectedFile;
        const char* expectedText;
    };
    // Traced from id 3: +1 wraps to 1, +1 goes to 2, -1 back to 1, -1 wraps to 3, and -1 goes to
    // 2.
    const Step steps[] = {
        { +1, 1, "Bass/a.zelp", "a" }, // forward from the last item
        { +1, 2, "Bass/b.zelp", "b" },
        { -1, 1, "Bass/a.zelp", "a" },
        { -1, 3, "c.zelp", "c" },      // backward from the first item
        { -1, 2, "Bass/b.zelp", "b" },
    };
    for (const auto& step : steps)
    {
        if (step.direction > 0)
            menu.selectNext();
        else
            menu.selectPrevious();
        EXPECT_EQ (menu.getCurrentItemId(), step.expectedId);
        // The expected paths are written with '/', so they are converted before comparing with the
        // stored file name.
        EXPECT_EQ (menu.getCurrentFile(), TarselOptionMenuTree::toPlatformSeparators (step.expectedFile));
        EXPECT_EQ (menu.getText(), step.expectedText);
        EXPECT_EQ (menu.getCurrentFilePath(), root.getChildFile (step.expectedFile).getFullPathName());
    }
}

TEST_F (PresetMenuTree, EditedMarkAppearsOnceAndGoesWhenAPresetIsChosen)
{
    makeFile (root, "a.zelp");
    makeFile (root, "b.zelp");
    menu.setCurrentFile ("a.zelp");
    EXPECT_EQ (menu.getText(), "a");
    EXPECT_FALSE (menu.isEdited());

    // Marking twice must still give a single trailing asterisk.
    menu.markEdited();
    menu.markEdited();
    EXPECT_EQ (menu.getText(), "a*");
    EXPECT_TRUE (menu.isEdited());

    // Id 1 is a.zelp again. Choosing it from the menu clears the mark even though the name does
    // not change.
    menu.handleMenuResult (1); // chosen again from the menu
    EXPECT_EQ (menu.getText(), "a");
    EXPECT_FALSE (menu.isEdited());

    menu.markEdited();
    menu.selectNext(); // a step button
    EXPECT_EQ (menu.getText(), "b");
    EXPECT_FALSE (menu.isEdited());

    menu.markEdited();
    menu.setCurrentFile ("b.zelp"); // the window re-sets the name after a preset change
    EXPECT_EQ (menu.getText(), "b");
    EXPECT_FALSE (menu.isEdited());
}

TEST_F (PresetMenuTree, ChoosingTheSamePresetAgainReloadsOnlyWhenEdited)
{
    makeFile (root, "a.zelp");
    makeFile (root, "b.zelp");
    menu.setCurrentFile ("a.zelp");

    // Counts label-change notifications, which are what the editor reacts to by loading a preset.
    struct Counter : juce::Label::Listener
    {
        void labelTextChanged (juce::Label*) override { ++calls; }
        int calls = 0;
    } counter;
    menu.addListener (&counter);

    // Choosing a different preset, b.zelp with id 2, notifies once and shows its name.
    menu.handleMenuResult (2);
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (menu.getText(), "b");
    menu.handleMenuResult (2); // clean name: nothing to reload
    EXPECT_EQ (counter.calls, 1);
    menu.markEdited();
    menu.handleMenuResult (2); // edited: reloads
    EXPECT_EQ (counter.calls, 2);
    EXPECT_EQ (menu.getText(), "b");
    // With two presets the ids are 1 and 2, so 7 matches nothing. Neither call may notify or move
    // the current file.
    menu.handleMenuResult (0); // dismissed
    menu.handleMenuResult (7); // not an item
    EXPECT_EQ (counter.calls, 2);
    EXPECT_EQ (menu.getCurrentFile(), "b.zelp");

    menu.removeListener (&counter);
}

//==============================================================================
/** A scratch user with a preset library, the menu parts and a real processor. */
class PresetActions : public ::testing::Test
{
protected:
    // The rig, with its processor and menus, is built here in SetUp. Because the user member was
    // built with the fixture, everything inside it sees the scratch HOME.
    void SetUp() override
    {
        rig = std::make_unique<MenuRig>();
        root = EditorMenuActions::presetRoot();
        // Stops the test before anything is written if the preset root falls outside the scratch
        // home, so the tests cannot touch a real library.
        ASSERT_TRUE (root.isAChildOf (user.home)) << root.getFullPathName();
    }

    // Drops the rig explicitly, so the processor and menus go before the user's environment is
    // restored.
    void TearDown() override { rig.reset(); }

    /** Writes the processor's active channel, with one value changed, as a preset. */
    juce::File writePreset (const juce::String& relativePath, float inputGain, const juce::String& presetVersion = {})
    {
        const auto before = rig->processor.getParameter (inputGainIndex);
        rig->processor.setParameter (inputGainIndex, inputGain);
        auto document = rig->processor.createPatch (PatchKind::preset);
        rig->processor.setParameter (inputGainIndex, before);
        // An explicit version replaces the presetVersion attribute of the Properties child, so a
        // preset can claim a newer version.
        if (presetVersion.isNotEmpty())
            document->getChildByName ("Properties")->setAttribute ("presetVersion", presetVersion);
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE (PresetLibrary::writePresetFile (*document, file));
        return file;
    }

    // Reads a parameter from a preset file through a fresh processor, so the rig's processor is
    // left as it is.
    float presetValue (const juce::File& file, int index)
    {
        HalvorinBassAmpAudioProcessor reader;
        EXPECT_NE (PresetLibrary::loadPreset (reader, file), patchNotLoaded);
        return reader.getCurrentValue (index);
    }

    static constexpr int inputGainIndex = inputVol;

    ScratchUser user;
    std::unique_ptr<MenuRig> rig;
    juce::File root;
};

TEST_F (PresetActions, LoadingFromTheMenuAppliesThePresetAndWarnsAboutNewerVersions)
{
    writePreset ("Bass/Warm.zelp", 0.25f);
    writePreset ("Future.zelp", 0.75f, "3.0");
    // Starts with no current file. In the listing, sub-folders come first, so Bass/Warm.zelp is id
    // 1 and Future.zelp is id 2.
    rig->presetMenu.setCurrentFile ({});

    rig->presetMenu.handleMenuResult (1);
    EXPECT_EQ (rig->processor.getPresetPath(), "Bass" + sep() + "Warm.zelp");
    EXPECT_FLOAT_EQ (rig->processor.getCurrentValue (inputGainIndex), 0.25f);
    EXPECT_FALSE (rig->alert.isVisible());
    // The processor is told its preset name changed, so the window can refresh the name.
    EXPECT_TRUE (rig->processor.getRefreshFlags().presetNameChanged.load());

    rig->presetMenu.handleMenuResult (2);
    EXPECT_FLOAT_EQ (rig->processor.getCurrentValue (inputGainIndex), 0.75f);
    ASSERT_TRUE (rig->alert.isVisible());
    // Future.zelp carries version "3.0". It still loads, shown by its gain of 0.75, but the alert
    // names the file and points to the download page.
    EXPECT_EQ (rig->alert.getMessage(),
               "\"Future.zelp\"\nwas made using a newer version of Halvorin Bass Amp.\n"
               "To use this preset correctly, please install the newest version from: "
                   + makerDownloadPage());
    rig->alert.close();

    // the step buttons load as well, wrapping around
    rig->actions.stepPreset (+1);
    EXPECT_EQ (rig->processor.getPresetPath(), "Bass" + sep() + "Warm.zelp");
    EXPECT_FLOAT_EQ (rig->processor.getCurrentValue (inputGainIndex), 0.25f);
    rig->actions.stepPreset (-1);
    EXPECT_EQ (rig->processor.getPresetPath(), "Future.zelp");
    EXPECT_EQ (rig->presetMenu.getText(), "Future");
}

TEST_F (PresetActions, CompareWithFileMarksTheNameOnlyWhenTheSettingsDiffer)
{
    writePreset ("a.zelp", 0.4f);
    rig->presetMenu.setCurrentFile ("a.zelp");
    // The preset is loaded first, so the comparisons below are made against a processor that
    // matches the file.
    ASSERT_EQ (rig->presetMenu.loadFile (rig->processor, "a.zelp").code, patchLoaded);

    rig->presetMenu.compareWithFile (rig->processor);
    EXPECT_EQ (rig->presetMenu.getText(), "a");

    rig->processor.setParameter (inputGainIndex, 0.9f);
    // After the gain is changed, the settings differ from a.zelp, so the comparison marks the
    // name.
    rig->presetMenu.compareWithFile (rig->processor);
    EXPECT_EQ (rig->presetMenu.getText(), "a*");

    // A missing file reports patchNotLoaded and leaves the processor's edited gain as it was.
    EXPECT_EQ (rig->presetMenu.loadFile (rig->processor, "missing.zelp").code, patchNotLoaded);
    EXPECT_FLOAT_EQ (rig->processor.getCurrentValue (inputGainIndex), 0.9f);
}

TEST_F (PresetActions, SavePresetAsksBeforeOverwritingTheCurrentFile)
{
    const auto file = writePreset ("Bass/Mine.zelp", 0.2f);
    rig->processor.setPresetPath ("Bass" + sep() + "Mine.zelp");
    // The processor now refers to an existing library file but holds a different gain, so Save
    // Preset has something to overwrite.
    rig->processor.setParameter (inputGainIndex, 0.6f);

    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetItem);
    ASSERT_TRUE (rig->overwrite.isVisible());
    EXPECT_FALSE (rig->saveBrowser.isVisible());
    EXPECT_EQ (rig->overwrite.getMessage(),
               "Are you sure you want to overwrite this preset?\n\n\"Bass" + sep() + "Mine.zelp\"");
    EXPECT_TRUE (rig->overwrite.getCancelButton().isVisible());

    // CANCEL leaves the file alone
    rig->overwrite.getCancelButton().triggerClick();
    // JUCE's triggerClick delivers the click asynchronously, so messages must be pumped before the
    // result shows.
    pumpMessages();
    EXPECT_FALSE (rig->overwrite.isVisible());
    EXPECT_FLOAT_EQ (presetValue (file, inputGainIndex), 0.2f);

    // OK writes it
    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetItem);
    rig->overwrite.getOkButton().triggerClick();
    pumpMessages();
    EXPECT_FALSE (rig->overwrite.isVisible());
    // The file now holds the processor's 0.6, and the reference and menu name stay on the same
    // preset.
    EXPECT_FLOAT_EQ (presetValue (file, inputGainIndex), 0.6f);
    EXPECT_EQ (rig->processor.getPresetPath(), "Bass" + sep() + "Mine.zelp");
    EXPECT_EQ (rig->presetMenu.getText(), "Mine");
    EXPECT_FALSE (rig->alert.isVisible());
}

TEST_F (PresetActions, SavePresetWithoutAFileOpensTheSaveBrowserInANewLibrary)
{
    root.deleteRecursively();
    // The reference names a file in a library that no longer exists, so there is nothing to
    // overwrite.
    rig->processor.setPresetPath ("Gone.zelp");

    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetItem);
    EXPECT_FALSE (rig->overwrite.isVisible());
    ASSERT_TRUE (rig->saveBrowser.isVisible());
    // Opening the browser recreated the deleted root folder, and the browser is rooted there.
    EXPECT_TRUE (root.isDirectory()); // created on demand
    EXPECT_EQ (rig->saveBrowser.getFileBrowser().getRoot(), root);
    EXPECT_TRUE (rig->saveBrowser.isCurrentlyModal());
    rig->saveBrowser.getCancelButton().triggerClick();
    pumpMessages();
    EXPECT_FALSE (rig->saveBrowser.isVisible());
    // Cancelling writes nothing, so the referenced file is still absent.
    EXPECT_FALSE (root.getChildFile ("Gone.zelp").exists());
}

TEST_F (PresetActions, SaveAsAppendsTheExtensionOnce)
{
    struct Case
    {
        const char* typed;
        const char* expectedFile;
    };
    // The extension is added unless the typed name already ends with it: "Fat" gains it,
    // "Punch.zelp" keeps its own, and "Odd.zelp.txt" ends in .txt, so it gains a second one.
    const Case cases[] = {
        { "Fat", "Fat.zelp" },
        { "Punch.zelp", "Punch.zelp" },
        { "Odd.zelp.txt", "Odd.zelp.txt.zelp" },
    };
    float gain = 0.1f;
    for (const auto& c : cases)
    {
        rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
        ASSERT_TRUE (rig->saveBrowser.isVisible());
        rig->saveBrowser.getFileBrowser().setFileName (c.typed);
        // Calls the browser's timer check directly instead of waiting for the timer, so the OK
        // button's state reflects the typed name at once.
        rig->saveBrowser.timerCallback();
        EXPECT_TRUE (rig->saveBrowser.getOkButton().isEnabled()) << c.typed;

        rig->processor.setParameter (inputGainIndex, gain);
        rig->saveBrowser.getOkButton().triggerClick();
        pumpMessages();

        const auto saved = root.getChildFile (c.expectedFile);
        ASSERT_TRUE (saved.existsAsFile()) << c.typed;
        EXPECT_FLOAT_EQ (presetValue (saved, inputGainIndex), gain);
        EXPECT_FALSE (rig->saveBrowser.isVisible());
        EXPECT_EQ (rig->processor.getPresetPath(), c.expectedFile);
        EXPECT_EQ (rig->presetMenu.getText(), saved.getFileNameWithoutExtension());
        EXPECT_FALSE (rig->presetMenu.isEdited());
        // Each case saves a different gain (0.1, 0.3, 0.5), so each file can be told apart by its
        // value.
        gain += 0.2f;
    }
    // Exactly three files in the root: no save left a second copy or a temporary file.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, false).size(), 3);
}

TEST_F (PresetActions, SaveAsOverAnExistingFileAsksWithThePathInsideTheLibrary)
{
    const auto file = writePreset ("Bass/Old.zelp", 0.3f);
    rig->processor.setParameter (inputGainIndex, 0.8f);

    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
    auto& browser = rig->saveBrowser;
    // The browser is pointed at the sub-folder Bass, and "Old" is typed, which becomes
    // Bass/Old.zelp with the extension added.
    browser.getFileBrowser().setRoot (root.getChildFile ("Bass"));
    browser.getFileBrowser().setFileName ("Old");
    browser.timerCallback();
    browser.getOkButton().triggerClick();
    pumpMessages();

    auto& question = browser.getOverwriteComponent();
    ASSERT_TRUE (question.isVisible());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (question.isCurrentlyModal());
    // The question shows the path relative to the library root, not the full path.
    EXPECT_EQ (question.getMessage(), "Are you sure you want to overwrite this preset?\n\n\"Bass" + sep() + "Old.zelp\"");

    question.getCancelButton().triggerClick();
    pumpMessages();
    EXPECT_FALSE (question.isVisible());
    EXPECT_TRUE (browser.isVisible());
    // After Cancel the file still holds its 0.3, and pressing OK again asks the same question once
    // more.
    EXPECT_TRUE (browser.isCurrentlyModal()); // the browser has its modal state back
    EXPECT_FLOAT_EQ (presetValue (file, inputGainIndex), 0.3f);

    browser.getOkButton().triggerClick();
    pumpMessages();
    ASSERT_TRUE (question.isVisible());
    question.getOkButton().triggerClick();
    pumpMessages();
    EXPECT_FALSE (question.isVisible());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FLOAT_EQ (presetValue (file, inputGainIndex), 0.8f);
    EXPECT_EQ (rig->processor.getPresetPath(), "Bass" + sep() + "Old.zelp");
}

TEST_F (PresetActions, NothingIsSavedOutsideTheLibrary)
{
    // The sibling's name begins with the root's full name, so a test of path prefix alone would
    // take it for a child of the library.
    const auto sibling = root.getSiblingFile (root.getFileName() + "2"); // shares the root's name as a prefix
    sibling.createDirectory();

    struct Case
    {
        juce::File folder;
        const char* typed;
        juce::File wouldBeWritten;
    };
    // The three ways out: the root's parent, the prefix-sharing sibling, and a typed name that
    // climbs up with "..".
    const Case cases[] = {
        { root.getParentDirectory(), "Outside", root.getSiblingFile ("Outside.zelp") },
        { sibling, "Neighbour", sibling.getChildFile ("Neighbour.zelp") },
        { root, "../Escaped", root.getSiblingFile ("Escaped.zelp") },
    };
    for (const auto& c : cases)
    {
        rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
        auto& browser = rig->saveBrowser;
        browser.getFileBrowser().setRoot (c.folder);
        browser.getFileBrowser().setFileName (c.typed);
        browser.timerCallback();
        EXPECT_FALSE (browser.getOkButton().isEnabled()) << c.typed;
        EXPECT_NEAR (browser.getOkButton().getAlpha(), 0.5f, 1.0f / 255.0f); // stored as 8 bits

        // okPressed is called directly to go past the disabled button. It must still refuse to
        // write, without asking to overwrite.
        browser.okPressed(); // even if it were clicked
        EXPECT_FALSE (c.wouldBeWritten.exists()) << c.typed;
        EXPECT_TRUE (browser.isVisible());
        EXPECT_FALSE (browser.getOverwriteComponent().isVisible());
        // An alert may or may not have been raised for the refusal, so it is closed when shown.
        // The next case then starts from a closed browser.
        if (browser.getAlert().isVisible())
            browser.getAlert().close();
        browser.close();
    }
    // the New Folder button is off outside the library and on inside it
    rig->saveBrowser.show();
    rig->saveBrowser.getFileBrowser().setRoot (root.getParentDirectory());
    rig->saveBrowser.timerCallback();
    EXPECT_FALSE (rig->saveBrowser.getNewFolderButton()->isEnabled());
    rig->saveBrowser.getFileBrowser().setRoot (root);
    rig->saveBrowser.timerCallback();
    EXPECT_TRUE (rig->saveBrowser.getNewFolderButton()->isEnabled());
    rig->saveBrowser.close();
}

TEST_F (PresetActions, TheSaveBrowserEnablesSaveOnItsTimerAndMakesNewFolders)
{
    auto& browser = rig->saveBrowser;
    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
    // The browser opens with no name typed, so Save stays off until a name appears.
    EXPECT_FALSE (browser.getOkButton().isEnabled()); // no name typed yet
    browser.getFileBrowser().setFileName ("Typed");
    // Polls in 20 ms steps for up to a second, so the browser's own timer has run at least once.
    for (int waited = 0; waited < 1000 && ! browser.getOkButton().isEnabled(); waited += 20)
        pumpMessages (20);
    EXPECT_TRUE (browser.getOkButton().isEnabled()); // the 200 ms check saw the name

    browser.getNewFolderButton()->triggerClick();
    pumpMessages();
    auto* prompt = browser.getNewFolderComponent();
    ASSERT_NE (prompt, nullptr);
    ASSERT_TRUE (prompt->isVisible());
    EXPECT_TRUE (prompt->isCurrentlyModal());
    prompt->getTextEditor().setText ("Live Sets");
    // Confirming the prompt creates the folder under the browser's current root, which is the
    // library root here.
    prompt->okPressed();
    EXPECT_TRUE (root.getChildFile ("Live Sets").isDirectory());
    EXPECT_FALSE (prompt->isVisible());
    EXPECT_TRUE (browser.isCurrentlyModal()); // back to the browser
    browser.close();
    EXPECT_FALSE (browser.isVisible());
}

/** Makes writes into the folder fail while it lives: a file-size limit, as a full
    disk would, or a read-only folder (which a super-user ignores). */
class FailingWrites
{
public:
    enum Kind { fileSizeLimit, readOnlyFolder };

    FailingWrites (Kind k, const juce::File& f) : kind (k), folder (f)
    {
        if (kind == fileSizeLimit)
        {
            // Without ignoring SIGXFSZ, a write past the size limit would end the whole test
            // process. With it ignored, the write fails with an error the save code sees.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previousLimit);
            rlimit small = previousLimit;
            // A 64-byte soft limit makes any write of a preset file fail partway. The hard limit
            // is kept, so the old soft limit can be set back.
            small.rlim_cur = 64;
            setrlimit (RLIMIT_FSIZE, &small);
        }
        else
        {
            // A read-only folder lets no new file be created in it, including a temporary file
            // beside the preset.
            folder.setReadOnly (true, false);
        }
    }

    ~FailingWrites()
    {
        if (kind == fileSizeLimit)
        {
            // The limit is restored before the handler, so no write still limited to 64 bytes can
            // raise the signal once it is no longer ignored.
            setrlimit (RLIMIT_FSIZE, &previousLimit);
            std::signal (SIGXFSZ, previousHandler);
        }
        else
        {
            folder.setReadOnly (false, false);
        }
    }

private:
    Kind kind;
    juce::File folder;
    rlimit previousLimit {};
    void (*previousHandler) (int) = nullptr;
};

TEST_F (PresetActions, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    // Four runs: each kind of failure, through both Save Preset and the save browser.
    for (const auto kind : { FailingWrites::fileSizeLimit, FailingWrites::readOnlyFolder })
    {
        if (kind == FailingWrites::readOnlyFolder && geteuid() == 0)
            continue; // the super-user writes into read-only folders; the size limit covers this case

        for (const bool fromBrowser : { false, true })
        {
            SCOPED_TRACE (juce::String (kind == FailingWrites::fileSizeLimit ? "size limit" : "read-only")
                          + (fromBrowser ? ", save browser" : ", Save Preset"));
            // Rewritten on every run, so each run starts from a known file whose bytes are kept
            // for comparison.
            const auto file = writePreset ("Keep/Old.zelp", 0.3f);
            juce::MemoryBlock oldBytes;
            ASSERT_TRUE (file.loadFileAsData (oldBytes));
            rig->processor.setPresetPath ("Keep" + sep() + "Old.zelp");
            rig->processor.setParameter (inputGainIndex, 0.9f);

            // Save Preset reports through the rig's alert, while the browser reports through its
            // own alert. The pointer is switched to match.
            TarselAlertComponent* report = &rig->alert;
            {
                // The inner scope lifts the failure before the file is read back and the folder is
                // listed below.
                FailingWrites failing (kind, file.getParentDirectory());
                if (fromBrowser)
                {
                    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
                    rig->saveBrowser.getFileBrowser().setRoot (file.getParentDirectory());
                    rig->saveBrowser.getFileBrowser().setFileName ("Old.zelp");
                    // The name matches the existing file, so the browser asks to overwrite before
                    // writing.
                    rig->saveBrowser.okPressed();
                    ASSERT_TRUE (rig->saveBrowser.getOverwriteComponent().isVisible());
                    rig->saveBrowser.getOverwriteComponent().okPressed();
                    report = &rig->saveBrowser.getAlert();
                }
                else
                {
                    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetItem);
                    ASSERT_TRUE (rig->overwrite.isVisible());
                    rig->overwrite.okPressed();
                }
            }

            juce::MemoryBlock nowBytes;
            ASSERT_TRUE (file.loadFileAsData (nowBytes));
            EXPECT_TRUE (nowBytes == oldBytes);
            // Exactly one file in the folder: a failed write left no partial or temporary file
            // beside the old one.
            EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1); // no leftovers
            ASSERT_TRUE (report->isVisible());
            EXPECT_EQ (report->getMessage(), TarselHalvorinOverwriteComponent::saveFailedMessage (file.getFullPathName()));
            EXPECT_EQ (rig->saveBrowser.isVisible(), fromBrowser); // the browser stays open for another try
            // Both dialogs are closed, so the next run starts with nothing open.
            report->close();
            rig->saveBrowser.close();
        }
    }
}


//==============================================================================
// Writes that stay in the library, names that every system takes, loads that fail
// in the open

/** The bytes of a file, to show that it was left alone. */
juce::MemoryBlock bytesOf (const juce::File& file)
{
    // An unreadable or missing file gives an empty block, which equals another empty block.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

TEST_F (PresetActions, SavePresetNeverWritesOutsideTheLibraryWhateverTheReferenceSays)
{
    root.createDirectory();
    const auto outside = user.home.getChildFile ("outside");
    const auto bashrc = makeFile (user.home, ".bashrc", "alias ll='ls -l'\n");
    const auto other = makeFile (user.home, "elsewhere/Other.zelp", "someone else's");
    const auto victim = makeFile (user.home, "victim.zelp", "a file a link points at");
    const auto inLinkedFolder = makeFile (outside, "x.zelp", "behind a folder link");
    // createSymbolicLink makes a link at the given place that points at this file. Linked.zelp in
    // the library therefore leads to victim.zelp outside it.
    ASSERT_TRUE (victim.createSymbolicLink (root.getChildFile ("Linked.zelp"), true));
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Out"), true));

    struct Case
    {
        const char* name;
        juce::String reference;
        juce::File realTarget;
    };
    // Four references that would reach a file outside the library: by climbing up, by a full path,
    // through a file link and through a folder link.
    const Case cases[] = {
        { "a reference that climbs out", "../../../../.bashrc", bashrc },
        { "a full path elsewhere", other.getFullPathName(), other },
        { "a link to a file elsewhere", "Linked.zelp", victim },
        { "a file in a linked folder elsewhere", "Out" + sep() + "x.zelp", inLinkedFolder },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = bytesOf (c.realTarget);
        rig->processor.setPresetPath (c.reference);
        rig->processor.setParameter (inputGainIndex, 0.77f);

        // Save Preset with such a reference opens the browser in the library instead of offering
        // to overwrite the file the reference leads to.
        rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetItem);
        EXPECT_FALSE (rig->overwrite.isVisible()) << "no offer to overwrite it";
        EXPECT_TRUE (rig->saveBrowser.isVisible()) << "the browser offers a place in the library instead";
        rig->saveBrowser.close();

        // nor does a confirmed overwrite, or the menu's own save, reach it
        rig->overwrite.setTargetPath (c.realTarget.getFullPathName());
        rig->overwrite.okPressed();
        ASSERT_TRUE (rig->alert.isVisible());
        EXPECT_EQ (rig->alert.getMessage(), PresetLibrary::outsideLibraryMessage (c.realTarget.getFullPathName()));
        // The alert's text must fit its layout, even with the full path of the refused file in it.
        EXPECT_TRUE (rig->alert.getMessageText().getLayout().fits);
        testing::keepPictureForReview (rig->alert, juce::String ("outside-library ") + c.name);
        rig->alert.close();
        // The menu's own save refuses the same reference with the outsideLibrary result.
        EXPECT_EQ (rig->presetMenu.savePreset (rig->processor, c.reference), TarselHalvorinPresetMenu::SaveResult::outsideLibrary);

        EXPECT_TRUE (bytesOf (c.realTarget) == before);
        // The refused save does not change the processor's reference into the path it refused.
        EXPECT_EQ (rig->processor.getPresetPath(), c.reference) << "the reference is not turned into the refused file";
    }
    EXPECT_TRUE (root.getChildFile ("Linked.zelp").isSymbolicLink()) << "the link itself is not replaced either";
}

TEST_F (PresetActions, TheSaveBrowserRefusesFoldersAndFilesThatLinkOutOfTheLibrary)
{
    root.createDirectory();
    const auto outside = user.home.getChildFile ("outside");
    outside.createDirectory();
    const auto victim = makeFile (user.home, "victim.zelp", "a file a link points at");
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Out"), true));
    ASSERT_TRUE (victim.createSymbolicLink (root.getChildFile ("Linked.zelp"), true));
    auto& browser = rig->saveBrowser;

    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
    // Out is a link to a folder outside the library. Browsing into it turns off both Save and New
    // Folder.
    browser.getFileBrowser().setRoot (root.getChildFile ("Out"));
    browser.getFileBrowser().setFileName ("New");
    browser.timerCallback();
    EXPECT_FALSE (browser.getOkButton().isEnabled());
    EXPECT_FALSE (browser.getNewFolderButton()->isEnabled());
    browser.okPressed();
    EXPECT_FALSE (outside.getChildFile ("New.zelp").exists());

    browser.getFileBrowser().setRoot (root);
    // The name matches an existing link in the library. Overwriting it would write through the
    // link to victim.zelp.
    browser.getFileBrowser().setFileName ("Linked.zelp");
    browser.timerCallback();
    EXPECT_FALSE (browser.getOkButton().isEnabled());
    const auto before = bytesOf (victim);
    browser.okPressed(); // even if it were clicked
    EXPECT_FALSE (browser.getOverwriteComponent().isVisible());
    ASSERT_TRUE (browser.getAlert().isVisible());
    // The alert names the link's path inside the library, not the victim's path.
    EXPECT_EQ (browser.getAlert().getMessage(), PresetLibrary::outsideLibraryMessage (root.getChildFile ("Linked.zelp").getFullPathName()));
    EXPECT_TRUE (bytesOf (victim) == before);
    browser.getAlert().close();
    browser.close();
}

TEST_F (PresetActions, TheSaveBrowserRefusesNamesOtherSystemsCannotTakeAndSaysWhy)
{
    root.createDirectory();
    auto& browser = rig->saveBrowser;
    // Names refused on some system: reserved characters, separators, trailing dots and spaces,
    // reserved device names (with and without the extension), control characters, "..", and an
    // absolute path.
    const char* refused[] = { "Bad:Name?*<x>", "Nope/Name", "Back\\slash", "Trailing.", "Trailing ", "Con", "lpt1.zelp",
                              "Tab\there", "..", "/etc/passwd" };
    for (const auto* typed : refused)
    {
        SCOPED_TRACE (typed);
        rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
        browser.getFileBrowser().setFileName (typed);
        browser.okPressed();

        juce::String name (typed);
        // The message names the name without its extension. For example, "lpt1.zelp" is reported
        // as "lpt1".
        if (name.endsWith (".zelp"))
            name = name.dropLastCharacters (5);
        ASSERT_TRUE (browser.getAlert().isVisible());
        EXPECT_EQ (browser.getAlert().getMessage(), PresetLibrary::nameProblem (name, ".zelp"));
        EXPECT_TRUE (browser.getAlert().getMessageText().getLayout().fits);
        testing::keepPictureForReview (browser, juce::String ("name-refused ") + juce::String (typed).removeCharacters ("/\\\t"));
        EXPECT_TRUE (browser.isVisible()) << "the browser stays open for another name";
        // Counts files and folders recursively, so not even an empty folder may have been made.
        EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0) << "nothing written";
        browser.getAlert().close();
        browser.close();
    }

    // a name every system takes is saved as typed
    rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetAsItem);
    // Spaces, "&", "#" and "," are accepted and kept as typed.
    browser.getFileBrowser().setFileName ("Slap & Pop #1, v2");
    browser.okPressed();
    EXPECT_FALSE (browser.getAlert().isVisible());
    EXPECT_TRUE (root.getChildFile ("Slap & Pop #1, v2.zelp").existsAsFile());
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (PresetActions, APresetThatCannotBeLoadedIsNamedWithTheReasonAndChangesNothing)
{
    // Sorted by name, 1 Good is id 1, 2 Bad id 2 and 3 Good id 3. The bad file is written again
    // for each kind below.
    writePreset ("1 Good.zelp", 0.2f);
    const auto bad = root.getChildFile ("2 Bad.zelp");
    writePreset ("3 Good.zelp", 0.6f);

    struct BadFile
    {
        const char* name;
        std::function<void()> write;
        const char* reason;
    };
    const BadFile kinds[] = {
        { "truncated", [&] {
              // A valid preset cut to half its bytes.
              const auto whole = bytesOf (writePreset ("2 Bad.zelp", 0.9f));
              bad.replaceWithData (whole.getData(), whole.getSize() / 2);
          }, "it is damaged, or not a preset file" },
        { "another product's preset", [&] {
              writePreset ("2 Bad.zelp", 0.9f);
              // A valid preset whose product id is replaced, so only its maker is wrong.
              bad.replaceWithText (bad.loadFileAsString().replace (patchProductId, "com.another.maker.synth"));
          }, "it was made by another product, not by Halvorin Bass Amp" },
        { "not a document", [&] {
              // Random bytes with a fixed seed, so the file is the same on every run.
              std::vector<juce::uint8> noise (3000);
              juce::Random random (23);
              for (auto& byte : noise)
                  byte = static_cast<juce::uint8> (random.nextInt (256));
              bad.replaceWithData (noise.data(), noise.size());
          }, "it is damaged, or not a preset file" },
        { "an XML file of something else", [&] { bad.replaceWithText ("<?xml version=\"1.0\"?>\n<playlist><track/></playlist>\n"); },
          "it is not a preset file" },
        { "far too large", [&] { bad.replaceWithText (juce::String::repeatedString ("<x/>", (int) (maximumPresetFileBytes / 4) + 1)); },
          "it is far larger than any preset" },
    };

    for (const auto& kind : kinds)
    {
        for (const bool byStep : { true, false })
        {
            SCOPED_TRACE (juce::String (kind.name) + (byStep ? ", stepped onto" : ", chosen from the menu"));
            kind.write();
            // Restores the same state on every run: 1 Good is loaded and current, with an unsaved
            // edit marked.
            ASSERT_EQ (rig->presetMenu.loadFile (rig->processor, "1 Good.zelp").code, patchLoaded);
            rig->processor.setPresetPath ("1 Good.zelp");
            rig->presetMenu.setCurrentFile ("1 Good.zelp");
            rig->processor.setParameter (ampGain, 0.33f); // an edit the user has not saved
            rig->presetMenu.markEdited();
            // Records every parameter, so a failed load can be shown to change none of them.
            std::array<float, numParameters> values {};
            for (int i = 0; i < numParameters; ++i)
                values[(size_t) i] = rig->processor.getCurrentValue (i);
            // Cleared, so the check below can show that a failed load raised no name change.
            rig->processor.getRefreshFlags().presetNameChanged = false;

            if (byStep)
            {
                rig->actions.stepPreset (+1);
            }
            else
            {
                // Rescans first, so the menu lists the bad file just written before id 2 is
                // chosen.
                rig->presetMenu.rescan();
                rig->presetMenu.handleMenuResult (2);
            }

            ASSERT_TRUE (rig->alert.isVisible());
            EXPECT_EQ (rig->alert.getMessage(), "Couldn't load the preset \"2 Bad.zelp\":\n" + juce::String (kind.reason) + ".");
            testing::keepPictureForReview (rig->alert, juce::String ("load-failed ") + kind.name);
            EXPECT_EQ (rig->processor.getPresetPath(), "1 Good.zelp") << "the reference is not the refused file";
            EXPECT_EQ (rig->presetMenu.getText(), "1 Good*") << "the name and its edited mark stay";
            EXPECT_TRUE (rig->presetMenu.isEdited());
            EXPECT_EQ (rig->presetMenu.getCurrentFile(), "1 Good.zelp");
            EXPECT_FALSE (rig->processor.getRefreshFlags().presetNameChanged.load());
            for (int i = 0; i < numParameters; ++i)
                EXPECT_EQ (rig->processor.getCurrentValue (i), values[(size_t) i]) << i;
            rig->alert.close();

            // Save Preset still offers the file the settings came from, not the refused one
            rig->actions.handleOptionMenuResult (EditorMenuActions::savePresetItem);
            ASSERT_TRUE (rig->overwrite.isVisible());
            // The overwrite target is still the full path of 1 Good.zelp, because the reference
            // never moved to the refused file.
            EXPECT_EQ (rig->overwrite.getTargetPath(), root.getChildFile ("1 Good.zelp").getFullPathName());
            rig->overwrite.close();

            if (byStep)
            {
                // the next step goes past the file that could not be loaded
                rig->actions.stepPreset (+1);
                EXPECT_FALSE (rig->alert.isVisible());
                EXPECT_EQ (rig->processor.getPresetPath(), "3 Good.zelp");
                EXPECT_EQ (rig->presetMenu.getText(), "3 Good");
                EXPECT_FLOAT_EQ (rig->processor.getCurrentValue (inputGainIndex), 0.6f);
            }
        }
    }

    // a file that went away after the menu listed it
    rig->presetMenu.setCurrentFile ("1 Good.zelp");
    // The menu is rescanned while 3 Good.zelp exists, and the file is deleted only afterwards. Id
    // 3 is still listed, but its file is gone.
    rig->presetMenu.rescan();
    root.getChildFile ("3 Good.zelp").deleteFile();
    rig->presetMenu.handleMenuResult (3);
    ASSERT_TRUE (rig->alert.isVisible());
    EXPECT_EQ (rig->alert.getMessage(), "Couldn't load the preset \"3 Good.zelp\":\nthe file is not there.");
    // No asterisk here, because setCurrentFile cleared the mark left by the runs above.
    EXPECT_EQ (rig->presetMenu.getText(), "1 Good");
    EXPECT_EQ (rig->processor.getPresetPath(), "1 Good.zelp");
    rig->alert.close();
}

//==============================================================================
// The library as the menu sees it

/** Sets the time of every folder below (and of) a folder an hour back, as for a library
    last touched long ago. */
void ageFolders (const juce::File& folder)
{
    // Backdates the folder and every folder below it, without following links. A folder changed
    // later in the test then carries a later time than the rest.
    const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1.0);
    folder.setLastModificationTime (anHourAgo);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories, juce::File::FollowSymlinks::no))
        entry.getFile().setLastModificationTime (anHourAgo);
}

TEST_F (PresetMenuTree, LinksInTheLibraryListEachRealFolderOnceAndEndInAnyCase)
{
    makeFile (root, "Bass/a.zelp");
    makeFile (root, "Bass/Deep/d.zelp");
    makeFile (root, "c.zelp");
    const auto outside = user.home.getChildFile ("Shared presets");
    makeFile (outside, "s.zelp");
    // a cycle back to the root, a cycle to its own parent, a second way to a folder,
    // and a way to a folder outside (listed, once)
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Bass/Deep/Up"), true));
    ASSERT_TRUE (root.getChildFile ("Bass").createSymbolicLink (root.getChildFile ("Bass/Deep/Loop"), true));
    ASSERT_TRUE (root.getChildFile ("Bass").createSymbolicLink (root.getChildFile ("Again"), true));
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Shared"), true));
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Bass/Shared too"), true));

    menu.setCurrentFile ("c.zelp");

    const juce::StringArray expected { "Bass/Deep/d.zelp", "Bass/a.zelp", "Shared/s.zelp", "c.zelp" };
    ASSERT_EQ (menu.getNextItemId(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (menu.getItemPath (i), root.getChildFile (expected[i]).getFullPathName()) << i;
    // Each real folder is read once, however many links lead to it, and the cycles do not make the
    // listing stop early.
    EXPECT_EQ (menu.getListing().getFoldersRead(), 4) << "root, Bass, Deep and the shared folder, each once";
    EXPECT_FALSE (menu.getListing().wasCut());

    const auto rootItems = topItems (menu.getRootMenu());
    ASSERT_EQ (rootItems.size(), 3u);
    // Bass is listed under its own name, and Again is dropped. The outside folder is listed once,
    // as Shared.
    EXPECT_EQ (rootItems[0].text, "Bass") << "the folder itself, not the link to it named first";
    EXPECT_EQ (rootItems[1].text, "Shared");
    EXPECT_EQ (rootItems[2].text, "c.zelp");
    const auto* bass = subMenuNamed (menu.getRootMenu(), "Bass");
    ASSERT_NE (bass, nullptr);
    // Shared too leads to the outside folder already listed as Shared, so it gets no sub-menu.
    EXPECT_EQ (subMenuNamed (*bass, "Shared too"), nullptr);
}

TEST_F (PresetMenuTree, ARescanReadsOnlyTheFoldersThatChanged)
{
    for (int folder = 0; folder < 5; ++folder)
        for (int preset = 0; preset < 3; ++preset)
            makeFile (root, "F" + juce::String (folder) + "/p" + juce::String (preset) + ".zelp");
    ageFolders (root);

    menu.setCurrentFile ("F0" + sep() + "p0.zelp");
    const auto& listing = menu.getListing();
    // Six folders are read: the root and F0 to F4. Five folders of three presets give 15 items, so
    // the next id is 16.
    EXPECT_EQ (listing.getFoldersRead(), 6);
    EXPECT_EQ (menu.getNextItemId(), 16);

    // the window re-sets the name several times after each change: nothing is read again
    for (int i = 0; i < 3; ++i)
        menu.setCurrentFile ("F0" + sep() + "p0.zelp");
    // Neither the repeated setCurrentFile calls nor building the popup add to the count of folders
    // read.
    menu.getMenuToShow();
    EXPECT_EQ (listing.getFoldersRead(), 6);

    // a preset saved from elsewhere into one folder: that folder alone is read again
    makeFile (root, "F3/new.zelp");
    menu.rescan();
    // Only F3 is read again, so the count goes from 6 to 7, and the 16 presets give a next id of
    // 17.
    EXPECT_EQ (listing.getFoldersRead(), 7);
    EXPECT_EQ (menu.getNextItemId(), 17);
    EXPECT_NE (listing.indexOfPath (root.getChildFile ("F3/new.zelp").getFullPathName()), -1);

    // a folder removed
    root.getChildFile ("F4").deleteRecursively();
    menu.rescan();
    // Removing F4 takes away its three presets: 16 minus 3 leaves 13, so the next id is 14.
    EXPECT_EQ (menu.getNextItemId(), 14);
    EXPECT_EQ (subMenuNamed (menu.getRootMenu(), "F4"), nullptr);
}

TEST (PresetMenuLimits, AListingPastItsLimitsStopsAndSaysSo)
{
    ScratchUser user;
    const auto root = user.documents.getChildFile ("Library");
    for (int folder = 0; folder < 4; ++folder)
        for (int preset = 0; preset < 4; ++preset)
            makeFile (root, "F" + juce::String (folder) + "/p" + juce::String (preset) + ".zelp");
    makeFile (root, "A/B/C/D/deep.zelp");

    struct LimitCase
    {
        const char* name;
        FolderListing::Limits limits;
        int expectedItems;
    };
    const LimitCase cases[] = {
        { "files", { 12, 2000, 10 }, 10 },
        { "folders", { 12, 7, 20000 }, 9 },      // root, A, B, C, D, F0, F1: deep.zelp and eight in F0, F1
        { "depth", { 2, 2000, 20000 }, 16 },     // A/B is listed, C is not
        { "none reached", {}, 17 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A menu built with its own listing limits instead of the ones the editor uses.
        TarselHalvorinPresetMenu limited ("presetMenu_", c.limits);
        limited.setRootFolder (root.getFullPathName());
        limited.rescan();
        EXPECT_EQ (limited.getNextItemId() - 1, c.expectedItems);
        // Every case that lists fewer than all 17 presets must report the listing as cut.
        EXPECT_EQ (limited.getListing().wasCut(), c.expectedItems < 17);
        const auto items = topItems (limited.getMenuToShow());
        ASSERT_FALSE (items.empty());
        // A cut listing ends its popup with the cut notice as the last item.
        EXPECT_EQ (items.back().text == TarselOptionMenuTree::listingCutText, c.expectedItems < 17);
    }
}

//==============================================================================
// The name on screen

TEST (PresetName, ALongNameIsShortenedWithAnEllipsisKeepingTheEditedMark)
{
    const juce::Font font (13.0f);
    const auto longName = juce::String ("Forty Character Preset Name For Testing");
    const auto width = 120.0f;
    for (const auto& text : { longName, longName + "*" })
    {
        SCOPED_TRACE (text);
        const auto shown = TarselHalvorinPresetMenu::fitName (text, font, width);
        // The shortened name, with its ellipsis and any asterisk, must fit the 120-pixel width.
        EXPECT_LE (font.getStringWidthFloat (shown), width);
        EXPECT_TRUE (shown.containsChar (0x2026));
        // The part before the ellipsis is a true start of the name. The asterisk is kept after the
        // ellipsis when the name had one.
        EXPECT_TRUE (longName.startsWith (shown.upToFirstOccurrenceOf (juce::String::charToString (0x2026), false, false)));
        EXPECT_EQ (shown.endsWith ("*"), text.endsWith ("*"));
        // The result must use more than 96 of the 120 pixels, so no more is cut than needed.
        EXPECT_GT (font.getStringWidthFloat (shown), width * 0.8f) << "not shortened more than it must be";
    }
    // A name that already fits is returned unchanged, asterisk included.
    EXPECT_EQ (TarselHalvorinPresetMenu::fitName ("Short*", font, width), "Short*");
}

TEST (PresetName, IsDrawnClearOfTheStepArrowsInTheWindow)
{
    if (! testing::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ScratchUser user;
    testing::EditorRig window;
    window.processor.setPresetPath ("A Preset Name Of Forty Characters, Or So.zelp");
    window.open();
    auto& name = window.child<TarselHalvorinPresetMenu> ("presetMenu_");
    // The name area is moved into the parent's coordinates, where the arrow buttons' bounds are
    // given.
    const auto area = name.getNameArea() + name.getPosition();
    for (const char* arrow : { "presetDecButton_", "presetIncButton_" })
        EXPECT_FALSE (area.intersects (window.child (arrow).getBounds())) << arrow;
    testing::keepPictureForReview (*name.getParentComponent(), "preset-name-long");

    // the drawn name: no text pixel between the area's right end and the arrows
    const auto picture = name.createComponentSnapshot (name.getLocalBounds(), false, 1.0f);
    const auto nameArea = name.getNameArea();
    // Finds the rightmost column with any pixel brighter than half. The check treats bright pixels
    // as the name's text.
    int rightmostInk = -1;
    for (int x = 0; x < picture.getWidth(); ++x)
        for (int y = 0; y < picture.getHeight(); ++y)
            if (picture.getPixelAt (x, y).getBrightness() > 0.5f)
                rightmostInk = juce::jmax (rightmostInk, x);
    EXPECT_GT (rightmostInk, nameArea.getX()) << "the name is drawn";
    // That column must lie inside the name area, so no text is drawn out toward the arrows.
    EXPECT_LT (rightmostInk, nameArea.getRight());
}

TEST (SaveBrowser, TheFileLegendIsReadableOnThePanel)
{
    if (! testing::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    ScratchUser user;
    MenuRig rig;
    rig.saveBrowser.setVisible (true);
    // Keeps the last Label among the file browser's direct children.
    juce::Label* legend = nullptr;
    for (auto* child : rig.saveBrowser.getFileBrowser().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            legend = label;
    ASSERT_NE (legend, nullptr);
    EXPECT_EQ (legend->getText(), "file:");

    // its text against the panel behind it, as drawn
    const auto bounds = rig.saveBrowser.getLocalArea (legend, legend->getLocalBounds());
    // The snapshot includes the children, so the panel behind the legend is captured as well as
    // its text.
    const auto picture = rig.saveBrowser.createComponentSnapshot (bounds, true, 1.0f);
    float darkest = 1.0f, brightest = 0.0f;
    for (int x = 0; x < picture.getWidth(); ++x)
        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const auto brightness = picture.getPixelAt (x, y).getBrightness();
            darkest = juce::jmin (darkest, brightness);
            brightest = juce::jmax (brightest, brightness);
        }
    // A brightness spread over half the range between the darkest and brightest pixel is taken as
    // readable.
    EXPECT_GT (brightest - darkest, 0.5f) << "the legend stands out from the panel";
    testing::keepPictureForReview (rig.saveBrowser, "save-browser");
}

} // namespace
} // namespace halvorin

//==============================================================================
// End to end: a preset picked with the pointer from the window's popup menu, through
// real X input events, leaves the processor exactly as loading the file directly does.

namespace halvorin
{
namespace
{

/** Moves the X pointer and presses its first button through the server's test
    extension, so the events take the same road as a user's. */
class XPointer
{
public:
    XPointer() : display (XOpenDisplay (nullptr))
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // Usable only when a display opened and the server offers the XTest extension. Otherwise
        // the tests below stop at their assert.
        usable = display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }
    ~XPointer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    bool isUsable() const noexcept { return usable; }

    void moveTo (juce::Point<int> screen)
    {
        // A screen number of -1 means the pointer's current screen, and CurrentTime sends the
        // event with no delay.
        XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
        XFlush (display);
        pumpMessages (60);
    }
    void click()
    {
        // Press and release are sent separately, with messages pumped after each, so the window
        // receives a distinct button-down and button-up.
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        pumpMessages (60);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        pumpMessages (60);
    }

private:
    ::Display* display;
    bool usable = false;
};

/** The on-screen item of an open popup menu with the given text, or null. */
juce::Component* findMenuItem (const juce::String& text)
{
    // Searches every showing top-level window on the desktop, since a popup menu is a window of
    // its own. Only each window's direct children are examined.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || ! window->isShowing())
            continue;
        for (auto* child : window->getChildren())
            if (auto* handler = child->getAccessibilityHandler())
                if (handler->getTitle() == text)
                    return child;
    }
    return nullptr;
}

// Polls every 20 ms until the item appears. Returns null after the timeout, 2000 ms by default.
juce::Component* waitForMenuItem (const juce::String& text, int timeoutMs = 2000)
{
    for (int waited = 0; waited < timeoutMs; waited += 20)
    {
        if (auto* item = findMenuItem (text))
            return item;
        pumpMessages (20);
    }
    return nullptr;
}

/** Renders a deterministic bass line through the processor. */
std::vector<float> render (HalvorinBassAmpAudioProcessor& processor)
{
    // 48 blocks of 256 frames give 12288 frames per channel. Each block's left then right channel
    // is appended, so the result holds 24576 samples.
    constexpr int blockSize = 256, blocks = 48;
    processor.finishResponseWork(); // the cabinet and response work the message thread does
    // Both renders start the shared dither sequence from the same seed, so they can match sample
    // for sample.
    Random15::seedShared (4242u); // the preamp dither draws from one shared sequence
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int n = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const auto t = static_cast<double> (n) / 48000.0;
            // A 55 Hz sine at 0.4 amplitude whose envelope decays by exp(-3t) and restarts every
            // 0.25 s. The time assumes 48000 Hz, the rate the direct processor is prepared at.
            const auto note = 0.4 * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t) * std::exp (-3.0 * std::fmod (t, 0.25));
            buffer.setSample (0, i, static_cast<float> (note));
            buffer.setSample (1, i, static_cast<float> (note));
        }
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
    }
    return out;
}

TEST_F (PresetActions, APresetPickedWithThePointerInTheWindowMatchesLoadingItsFile)
{
    if (! testing::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    XPointer pointer;
    ASSERT_TRUE (pointer.isUsable()) << "the X server has no test extension";

    // presets far apart, so a wrong pick shows
    rig->processor.setParameter (ampGain, 0.9f);
    const auto chosen = writePreset ("Bass/Growl.zelp", 0.7f);
    rig->processor.setParameter (ampGain, rig->processor.getParameterDefaultValue (ampGain));
    writePreset ("Bass/Soft.zelp", 0.2f);
    const auto clean = writePreset ("Clean.zelp", 0.5f);

    testing::EditorRig window; // the plug-in's own window on a prepared processor
    window.processor.setPresetPath ("Clean.zelp");
    ASSERT_EQ (PresetLibrary::loadPreset (window.processor, clean), patchLoaded);
    auto& editor = window.open();
    // The window is placed at the screen's top-left corner, shown, brought to front and focused,
    // so synthetic pointer events land on it.
    editor.setTopLeftPosition (0, 0);
    editor.setWantsKeyboardFocus (true);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.toFront (true);
    editor.grabKeyboardFocus();
    pumpMessages (300);

    auto& presetMenu = window.child<TarselHalvorinPresetMenu> ("presetMenu_");
    ASSERT_EQ (presetMenu.getText(), "Clean");
    pointer.moveTo (presetMenu.getScreenBounds().getCentre());
    pointer.click();
    auto* bass = waitForMenuItem ("Bass");
    ASSERT_NE (bass, nullptr) << "the preset menu did not open";
    pointer.moveTo (bass->getScreenBounds().getCentre());
    // Hovering over Bass opens its sub-menu after a short delay, so messages are pumped before
    // looking for its items.
    pumpMessages (300); // the sub-menu opens after a short hover
    auto* growl = waitForMenuItem ("Growl.zelp");
    ASSERT_NE (growl, nullptr) << "the Bass sub-menu did not open";
    pointer.moveTo (growl->getScreenBounds().getCentre().translated (-4, 0));
    pointer.moveTo (growl->getScreenBounds().getCentre());
    pumpMessages (300);
    pointer.click();
    // Waits up to two seconds for the reference to change away from Clean.zelp.
    for (int waited = 0; waited < 2000 && window.processor.getPresetPath() == "Clean.zelp"; waited += 20)
        pumpMessages (20);
    pumpMessages (300); // the window's refresh ticks

    EXPECT_EQ (window.processor.getPresetPath(), "Bass" + sep() + "Growl.zelp");
    EXPECT_EQ (presetMenu.getText(), "Growl");
    editor.removeFromDesktop();
    // The processor is told the editor is going before the editor is destroyed.
    window.processor.editorBeingDeleted (&editor);
    window.editor.reset();

    // the same file loaded directly
    HalvorinBassAmpAudioProcessor direct;
    // Prepared at 48000 Hz with 256-sample blocks, the rate and block size render uses.
    direct.prepareToPlay (48000.0, 256);
    direct.setPresetPath ("Bass" + sep() + "Growl.zelp");
    ASSERT_EQ (PresetLibrary::loadPreset (direct, chosen), patchLoaded);

    for (int index = 0; index < numParameters; ++index)
        EXPECT_EQ (window.processor.getCurrentValue (index), direct.getCurrentValue (index)) << index;
    // Shows the menu load applied the preset's stored 0.9, not the parameter's default.
    EXPECT_FLOAT_EQ (direct.getCurrentValue (ampGain), 0.9f); // the preset's own value, not a default
    EXPECT_EQ (window.processor.getProgramName (window.processor.getCurrentProgram()),
               direct.getProgramName (direct.getCurrentProgram()));

    const auto viaMenu = render (window.processor);
    const auto viaFile = render (direct);
    ASSERT_EQ (viaMenu.size(), viaFile.size());
    double peak = 0.0;
    for (size_t i = 0; i < viaMenu.size(); ++i)
    {
        // Compared exactly, not within a tolerance: both loads must leave identical processing
        // state.
        ASSERT_EQ (viaMenu[i], viaFile[i]) << i;
        peak = std::max (peak, std::abs (static_cast<double> (viaMenu[i])));
    }
    // Shows the rendered signal is not silence, so the equal samples mean something.
    EXPECT_GT (peak, 1.0e-3); // the comparison is of sound, not of silence
}

/** The screen's pixels of an area (screen coordinates), as 0xRRGGBB. */
std::vector<juce::uint32> screenPixels (juce::Rectangle<int> area)
{
    std::vector<juce::uint32> pixels;
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return pixels;
    // XSync makes the server finish pending requests before the pixels are read.
    XSync (display, False);
    if (XImage* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), static_cast<unsigned> (area.getWidth()),
                                   static_cast<unsigned> (area.getHeight()), AllPlanes, ZPixmap))
    {
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.push_back (static_cast<juce::uint32> (XGetPixel (image, x, y) & 0xffffffUL));
        XDestroyImage (image);
    }
    // When no display opens, or the image cannot be read, the vector stays empty, and the size
    // assertion in the test fails.
    XCloseDisplay (display);
    return pixels;
}

// The option menu is a window of its own; when a choice opens a browser, what the menu
// covered must be drawn anew, or its rows stay on screen above the browser.
TEST_F (PresetActions, AFileMenuChoiceLeavesNoRowOfTheMenuOnScreen)
{
    if (! testing::haveDisplay())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    XPointer pointer;
    ASSERT_TRUE (pointer.isUsable()) << "the X server has no test extension";

    testing::EditorRig window;
    auto& editor = window.open();
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    pumpMessages (300);

    pointer.moveTo (window.child ("fileButton_").getScreenBounds().getCentre());
    pointer.click();
    auto* saveAs = waitForMenuItem ("Save Preset As...");
    ASSERT_NE (saveAs, nullptr) << "the option menu did not open";
    // Only the part of the menu inside the editor can be compared with the editor's own drawing.
    const auto menuArea = saveAs->getTopLevelComponent()->getScreenBounds().getIntersection (editor.getScreenBounds());
    ASSERT_FALSE (menuArea.isEmpty());
    pointer.moveTo (saveAs->getScreenBounds().getCentre());
    pumpMessages (200); // the row lights up under the pointer
    pointer.click();
    auto& browser = window.child ("savePresetBrowser_");
    for (int waited = 0; waited < 2000 && ! browser.isVisible(); waited += 20)
        pumpMessages (20);
    ASSERT_TRUE (browser.isVisible());
    pumpMessages (400); // every repaint asked for is done

    const auto shown = screenPixels (menuArea);
    // Converts the screen area into editor coordinates, so the snapshot covers the same pixels.
    const auto inWindow = editor.getLocalArea (nullptr, menuArea);
    const auto drawn = editor.createComponentSnapshot (inWindow, true, 1.0f);
    ASSERT_EQ (shown.size(), static_cast<size_t> (drawn.getWidth() * drawn.getHeight()));
    int differing = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            // Each pixel may differ by up to 2 in each colour channel. A pixel is counted once, on
            // the first channel that differs by more.
            const auto expected = drawn.getPixelAt (x, y).getARGB() & 0xffffffU;
            const auto actual = shown[static_cast<size_t> (y * drawn.getWidth() + x)];
            for (int shift : { 0, 8, 16 })
                if (std::abs (static_cast<int> ((expected >> shift) & 0xff) - static_cast<int> ((actual >> shift) & 0xff)) > 2)
                {
                    ++differing;
                    break;
                }
        }
    EXPECT_EQ (differing, 0) << "of " << shown.size() << " pixels where the menu lay differ from what the window draws there";
    browser.setVisible (false);
    editor.removeFromDesktop();
}

} // namespace
} // namespace halvorin
