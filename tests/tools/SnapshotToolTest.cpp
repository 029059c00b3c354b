// halvorin-snapshot as a user runs it: the picture it writes at each scale, the
// command-line settings it shows, and the clear refusals of a bad command line.

#include "editor/EditorPictures.h"
#include "tests/host/ExpectedEditorPixels.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{
// The result of one run. exitCode stays -1 when the process could not be started, so a test that
// expects 0, 1 or 2 fails instead of passing.
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Runs the tool at the build-given path with the arguments appended. It reads the combined output
// first, then waits up to 60 seconds before taking the exit code.
ToolRun runSnapshot (const juce::StringArray& arguments)
{
    juce::StringArray command { HALVORIN_SNAPSHOT_PATH };
    command.addArray (arguments);
    juce::ChildProcess child;
    ToolRun run;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Reads until the child's output ends, which drains the pipe before the wait below.
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (child.getExitCode());
    return run;
}

class SnapshotTool : public ::testing::Test
{
protected:
    // Each test gets its own folder, and it is deleted with everything in it afterwards.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const char* name) const { return folder.getChildFile (name); }

    /** Runs the tool into a file of the folder and decodes what it wrote. */
    juce::Image snapshot (const char* name, juce::StringArray arguments)
    {
        // "-o" and the path go ahead of the caller's options, so every picture lands in this
        // test's folder. A nonzero exit is reported with the tool's output. If nothing was
        // written, the decoded image is invalid, and callers check that.
        arguments.insert (0, "-o");
        arguments.insert (1, file (name).getFullPathName());
        const auto run = runSnapshot (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (file (name));
    }

    const juce::File folder { juce::File::createTempFile ("snapshot-tool") };
};

// Counts the distinct ARGB values over every pixel, as a rough sign that something was drawn.
int distinctColours (const juce::Image& picture)
{
    std::set<juce::uint32> colours;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            colours.insert (pixels.getPixelColour (x, y).getARGB());
    return static_cast<int> (colours.size());
}

/** The largest difference of one colour channel between a region of a picture and an expected image. */
int largestDifference (const juce::Image& picture, juce::Rectangle<int> region, const juce::Image& expected)
{
    // The expected image is read from 0,0 while the picture is read at the region's offset, so
    // expected must be at least the region's size. Alpha is ignored. Example: (10,20,30) against
    // (12,20,25) gives 5.
    int largest = 0;
    for (int y = 0; y < region.getHeight(); ++y)
        for (int x = 0; x < region.getWidth(); ++x)
        {
            const auto a = picture.getPixelAt (region.getX() + x, region.getY() + y);
            const auto b = expected.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                  std::abs (a.getBlue() - b.getBlue()) });
        }
    return largest;
}

// Compares the same absolute coordinates in both images and stops at the first differing pixel. An
// empty region gives false.
bool regionsDiffer (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
{
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}
} // namespace

TEST_F (SnapshotTool, DrawsTheWholeWindowAtEachScaleAndNotBlank)
{
    // the window is the background picture's size at 100 %
    const auto& background = halvorin::pictures::pictureTable[static_cast<size_t> (halvorin::pictures::Picture::background)];
    // These are the tool's allowed scales. A size is the background size times the scale, rounded:
    // a width of 801 at 0.75 is 600.75, expected as 601.
    for (const auto scale : { "0.75", "1", "1.25", "1.5", "2" })
    {
        SCOPED_TRACE (std::string ("scale ") + scale);
        const auto picture = snapshot ("window.png", { "--scale", scale });
        ASSERT_TRUE (picture.isValid());
        // The scale text is parsed back to a number so it can be used in the size checks.
        const double factor = juce::String (scale).getDoubleValue();
        EXPECT_EQ (picture.getWidth(), juce::roundToInt (background.width * factor));
        EXPECT_EQ (picture.getHeight(), juce::roundToInt (background.height * factor));
        // a blank or single-colour drawing has a handful of colours at most; text and pictures have many
        EXPECT_GE (distinctColours (picture), 64);
    }
}

TEST_F (SnapshotTool, ShowsAKnobSetOnTheCommandLineInTheFrameItsPictureHasForTheValue)
{
    // The knob's area at the default scale, which is the scale all three snapshots here use.
    const juce::Rectangle<int> knob { 120, 113, 34, 34 };
    const auto low = snapshot ("low.png", { "--set", "ampGain=0" });
    const auto high = snapshot ("high.png", { "--set", "ampGain=1" });
    // The preset is loaded and then ampGain=0 is applied, so inside the knob this picture must
    // match low.
    const auto preset = snapshot ("preset.png", { "--preset", juce::String (HALVORIN_FACTORY_PRESETS) + "/Classic Jbass.zelp",
                                                  "--set", "ampGain=0" });
    ASSERT_TRUE (low.isValid() && high.isValid() && preset.isValid());
    // The two extremes must look different, and each must match, with a largest difference of 0,
    // the ampGainKnob picture drawn at that value over the background.
    EXPECT_TRUE (regionsDiffer (low, high, knob));
    EXPECT_EQ (largestDifference (low, knob, halvorin::test::expectedControlOverBackground (halvorin::pictures::Picture::ampGainKnob, knob, 0.0f)), 0);
    EXPECT_EQ (largestDifference (high, knob, halvorin::test::expectedControlOverBackground (halvorin::pictures::Picture::ampGainKnob, knob, 1.0f)), 0);
    // --set comes after the preset: the knob is where the setting put it
    EXPECT_FALSE (regionsDiffer (low, preset, knob));
}

// --set reads the parameter's own texts as the renderer does: a fader set by its
// decibels and a switch by its name draw as their normalised values do
TEST_F (SnapshotTool, ShowsASettingTypedAsTheParametersOwnText)
{
    // 1 and 1 given as numbers, against "+15 dB" and "Drive" given as texts.
    const auto byNumber = snapshot ("numbers.png", { "--set", "geqLevel62=1", "--set", "ampType=1" });
    const auto byText = snapshot ("texts.png", { "--set", "geqLevel62=+15 dB", "--set", "ampType=Drive" });
    const auto defaults = snapshot ("defaults.png", {});
    ASSERT_TRUE (byNumber.isValid() && byText.isValid() && defaults.isValid());
    // An identical whole picture shows that the texts mean the same normalised values. A
    // difference from the defaults shows that the settings changed the drawing at all.
    EXPECT_FALSE (regionsDiffer (byNumber, byText, byNumber.getBounds()));
    EXPECT_TRUE (regionsDiffer (byNumber, defaults, byNumber.getBounds()));
}

// --tuner opens the panel over the cabinet, after the processor heard the note
TEST_F (SnapshotTool, DrawsTheTunerPanelOpenOverTheCabinet)
{
    const auto defaults = snapshot ("closed.png", {});
    // The tuner is given 41.5 Hz.
    const auto tuning = snapshot ("tuner.png", { "--tuner", "41.5" });
    ASSERT_TRUE (defaults.isValid() && tuning.isValid());
    // The panel's area must change, while the band from y 30 to 180 across the head must stay
    // exactly as it was.
    const juce::Rectangle<int> panel { 200, 332, 400, 230 };
    EXPECT_TRUE (regionsDiffer (defaults, tuning, panel));
    EXPECT_FALSE (regionsDiffer (defaults, tuning, { 0, 30, 800, 150 })) << "the head above stays as it was";
}

TEST_F (SnapshotTool, LoadsAPresetFile)
{
    // Passes when the tool exits 0 and writes a decodable picture.
    const auto picture = snapshot ("preset.png", { "--preset", juce::String (HALVORIN_FACTORY_PRESETS) + "/Deep Dub.zelp" });
    EXPECT_TRUE (picture.isValid());
}

TEST_F (SnapshotTool, RefusesABadCommandLineWithAClearMessageAndWritesNothing)
{
    // A file with the preset extension that holds only text, so it reaches the "not a preset
    // document" refusal.
    const auto notAPreset = file ("not-a-preset.zelp");
    ASSERT_TRUE (notAPreset.replaceWithText ("just text"));
    // Each case holds the arguments, the expected exit code and a fragment the output must
    // contain. In these cases, command-line faults expect 2 and file faults expect 1.
    struct Case { juce::StringArray arguments; int exitCode; const char* message; };
    const Case cases[] {
        { { "--set", "noSuchKnob=0.5" }, 2, "unknown parameter ID 'noSuchKnob'" },
        { { "--set", "ampGain=loud" }, 2, "parameter ampGain wants a value from 0 to 1 or one of its own texts" },
        { { "--set", "ampGain=1.5" }, 2, "ampGain wants a value from 0 to 1 or one of its own texts (halvorin-render --help), not '1.5'" },
        { { "--set", "cabTypeA=Cathedral" }, 2, "not 'Cathedral'" },
        { { "--set", "ampGain" }, 2, "--set wants ID=VALUE" },
        { { "--scale", "3" }, 2, "--scale wants 0.75, 1, 1.25, 1.5 or 2, not '3'" },
        { { "--scale", "1.2x" }, 2, "--scale wants 0.75, 1, 1.25, 1.5 or 2, not '1.2x'" },
        { { "--scale" }, 2, "option --scale needs a value" },
        { { "--tuner", "20" }, 2, "--tuner wants a frequency from 28 to 560 Hz, not '20'" },
        { { "--tuner", "41Hz" }, 2, "--tuner wants a frequency from 28 to 560 Hz, not '41Hz'" },
        { { "--tuner" }, 2, "option --tuner needs a value" },
        { { "--colour", "red" }, 2, "unknown option '--colour'" },
        { { "--preset", file ("missing.zelp").getFullPathName() }, 1, "missing.zelp': no such file" },
        { { "--preset", notAPreset.getFullPathName() }, 1, "not-a-preset.zelp': not a preset document" },
        { { "-o", file ("no-such-folder/window.png").getFullPathName() }, 1, "window.png': its folder does not exist" },
    };
    // All cases share one output path. Because every case must leave it absent, a case that
    // wrongly wrote it would also make later cases fail.
    const auto output = file ("refused.png");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        auto arguments = c.arguments;
        // "-o" goes first, as in snapshot, so the case's own options follow it.
        arguments.insert (0, "-o");
        arguments.insert (1, output.getFullPathName());
        const auto run = runSnapshot (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (output.exists());
    }
}

// A preset that cannot be found makes the run exit 1, and the existing file's text must survive
// byte for byte.
TEST_F (SnapshotTool, AFailedRunLeavesAnOldPictureAsItWas)
{
    const auto output = file ("kept.png");
    ASSERT_TRUE (output.replaceWithText ("an older picture"));
    EXPECT_EQ (runSnapshot ({ "-o", output.getFullPathName(), "--preset", file ("missing.zelp").getFullPathName() }).exitCode, 1);
    EXPECT_EQ (output.loadFileAsString(), "an older picture");
}

int main (int argc, char** argv)
{
    // Sets up JUCE's GUI runtime for the whole test run, before any test decodes images.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
