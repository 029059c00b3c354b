// Finds an installed VST3 bundle the way a host does, by searching folders for
// plug-ins (the framework's default folders: ~/.vst3, /usr/lib/vst3,
// /usr/local/lib/vst3), and runs it. Built into the VST3 host test program, which
// already compiles the framework's hosting; run by tests/install/InstallTest.cmake
// after an install into a scratch HOME or prefix:
//
//   HALVORIN_VST3_EXPECTED_FOLDER   the folder the bundle must be found in
//   HALVORIN_VST3_SEARCH_PATH       folders to search instead of the defaults (a system prefix)

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (juce::CharPointer_UTF8 (value)) : juce::String();
}
} // namespace

TEST (InstalledVST3, IsFoundByAFolderSearchAndProcessesAudio)
{
    const auto expectedFolder = juce::File (environment ("HALVORIN_VST3_EXPECTED_FOLDER"));
    ASSERT_TRUE (expectedFolder.isDirectory()) << "HALVORIN_VST3_EXPECTED_FOLDER names no folder";

    juce::VST3PluginFormat format;
    const auto searchPath = environment ("HALVORIN_VST3_SEARCH_PATH");
    const auto folders = searchPath.isNotEmpty() ? juce::FileSearchPath (searchPath) : format.getDefaultLocationsToSearch();

    juce::StringArray found;
    for (const auto& path : format.searchPathsForPlugins (folders, true, false))
        if (juce::File (path).getFileName() == "HalvorinBassAmp.vst3")
            found.add (path);
    ASSERT_EQ (found.size(), 1) << "searched " << folders.toString() << ", found " << found.joinIntoString (", ");
    EXPECT_TRUE (juce::File (found[0]).isAChildOf (expectedFolder)) << found[0];

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, found[0]);
    ASSERT_EQ (descriptions.size(), 1);
    EXPECT_EQ (descriptions[0]->name, "Halvorin Bass Amp");
    EXPECT_EQ (descriptions[0]->manufacturerName, "Tarsel");

    constexpr double rateHz = 48000.0;
    constexpr int blockSamples = 256;
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*descriptions[0], rateHz, blockSamples, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (rateHz, blockSamples);

    // an open A string through the default rig comes out audible and finite
    juce::AudioBuffer<float> block (2, blockSamples);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int start = 0; start < static_cast<int> (rateHz) / 2; start += blockSamples)
    {
        for (int i = 0; i < blockSamples; ++i)
            block.setSample (0, i, 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * static_cast<float> (start + i) / static_cast<float> (rateHz)));
        block.copyFrom (1, 0, block, 0, 0, blockSamples);
        plugin->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSamples; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
        peak = std::max (peak, block.getMagnitude (0, blockSamples));
    }
    EXPECT_GT (peak, 0.01f);
    plugin->releaseResources();
}
