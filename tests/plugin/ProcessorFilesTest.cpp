// What a host's scan does to the user's files, and its calls for program names and
// state while it runs: nothing. Run by the ProcessorFilesFromAnInstall test from
// an install's layout too, where factory presets lie beside the program.

#include "ProcessorTestSupport.h"
#include "plugin/PresetLibrary.h"
#include "support/FileOpenCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace halvorin;

namespace
{
/** HOME in a fresh temporary folder for the scope, so the user's Documents folder
    (and with it the preset library) lies in it; as on a desktop, the folders'
    settings name it (the system reads them to find it). */
class ScratchHome final
{
public:
    ScratchHome()
    {
        folder.createDirectory();
        if (const char* old = std::getenv ("HOME"))
            oldHome = old;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        folder.getChildFile (".config/user-dirs.dirs").create();
        folder.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    }

    ~ScratchHome()
    {
        if (oldHome.has_value())
            setenv ("HOME", oldHome->c_str(), 1);
        else
            unsetenv ("HOME");
        folder.deleteRecursively();
    }

    /** Every file and folder below the home, hidden ones too, but the settings. */
    juce::StringArray contents() const
    {
        juce::StringArray paths;
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            paths.add (entry.getRelativePathFrom (folder));
        paths.removeString (".config");
        paths.removeString (".config" + juce::File::getSeparatorString() + "user-dirs.dirs");
        return paths;
    }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("home", {}) };

private:
    std::optional<std::string> oldHome;
};
} // namespace

TEST (ProcessorFiles, ConstructionWritesNothingAndNamesAndStateReadNoFile)
{
    ScratchHome home;
    const auto factoryPresets = PresetLibrary::sharedFactoryPresetsFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    // from the install's layout the presets are there to copy, so a copy would show
    if (std::getenv ("HALVORIN_EXPECT_FACTORY_PRESETS") != nullptr)
    {
        ASSERT_TRUE (factoryPresets.isDirectory()) << factoryPresets.getFullPathName();
    }

    {
        auto processor = test::makePreparedProcessor (2, 2, 48000.0, 256);
        EXPECT_EQ (home.contents(), juce::StringArray()) << "after construction";

        processor->setPresetPath ("Bass" + juce::File::getSeparatorString() + "Growl.zelp");
        juce::StringArray names;
        juce::MemoryBlock state;
        {
            test::ScopedFileOpenCount opens;
            for (int program = 0; program < processor->getNumPrograms(); ++program)
                names.add (processor->getProgramName (program));
            processor->getStateInformation (state);
            EXPECT_EQ (opens.count(), 0);
        }
        EXPECT_EQ (names[0], "Growl");
        EXPECT_GT (state.getSize(), 0u);
        processor->finishResponseWork();
    }
    EXPECT_EQ (home.contents(), juce::StringArray()) << "after destruction";

    // the library's first use in the window or a tool brings them
    PresetLibrary::offerSharedFactoryPresetsOnce();
    if (factoryPresets.isDirectory())
    {
        EXPECT_TRUE (PresetLibrary().getPresetFolder().getChildFile (PresetLibrary::defaultPresetReference).existsAsFile());
    }
}
