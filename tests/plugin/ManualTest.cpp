// The user manual as built (the PDF, read back through pdftotext) states what the
// plug-in and the renderer do: the latency at each rate as the plug-in reports it
// now, the parameter count, and the renderer's options as its --help lists them.

#include "ProcessorTestSupport.h"

#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace
{
/** The manual's text, one line of the page layout per line; empty when it could not be read. */
std::string manualText()
{
    std::string text;
    const std::string command = "pdftotext -layout -enc UTF-8 '" HALVORIN_MANUAL_PDF "' - 2>/dev/null";
    if (FILE* pipe = ::popen (command.c_str(), "r"))
    {
        std::array<char, 4096> chunk {};
        while (std::fgets (chunk.data(), static_cast<int> (chunk.size()), pipe) != nullptr)
            text += chunk.data();
        ::pclose (pipe);
    }
    return text;
}

/** Runs of spaces become one space: the layout spreads table cells apart. */
std::string squeezed (const std::string& line)
{
    return std::regex_replace (line, std::regex (" +"), " ");
}

std::set<std::string> optionsIn (const std::string& text)
{
    std::set<std::string> options;
    const std::regex option (R"((^|[\s\[`(])(-[a-z]|--[a-z][a-z-]+))");
    for (auto it = std::sregex_iterator (text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        options.insert ((*it)[2].str());
    return options;
}
} // namespace

class Manual : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string (HALVORIN_MANUAL_PDF).empty())
            GTEST_SKIP() << "the manual is not built in this configuration (no pandoc or groff)";
        text = manualText();
        ASSERT_FALSE (text.empty()) << "cannot read " HALVORIN_MANUAL_PDF " with pdftotext (poppler-utils)";
    }

    std::string text;
};

TEST_F (Manual, GivesTheLatencyThePluginReportsAtEachRate)
{
    struct Rate { double hz; const char* label; };
    const Rate rates[] = { { 44100.0, "44.1 kHz" }, { 48000.0, "48 kHz" },    { 88200.0, "88.2 kHz" },
                           { 96000.0, "96 kHz" },   { 176400.0, "176.4 kHz" }, { 192000.0, "192 kHz" } };
    for (const auto& rate : rates)
    {
        auto processor = halvorin::test::makePreparedProcessor (2, 2, rate.hz, 512);
        const auto expected = std::string (rate.label) + " " + std::to_string (processor->getLatencySamples()) + " samples";
        bool found = false;
        std::istringstream lines (text);
        for (std::string line; std::getline (lines, line);)
            found = found || squeezed (line).find (expected) != std::string::npos;
        EXPECT_TRUE (found) << "the manual lacks \"" << expected << "\"";
    }
    EXPECT_EQ (text.find ("no latency"), std::string::npos);
}

TEST_F (Manual, CountsTheParametersTheHostSees)
{
    auto processor = halvorin::test::makePreparedProcessor (2, 2, 48000.0, 512);
    const auto count = std::to_string (processor->getParameters().size());
    EXPECT_NE (text.find ("(" + count + " in all)"), std::string::npos) << count;
}

TEST_F (Manual, DescribesEveryOptionOfTheRendererAndNoOther)
{
    const auto help = halvorin::render::renderHelp();
    const auto fromHelp = optionsIn (help.substr (0, help.find ("exit codes")));
    const auto section = text.substr (text.find ("The renderer"));
    const auto fromManual = optionsIn (section);
    ASSERT_GE (fromHelp.size(), 9u);
    for (const auto& option : fromHelp)
    {
        if (option == "-h")
            continue; // the short form of --help
        EXPECT_TRUE (fromManual.count (option)) << option << " is not in the manual";
    }
    for (const auto& option : fromManual)
        EXPECT_TRUE (fromHelp.count (option)) << option << " is in the manual but not in --help";
}
