#include "tools/render/RenderOptions.h"

#include "ProcessorTestSupport.h"
#include "amp/Random15.h"
#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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
    EXPECT_EQ (options.settings[0].index, halvorin::ampGain);
    EXPECT_EQ (options.settings[0].text, "0.9");
    EXPECT_EQ (options.settings[1].index, halvorin::hiq);
    EXPECT_EQ (options.presetPath, "Deep.zelp");
    EXPECT_EQ (options.ditherSeed, 4294967295u);
}

TEST (RenderOptions, RefusesMalformedInputWithAOneLineMessage)
{
    const std::vector<std::vector<std::string>> bad = {
        { "--set", "nonsense=1" }, { "--set", "ampGain" }, { "--set", "ampGain=loud" }, { "--set", "ampGain=nan" },
        // a plain number is a normalised value: -6 is no decibel figure, 1.5 no value
        { "--set", "geqLevel62=-6" }, { "--set", "ampGain=1.5" }, { "--set", "ampType=Bass" }, { "--set", "hiq=maybe" },
        { "--set", "geqLevel62=-6 Hz" },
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

    // value texts as a user reads them; each choice with a value inside its range
    EXPECT_NE (help.find ("choices: 0.25 \"Valve\", 0.75 \"Fet\", 1 \"Drive\""), std::string::npos);
    EXPECT_NE (help.find ("0 \"Input L\", 0.1667 \"Input R\", 0.5 \"Sum L + R\", 0.8333 \"Stereo\""), std::string::npos);
    EXPECT_NE (help.find ("off at 0, on above 0: 0 \"Off\", 1 \"On\""), std::string::npos);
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

// What --set reads besides a normalised number: the texts the parameter shows, and
// the texts a user types for it, through the parameter's own reading.
TEST (RenderOptions, SetTakesTheParametersOwnTexts)
{
    using namespace halvorin;
    struct Case { const char* setting; int index; float value; };
    const Case cases[] = {
        { "ampType=Drive", ampType, 1.0f },
        { "ampType=fet", ampType, 0.5f },
        { "cabTypeA=German (1 x 12)", cabTypeA, 1.0f / 3.0f },
        { "cabTypeB=California (4 x 10)", cabTypeB, 2.0f / 3.0f },
        { "micTypeA=Ribbon", micTypeA, 1.0f },
        { "inChannel=Sum L + R", inChannel, 2.0f / 3.0f },
        { "geqLevel62=-6 dB", geqLevel62, 0.3f },
        { "geqLevel4K=+4.5dB", geqLevel4K, 0.65f },
        { "ampMidHighFreq=4.2 kHz", ampMidHighFreq, (4200.0f - 500.0f) / 4500.0f },
        { "ampLow=-2.5 dB", ampLow, 0.375f },
        { "gateAtt=34.66 ms", gateAtt, (34.66f - 1.0f) / 99.0f },
        { "dryWet=Wet: 30%", dryWet, 0.3f },
        { "hiq=On", hiq, 1.0f },
        { "limOn=off", limOn, 0.0f },
        { "cabIrType=Stereo", cabIrType, 1.0f },
        { "gateThr=inf", gateThr, 0.0f },
        // a normalised number as before, and the value --help printed for "California (4 x 10)" up to now:
        // the choice rule (position ceil(3 v), which stored documents rely on) reads it as the next cabinet
        { "ampGain=0.9", ampGain, 0.9f },
        { "cabTypeA=0.6667", cabTypeA, 0.6667f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        render::RenderOptions options;
        const auto error = render::parseRenderOptions ({ "--set", c.setting }, options);
        ASSERT_FALSE (error.has_value()) << *error;
        ASSERT_EQ (options.settings.size(), 1u);
        const auto& setting = options.settings.front();
        EXPECT_EQ (setting.index, c.index);
        const auto value = render::settingValue (setting.index, setting.text, parameterTable()[static_cast<size_t> (c.index)].defaultValue);
        ASSERT_TRUE (value.has_value());
        // the texts' arithmetic is single precision: a few floats either way
        EXPECT_NEAR (*value, c.value, 1.0e-6f);
    }
    EXPECT_EQ (choicePosition (cabTypeA, *render::settingValue (cabTypeA, "0.6667", 0.0f)), 3);

    // the microphone axis reads the same text on both sides of the centre: the setting
    // keeps the side the value stood on before it (the default, or the preset's value)
    EXPECT_LT (*render::settingValue (micAxisA, "Cap: 60%, Edge: 40%", 0.1f), 0.5f);
    EXPECT_GT (*render::settingValue (micAxisA, "Cap: 60%, Edge: 40%", 0.9f), 0.5f);
}

namespace
{
struct PrintedChoice
{
    std::string value; // as printed
    std::string name;
};

/** The values and names --help prints for a choice parameter. */
std::vector<PrintedChoice> printedChoices (const std::string& help, const std::string& id)
{
    const auto start = help.find ("\n  " + id + " ");
    const auto line = help.substr (start + 1, help.find ('\n', start + 1) - start - 1);
    const auto choices = line.substr (line.find ("choices: ") + 9);
    std::vector<PrintedChoice> printed;
    const std::regex entry (R"re(([0-9.]+) "([^"]*)")re");
    for (auto it = std::sregex_iterator (choices.begin(), choices.end(), entry); it != std::sregex_iterator(); ++it)
        printed.push_back ({ (*it)[1].str(), (*it)[2].str() });
    return printed;
}

/** The stereo output of the processor set up as the renderer sets it up (defaults, then
    the setting, then prepared, with the renderer's fixed dither seed), for a short phrase
    whose two sides differ, so that every input choice is heard too. */
std::vector<std::vector<float>> renderWith (int index, float value)
{
    using namespace halvorin;
    constexpr double rateHz = 48000.0;
    constexpr int blockSamples = 512;
    auto processor = test::makePreparedProcessor (2, 2, rateHz, blockSamples);
    processor->setParameter (index, value);
    processor->prepareToPlay (rateHz, blockSamples);
    processor->finishResponseWork();
    Random15::seedShared (1);
    const auto left = test::sine (6144, 55.0, rateHz, 0.3f), right = test::sine (6144, 146.8, rateHz, 0.2f);
    return test::process (*processor, { left, right }, blockSamples);
}
} // namespace

// Each choice's value printed by --help, and its name, play the choice itself: the
// same samples as the value the window and the preset reader write for it, k / N
// (k / 2 for the amp model), and not those of any other choice.
TEST (RenderOptions, EveryChoicePlaysThroughItsPrintedValueAndItsName)
{
    using namespace halvorin;
    const auto help = render::renderHelp();
    for (int index : { inChannel, ampType, cabTypeA, cabTypeB, micTypeA, micTypeB })
    {
        const std::string id = parameterTable()[static_cast<size_t> (index)].id;
        const auto printed = printedChoices (help, id);
        const int last = parameterStepCount (index) - 1;
        ASSERT_EQ (static_cast<int> (printed.size()), last + 1) << id;

        std::vector<std::vector<std::vector<float>>> exact;
        for (int k = 0; k <= last; ++k)
            exact.push_back (renderWith (index, static_cast<float> (k) / static_cast<float> (last)));

        for (int k = 0; k <= last; ++k)
        {
            const auto& choice = printed[static_cast<size_t> (k)];
            SCOPED_TRACE (id + " = " + choice.name);
            EXPECT_EQ (choice.name, parameterValueText (index, static_cast<float> (k) / static_cast<float> (last)));
            for (const auto& typed : { choice.value, choice.name })
            {
                render::RenderOptions options;
                ASSERT_FALSE (render::parseRenderOptions ({ "--set", id + "=" + typed }, options).has_value()) << typed;
                const auto value = render::settingValue (index, options.settings.front().text, 0.0f);
                ASSERT_TRUE (value.has_value()) << typed;
                const auto heard = renderWith (index, *value);
                for (int j = 0; j <= last; ++j)
                    EXPECT_EQ (heard == exact[static_cast<size_t> (j)], j == k) << typed << " against position " << j;
            }
        }
    }
}
