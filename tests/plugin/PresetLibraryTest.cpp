// The preset library's folders and files, and the factory presets shipped in
// resources/presets. Every file operation runs below a scratch Documents root.

#include "ProcessorTestSupport.h"
#include "plugin/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

// JUCE's plugin entry point, declared here so the tests build the processor the same way a plugin
// wrapper does.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace halvorin;
using namespace halvorin::test;

namespace
{
// Takes ownership of the factory's processor. The dynamic_cast gives null, and so an empty
// pointer, if the factory returns some other processor type.
std::unique_ptr<HalvorinBassAmpAudioProcessor> makeProcessor()
{
    return std::unique_ptr<HalvorinBassAmpAudioProcessor> (dynamic_cast<HalvorinBassAmpAudioProcessor*> (createPluginFilter()));
}

/** A Documents root of its own for each test, removed afterwards. */
class PresetFiles : public ::testing::Test
{
protected:
    // Removes the scratch root with everything the test put below it, so no test sees another's
    // files.
    void TearDown() override { root.deleteRecursively(); }

    // Writes raw bytes to a file directly below root and returns that file. Tests create root
    // before calling it. It uses EXPECT_TRUE because gtest's ASSERT macros work only in functions
    // returning void.
    juce::File writeBytes (const juce::String& name, const void* data, size_t size)
    {
        const auto file = root.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    }

    // named after the test: CTest runs the tests of this program in parallel processes
    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("halvorin-documents-"
                                                              + juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                                          "", false);
    // Declared after root, so it is initialised from root's already set value.
    const PresetLibrary library { root };
};

// Lists only the .zelp files directly inside the factory folder, not in subfolders. Sorting gives
// every test the same order, so getLast picks the same preset on every run.
juce::Array<juce::File> factoryPresets()
{
    auto files = juce::File (HALVORIN_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.zelp");
    files.sort();
    return files;
}
} // namespace

//==============================================================================
TEST_F (PresetFiles, FoldersLieBelowTheDocumentsRoot)
{
    EXPECT_EQ (library.getPresetFolder(), root.getChildFile ("Tarsel/Presets/HalvorinBassAmp"));
    EXPECT_EQ (library.getManualFile(), root.getChildFile ("Tarsel/User Manuals/HalvorinBassAmp Manual.pdf"));
    // A library built without a root falls back to the user's Documents directory.
    EXPECT_EQ (PresetLibrary().getDocumentsRoot(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    // root is never created in this test, so the three lookups above are pure path arithmetic.
    EXPECT_FALSE (root.exists()); // asking for locations creates nothing
}

TEST_F (PresetFiles, EnsuringThePresetFolderCreatesItWithItsParents)
{
    EXPECT_TRUE (library.ensurePresetFolder());
    EXPECT_TRUE (library.getPresetFolder().isDirectory());
    // A second call on a folder that already exists must still report success.
    EXPECT_TRUE (library.ensurePresetFolder());

    // a file where a folder belongs cannot be turned into one
    const PresetLibrary blocked { root.getChildFile ("blocked") };
    // The blocked library's root is this folder. A plain file named Tarsel then sits where the
    // first folder of the preset path belongs, so ensurePresetFolder has to fail.
    ASSERT_TRUE (root.getChildFile ("blocked").createDirectory());
    ASSERT_TRUE (root.getChildFile ("blocked/Tarsel").replaceWithText ("in the way"));
    EXPECT_FALSE (blocked.ensurePresetFolder());
}

TEST_F (PresetFiles, ReferencesResolveRelativeToTheFolderUnlessTheyAreFullPaths)
{
    const auto folder = library.getPresetFolder();
    // A bare file name is joined to the preset folder.
    EXPECT_EQ (library.resolvePresetReference ("Classic Jbass.zelp"), folder.getChildFile ("Classic Jbass.zelp"));
    EXPECT_EQ (library.resolvePresetReference ("Bass/Deep.zelp"), folder.getChildFile ("Bass").getChildFile ("Deep.zelp"));
    const auto elsewhere = root.getChildFile ("Elsewhere/Deep.zelp");
    // A full path outside the folder is kept as it is, and a full path inside it resolves to the
    // same file (next line).
    EXPECT_EQ (library.resolvePresetReference (elsewhere.getFullPathName()), elsewhere);
    EXPECT_EQ (library.resolvePresetReference (folder.getChildFile ("x.zelp").getFullPathName()), folder.getChildFile ("x.zelp"));

    // referenceFor is the inverse. A file inside the folder becomes a path relative to it, joined
    // with the platform separator, and any other file keeps its full path. Either way the
    // reference resolves back to the same file.
    EXPECT_EQ (library.referenceFor (folder.getChildFile ("Fat.zelp")), "Fat.zelp");
    EXPECT_EQ (library.referenceFor (folder.getChildFile ("Bass").getChildFile ("Deep.zelp")),
               "Bass" + juce::File::getSeparatorString() + "Deep.zelp");
    EXPECT_EQ (library.referenceFor (elsewhere), elsewhere.getFullPathName());
}

TEST_F (PresetFiles, ASavedPresetIsUtf8XmlWithTheStandardDeclarationAndLoadsBack)
{
    auto source = makeProcessor();
    source->setParameter (ampGain, 0.71f);
    source->setParameter (ampType, 1.0f);
    // The impulse path carries characters beyond ASCII, so the encoding checks below have
    // something to look at.
    source->setIrPath (juce::String (juce::CharPointer_UTF8 ("/impulses/Caf\xc3\xa9 \xe2\x80\x93 Room.wav")));
    ASSERT_TRUE (library.ensurePresetFolder());
    const auto file = library.getPresetFolder().getChildFile ("Saved.zelp");
    // savePreset writes into an existing folder. It fails when the folder is missing, as the last
    // check of the next test shows.
    ASSERT_TRUE (PresetLibrary::savePreset (*source, file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.contains ("DOCTYPE"));
    // the framework's writer spells every character beyond ASCII as a character reference
    EXPECT_TRUE (text.contains ("Caf&#233; &#8211; Room.wav"));

    auto processor = makeProcessor();
    // A fresh processor still holds the defaults, so it differs from the saved gain and amp type.
    EXPECT_TRUE (PresetLibrary::differsFromPreset (*processor, file));
    EXPECT_EQ (PresetLibrary::loadPreset (*processor, file), patchLoaded);
    EXPECT_EQ (processor->getParameter (ampGain), 0.71f);
    EXPECT_EQ (processor->getParameter (ampType), 1.0f);
    EXPECT_EQ (processor->getIrPath(), source->getIrPath());
    // Right after a load the processor matches the file. Changing any single parameter makes it
    // differ again.
    EXPECT_FALSE (PresetLibrary::differsFromPreset (*processor, file));
    processor->setParameter (ampGain, 0.5f);
    EXPECT_TRUE (PresetLibrary::differsFromPreset (*processor, file));

    // saving again replaces the file
    source->setParameter (ampGain, 0.33f);
    // Saving over an existing file succeeds and the new value is what loads back.
    ASSERT_TRUE (PresetLibrary::savePreset (*source, file));
    EXPECT_EQ (PresetLibrary::loadPreset (*processor, file), patchLoaded);
    EXPECT_EQ (processor->getParameter (ampGain), 0.33f);
}

TEST_F (PresetFiles, FilesThatAreNoPresetLoadNothingAndChangeNothing)
{
    ASSERT_TRUE (root.createDirectory());
    auto processor = makeProcessor();
    processor->setParameter (ampGain, 0.42f);
    // A snapshot of the full host state, compared at the end to prove that no failed load changed
    // anything.
    const auto before = processor->createPatch (PatchKind::hostState)->toString();

    // The string holds a NUL byte, and sizeof also counts the terminating NUL, so both reach the
    // file.
    const char garbage[] = "\x00\xff\xfe garbage \x80\x81";
    // Exactly one byte over the size limit, enough to make the file count as too large.
    const auto tooLarge = std::string (maximumPresetFileBytes + 1, ' ');
    std::string deep;
    // 50000 nested opening tags (150000 bytes). This must be reported as damaged rather than read.
    for (int i = 0; i < 50000; ++i)
        deep += "<a>";
    // A valid preset of this processor whose product ID alone is changed, so only that check can
    // turn it away.
    auto foreign = processor->createPatch (PatchKind::preset);
    foreign->getChildByName ("Properties")->setAttribute ("deviceProductID", "com.another.maker.synth");
    const auto foreignText = foreign->toString();
    // Well-formed XML whose root element is not a preset's.
    const juce::String otherXml = "<?xml version=\"1.0\"?><playlist><track/></playlist>";

    const juce::String damaged = "it is damaged, or not a preset file";
    const auto emptyFile = root.getChildFile ("empty.zelp");
    ASSERT_TRUE (emptyFile.create().wasOk()); // (writing no bytes would delete the file)
    // Each case pairs a file with the exact sentence loadPresetExplained must give as its problem.
    const struct
    {
        juce::File file;
        juce::String reason;
    } cases[] = {
        { root.getChildFile ("missing.zelp"), "the file is not there" },
        { writeBytes ("garbage.zelp", garbage, sizeof (garbage)), damaged },
        { emptyFile, damaged },
        { writeBytes ("huge.zelp", tooLarge.data(), tooLarge.size()), "it is far larger than any preset" },
        { writeBytes ("deep.zelp", deep.data(), deep.size()), damaged },
        { root /* a folder */, "it is a folder, not a file" },
        { writeBytes ("foreign.zelp", foreignText.toRawUTF8(), foreignText.getNumBytesAsUTF8()),
          "it was made by another product, not by Halvorin Bass Amp" },
        { writeBytes ("playlist.zelp", otherXml.toRawUTF8(), otherXml.getNumBytesAsUTF8()), "it is not a preset file" },
    };
    for (const auto& c : cases)
    {
        // loadPresetExplained returns a result that says whether the patch was applied and, if
        // not, why.
        const auto result = PresetLibrary::loadPresetExplained (*processor, c.file);
        EXPECT_FALSE (result.applied()) << c.file.getFileName();
        EXPECT_EQ (result.problem, c.reason) << c.file.getFileName();
        // A file that cannot be read never counts as different, so a broken file never flags the
        // current state as changed.
        EXPECT_FALSE (PresetLibrary::differsFromPreset (*processor, c.file)) << c.file.getFileName();
    }
    EXPECT_EQ (processor->createPatch (PatchKind::hostState)->toString(), before);
    // savePreset does not create missing parent folders, so saving into them fails.
    EXPECT_FALSE (PresetLibrary::savePreset (*processor, root.getChildFile ("no/such/folder/x.zelp")));
}

TEST_F (PresetFiles, PresetsInOtherTextEncodingsStillLoad)
{
    ASSERT_TRUE (root.createDirectory());
    auto source = makeProcessor();
    source->setParameter (ampGain, 0.61f);
    source->setIrPath (juce::String (juce::CharPointer_UTF8 ("/impulses/Caf\xc3\xa9.wav")));
    // as a text editor would have it: the é as a character, not as the writer's reference
    const auto text = source->createPatch (PatchKind::preset)->toString().replace ("&#233;", juce::String::charToString (0xe9));

    // saved as Windows-1252: the é is one byte, no valid UTF-8
    auto latin1 = text.replace (juce::String::charToString (0xe9), "#E9#").toStdString();
    latin1.replace (latin1.find ("#E9#"), 4, "\xe9");
    const auto latin1File = writeBytes ("latin1.zelp", latin1.data(), latin1.size());

    // and as UTF-16 with its byte-order mark
    juce::MemoryOutputStream utf16;
    // JUCE's writeShort writes little-endian, so the file begins with the bytes FF FE.
    utf16.writeShort (static_cast<short> (0xfeff));
    // Each character of the text is written as one 16-bit unit.
    for (auto c : text)
        utf16.writeShort (static_cast<short> (c));
    const auto utf16File = writeBytes ("utf16.zelp", utf16.getData(), utf16.getDataSize());

    // Each encoding loads into a fresh processor, so one file's result cannot carry over into the
    // next check.
    for (const auto& file : { latin1File, utf16File })
    {
        auto processor = makeProcessor();
        EXPECT_EQ (PresetLibrary::loadPreset (*processor, file), patchLoaded) << file.getFileName();
        EXPECT_EQ (processor->getParameter (ampGain), 0.61f) << file.getFileName();
        EXPECT_EQ (processor->getIrPath(), source->getIrPath()) << file.getFileName();
    }
}

//==============================================================================
TEST (PresetNames, OneRuleRefusesWhatCommonFileSystemsCannotTake)
{
    // Forbidden characters are listed once each, in the order they first appear in the name. For
    // "Bad:Name?*<x>" that gives ": ? * < >", and this tail follows.
    const juce::String forbiddenTail = "\nOther computers refuse any of < > : \" / \\ | ? * in a file name.";
    // Any control character gets this one sentence, including tab, line feed and character 1.
    const juce::String control = "A name cannot contain tabs, line breaks or other control characters.";
    // The end of the name is what counts: ".." fails as ending with a dot, while a leading dot is
    // accepted.
    const juce::String trailing = "A name cannot end with a dot or a space.";
    // Length is counted in UTF-8 bytes of the name plus the extension. 250 letters plus ".zelp"
    // makes 255 bytes and passes, while 251 letters makes 256 bytes and fails.
    const juce::String tooLong = "The name is too long. Please choose a shorter one.";
    // Device names match without regard to case and on the part before the first dot, so "con" and
    // "Aux.backup" fail. "Console" and "COM10" pass because they are not device names in full. The
    // message quotes the name part as it was typed.
    const struct
    {
        juce::String name, problem;
    } cases[] = {
        { "Fat Bass", {} },
        { "Slap & Pop #1, v2; @home ^ (live) [B] {x} 'a' ~=+%$!", {} },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "bersteuert \xe4\xbd\x8e\xe9\x9f\xb3")), {} },
        { "Console", {} },
        { "COM10", {} },
        { ".hidden start", {} },
        { "", "Please type a name." },
        { "Bad:Name?*<x>", "A name cannot contain : ? * < >" + forbiddenTail },
        { "Nope/Name", "A name cannot contain /" + forbiddenTail },
        { "Back\\slash|pipe\"quote>", "A name cannot contain \\ | \" >" + forbiddenTail },
        { "Tab\there", control },
        { "Line\nbreak", control },
        { juce::String ("Nul") + juce::String::charToString (1), control },
        { "Trailing.", trailing },
        { "Trailing ", trailing },
        { "..", trailing },
        { "con", "\"con\" is a device name on Windows and cannot name a file. Please choose another name." },
        { "Aux.backup", "\"Aux\" is a device name on Windows and cannot name a file. Please choose another name." },
        { "LPT9", "\"LPT9\" is a device name on Windows and cannot name a file. Please choose another name." },
        { juce::String::repeatedString ("a", 250), {} },   // 255 bytes with ".zelp"
        { juce::String::repeatedString ("a", 251), tooLong },
        { juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")), 84), tooLong }, // 252 bytes + 5
    };
    // An empty string means the name is acceptable with that extension.
    for (const auto& c : cases)
        EXPECT_EQ (PresetLibrary::nameProblem (c.name, ".zelp"), c.problem) << c.name;
}

TEST_F (PresetFiles, RealLocationsDecideWhatLiesInsideTheLibrary)
{
    ASSERT_TRUE (library.ensurePresetFolder());
    const auto folder = library.getPresetFolder();
    const auto outside = root.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("theirs.zelp").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("Mine.zelp").replaceWithText ("x"));
    // JUCE creates the link at the argument's path, pointing to the file it is called on.
    // ToTheirs.zelp inside the library therefore leads to the outside file.
    ASSERT_TRUE (outside.getChildFile ("theirs.zelp").createSymbolicLink (folder.getChildFile ("ToTheirs.zelp"), true));
    ASSERT_TRUE (folder.getChildFile ("Mine.zelp").createSymbolicLink (folder.getChildFile ("ToMine.zelp"), true));
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Out"), true));
    // "gone" never exists, so this link dangles.
    ASSERT_TRUE (root.getChildFile ("gone").createSymbolicLink (folder.getChildFile ("Dangling.zelp"), true));
    // A sibling whose name begins with the library's name. A plain string-prefix comparison would
    // count files in it as inside.
    ASSERT_TRUE (folder.getSiblingFile ("HalvorinBassAmp2").createDirectory());

    // Files that do not exist yet count as inside, so only the existing part of a path can be
    // resolved through links. The library folder itself is not inside itself.
    const struct
    {
        const char* name;
        juce::File file;
        bool inside;
    } cases[] = {
        { "a new file", folder.getChildFile ("New.zelp"), true },
        { "a new file in new folders", folder.getChildFile ("A/B/New.zelp"), true },
        { "an existing file", folder.getChildFile ("Mine.zelp"), true },
        { "a link to a file inside", folder.getChildFile ("ToMine.zelp"), true },
        { "the library itself", folder, false },
        { "up and out", folder.getChildFile ("../../x.zelp"), false },
        { "a folder whose name starts like the library's", folder.getSiblingFile ("HalvorinBassAmp2").getChildFile ("x.zelp"), false },
        { "a link to a file outside", folder.getChildFile ("ToTheirs.zelp"), false },
        { "a file below a folder link to outside", folder.getChildFile ("Out/New.zelp"), false },
        { "a dangling link", folder.getChildFile ("Dangling.zelp"), false },
        { "nothing at all", juce::File(), false },
    };
    for (const auto& c : cases)
    {
        // The static check against an explicit folder and the member check must agree in every
        // case.
        EXPECT_EQ (PresetLibrary::liesWithin (c.file, folder), c.inside) << c.name;
        EXPECT_EQ (library.isInsideLibrary (c.file), c.inside) << c.name;
    }
    // realPathOf resolves the Out link and appends the part that does not exist yet, New.zelp,
    // unchanged.
    EXPECT_EQ (PresetLibrary::realPathOf (folder.getChildFile ("Out/New.zelp")), PresetLibrary::realPathOf (outside) + "/New.zelp");
    // A folder that does not exist contains nothing.
    EXPECT_FALSE (PresetLibrary::liesWithin (folder.getChildFile ("New.zelp"), root.getChildFile ("no such folder")));
}

//==============================================================================
TEST (FactoryPresets, AtLeastEightCoverTheThreeAmpModels)
{
    const auto files = factoryPresets();
    // The sorted list must hold at least eight presets.
    ASSERT_GE (files.size(), 8);

    std::set<int> models;
    for (const auto& file : files)
    {
        auto processor = makeProcessor();
        ASSERT_EQ (PresetLibrary::loadPreset (*processor, file), patchLoaded) << file.getFileName();
        // Only presets with the amp switched on count, and the amp type's stored value is turned
        // into a model index by choicePositionFloor2.
        if (processor->getParameter (ampOn) > 0.0f)
            models.insert (choicePositionFloor2 (processor->getParameter (ampType)));
    }
    // Across those presets, exactly the indices 0, 1 and 2 must appear.
    EXPECT_EQ (models, (std::set<int> { 0, 1, 2 }));
    // The default reference must name a file that ships in the factory folder.
    EXPECT_TRUE (juce::File (HALVORIN_FACTORY_PRESETS).getChildFile (PresetLibrary::defaultPresetReference).existsAsFile());
}

TEST (FactoryPresets, EveryFactoryPresetIsWrittenInTheFormTheProcessorWrites)
{
    for (const auto& file : factoryPresets())
    {
        // readPresetFile gives null for a file it cannot read.
        const auto document = PresetLibrary::readPresetFile (file);
        ASSERT_NE (document, nullptr) << file.getFileName();
        auto processor = makeProcessor();
        // The processor gets a copy, so the document stays available for the comparison below.
        // Passing false to isEquivalentTo makes attribute order count as well.
        ASSERT_EQ (processor->loadPatch (std::make_unique<juce::XmlElement> (*document), PatchKind::preset), patchLoaded);
        // complete, in order, every number in its encoded form, nothing else
        EXPECT_TRUE (processor->createPatch (PatchKind::preset)->isEquivalentTo (document.get(), false)) << file.getFileName();
    }
}

TEST (FactoryPresets, EveryFactoryPresetRendersFiniteAudibleSound)
{
    constexpr double rateHz = 48000.0;
    const auto bass = sine (48000, 55.0, rateHz, 0.5f);
    // 110 Hz plus 55 Hz: octave becomes the sum of both tones.
    auto octave = sine (48000, 110.0, rateHz, 0.25f);
    for (size_t i = 0; i < octave.size(); ++i)
        octave[i] += bass[i];

    for (const auto& file : factoryPresets())
    {
        auto processor = makePreparedProcessor (1, 2, rateHz, 512);
        ASSERT_EQ (PresetLibrary::loadPreset (*processor, file), patchLoaded) << file.getFileName();
        // Called after loading and before rendering the sound.
        processor->finishResponseWork();
        const auto output = process (*processor, { octave }, 512);

        for (const auto& channel : output)
        {
            double energy = 0.0;
            bool finite = true;
            for (float x : channel)
            {
                // Once a single sample is NaN or infinite, finite stays false.
                finite = finite && std::isfinite (x);
                energy += static_cast<double> (x) * x;
            }
            EXPECT_TRUE (finite) << file.getFileName();
            // The RMS, the square root of the mean square, must exceed 1e-3, about -60 dB full
            // scale.
            EXPECT_GT (std::sqrt (energy / static_cast<double> (channel.size())), 1.0e-3) << file.getFileName();
        }
    }
}

// The built-in default preset is the parameter table itself. Read the file here
// by the format's own rules rather than through the patch reader under test.
TEST (FactoryPresets, ClassicJbassHoldsExactlyTheDefaultValues)
{
    const auto document = juce::parseXML (juce::File (HALVORIN_FACTORY_PRESETS).getChildFile ("Classic Jbass.zelp"));
    ASSERT_NE (document, nullptr);
    const auto* properties = document->getChildByName ("Properties");
    ASSERT_NE (properties, nullptr);
    // The document must carry this processor's product ID.
    EXPECT_EQ (properties->getStringAttribute ("deviceProductID"), patchProductId);

    // the positions the defaults select: Input L, Fet, California 4 x 10, Dynamic 112 and Dynamic 421
    const std::map<std::string, int> positions { { "inChannel", 0 }, { "ampType", 1 }, { "cabTypeA", 2 },
                                                 { "micTypeA", 1 }, { "cabTypeB", 2 }, { "micTypeB", 2 } };
    std::set<std::string> seen;
    // Every child of Properties is checked, and its name is collected in seen.
    for (auto* item : properties->getChildIterator())
    {
        const auto property = item->getStringAttribute ("property").toStdString();
        const auto text = item->getAllSubText().toStdString();
        seen.insert (property);
        // irPath is the one property that is not a parameter, and by default it is empty.
        if (property == "irPath")
        {
            EXPECT_EQ (text, "");
            continue;
        }
        // Every other property must name a known parameter.
        const int index = parameterIndexForId (property);
        ASSERT_GE (index, 0) << property;
        const auto& info = parameterTable()[static_cast<size_t> (index)];
        // Switches are written as "true" or "false". For example, a default of 0.123456 written as
        // 0.12346 is 4e-6 off, which is inside half the last digit plus a small margin for the
        // float-to-double conversion.
        if (info.kind == ParameterKind::switchOnOff)
            EXPECT_EQ (text, info.defaultValue > 0.0f ? "true" : "false") << property;
        else if (positions.count (property) != 0)
            EXPECT_EQ (text, std::to_string (positions.at (property))) << property;
        else // five decimals: the written number is the default rounded to 1e-5
            EXPECT_NEAR (std::stod (text), static_cast<double> (info.defaultValue), 0.5e-5 + 1e-9) << property;
    }
    // Each parameter plus irPath, one entry each. Because seen is a set, a repeated property adds
    // nothing.
    EXPECT_EQ (seen.size(), static_cast<size_t> (numParameters + 1));

    auto fresh = makeProcessor();
    // A fresh processor takes its values from the parameter table, so it must match the document
    // exactly.
    EXPECT_FALSE (fresh->differsFromPatch (std::make_unique<juce::XmlElement> (*document)));
}

//==============================================================================
TEST (SharedFactoryPresets, AreFoundBesideTheLibOrBinFolderOfTheBinary)
{
    // The presets lie in share/HalvorinBassAmp/presets beside the nearest lib or bin folder above
    // the binary. A path with no such folder, or whose lib or bin folder has no parent, yields an
    // empty File.
    const std::pair<const char*, const char*> cases[] = {
        { "/usr/lib/vst3/HalvorinBassAmp.vst3/Contents/x86_64-linux/HalvorinBassAmp.so", "/usr/share/HalvorinBassAmp/presets" },
        { "/opt/h/lib/lv2/HalvorinBassAmp.lv2/libHalvorinBassAmp.so", "/opt/h/share/HalvorinBassAmp/presets" },
        { "/usr/local/bin/HalvorinBassAmp", "/usr/local/share/HalvorinBassAmp/presets" },
        // a user install, a build tree and a binary at the root have none
        { "/home/u/.vst3/HalvorinBassAmp.vst3/Contents/x86_64-linux/HalvorinBassAmp.so", "" },
        { "/work/build/release/tests/plugin/halvorin_plugin_tests", "" },
        { "/HalvorinBassAmp", "" },
    };
    for (const auto& [binary, expected] : cases)
        EXPECT_EQ (PresetLibrary::sharedFactoryPresetsFor (juce::File (binary)).getFullPathName(), juce::String (expected)) << binary;
}

TEST_F (PresetFiles, FactoryPresetsAreOfferedOncePerVersionAndNeverOverAUsersFile)
{
    const auto shipped = factoryPresets();
    const auto folder = library.getPresetFolder();
    ASSERT_TRUE (folder.createDirectory());
    // A user's file with the same name as a shipped preset.
    ASSERT_TRUE (folder.getChildFile ("Classic Jbass.zelp").replaceWithText ("the user's own"));

    // Every shipped preset is copied except the one whose name is already taken, so the count is
    // one less than the number shipped.
    EXPECT_EQ (library.offerFactoryPresets (juce::File (HALVORIN_FACTORY_PRESETS), "1.0.8"), shipped.size() - 1);
    EXPECT_EQ (folder.getChildFile ("Classic Jbass.zelp").loadFileAsString(), "the user's own");
    // Each copied preset must be byte for byte the shipped file.
    for (const auto& preset : shipped)
        EXPECT_TRUE (preset.getFileName() == "Classic Jbass.zelp"
                     || folder.getChildFile (preset.getFileName()).hasIdenticalContentTo (preset)) << preset.getFileName();

    // a preset the user deleted stays deleted for this version, and returns with the next
    const auto deleted = folder.getChildFile (shipped.getLast().getFileName());
    ASSERT_NE (deleted.getFileName(), "Classic Jbass.zelp");
    ASSERT_TRUE (deleted.deleteFile());
    // Offering the same version again copies nothing, not even the deleted preset.
    EXPECT_EQ (library.offerFactoryPresets (juce::File (HALVORIN_FACTORY_PRESETS), "1.0.8"), 0);
    EXPECT_FALSE (deleted.exists());
    // A new version offers only the missing preset, because all the others still exist. The user's
    // file still stays as it was.
    EXPECT_EQ (library.offerFactoryPresets (juce::File (HALVORIN_FACTORY_PRESETS), "1.0.9"), 1);
    EXPECT_EQ (folder.getChildFile ("Classic Jbass.zelp").loadFileAsString(), "the user's own");

    // no factory folder: nothing is created
    const PresetLibrary elsewhere { root.getChildFile ("elsewhere") };
    // With no factory folder nothing is offered, and not even the preset folder is created.
    EXPECT_EQ (elsewhere.offerFactoryPresets (root.getChildFile ("no-such-folder"), "1.0.8"), 0);
    EXPECT_FALSE (root.getChildFile ("elsewhere").exists());
}
