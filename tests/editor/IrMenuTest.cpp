// The impulse-response menu, its step and unload buttons and the load panel, over a
// scratch folder of WAV files: what is shown, what is assigned, what is refused and
// with which message.

#include "EditorTestSupport.h"
#include "MenuTestRig.h"

#include "plugin/Parameters.h"

namespace halvorin
{
namespace
{

using testing::MenuRig;
using testing::pumpMessages;
using testing::ScratchUser;

/** A small WAV file: a decaying impulse, 16-bit PCM, or float samples of 32 or 64 bits. */
juce::File writeWav (const juce::File& file, int formatTag, int bitsPerSample)
{
    // One channel at 48000 Hz with 64 frames.
    constexpr int frames = 64, channels = 1, rate = 48000;
    // 16 bits give 2 bytes per sample, 32 give 4 and 64 give 8.
    const int bytesPerSample = bitsPerSample / 8;
    juce::MemoryOutputStream data;
    for (int i = 0; i < frames; ++i)
    {
        // Decays from 0.5 by a factor of 0.8 per frame; the first PCM sample is 0.5 × 32767,
        // truncated to 16383.
        const double value = 0.5 * std::pow (0.8, i);
        // Format tag 1 always writes 16-bit shorts; any other tag writes floats when bitsPerSample
        // is 32 and doubles otherwise.
        if (formatTag == 1)
            data.writeShort (static_cast<short> (value * 32767.0));
        else if (bitsPerSample == 32)
            data.writeFloat (static_cast<float> (value));
        else
            data.writeDouble (value);
    }
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of fmt chunk and
    // 8 of data header make 36, plus the samples; 16-bit data of 128 bytes gives 164.
    wav.writeInt (static_cast<int> (36 + data.getDataSize()));
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (static_cast<short> (formatTag));
    wav.writeShort (channels);
    wav.writeInt (rate);
    // Byte rate: 48000 × 1 × 2 = 96000 for 16-bit PCM, 384000 for 64-bit floats.
    wav.writeInt (rate * channels * bytesPerSample);
    wav.writeShort (static_cast<short> (channels * bytesPerSample));
    wav.writeShort (static_cast<short> (bitsPerSample));
    wav.write ("data", 4);
    wav.writeInt (static_cast<int> (data.getDataSize()));
    wav.write (data.getData(), data.getDataSize());
    // Nested folders such as those from fileWithPathLength may not exist yet.
    file.getParentDirectory().createDirectory();
    // A failed write is reported as a failure of the test itself rather than surfacing later as a
    // refused file.
    EXPECT_TRUE (file.replaceWithData (wav.getData(), wav.getDataSize()));
    return file;
}

juce::File writePcmWav (const juce::File& file)
{
    return writeWav (file, 1, 16);
}

// Each test gets a Responses folder holding two 16-bit PCM files a and b, a 32-bit float file c,
// and a text file the menu must leave out.
class IrControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rig is built before any file is written, so its menu starts with nothing assigned.
        rig = std::make_unique<MenuRig>();
        folder = user.documents.getChildFile ("Responses");
        a = writePcmWav (folder.getChildFile ("a.wav"));
        b = writePcmWav (folder.getChildFile ("b.wav"));
        c = writeWav (folder.getChildFile ("c.wav"), 3, 32);
        testing::makeFile (folder, "notes.txt");
    }

    // Destroys the rig and its windows before the scratch user's folders go away.
    void TearDown() override { rig.reset(); }

    // Clears the skip flag and both refresh requests so the checks after a step see only what that
    // step raised.
    void clearRequests()
    {
        rig->skipRefresh = false;
        rig->processor.getRefreshFlags().irPathChanged = false;
        rig->processor.getRefreshFlags().parametersChanged = false;
    }

    /** A file whose full path has exactly the given number of characters. */
    juce::File fileWithPathLength (int characters)
    {
        auto dir = user.documents.getChildFile ("Long");
        const auto name = [] (int n) { return juce::String::repeatedString ("d", n); };
        // Adds 100-character folders while more than 120 characters remain, so no single name
        // grows too long.
        while (characters - dir.getFullPathName().length() > 120)
            dir = dir.getChildFile (name (100));
        // Target 259 with a 141-character folder: 259 − 141 − 1 − 4 = 113 d's, and 141 + 1 + 113 +
        // 4 = 259.
        const int remaining = characters - dir.getFullPathName().length() - 1 - 4; // separator, ".wav"
        const auto file = dir.getChildFile (name (remaining) + ".wav");
        EXPECT_EQ (file.getFullPathName().length(), characters);
        return writePcmWav (file);
    }

    ScratchUser user;
    std::unique_ptr<MenuRig> rig;
    juce::File folder, a, b, c;
};

TEST_F (IrControls, NothingAssignedShowsTheGreyPromptAndTheStepButtonsDoNothing)
{
    auto& menu = rig->irMenu;
    EXPECT_EQ (menu.getText(), "(Load Impulse Response...)");
    EXPECT_EQ (menu.findColour (juce::Label::textColourId), juce::Colour (85, 85, 85));
    EXPECT_TRUE (menu.getCurrentFilePath().isEmpty());

    clearRequests();
    // With nothing assigned, both steps and unload must leave no path, no skip flag, no request
    // and no alert.
    rig->actions.stepIr (+1);
    rig->actions.stepIr (-1);
    rig->actions.unloadIr();
    EXPECT_TRUE (rig->processor.getIrPath().isEmpty());
    EXPECT_FALSE (rig->skipRefresh);
    EXPECT_FALSE (rig->processor.getRefreshFlags().irPathChanged.load());
    EXPECT_FALSE (rig->alert.isVisible());
}

TEST_F (IrControls, TheMenuShowsWhatPlaysWithItsState)
{
    auto& menu = rig->irMenu;
    auto& amp = rig->processor;
    const auto wide = writeWav (folder.getChildFile ("wide.wav"), 3, 64); // the reader refuses 64-bit samples
    const auto gone = folder.getChildFile ("gone.wav");
    // a change of the cabinet switches reaches the menu through the editor's tick
    const auto cabinets = [&amp] (float on) { amp.setParameter (cabOnA, on); amp.setParameter (cabOnB, on); };

    struct Case
    {
        const char* what;
        juce::File file;
        float cabinetOn;
        bool loadFirst;       // let the processor's timer load the file before looking
        juce::String text, state;
        juce::Colour colour;
        const char* tooltipHas;
    };
    // gone.wav is never written, so its case shows the missing state, while wide exists but is
    // refused by the reader.
    const Case cases[] {
        { "a file not yet loaded", b, 0.0f, false, "b", TarselIrMenu::loadingState, TarselIrMenu::loadingColour(), "Loading" },
        { "a loaded file alone", b, 0.0f, true, "b", {}, TarselIrMenu::presentColour(), "" },
        { "a loaded file after the cabinet", b, 1.0f, true, "b", TarselIrMenu::withCabinetState, TarselIrMenu::presentColour(), "built-in cabinet" },
        { "a missing file", gone, 0.0f, true, "gone", TarselIrMenu::missingState, TarselIrMenu::failedColour(), "Not loaded: " },
        { "a refused file", wide, 0.0f, true, "wide", TarselIrMenu::refusedState, TarselIrMenu::failedColour(), "Not loaded: " },
    };
    // Cases run in order and the refused file comes last, so its tooltip is still shown for the
    // check after the loop.
    for (const auto& shown : cases)
    {
        cabinets (shown.cabinetOn);
        amp.setIrPath (shown.file.getFullPathName());
        if (shown.loadFirst)
            amp.finishResponseWork();
        menu.setFilePath (shown.file.getFullPathName());
        EXPECT_EQ (menu.getText(), shown.text) << shown.what;
        EXPECT_EQ (menu.getStateText(), shown.state) << shown.what;
        EXPECT_EQ (menu.findColour (juce::Label::textColourId), shown.colour) << shown.what;
        EXPECT_TRUE (menu.getTooltip().startsWith (shown.file.getFullPathName())) << shown.what << ": " << menu.getTooltip();
        EXPECT_TRUE (menu.getTooltip().contains (shown.tooltipHas)) << shown.what << ": " << menu.getTooltip();
    }
    // the refusal carries the reader's reason, not only the file's name
    EXPECT_GT (menu.getTooltip().fromFirstOccurrenceOf ("Not loaded: ", false, false).length(), 5);

    // Clearing both the processor's path and the menu's returns to the prompt with an empty state
    // text.
    amp.setIrPath ({});
    menu.setFilePath ({});
    EXPECT_EQ (menu.getText(), "(Load Impulse Response...)");
    EXPECT_EQ (menu.findColour (juce::Label::textColourId), TarselIrMenu::missingColour());
    EXPECT_TRUE (menu.getStateText().isEmpty());
    EXPECT_EQ (menu.getTooltip(), TarselIrMenu::promptTooltip);
}

TEST_F (IrControls, ARefusedFileSteppedOntoNeverShowsAsPlayingAndTheNextStepGoesPastIt)
{
    // The name sorts between b and c, so one step forward from b lands on it.
    const auto wide = writeWav (folder.getChildFile ("b2-double.wav"), 3, 64); // between b and c
    rig->processor.setIrPath (b.getFullPathName());
    rig->processor.finishResponseWork(); // b plays
    rig->irMenu.setFilePath (b.getFullPathName());

    clearRequests();
    rig->actions.stepIr (+1);
    ASSERT_TRUE (rig->alert.isVisible());
    EXPECT_EQ (rig->processor.getIrPath(), b.getFullPathName());
    EXPECT_EQ (rig->irMenu.getText(), "b") << "the name is the one that plays";
    EXPECT_NE (rig->irMenu.findColour (juce::Label::textColourId), TarselIrMenu::loadingColour());
    // The next step therefore starts from the refused file rather than from b.
    EXPECT_EQ (rig->irMenu.getCurrentFilePath(), wide.getFullPathName()) << "the step position stays on the refused file";
    rig->alert.close();

    // Stepping from the refused file reaches c, which loads normally and turns the present colour
    // once the processor's work is finished and the menu refreshed.
    rig->actions.stepIr (+1);
    EXPECT_EQ (rig->processor.getIrPath(), c.getFullPathName());
    EXPECT_EQ (rig->irMenu.getText(), "c");
    rig->processor.finishResponseWork();
    rig->irMenu.refreshResponse();
    EXPECT_EQ (rig->irMenu.getText(), "c");
    EXPECT_EQ (rig->irMenu.findColour (juce::Label::textColourId), TarselIrMenu::presentColour());
}

/** A press on a component at its centre, as the mouse would give it. */
void pressOn (juce::Component& c)
{
    // Calls mouseDown directly with a built event at the centre, so no window or peer is needed.
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    c.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::leftButtonModifier,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                   juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, 1, false));
}

TEST_F (IrControls, ThePromptOpensTheLoadPanel)
{
    ASSERT_EQ (rig->irMenu.getText(), "(Load Impulse Response...)");
    pressOn (rig->irMenu);
    EXPECT_TRUE (rig->irBrowser.isVisible());
    // With nothing assigned the panel opens in the user's documents folder.
    EXPECT_EQ (rig->irBrowser.getFileBrowser().getRoot(), user.documents);
    rig->irBrowser.close();

    // so does a name whose folder is gone: an empty list would offer nothing
    const auto lost = user.documents.getChildFile ("Gone/lost.wav");
    rig->processor.setIrPath (lost.getFullPathName());
    rig->irMenu.setFilePath (lost.getFullPathName());
    pressOn (rig->irMenu);
    EXPECT_TRUE (rig->irBrowser.isVisible());
    rig->irBrowser.close();
}

TEST_F (IrControls, StepButtonsWalkTheFolderAndWrapAround)
{
    rig->processor.setIrPath (b.getFullPathName());
    rig->irMenu.setFilePath (b.getFullPathName());

    // From b: forward to c, forward again wraps to a, back wraps to c, back again to b.
    const std::pair<int, juce::File> steps[] = { { +1, c }, { +1, a }, { -1, c }, { -1, b } };
    for (const auto& [direction, expected] : steps)
    {
        clearRequests();
        rig->actions.stepIr (direction);
        EXPECT_EQ (rig->processor.getIrPath(), expected.getFullPathName());
        EXPECT_EQ (rig->irMenu.getText(), expected.getFileNameWithoutExtension());
        EXPECT_TRUE (rig->skipRefresh); // the menu already shows it
        EXPECT_TRUE (rig->processor.getRefreshFlags().irPathChanged.load());
        EXPECT_TRUE (rig->processor.getRefreshFlags().parametersChanged.load());
    }
}

TEST_F (IrControls, ARefusedFileFromTheMenuKeepsTheAssignment)
{
    const auto wide = writeWav (folder.getChildFile ("b2-double.wav"), 3, 64);
    rig->processor.setIrPath (b.getFullPathName());
    rig->irMenu.setFilePath (b.getFullPathName());
    // The menu lists a, b, b2-double and c in that order; the result id is one more than the item
    // index, so id 3 picks the refused file and id 1 picks a.
    ASSERT_EQ (rig->irMenu.getItemPath (2), wide.getFullPathName());

    clearRequests();
    rig->irMenu.handleMenuResult (3); // the listener runs the assignment check
    EXPECT_EQ (rig->processor.getIrPath(), b.getFullPathName());
    EXPECT_EQ (rig->irMenu.getText(), "b") << "the refused file's name is not shown as the one that plays";
    ASSERT_TRUE (rig->alert.isVisible());
    EXPECT_EQ (rig->alert.getMessage(), "Unrecognised *.wav format. Please use another file.");
    EXPECT_FALSE (rig->alert.getCancelButton().isVisible());
    EXPECT_FALSE (rig->skipRefresh);
    EXPECT_FALSE (rig->processor.getRefreshFlags().irPathChanged.load());
    rig->alert.close();

    rig->irMenu.handleMenuResult (1); // a good one is assigned
    EXPECT_EQ (rig->processor.getIrPath(), a.getFullPathName());
    EXPECT_FALSE (rig->alert.isVisible());
}

TEST_F (IrControls, PathsOf260CharactersAreRefusedWithTheirMessages)
{
    // 259 characters are accepted and 260 refused, each checked from the menu and from the panel.
    const auto longest = fileWithPathLength (259);
    const auto tooLong = fileWithPathLength (260);
    rig->processor.setIrPath (a.getFullPathName());

    // from the menu
    rig->irMenu.setFilePath (tooLong.getFullPathName());
    // The menu's chosen path is the too-long one while the processor still plays a.
    rig->actions.irChosenFromMenu();
    EXPECT_EQ (rig->processor.getIrPath(), a.getFullPathName());
    ASSERT_TRUE (rig->alert.isVisible());
    EXPECT_EQ (rig->alert.getMessage(), "The Impulse Response file path is too long, it cannot be loaded.");
    rig->alert.close();

    // from the load panel, which stays open
    auto& browser = rig->irBrowser;
    rig->actions.openIrBrowser();
    browser.getFileBrowser().setRoot (tooLong.getParentDirectory());
    browser.getFileBrowser().setFileName (tooLong.getFileName());
    // The timer tick is what enables the OK button for the selected file.
    browser.timerCallback();
    browser.getOkButton().triggerClick();
    // triggerClick posts the click, so messages must run before its effect is visible.
    pumpMessages();
    EXPECT_EQ (rig->processor.getIrPath(), a.getFullPathName());
    ASSERT_TRUE (browser.getAlert().isVisible());
    EXPECT_EQ (browser.getAlert().getMessage(), "The Impulse Response file path is too long, it won't be loaded.");
    EXPECT_TRUE (browser.isVisible());
    browser.getAlert().close();
    // After its alert closes the panel is still modal, so the user can pick another file.
    EXPECT_TRUE (browser.isCurrentlyModal());

    // one character less is fine
    browser.getFileBrowser().setRoot (longest.getParentDirectory());
    browser.getFileBrowser().setFileName (longest.getFileName());
    // okPressed acts at once, with no message pump.
    browser.okPressed();
    EXPECT_EQ (rig->processor.getIrPath(), longest.getFullPathName());
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (IrControls, TheLoadPanelRefusesA64BitFloatFileAndStaysOpen)
{
    const auto wide = writeWav (folder.getChildFile ("double.wav"), 3, 64);
    rig->processor.setIrPath (a.getFullPathName());
    clearRequests();

    auto& browser = rig->irBrowser;
    rig->actions.openIrBrowser();
    EXPECT_EQ (browser.getFileBrowser().getRoot(), folder); // opens where the assigned file is
    browser.getFileBrowser().setFileName (wide.getFileName());
    // Enables OK because the file exists and has a WAV name, although its contents are refused.
    browser.timerCallback();
    EXPECT_TRUE (browser.getOkButton().isEnabled());
    browser.getOkButton().triggerClick();
    pumpMessages();

    EXPECT_EQ (rig->processor.getIrPath(), a.getFullPathName());
    ASSERT_TRUE (browser.getAlert().isVisible());
    EXPECT_EQ (browser.getAlert().getMessage(), "Unrecognised *.wav format. Please use another file.");
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (rig->skipRefresh);
    browser.getAlert().close();
    browser.close();
}

TEST_F (IrControls, TheLoadPanelAssignsAGoodFileOnceAndHandsOverTheSkipFlag)
{
    const auto capitals = writePcmWav (folder.getChildFile ("LOUD.WAV"));
    auto& browser = rig->irBrowser;

    rig->actions.openIrBrowser();
    EXPECT_EQ (browser.getFileBrowser().getRoot(), user.documents); // nothing assigned yet
    browser.getFileBrowser().setRoot (folder);

    // LOAD only while an existing file is selected
    browser.getFileBrowser().setFileName ({});
    browser.timerCallback();
    EXPECT_FALSE (browser.getOkButton().isEnabled());
    browser.getFileBrowser().setFileName ("nothing.wav");
    browser.timerCallback();
    EXPECT_FALSE (browser.getOkButton().isEnabled());
    browser.getFileBrowser().setFileName ("notes.txt");
    browser.okPressed(); // not a WAV name: nothing happens
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (browser.getAlert().isVisible());

    clearRequests();
    browser.getFileBrowser().setFileName (capitals.getFileName()); // capitals pass the extension check
    browser.timerCallback();
    EXPECT_TRUE (browser.getOkButton().isEnabled());
    browser.getOkButton().triggerClick();
    pumpMessages();
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (rig->processor.getIrPath(), capitals.getFullPathName());
    EXPECT_EQ (rig->irMenu.getText(), "LOUD");
    EXPECT_EQ (rig->irMenu.getStateText(), TarselIrMenu::loadingState);
    // a, b, c and LOUD.WAV make four WAV items with ids 1 to 4; notes.txt is left out, so the next
    // id is 5.
    EXPECT_EQ (rig->irMenu.getNextItemId(), 5); // listed beside the others
    // Only once the processor's work is done does the refreshed menu show the file as loaded.
    rig->processor.finishResponseWork();
    rig->irMenu.refreshResponse();
    EXPECT_EQ (rig->irMenu.findColour (juce::Label::textColourId), juce::Colours::white);
    // The panel was opened through the editor's actions, so it set the editor's skip flag after
    // assigning.
    EXPECT_TRUE (rig->skipRefresh);
    EXPECT_TRUE (rig->processor.getRefreshFlags().irPathChanged.load());

    // the flag was handed over once; a panel shown without it leaves the editor's flag alone
    clearRequests();
    // Shown directly rather than through actions.openIrBrowser, so it has no skip flag to set; it
    // reopens in the folder of the file now assigned.
    browser.show();
    EXPECT_EQ (browser.getFileBrowser().getRoot(), folder);
    browser.getFileBrowser().setFileName (b.getFileName());
    browser.okPressed();
    EXPECT_EQ (rig->processor.getIrPath(), b.getFullPathName());
    EXPECT_FALSE (rig->skipRefresh);
}

TEST_F (IrControls, UnloadClearsTheAssignmentAndShowsThePrompt)
{
    rig->processor.setIrPath (a.getFullPathName());
    rig->irMenu.setFilePath (a.getFullPathName());
    clearRequests();

    // Unload clears the path and raises the IR request, with the skip flag set since the menu
    // already shows the prompt.
    rig->actions.unloadIr();
    EXPECT_TRUE (rig->processor.getIrPath().isEmpty());
    EXPECT_EQ (rig->irMenu.getText(), "(Load Impulse Response...)");
    EXPECT_TRUE (rig->skipRefresh);
    EXPECT_TRUE (rig->processor.getRefreshFlags().irPathChanged.load());

    clearRequests();
    rig->actions.stepIr (+1); // nothing assigned any more
    EXPECT_TRUE (rig->processor.getIrPath().isEmpty());
}

TEST (IrDisplay, ARestoredProjectWhoseResponseIsMissingNamesItWithItsReason)
{
    ScratchUser user;
    const auto missing = user.documents.getChildFile ("Responses/moved away.wav");
    juce::MemoryBlock project;
    {
        HalvorinBassAmpAudioProcessor saved;
        saved.setIrPath (missing.getFullPathName());
        saved.getStateInformation (project);
    }

    testing::EditorRig rig;
    rig.processor.setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    // Without this the restored processor has not yet tried the file and the state would not be
    // missing.
    rig.processor.finishResponseWork(); // tries the file
    auto& editor = rig.open();
    // One tick of the editor carries the processor's response state into the menu.
    editor.timerCallback();

    // The editor names its menu child irMenu_.
    auto& menu = rig.child<TarselIrMenu> ("irMenu_");
    EXPECT_EQ (menu.getText(), "moved away");
    EXPECT_EQ (menu.getStateText(), TarselIrMenu::missingState);
    EXPECT_EQ (menu.findColour (juce::Label::textColourId), TarselIrMenu::failedColour());
    EXPECT_TRUE (menu.getTooltip().startsWith (missing.getFullPathName()));
    EXPECT_TRUE (menu.getTooltip().contains ("Not loaded: ")) << menu.getTooltip();
}

} // namespace
} // namespace halvorin
