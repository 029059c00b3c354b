#include "tools/render/RenderOptions.h"

#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using halvorin::render::parseRenderOptions;
using halvorin::render::RenderOptions;

TEST (RenderOptions, DefaultsRenderTheBuiltInPhraseAt48kHzInBlocksOf512)
{
    RenderOptions options;
    EXPECT_FALSE (parseRenderOptions ({}, options).has_value());
    EXPECT_TRUE (options.inputPath.empty());
    EXPECT_EQ (options.outputPath, "halvorin-demo.wav");
    EXPECT_EQ (options.sampleRateHz, 48000.0);
    EXPECT_EQ (options.blockSamples, 512);
}

TEST (RenderOptions, ReadsEveryOptionAndRepeatedSettingsInOrder)
{
    RenderOptions options;
    const auto error = parseRenderOptions ({ "-i", "in.wav", "-o", "out.wav", "--rate", "96000", "--block", "64",
                                             "--set", "ampGain=0.9", "--set", "hiq=1", "--preset", "Deep.zelp", "--seed", "4294967295" }, options);
    ASSERT_FALSE (error.has_value()) << *error;
    EXPECT_EQ (options.inputPath, "in.wav");
    EXPECT_EQ (options.outputPath, "out.wav");
    EXPECT_EQ (options.sampleRateHz, 96000.0);
    EXPECT_EQ (options.blockSamples, 64);
    ASSERT_EQ (options.settings.size(), 2u);
    EXPECT_EQ (options.settings[0].first, halvorin::ampGain);
    EXPECT_EQ (options.settings[0].second, 0.9f);
    EXPECT_EQ (options.settings[1].first, halvorin::hiq);
    EXPECT_EQ (options.presetPath, "Deep.zelp");
    EXPECT_EQ (options.ditherSeed, 4294967295u);
}

TEST (RenderOptions, RefusesMalformedInputWithAOneLineMessage)
{
    const std::vector<std::vector<std::string>> bad = {
        { "--set", "nonsense=1" }, { "--set", "ampGain" }, { "--set", "ampGain=loud" }, { "--set", "ampGain=nan" },
        { "--rate", "abc" },       { "--rate", "-48000" }, { "--block", "0" },          { "--block", "12.5" },
        { "--block" },             { "--bogus" },          { "-i" },
        { "--seed", "-1" },        { "--seed", "1.5" },    { "--seed", "4294967296" },
    };
    for (const auto& args : bad)
    {
        RenderOptions options;
        const auto error = parseRenderOptions (args, options);
        ASSERT_TRUE (error.has_value()) << args[0];
        EXPECT_EQ (error->find ('\n'), std::string::npos);
        EXPECT_FALSE (error->empty());
    }
}

TEST (RenderOptions, ListPresetsAndHelpAreFlags)
{
    RenderOptions options;
    ASSERT_FALSE (parseRenderOptions ({ "--list-presets", "-h" }, options).has_value());
    EXPECT_TRUE (options.listPresets);
    EXPECT_TRUE (options.showHelp);
}

TEST (RenderOptions, HelpListsEveryParameterWithRangeDefaultAndValueTexts)
{
    const auto help = halvorin::render::renderHelp();
    const auto& table = halvorin::parameterTable();
    int listed = 0;
    for (int index = 0; index < halvorin::numParameters; ++index)
    {
        const std::string id = table[static_cast<size_t> (index)].id;
        SCOPED_TRACE (id);
        const auto start = help.find ("\n  " + id + " ");
        ASSERT_NE (start, std::string::npos);
        const auto line = help.substr (start + 1, help.find ('\n', start + 1) - start - 1);
        EXPECT_NE (line.find ("0..1"), std::string::npos) << line;
        EXPECT_NE (line.find ("default"), std::string::npos) << line;
        EXPECT_NE (line.find ("\"" + halvorin::parameterValueText (index, table[static_cast<size_t> (index)].defaultValue) + "\""),
                   std::string::npos) << line;
        ++listed;
    }
    EXPECT_EQ (listed, 59);

    // value texts as a user reads them
    EXPECT_NE (help.find ("choices: 0 \"Valve\", 0.5 \"Fet\", 1 \"Drive\""), std::string::npos);
    EXPECT_NE (help.find ("0 \"Input L\", 0.3333 \"Input R\", 0.6667 \"Sum L + R\", 1 \"Stereo\""), std::string::npos);
    EXPECT_NE (help.find ("values: 0 \"-15.00db\", 0.5 \"0.00db\", 1 \"15.00db\""), std::string::npos);
    EXPECT_NE (help.find ("values: 0 \"L: 100%, R: 0%\""), std::string::npos);
    EXPECT_NE (help.find ("exit codes: 0 success, 1 bad input or a failed render, 2 bad command line"), std::string::npos);
}

TEST (RenderOptions, RefusesAnOutputThatIsTheInputOrThePreset)
{
    namespace fs = std::filesystem;
    const auto folder = fs::temp_directory_path() / ("halvorin-render-paths-" + std::to_string (::getpid()));
    fs::create_directories (folder / "sub");
    const auto input = (folder / "in.wav").string();
    const auto preset = (folder / "mine.zelp").string();
    std::ofstream (input) << "x";
    std::ofstream (preset) << "x";
    fs::create_symlink (input, folder / "link.wav");
    fs::create_hard_link (preset, folder / "hard.zelp");

    struct Case { const char* what; std::string output; bool refused; };
    const std::vector<Case> cases {
        { "same path", input, true },
        { "another spelling", (folder / "sub" / ".." / "in.wav").string(), true },
        { "a symbolic link to the input", (folder / "link.wav").string(), true },
        { "the preset", preset, true },
        { "a hard link to the preset", (folder / "hard.zelp").string(), true },
        { "a folder", (folder / "sub").string(), true },
        { "a new file", (folder / "out.wav").string(), false },
        { "a new file in the same folder as the preset", (folder / "mine.wav").string(), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RenderOptions options;
        options.inputPath = input;
        options.presetPath = preset;
        options.outputPath = c.output;
        const auto error = halvorin::render::checkRenderPaths (options);
        EXPECT_EQ (error.has_value(), c.refused);
        if (error)
        {
            EXPECT_EQ (error->find ('\n'), std::string::npos);
        }
    }
    fs::remove_all (folder);
}
