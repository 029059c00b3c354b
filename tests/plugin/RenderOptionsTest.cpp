#include "tools/render/RenderOptions.h"

#include "plugin/Parameters.h"

#include <gtest/gtest.h>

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
