// The in-window dialogs in a real X window (under Xvfb in CI): the modal hand-over
// between nested panels, the alert's layouts and icons, the new-folder prompt against a
// real folder, the about box, and the option menu's manual and website entries. Every
// test runs with HOME and the XDG folders in a temporary folder of its own.

#include "ReviewPictures.h"
#include "editor/EditorPictures.h"
#include "editor/dialogs/OptionMenuEntries.h"
#include "editor/dialogs/TarselAlertComponent.h"
#include "editor/dialogs/TarselNewFolderComponent.h"
#include "editor/dialogs/TarselSplashScreen.h"
#include "plugin/MakerAddresses.h"
#include "plugin/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin
{
namespace
{

// Runs the JUCE message loop on this thread for the given milliseconds, so posted messages,
// timers, repaints and modal changes are handled. Nothing else drives the loop in these tests, so
// every show, click or wait that depends on asynchronous work needs a pump afterwards.
void pump (int milliseconds = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

/** Lets an OK button's 200 ms watch catch up with the field: the watch is a timer, and on a
    loaded machine (or under a sanitizer) its tick comes later, so the wait is for the button,
    with a deadline far beyond any tick. */
void waitForOkButton (const juce::Button& ok, bool enabled)
{
    // The first 250 ms covers one whole 200 ms watch period with some slack, so on an unloaded
    // machine the button already has its state when the loop below starts.
    pump (250);
    // The loop polls in 50 ms steps until the button's state matches or about 5000 ms have passed.
    // It returns either way, so the caller's own check reports a miss.
    for (int waitedMs = 0; ok.isEnabled() != enabled && waitedMs < 5000; waitedMs += 50)
        pump (50);
}

/** HOME and the XDG folders in a fresh temporary folder, the Documents folder named
    through user-dirs.dirs (so the lookup follows the desktop's setting, not a guess of
    "~/Documents"); everything is put back afterwards. */
class TemporaryHome
{
public:
    // The order matters. Each old value is saved before any setenv, so the destructor can put it
    // back. The user-dirs.dirs line is written under the new XDG_CONFIG_HOME, and its "$HOME" then
    // means the temporary home, so the Documents lookup lands on "Docs Folder" inside it.
    TemporaryHome()
    {
        // A child name that does not exist yet, so a leftover folder from an earlier run is never
        // reused or deleted by this one.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("halvorin-dialog-home", {}, false);
        home.createDirectory();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        {
            // getenv gives null for an unset variable. The flag in Saved keeps that apart from a
            // variable set to an empty string, because the two are restored differently: setenv
            // for the one, unsetenv for the other.
            const char* value = std::getenv (name);
            saved.push_back ({ name, value != nullptr, value != nullptr ? value : "" });
        }
        // The last argument 1 makes setenv overwrite an existing value. The paths come from the
        // File, so they are absolute.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
        home.getChildFile (".config").createDirectory();
        // The space in "Docs Folder" makes any lookup that splits or trims the name land on a
        // folder that does not exist, and the manual-path tests below compare against this exact
        // name.
        home.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Docs Folder\"\n");
        // documents() rebuilds the same name from home, so it must stay equal to the folder named
        // in the line above. Creating it here lets tests put files into it at once.
        documents().createDirectory();
    }

    // Each variable is restored as recorded, then the whole temporary tree is deleted together
    // with anything the tests created in it.
    ~TemporaryHome()
    {
        for (const auto& variable : saved)
        {
            if (variable.wasSet)
                setenv (variable.name.c_str(), variable.value.c_str(), 1);
            else
                unsetenv (variable.name.c_str());
        }
        // The read-only folder test gives its folder write permission back before this point, so
        // the recursive delete can remove it.
        home.deleteRecursively();
    }

    juce::File documents() const { return home.getChildFile ("Docs Folder"); }
    const juce::File& folder() const noexcept { return home; }

private:
    // One environment variable as it was before the constructor ran. The value is empty when
    // wasSet is false.
    struct Saved
    {
        std::string name;
        bool wasSet;
        std::string value;
    };
    juce::File home;
    std::vector<Saved> saved;
};

// Only checks that DISPLAY is non-empty. It does not connect to the X server, so a set but
// unreachable display still lets the tests run.
bool haveDisplay() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

// Wrapped in do/while (false) so it acts as one statement, for example after an if. GTEST_SKIP
// returns from the function it sits in, so the macro must be used directly in a test body, not in
// a helper.
#define REQUIRE_DISPLAY()                                  \
    do                                                      \
    {                                                       \
        if (! haveDisplay())                                \
            GTEST_SKIP() << "no X display (run under xvfb-run)"; \
    } while (false)

/** A panel whose modal show and close the tests call directly: the stand-in for a
    browser panel that owns inner dialogs. */
struct PlainPanel final : TarselModalPanel
{
    PlainPanel() : TarselModalPanel ("panel") {}
    // show and close expose the panel's modal show and close under public names, so each test can
    // drive the hand-over itself.
    void show() { showModally(); }
    void close() { closeModally(); }
};

/** Counts clicks on a control of the window behind the dialogs. */
struct ClickCounter final : juce::Button::Listener
{
    int clicks = 0;
    // Counts every click it hears about. Only windowButton registers it, so the count is that
    // button's clicks.
    void buttonClicked (juce::Button*) override { ++clicks; }
};

/** A stand-in for the editor window: 800 x 600 on the desktop, with a button of its
    own in the top-left corner, and mouse clicks sent through its window. */
class EditorStage final : public juce::Component
{
public:
    // The button is placed in the stage's own coordinates at (10, 10, 100, 30), so clickOn hits it
    // at (60, 25).
    EditorStage()
    {
        setSize (800, 600);
        windowButton.setBounds (10, 10, 100, 30);
        windowButton.addListener (&counter);
        addAndMakeVisible (windowButton);
    }

    // The listener is removed in the destructor body, before any member is destroyed. counter is
    // declared after windowButton, so it is destroyed first, and the button would otherwise
    // briefly hold a listener that no longer exists.
    ~EditorStage() override
    {
        windowButton.removeListener (&counter);
        // Removes the native window before the children go, so no peer is left pointing at a stage
        // being destroyed.
        removeFromDesktop();
    }

    void putOnScreen()
    {
        // Gives the stage its own native window with no style flags. send() calls getPeer(), which
        // exists only from here on, so clickOn must come after putOnScreen.
        addToDesktop (0);
        setVisible (true);
        // Lets the window be mapped and painted before the first click is sent to it.
        pump (30);
    }

    /** A left click in the middle of a component anywhere inside the stage. */
    void clickOn (juce::Component& target)
    {
        // Converts the target's centre from its own coordinates into the stage's, so a button
        // nested in panels is hit in its middle. For example, an OK button at (189, 154, 108, 30)
        // inside an alert at (157, 200) is hit at (157 + 243, 200 + 169) = (400, 369).
        const auto p = getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        // A press with the left button down, then a release with no buttons, form one click. A
        // button reports the click on the release inside it.
        send (p, juce::ModifierKeys::leftButtonModifier);
        send (p, {});
    }

    juce::TextButton windowButton { "window control" };
    ClickCounter counter;

private:
    void send (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        // Each event is stamped 700 ms after the one before, beyond a usual double-click interval,
        // so separate clickOn calls are not read as a double click and the times keep rising.
        clock += 700;
        // The event goes in through the peer, as if the window system sent it, so hit testing and
        // modal blocking apply as for a real click. That is why a click behind a modal dialog can
        // be seen to reach nothing.
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, clock);
    }

    juce::int64 clock = juce::Time::currentTimeMillis();
};

//==============================================================================
// The modal hand-over

struct HandOverCase
{
    // Label shown by SCOPED_TRACE when a case fails.
    const char* name;
    // Passed to the child's setSuspendParent before the child is shown.
    bool suspendParent;
    // Whether the parent still counts as modal anywhere in the stack while the child is shown.
    bool parentModalWhileChildShows;
};

TEST (ModalProtocol, AnInnerPanelTakesAndReturnsModalityAsItsFlagSays)
{
    REQUIRE_DISPLAY();
    // With suspend on, the parent leaves the modal stack while the child shows. With it off, the
    // parent stays modal beneath the child. In both cases the child is the front-most modal
    // component.
    const HandOverCase cases[] {
        { "suspend-parent on", true, false },
        { "suspend-parent off", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new stage and new panels for each case, so no modal state carries over from the case
        // before.
        EditorStage stage;
        PlainPanel parent, child;
        parent.setBounds (80, 60, 640, 480);
        // The child's bounds are in the parent's coordinates, so it lies inside the parent's 640 x
        // 480 area.
        child.setBounds (77, 140, 486, 200);
        stage.addChildComponent (parent);
        parent.addChildComponent (child);
        child.setSuspendParent (c.suspendParent);
        stage.putOnScreen();

        parent.show();
        // false asks whether the panel is modal anywhere in the stack; true asks whether it is the
        // front-most modal component.
        ASSERT_TRUE (parent.isCurrentlyModal (false));
        child.show();
        EXPECT_TRUE (child.isVisible());
        EXPECT_TRUE (child.isCurrentlyModal (true)) << "the inner panel is the front modal component";
        EXPECT_EQ (parent.isCurrentlyModal (false), c.parentModalWhileChildShows);

        child.close();
        EXPECT_FALSE (child.isVisible());
        EXPECT_FALSE (child.isCurrentlyModal (false));
        EXPECT_TRUE (parent.isCurrentlyModal (true)) << "the parent is modal again once the inner panel is gone";

        // Closing the parent while the child is already closed must leave the modal stack empty.
        parent.close();
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        // A second close of a closed child must not give modality back to its closed parent.
        child.close();
        EXPECT_FALSE (parent.isCurrentlyModal (false)) << "closing a panel that is not open leaves its closed parent closed";
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        // Lets messages posted by the closes run before the stage and panels are destroyed at the
        // end of the iteration.
        pump();
    }
}

TEST (ModalProtocol, AWindowClosedWithAPanelOpenLeavesNothingModal)
{
    REQUIRE_DISPLAY();
    {
        EditorStage stage;
        // The alert is declared after the stage, so it is destroyed first when the block ends, as
        // a child of a real editor would be.
        TarselAlertComponent alert;
        stage.addChildComponent (alert);
        stage.putOnScreen();
        alert.show (TarselAlertComponent::okCancel, TarselAlertComponent::warningIcon);
        // The count is global, so 1 also shows that no earlier test left a modal component behind.
        ASSERT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    } // the host closes the window: the alert is deleted first, as the editor's children are
    // Lets any clean-up posted during destruction run before the count is checked.
    pump();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // A brand-new window takes a click, so no stale modal state from the closed window blocks
    // input.
    EditorStage reopened;
    reopened.putOnScreen();
    reopened.clickOn (reopened.windowButton);
    EXPECT_EQ (reopened.counter.clicks, 1) << "the next window answers clicks";
}

TEST (ModalProtocol, ClicksOnTheWindowBehindAModalAlertDoNothing)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    EditorStage stage;
    TarselAlertComponent alert;
    // Placed inside the stage and clear of windowButton at (10, 10, 100, 30), so a click on that
    // button does not land on the alert.
    alert.setTopLeftPosition (157, 200);
    stage.addChildComponent (alert);
    stage.putOnScreen();

    stage.clickOn (stage.windowButton);
    // The baseline count of 1 shows that the click route works before the alert is shown.
    ASSERT_EQ (stage.counter.clicks, 1) << "the window's own control answers while no panel is shown";

    alert.setMessage ("Unrecognised *.wav format. Please use another file.");
    alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
    ASSERT_TRUE (alert.isCurrentlyModal (true));
    stage.clickOn (stage.windowButton);
    // Gives any delayed handling of the blocked click a chance to show up before the count is
    // checked.
    pump();
    EXPECT_EQ (stage.counter.clicks, 1) << "a click behind the modal alert reaches nothing";
    EXPECT_TRUE (alert.isVisible());

    // The alert's OK button is clicked through the same window route as the blocked click.
    stage.clickOn (alert.getOkButton());
    EXPECT_FALSE (alert.isVisible()) << "OK closes the alert";
    EXPECT_FALSE (alert.isCurrentlyModal (false));
    stage.clickOn (stage.windowButton);
    EXPECT_EQ (stage.counter.clicks, 2) << "the window answers again after the alert closed";
}

//==============================================================================
// The alert

juce::Image snapshotOf (juce::Component& c)
{
    // Renders the component and its children at scale 1.0, so image pixels match component units
    // and the coordinates checked below are component coordinates.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The smallest rectangle holding every pixel in which two pictures of one size differ. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    // Both images must be the same size, since only a's size bounds the loop. When nothing differs
    // the empty default rectangle comes back. For example, differences at (3, 4) and (6, 2) give
    // the union (3, 2, 4, 3).
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // The first differing pixel starts the area, because a union with the empty
                // default rectangle would not start at that pixel.
                area = any ? area.getUnion (pixel) : pixel;
                any = true;
            }
    return area;
}

TEST (AlertComponent, ShowsTheIconItsNumberNamesAndTheWarningTriangleForAnyOther)
{
    REQUIRE_DISPLAY();
    EditorStage stage;
    TarselAlertComponent alert;
    stage.addChildComponent (alert);
    stage.putOnScreen();
    // Number 1 is the warning triangle, which the alert shows before any show call.
    EXPECT_EQ (alert.getIconNumber(), 1) << "the warning triangle at construction";

    struct IconCase
    {
        int requested, shown;
        pictures::Picture picture;
    };
    // Only 1, 3 and 4 are kept. Any other number, including 2, 0, 7 and -4, falls back to 1 and
    // shows the warning picture.
    const IconCase cases[] {
        { 3, 3, pictures::Picture::smileIcon }, { 4, 4, pictures::Picture::sadIcon }, { 1, 1, pictures::Picture::warningIcon },
        { 2, 1, pictures::Picture::warningIcon }, { 0, 1, pictures::Picture::warningIcon }, { 7, 1, pictures::Picture::warningIcon },
        { -4, 1, pictures::Picture::warningIcon },
    };
    // Keyed by the requested number, so the fallback shots can be compared with the shot for 1.
    std::map<int, juce::Image> shots;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        alert.show (TarselAlertComponent::okOnly, c.requested);
        EXPECT_EQ (alert.getIconNumber(), c.shown);
        // Compares the picture held by the alert with a fresh load of the expected one, not just
        // the number.
        EXPECT_TRUE (alert.getIconPicture() == pictures::loadPicture (c.picture));
        shots[c.requested] = snapshotOf (alert);
        alert.close();
    }

    // drawn: the three icons differ from each other only inside the 50 x 50 square at
    // x = 243 - 25, y = 12; every fallback draws exactly the warning triangle
    const juce::Rectangle<int> iconSquare (218, 12, 50, 50);
    // The icon square starts at x = 218, which is the alert's centre 243 minus half of 50. Any
    // difference outside it means something other than the icon changed.
    for (const auto& [a, b] : { std::pair { 1, 3 }, { 1, 4 }, { 3, 4 } })
    {
        const auto area = differingArea (shots[a], shots[b]);
        EXPECT_FALSE (area.isEmpty()) << a << " and " << b << " must look different";
        EXPECT_TRUE (iconSquare.contains (area)) << a << " and " << b << " differ at " << area.toString();
    }
    // An empty difference means each fallback is drawn pixel for pixel like icon 1.
    for (int fallback : { 2, 0, 7, -4 })
        EXPECT_TRUE (differingArea (shots[1], shots[fallback]).isEmpty()) << fallback;
}

TEST (AlertComponent, LoadsTheIconPictureOnlyWhenTheNumberChanges)
{
    REQUIRE_DISPLAY();
    EditorStage stage;
    TarselAlertComponent alert;
    stage.addChildComponent (alert);
    stage.putOnScreen();

    struct Step
    {
        int icon;
        int newLoads;
    };
    // A load is counted only when the number actually shown changes. Worked through: 1 is already
    // shown (0 loads); 4 loads (1); 4 again does not (0); 9 falls back to 1, which differs from 4
    // (1); 1 is then already shown (0); 3 loads (1); 3 again does not (0).
    const Step steps[] { { 1, 0 }, { 4, 1 }, { 4, 0 }, { 9, 1 }, { 1, 0 }, { 3, 1 }, { 3, 0 } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.icon);
        const int before = alert.getIconLoadCount();
        alert.show (TarselAlertComponent::okOnly, step.icon);
        EXPECT_EQ (alert.getIconLoadCount() - before, step.newLoads);
        alert.close();
    }
}

TEST (AlertComponent, OneAndTwoButtonLayoutsPlaceTheirButtons)
{
    REQUIRE_DISPLAY();
    EditorStage stage;
    TarselAlertComponent alert;
    stage.addChildComponent (alert);
    stage.putOnScreen();
    // 486 x 200 is the alert's own size, set with no help from the stage.
    EXPECT_EQ (alert.getBounds().getWidth(), 486);
    EXPECT_EQ (alert.getBounds().getHeight(), 200);

    struct LayoutCase
    {
        int layout;
        juce::Rectangle<int> ok;
        bool cancelShown;
    };
    // The single OK is centred: 189 + 108 / 2 = 243 = 486 / 2. The pair spans 129 to 356 with an
    // 11 px gap, and its middle is (129 + 356) / 2 = 242.5.
    const juce::Rectangle<int> single (189, 154, 108, 30), left (129, 154, 108, 30), right (248, 154, 108, 30);
    // in this order: layout 2 then 1 hides CANCEL again; an unknown layout keeps the last one
    const LayoutCase sequence[] { { 1, single, false }, { 2, left, true }, { 1, single, false },
                                  { 2, left, true }, { 5, left, true }, { 1, single, false }, { 0, single, false } };
    for (const auto& c : sequence)
    {
        SCOPED_TRACE (c.layout);
        alert.show (c.layout, TarselAlertComponent::warningIcon);
        EXPECT_TRUE (alert.getOkButton().isVisible());
        EXPECT_EQ (alert.getOkButton().getBounds(), c.ok);
        EXPECT_EQ (alert.getCancelButton().isVisible(), c.cancelShown);
        if (c.cancelShown)
        {
            EXPECT_EQ (alert.getCancelButton().getBounds(), right);
        }
        // Each show, in any layout, makes the alert the front-most modal component again.
        EXPECT_TRUE (alert.isCurrentlyModal (true));
        alert.close();
    }

    // each button closes the two-button alert
    for (auto* button : { &alert.getOkButton(), &alert.getCancelButton() })
    {
        // Shown again before each click, because the click before closed it.
        alert.show (TarselAlertComponent::okCancel, TarselAlertComponent::warningIcon);
        stage.clickOn (*button);
        EXPECT_FALSE (alert.isVisible()) << button->getName();
        EXPECT_FALSE (alert.isCurrentlyModal (false)) << button->getName();
    }
}

TEST (AlertComponent, LongMessagesWrapWholeAndNeverCutAPath)
{
    // A deep path with spaces in its folder names, long enough to need several lines.
    const juce::String deepPath = "/home/someone/Documents/Tarsel/Presets/HalvorinBassAmp/Live Sets/2024 Summer Tour/"
                                  "Festival Stages/Outdoor/Sound check/Finger style, warm/Preset with a long name.zelp";
    // One folder name of 7 x 27 = 189 characters with no space, so it can break only at its
    // slashes or inside a name.
    const juce::String unbroken = "/" + juce::String::repeatedString ("averyveryverylongfoldername", 7) + "/Nope/Name.zelp";
    const juce::String messages[] = {
        "Couldn't save the preset! The folder may be full or read-only.\n\"" + deepPath + "\"",
        "Couldn't save the preset! The folder may be full or read-only.\n\"" + unbroken + "\"",
        PresetLibrary::outsideLibraryMessage (deepPath),
        "Short.",
    };
    TarselAlertComponent alert;
    // The box comes from the alert's own message component, so the layout runs on the real
    // geometry. No window is needed, so this test runs without a display.
    const auto box = alert.getMessageText().getTextBox();
    ASSERT_GT (box.getWidth(), 400.0f);
    // Spaces and newlines are taken out of both sides, so the comparison ignores spaces that
    // disappear where a line breaks but catches any other character dropped, added or moved.
    auto withoutSpaces = [] (const juce::String& text) { return text.removeCharacters (" \n"); };
    for (const auto& message : messages)
    {
        SCOPED_TRACE (message);
        // layOut picks the font size and the lines. fits says whether the text fits the box at a
        // size no smaller than smallestFontHeight.
        const auto layout = MessageText::layOut (message, box);
        EXPECT_TRUE (layout.fits);
        EXPECT_GE (layout.font.getHeight(), MessageText::smallestFontHeight);
        // The lines stacked at the font's height must fit the box's height.
        EXPECT_LE (layout.lines.size() * layout.font.getHeight(), box.getHeight());
        for (const auto& line : layout.lines)
            EXPECT_LE (layout.font.getStringWidthFloat (line), box.getWidth()) << line;
        // every character is on a line: only spaces where a line breaks go
        EXPECT_EQ (withoutSpaces (layout.lines.joinIntoString ("")), withoutSpaces (message));
    }

    // a path too long for one line breaks after its separators, not inside names
    juce::StringArray folders;
    // Twelve names, FolderNumber0 to FolderNumber11, so the path is far wider than 200 px at 15
    // px.
    for (int i = 0; i < 12; ++i)
        folders.add ("FolderNumber" + juce::String (i));
    const auto path = "/" + folders.joinIntoString ("/") + "/Name.zelp";
    // wrap is called directly with a fixed font and width, so the break points do not depend on
    // the alert's layout.
    const auto lines = MessageText::wrap (path, juce::Font (15.0f), 200.0f);
    ASSERT_GT (lines.size(), 2);
    // Every line but the last ends with a slash, so each break falls after a separator.
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE (lines[i].endsWithChar ('/')) << lines[i];
    // Joined without separators the lines give back the exact path, so wrapping adds and drops
    // nothing.
    EXPECT_EQ (lines.joinIntoString (""), path);
}

TEST (AlertComponent, ShowsALongPathWholeOnScreen)
{
    REQUIRE_DISPLAY();
    EditorStage stage;
    TarselAlertComponent alert;
    alert.setTopLeftPosition (157, 130);
    stage.addChildComponent (alert);
    stage.putOnScreen();

    const juce::String path = "/home/someone/Documents/Tarsel/Presets/HalvorinBassAmp/Nope/Name.zelp";
    alert.setMessage ("Couldn't save the preset! The folder may be full or read-only.\n\"" + path + "\"");
    alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
    // Keeps a picture of the alert with this message under the given name.
    testing::keepPictureForReview (alert, "alert-long-path");

    // the message's ink stays inside its box, clear of the dialog's edges
    auto& text = alert.getMessageText();
    // false here means the snapshot is not clipped to the component's bounds. Pixels with alpha
    // above 128 count as ink.
    const auto picture = text.createComponentSnapshot (text.getLocalBounds(), false, 1.0f);
    // left starts past the right edge and right at -1, so a blank picture leaves right below 0,
    // which the ASSERT below catches.
    int left = picture.getWidth(), right = -1;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt (x, y).getAlpha() > 128)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    ASSERT_GE (right, 0) << "the message is drawn";
    // The leftmost ink must not reach into the area left of the text box, where the frame is.
    EXPECT_GE (left, text.getTextBox().getX()) << "clear of the dialog's frame";
    EXPECT_LT (right, text.getTextBox().getRight());
    EXPECT_TRUE (text.getLayout().fits);
    // The whole path must appear unbroken in the joined lines. The path has no spaces, so the
    // removeCharacters leaves it as it is.
    EXPECT_TRUE (text.getLayout().lines.joinIntoString ("").contains (path.removeCharacters (" ")));
    alert.close();
}

//==============================================================================
// The new-folder prompt inside a browser panel

/** A browser panel (modal, suspended while its dialogs show) with a real file browser on
    a temporary folder and the new-folder prompt, on an editor stage. */
class NewFolderStage
{
public:
    // A save-mode browser that lets files be selected, rooted at folder, with no filter and no
    // preview. The dialog is built on this browser, and members are built in declaration order, so
    // the browser exists first.
    explicit NewFolderStage (const juce::File& folder)
        : browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, folder, nullptr, nullptr),
          dialog (browser)
    {
        panel.setBounds (80, 60, 640, 480);
        browser.setBounds (10, 10, 620, 400);
        dialog.setTopLeftPosition (77, 140);
        // With suspend on, the panel leaves the modal stack while the prompt shows, as the
        // hand-over test checks.
        dialog.setSuspendParent (true);
        stage.addChildComponent (panel);
        panel.addAndMakeVisible (browser);
        panel.addChildComponent (dialog);
        stage.putOnScreen();
        // The panel becomes modal before the prompt shows, so the prompt's hand-over has a modal
        // parent to suspend and to give modality back to.
        panel.show();
        dialog.show();
    }

    ~NewFolderStage()
    {
        // The prompt closes first, so modality goes back down the chain before the panel's own
        // close empties the stack.
        dialog.close();
        panel.close();
        // Lets the posted modal changes run before the stage and panel are destroyed.
        pump();
    }

    /** Types into the prompt, lets the OK button's 200 ms watch see it, and clicks OK. */
    void typeAndClickOk (const juce::String& text)
    {
        // true sends the change message, as typing would. OK itself is enabled only by the
        // prompt's 200 ms watch, hence the wait.
        dialog.getTextEditor().setText (text, true);
        waitForOkButton (dialog.getOkButton(), true);
        stage.clickOn (dialog.getOkButton());
    }

    // Lists the names of the subfolders directly in folder, without going deeper.
    juce::StringArray foldersIn (const juce::File& folder) const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findDirectories, false))
            names.add (f.getFileName());
        return names;
    }

    // The stage is declared first, so it is destroyed last, after the panel, browser and dialog it
    // holds.
    EditorStage stage;
    PlainPanel panel;
    juce::FileBrowserComponent browser;
    TarselNewFolderComponent dialog;
};

TEST (NewFolderComponent, CreatesTheFolderOrTellsWhyNot)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    // "Taken" and "a file" exist before every case, for the two name-clash cases.
    const auto root = home.documents().getChildFile ("Presets");
    root.getChildFile ("Taken").createDirectory();
    root.getChildFile ("a file").replaceWithText ("x");

    struct FolderCase
    {
        const char* name;
        juce::String typed;
        juce::String created;   // empty: nothing may be created
        juce::String message;   // empty: no alert
        bool dialogStaysOpen;
    };
    const juce::String exists = "The folder name already exist! Try different name.";
    const juce::String longName = juce::String::repeatedString ("n", 150) + ".set";
    // 128 characters of three bytes each: more than a file system takes in one name
    const juce::String tooManyBytes = juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 128);
    // Only the cases that name a folder to create expect the prompt to close. Every refused name
    // keeps it open behind a warning alert.
    const FolderCase cases[] {
        { "plain name", "Fingerstyle", "Fingerstyle", {}, false },
        { "characters every system takes", "Slap & Pop #1, v2; @home ^", "Slap & Pop #1, v2; @home ^", {}, false },
        { "a long name, as typed", longName, longName, {}, false },
        { "forbidden characters are refused, not removed", "Slap/Pop: #1", {}, PresetLibrary::nameProblem ("Slap/Pop: #1"), true },
        { "a name that climbs out", "..", {}, PresetLibrary::nameProblem (".."), true },
        { "a trailing space", "Live ", {}, PresetLibrary::nameProblem ("Live "), true },
        { "a device name", "aux", {}, PresetLibrary::nameProblem ("aux"), true },
        { "too many bytes for a file system", tooManyBytes, {}, PresetLibrary::nameProblem (tooManyBytes), true },
        { "an existing folder", "Taken", {}, exists, true },
        { "an existing file", "a file", {}, exists, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Makes sure the root exists for each case. The folder made in a passing case is deleted
        // at the end of that case.
        root.createDirectory();
        // Counted before each case. Each passing case deletes what it made, so the count is the
        // same every round.
        const auto before = root.findChildFiles (juce::File::findFilesAndDirectories, false).size();
        // A fresh stage per case, so the prompt, its alert and the modal stack start new. It is
        // destroyed at the end of the iteration.
        NewFolderStage s (root);
        s.typeAndClickOk (c.typed);

        EXPECT_EQ (s.dialog.isVisible(), c.dialogStaysOpen);
        EXPECT_EQ (s.dialog.getAlert().isVisible(), c.message.isNotEmpty());
        if (c.message.isNotEmpty())
        {
            EXPECT_EQ (s.dialog.getAlert().getMessage(), c.message);
            testing::keepPictureForReview (s.dialog, juce::String ("new-folder ") + c.name);
            EXPECT_EQ (s.dialog.getAlert().getIconNumber(), TarselAlertComponent::warningIcon);
            EXPECT_FALSE (s.dialog.getAlert().getCancelButton().isVisible());
        }
        if (c.created.isNotEmpty())
        {
            EXPECT_TRUE (root.getChildFile (c.created).isDirectory());
            // Exactly one new entry: the named folder and nothing else.
            EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, false).size(), before + 1);
            EXPECT_TRUE (s.panel.isCurrentlyModal (true)) << "the browser is modal again after the dialog closed";
            root.getChildFile (c.created).deleteRecursively();
        }
        else
        {
            // No new entry of any kind for a refused name.
            EXPECT_EQ (root.findChildFiles (juce::File::findFilesAndDirectories, false).size(), before);
            // A name with a slash could create a "Slap" folder with the rest nested inside, so its
            // absence shows the name was refused whole.
            EXPECT_FALSE (root.getChildFile ("Slap").exists());
        }
    }
}

TEST (NewFolderComponent, MakesNoFolderWhoseRealPlaceIsOutsideItsAllowedRoot)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    const auto root = home.documents().getChildFile ("Presets");
    // Outside the documents tree, so a link to it from inside the root leads out of the root.
    const auto elsewhere = home.folder().getChildFile ("elsewhere");
    root.createDirectory();
    elsewhere.createDirectory();
    const auto link = root.getChildFile ("Linked");
    // true lets an existing item at the link's place be replaced.
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    NewFolderStage s (link); // the browser shows the linked folder, which looks as if inside
    // The new folder's real place, after the link is followed, is checked against this root.
    s.dialog.setAllowedRoot (root);
    s.typeAndClickOk ("Escaped");
    ASSERT_TRUE (s.dialog.getAlert().isVisible());
    // The message names the path as the browser shows it, through the link, not the place the link
    // resolves to.
    EXPECT_EQ (s.dialog.getAlert().getMessage(), PresetLibrary::outsideLibraryMessage (link.getChildFile ("Escaped").getFullPathName()));
    EXPECT_FALSE (elsewhere.getChildFile ("Escaped").exists());
    // The alert is closed before the next try, so the next OK click reaches the prompt.
    s.stage.clickOn (s.dialog.getAlert().getOkButton());

    // Rooted at the real folder, the same name lies inside the root, so it is made and no alert
    // shows.
    s.browser.setRoot (root); // inside it, the same name is made
    s.typeAndClickOk ("Escaped");
    EXPECT_FALSE (s.dialog.getAlert().isVisible());
    EXPECT_TRUE (root.getChildFile ("Escaped").isDirectory());
}

TEST (NewFolderComponent, AnAlertInsideTheDialogLeavesTheDialogModalAfterwards)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    const auto root = home.documents().getChildFile ("Presets");
    root.getChildFile ("Taken").createDirectory();
    NewFolderStage s (root);
    ASSERT_TRUE (s.dialog.isCurrentlyModal (true));
    // The browser panel left the modal stack when the prompt was shown with suspend on.
    EXPECT_FALSE (s.panel.isCurrentlyModal (false)) << "the browser panel is suspended while the prompt shows";

    s.typeAndClickOk ("Taken");
    ASSERT_TRUE (s.dialog.getAlert().isVisible());
    EXPECT_TRUE (s.dialog.getAlert().isCurrentlyModal (true));
    // While the alert shows, the prompt is not modal anywhere in the stack.
    EXPECT_FALSE (s.dialog.isCurrentlyModal (false)) << "the alert takes the prompt's modal state";
    EXPECT_TRUE (s.dialog.isVisible());

    s.stage.clickOn (s.dialog.getAlert().getOkButton());
    EXPECT_FALSE (s.dialog.getAlert().isVisible());
    EXPECT_TRUE (s.dialog.isVisible());
    EXPECT_TRUE (s.dialog.isCurrentlyModal (true)) << "the prompt is modal again after its alert closed";
    // The prompt keeps the refused text, so the user can edit it.
    EXPECT_EQ (s.dialog.getTextEditor().getText(), "Taken") << "the typed name stays for another try";

    s.stage.clickOn (s.dialog.getCancelButton());
    EXPECT_FALSE (s.dialog.isVisible());
    EXPECT_TRUE (s.panel.isCurrentlyModal (true)) << "the browser is modal again after the prompt closed";
    // Only the browser panel is left in the modal stack.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
}

TEST (NewFolderComponent, AReadOnlyFolderGivesTheFailedMessage)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    auto root = home.documents().getChildFile ("Locked");
    root.createDirectory();
    // 0555 allows reading and listing but not writing for anyone the mode binds.
    chmod (root.getFullPathName().toRawUTF8(), 0555);
    // The probe shows whether the mode really blocks new folders. A privileged user can create it
    // anyway.
    const bool permissionsHold = ! root.getChildFile ("probe").createDirectory().wasOk();
    // Removes the probe if it was made; otherwise there is nothing to remove.
    root.getChildFile ("probe").deleteFile();
    if (! permissionsHold)
    {
        // the privileged (as in CI) may write anywhere the mode forbids; a kernel file
        // system that refuses new folders to everyone stands in for the read-only folder
        root = juce::File ("/sys");
        // Skips when /sys is missing or takes a new folder, since then no folder here can show the
        // failure.
        if (! root.isDirectory() || root.getChildFile ("probe").createDirectory().wasOk())
            GTEST_SKIP() << "no folder here refuses a new folder";
    }

    {
        // A block of its own, so the stage is destroyed before the folder's mode is changed back.
        NewFolderStage s (root);
        s.typeAndClickOk ("Riffs");
        EXPECT_TRUE (s.dialog.getAlert().isVisible());
        EXPECT_EQ (s.dialog.getAlert().getMessage(), "Couldn't create the folder! Try different name.");
        EXPECT_FALSE (root.getChildFile ("Riffs").exists());
        EXPECT_TRUE (s.dialog.isVisible());
    }
    // The folder's path is rebuilt here because root may now be /sys. Giving write permission back
    // lets the TemporaryHome destructor delete the folder.
    chmod (home.documents().getChildFile ("Locked").getFullPathName().toRawUTF8(), 0755);
}

TEST (NewFolderComponent, OkStaysDisabledWhileEmptyAndReturnAndEscapeClickTheButtons)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    const auto root = home.documents().getChildFile ("Presets");
    root.createDirectory();
    NewFolderStage s (root);
    auto& editor = s.dialog.getTextEditor();
    auto& ok = s.dialog.getOkButton();

    EXPECT_EQ (s.dialog.getPrompt().getText(), "Please enter the name of the new folder:");
    EXPECT_TRUE (s.dialog.getPrompt().isShowing());
    EXPECT_EQ (s.dialog.getPrompt().getBounds(), juce::Rectangle<int> (0, 40, 486, 60)) << "a fifth down, three tenths high";
    EXPECT_FALSE (ok.isEnabled()) << "nothing typed yet";
    // A disabled OK is drawn at half opacity.
    EXPECT_NEAR (ok.getAlpha(), 0.5f, 0.01f) << "half opacity";

    // Return on an empty field clicks a disabled OK: nothing happens
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Gives a possible click on the disabled OK time to act before the checks.
    pump (60);
    EXPECT_TRUE (s.dialog.isVisible());
    EXPECT_TRUE (root.findChildFiles (juce::File::findDirectories, false).isEmpty());

    for (const char* key : { "R", "o", "o", "t", "s" })
        editor.keyPressed (juce::KeyPress (key[0], {}, static_cast<juce::juce_wchar> (key[0])));
    EXPECT_EQ (editor.getText(), "Roots");
    // OK enables only on the watch's next tick, not on the key press itself.
    waitForOkButton (ok, true);
    EXPECT_TRUE (ok.isEnabled()) << "the 200 ms watch enabled OK";
    EXPECT_NEAR (ok.getAlpha(), 1.0f, 0.01f);

    // true sends the change message, so the watch sees the empty field.
    editor.setText ({}, true);
    waitForOkButton (ok, false);
    EXPECT_FALSE (ok.isEnabled()) << "disabled again once the field is empty";

    // Escape clicks CANCEL: closed, nothing created
    editor.setText ("Never made", true);
    // Escape clicks CANCEL, which closes the prompt and hands modality back to the panel.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (60);
    EXPECT_FALSE (s.dialog.isVisible());
    EXPECT_FALSE (s.dialog.isCurrentlyModal (false));
    EXPECT_TRUE (s.panel.isCurrentlyModal (true));
    EXPECT_TRUE (root.findChildFiles (juce::File::findDirectories, false).isEmpty());

    // shown again, the old text is selected, so typing replaces it; Return clicks OK
    s.dialog.show();
    // The old text "Never made" is selected when the prompt shows again, so one key press replaces
    // all of it.
    editor.keyPressed (juce::KeyPress ('B', {}, 'B'));
    EXPECT_EQ (editor.getText(), "B");
    waitForOkButton (ok, true);
    // Sent only after the watch enabled OK, so Return clicks an enabled button and the folder "B"
    // is made.
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (60);
    EXPECT_TRUE (root.getChildFile ("B").isDirectory());
    EXPECT_FALSE (s.dialog.isVisible());
}

//==============================================================================
// The about box

TEST (SplashScreen, ShowsTheVersionLineAndClosesByItsButton)
{
    REQUIRE_DISPLAY();
    EditorStage stage;
    TarselSplashScreen about;
    // Placed within the 800 x 600 stage and away from windowButton's corner.
    about.setTopLeftPosition (170, 34);
    stage.addChildComponent (about);
    stage.putOnScreen();
    // addChildComponent leaves it hidden until show is called.
    EXPECT_FALSE (about.isVisible()) << "hidden until the logo is clicked";
    EXPECT_EQ (about.getWidth(), 460);
    EXPECT_EQ (about.getHeight(), 532);

    EXPECT_EQ (TarselSplashScreen::versionLine(), "1.0.8 (64bit)");
    // The version line is handed to the dialog by the caller; the dialog does not read it itself.
    about.setVersionText (TarselSplashScreen::versionLine());
    about.show();
    EXPECT_TRUE (about.isVisible());
    EXPECT_TRUE (about.isCurrentlyModal (true));
    EXPECT_EQ (about.getVersionText(), "1.0.8 (64bit)");

    // The click lands behind the modal dialog. This stage has had no click before, so the count
    // stays 0.
    stage.clickOn (stage.windowButton);
    EXPECT_EQ (stage.counter.clicks, 0);
    stage.clickOn (about.getCloseButton());
    EXPECT_FALSE (about.isVisible());
    EXPECT_FALSE (about.isCurrentlyModal (false));
}

TEST (SplashScreen, ItsPartsDoNotOverlapAndTheVersionIsCentred)
{
    TarselSplashScreen about;
    const auto background = pictures::loadPicture (pictures::Picture::aboutBackground, 1);
    // The background and the dialog are the same size, so pixel coordinates in the picture are
    // dialog coordinates.
    ASSERT_EQ (background.getBounds(), about.getLocalBounds());

    // nothing of the picture's lettering lies under the close button: light pixels there
    // would be the word mark the button covers
    const auto button = about.getCloseButton().getBounds();
    // A pixel counts as lettering only when all three channels pass their thresholds.
    int lettering = 0;
    for (int y = button.getY(); y < button.getBottom(); ++y)
        for (int x = button.getX(); x < button.getRight(); ++x)
        {
            const auto p = background.getPixelAt (x, y);
            lettering += p.getRed() > 140 && p.getGreen() > 130 && p.getBlue() > 100 ? 1 : 0;
        }
    EXPECT_EQ (lettering, 0) << "lettering under the close button at " << button.toString();

    // the version line's pixels: what changes when the text is set
    about.setVisible (true);
    // Snapshots before and after the text is set. The pixels that differ are the version line's
    // ink.
    const auto without = about.createComponentSnapshot (about.getLocalBounds());
    about.setVersionText (TarselSplashScreen::versionLine());
    const auto with = about.createComponentSnapshot (about.getLocalBounds());
    juce::Rectangle<int> text;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (text.isEmpty());
    // a pixel of rounding either way, as the text's width is odd or even
    EXPECT_NEAR (text.getCentreX(), about.getWidth() / 2, 1) << text.toString();
    // The version line must not reach into the close button.
    EXPECT_FALSE (text.intersects (button));
}

//==============================================================================
// The option menu's own entries

struct RecordingOpener
{
    // Every target handed to the opener, in order.
    juce::StringArray opened;
    /** Whether an application takes what is opened. */
    bool answer = true;
    // The lambda captures this, so the RecordingOpener must outlive every call of it. It answers
    // at once, inside the call, with answer.
    SystemOpener get()
    {
        return [this] (const juce::String& target, OpenVerdict verdict) {
            opened.add (target);
            verdict (answer);
        };
    }
};

TEST (OptionMenuEntries, TheManualIsLookedForInTheDocumentsFolderTheDesktopNames)
{
    TemporaryHome home;
    // Built from the temporary home and the "Docs Folder" name written to user-dirs.dirs.
    const auto expected = home.folder().getFullPathName() + "/Docs Folder/Tarsel/User Manuals/HalvorinBassAmp Manual.pdf";
    EXPECT_EQ (userManualFile().getFullPathName(), expected);
}

TEST (OptionMenuEntries, AMissingManualShowsTheSadFaceWithTheFullPath)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    EditorStage stage;
    TarselAlertComponent alert;
    stage.addChildComponent (alert);
    stage.putOnScreen();
    RecordingOpener opener;

    // The third argument is a file that does not exist. The alert still names the Documents path,
    // so that is the path the message is built on.
    openUserManual (alert, opener.get(), home.folder().getChildFile ("no install/HalvorinBassAmp Manual.pdf"));

    // Nothing is handed to the opener when no manual file is found.
    EXPECT_TRUE (opener.opened.isEmpty());
    ASSERT_TRUE (alert.isVisible());
    EXPECT_TRUE (alert.isCurrentlyModal (true));
    EXPECT_EQ (alert.getMessage(), "User manual on: \"" + home.folder().getFullPathName()
                                       + "/Docs Folder/Tarsel/User Manuals/HalvorinBassAmp Manual.pdf\" not available.");
    EXPECT_EQ (alert.getIconNumber(), TarselAlertComponent::sadIcon);
    EXPECT_FALSE (alert.getCancelButton().isVisible()) << "one button";
    alert.close();
}

TEST (OptionMenuEntries, AnInstalledManualIsHandedToTheOpener)
{
    TemporaryHome home;
    TarselAlertComponent alert;
    // a system install below a prefix of its own: the plug-in module and the manual
    const auto prefix = home.folder().getChildFile ("prefix");
    // Two paths up to the prefix, one from a vst3 bundle's module and one from a bin folder, both
    // lead to the same share/doc file.
    const auto module = prefix.getChildFile ("lib/vst3/HalvorinBassAmp.vst3/Contents/x86_64-linux/HalvorinBassAmp.so");
    const auto installed = prefix.getChildFile ("share/doc/HalvorinBassAmp/HalvorinBassAmp Manual.pdf");
    EXPECT_EQ (installedManualFileFor (module), installed);
    EXPECT_EQ (installedManualFileFor (prefix.getChildFile ("bin/HalvorinBassAmp")), installed);
    // A file that does not sit in either layout gives an empty File.
    EXPECT_EQ (installedManualFileFor (home.folder().getChildFile ("plugin.so")), juce::File()) << "not in an install";

    // create() makes the file together with its missing parent folders.
    installed.create();
    {
        RecordingOpener opener;
        openUserManual (alert, opener.get(), installedManualFileFor (module));
        // With no Documents copy, the installed copy found through the module is opened.
        EXPECT_EQ (opener.opened, juce::StringArray (installed.getFullPathName())) << "the installed copy when Documents has none";
        EXPECT_FALSE (alert.isVisible());
    }

    const auto documentsCopy = home.documents().getChildFile ("Tarsel/User Manuals/HalvorinBassAmp Manual.pdf");
    documentsCopy.create();
    {
        RecordingOpener opener;
        // Now a Documents copy exists and wins over the installed one passed in.
        openUserManual (alert, opener.get(), installed);
        EXPECT_EQ (opener.opened, juce::StringArray (documentsCopy.getFullPathName())) << "the Documents copy comes first";
        EXPECT_FALSE (alert.isVisible());
    }
    {
        RecordingOpener opener;
        // Without a fallback argument, the Documents copy is opened.
        openUserManual (alert, opener.get());
        EXPECT_EQ (opener.opened, juce::StringArray (documentsCopy.getFullPathName()));
    }
}

TEST (OptionMenuEntries, TheWebsiteEntryOpensTheMakersAddress)
{
    TarselAlertComponent alert;
    RecordingOpener opener;
    openMakerWebsite (alert, opener.get());
    EXPECT_EQ (opener.opened, juce::StringArray (juce::String (HALVORIN_MAKER_WEBSITE)));
    EXPECT_TRUE (opener.opened[0].startsWith ("https://"));
    // The opener answered true, so no alert is shown.
    EXPECT_FALSE (alert.isVisible()) << "a browser took it: nothing to say";
}

TEST (OptionMenuEntries, WhenNoApplicationOpensItTheWindowGivesThePathOrAddressAndCopiesIt)
{
    REQUIRE_DISPLAY();
    TemporaryHome home;
    EditorStage stage;
    TarselAlertComponent alert;
    alert.setTopLeftPosition (157, 130);
    stage.addChildComponent (alert);
    stage.putOnScreen();
    const auto manual = home.documents().getChildFile ("Tarsel/User Manuals/HalvorinBassAmp Manual.pdf");
    ASSERT_TRUE (manual.create().wasOk());

    struct EntryCase
    {
        const char* name;
        std::function<void (const SystemOpener&)> choose;
        juce::String expectedMessage, expectedClipboard;
    };
    const EntryCase cases[] {
        { "User Manual, no PDF viewer", [&alert] (const SystemOpener& open) { openUserManual (alert, open, {}); },
          "No application opened the user manual. It is here (the path is on the clipboard):\n\"" + manual.getFullPathName() + "\"",
          manual.getFullPathName() },
        { "Tarsel Website, no browser", [&alert] (const SystemOpener& open) { openMakerWebsite (alert, open); },
          "No web browser opened the Tarsel website. Its address (now on the clipboard):\n" + juce::String (HALVORIN_MAKER_WEBSITE),
          HALVORIN_MAKER_WEBSITE },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Something else is put on the clipboard first, so a matching text afterwards shows that
        // the alert's path or address was copied.
        juce::SystemClipboard::copyTextToClipboard ("something else");
        RecordingOpener opener;
        // Every opening attempt in this loop reports that no application took it.
        opener.answer = false;
        c.choose (opener.get());

        // Exactly one attempt. Nothing is retried after the refusal.
        ASSERT_EQ (opener.opened.size(), 1);
        ASSERT_TRUE (alert.isVisible());
        EXPECT_TRUE (alert.isCurrentlyModal (true));
        EXPECT_EQ (alert.getMessage(), c.expectedMessage);
        EXPECT_EQ (alert.getIconNumber(), TarselAlertComponent::sadIcon);
        EXPECT_FALSE (alert.getCancelButton().isVisible());
        EXPECT_TRUE (alert.getMessageText().getLayout().fits);
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.expectedClipboard);
        testing::keepPictureForReview (alert, juce::String ("not-opened ") + c.name);
        alert.close();
    }
}

TEST (OptionMenuEntries, TheDefaultOpenerRefusesWhatIsNeitherAnAddressNorAFullPath)
{
    // A name without a folder, an empty string and an ftp address are each refused at once, before
    // anything is started.
    const auto open = defaultSystemOpener();
    for (const juce::String target : { "HalvorinBassAmp Manual.pdf", "", "ftp://example.com" })
    {
        std::optional<bool> verdict;
        open (target, [&verdict] (bool opened) { verdict = opened; });
        // The verdict must come inside the call, since no message loop runs here.
        ASSERT_TRUE (verdict.has_value()) << target << ": told at once";
        EXPECT_FALSE (*verdict) << target;
    }
}

/** A stand-in for the desktop's opener, first on the search path while it lives: it
    records how many arguments it got and the first, then ends with the given code. A
    stand-in for the system's browser ends the same way, so no real one ever starts. */
class FakeDesktopOpener
{
public:
    // The record sits next to the bin folder that the scripts are written into.
    FakeDesktopOpener (const juce::File& folder, int exitCode) : record (folder.getChildFile ("opened.txt"))
    {
        const auto bin = folder.getChildFile ("bin");
        bin.createDirectory();
        const auto exitLine = "exit " + juce::String (exitCode) + "\n";
        // The script writes "$#|$1" to a .part file and then renames it, so a reader sees no
        // record or a whole one. "$#" is the argument count, which shows whether the path came in
        // as one argument.
        writeScript (bin.getChildFile ("xdg-open"), "printf '%s|%s\\n' \"$#\" \"$1\" > \"" + record.getFullPathName() + ".part\"\n"
                                                    "mv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n" + exitLine);
        // Ends with the same exit code, so a fall-back to this name starts no real browser.
        writeScript (bin.getChildFile ("x-www-browser"), exitLine);
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        // The fake's folder comes first, so its xdg-open is found before any installed one. The
        // system folders keep sh, printf and mv available.
        setenv ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);
    }
    // Puts back PATH as it was when this object was built.
    ~FakeDesktopOpener() { setenv ("PATH", oldPath.toRawUTF8(), 1); }

    static void writeScript (const juce::File& file, const juce::String& body)
    {
        // false, false: no Unicode conversion and no header bytes, so the first bytes are "#!".
        // The line ends are "\n", which sh needs.
        file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n"); // a script: no carriage returns
        // 0755 makes the script runnable, which xdg-open must be to be found on PATH.
        chmod (file.getFullPathName().toRawUTF8(), 0755);
    }

    const juce::File record;

private:
    juce::String oldPath;
};

/** Runs the message loop until the verdict comes, for at most a few seconds. */
std::optional<bool> openAndWait (const SystemOpener& open, const juce::String& target)
{
    // The verdict may come later on the message thread, so the loop pumps in 20 ms steps for up to
    // about 5000 ms.
    std::optional<bool> verdict;
    open (target, [&verdict] (bool opened) { verdict = opened; });
    for (int waited = 0; waited < 5000 && ! verdict.has_value(); waited += 20)
        pump (20);
    // An empty optional means no verdict came in time.
    return verdict;
}

TEST (OptionMenuEntries, TheDefaultOpenerHandsTheDocumentToTheDesktopAsOneArgumentNeverAsCode)
{
    TemporaryHome home;
    // The marker exists only if something in the path, or the document itself, ran as a command.
    const auto marker = home.folder().getChildFile ("injected");
    FakeDesktopOpener desktop (home.folder(), 0);

    // a manual with spaces, quotes and shell syntax in its path, executable as on a shared drive
    const auto manual = home.documents().getChildFile ("It's \"$(touch " + marker.getFullPathName() + ")\"/HalvorinBassAmp Manual.pdf");
    manual.getParentDirectory().createDirectory();
    // The manual is a runnable script that would create the marker, so running it instead of
    // opening it would show.
    ASSERT_TRUE (manual.replaceWithText ("#!/bin/sh\ntouch " + marker.getFullPathName() + "\n", false, false, "\n"));
    chmod (manual.getFullPathName().toRawUTF8(), 0755);

    const auto verdict = openAndWait (defaultSystemOpener(), manual.getFullPathName());
    ASSERT_TRUE (verdict.has_value()) << "no verdict";
    EXPECT_TRUE (*verdict) << "the opener ended well";
    ASSERT_TRUE (desktop.record.existsAsFile()) << "the opener was never started";
    // "1|" followed by the full path: exactly one argument, carrying the whole path unchanged.
    EXPECT_EQ (desktop.record.loadFileAsString(), "1|" + manual.getFullPathName() + "\n");
    EXPECT_FALSE (marker.exists()) << "nothing in the path, nor the document itself, ran as a command";
}

TEST (OptionMenuEntries, TheDefaultOpenerSaysWhenNothingOpenedItOrItIsStillBusy)
{
    TemporaryHome home;
    const auto manual = home.documents().getChildFile ("HalvorinBassAmp Manual.pdf");
    manual.create();
    // The address is checked the same way as the manual's path, against each exit code below.
    const juce::String address = HALVORIN_MAKER_WEBSITE;

    struct OpenerCase
    {
        const char* name;
        int exitCode;
        bool expectedOpened;
    };
    // xdg-open's own codes: 3 no tool found to open it, 4 the action failed
    const OpenerCase cases[] { { "no application", 3, false }, { "the application failed", 4, false }, { "opened", 0, true } };
    for (const auto& c : cases)
    {
        for (const auto& target : { manual.getFullPathName(), address })
        {
            SCOPED_TRACE (juce::String (c.name) + ": " + target);
            // A new fake per target. Its destructor puts PATH back at the end of the iteration.
            FakeDesktopOpener desktop (home.folder(), c.exitCode);
            const auto verdict = openAndWait (defaultSystemOpener(), target);
            ASSERT_TRUE (verdict.has_value());
            EXPECT_EQ (*verdict, c.expectedOpened);
            EXPECT_EQ (desktop.record.loadFileAsString(), "1|" + target + "\n");
            // Deleted so the next fake's record starts fresh.
            desktop.record.deleteFile();
        }
    }

    // no opener at all on the path
    {
        const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        // PATH points to a folder that does not exist, so no opener can be found.
        setenv ("PATH", home.folder().getChildFile ("empty").getFullPathName().toRawUTF8(), 1);
        const auto verdict = openAndWait (defaultSystemOpener(), address);
        // PATH is put back before the checks, since a failed ASSERT would leave the test at once.
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        ASSERT_TRUE (verdict.has_value());
        EXPECT_FALSE (*verdict);
    }

    // an opener that waits on the application it started: opened, once the short
    // verdict time is up, while the opener still runs
    {
        // Its xdg-open sleeps 2 s before marking its end, so it is still running when the verdict
        // comes.
        const auto bin = home.folder().getChildFile ("slow");
        const auto ended = home.folder().getChildFile ("ended");
        bin.createDirectory();
        FakeDesktopOpener::writeScript (bin.getChildFile ("xdg-open"), "sleep 2\ntouch \"" + ended.getFullPathName() + "\"\n");
        const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (bin.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);
        // 300 ms is the verdict time: an opener still running then counts as opened.
        const auto verdict = openAndWait (defaultSystemOpener (300), manual.getFullPathName());
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        ASSERT_TRUE (verdict.has_value());
        EXPECT_TRUE (*verdict);
        // The end marker is still missing, so the verdict came before the script finished.
        EXPECT_FALSE (ended.exists()) << "the verdict did not wait for the application";
    }
}

} // namespace
} // namespace halvorin
