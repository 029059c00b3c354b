// Loads the built LV2 bundle through lilv in a small host of our own and checks what
// a host sees of it: description, latency, audio.

#include "HostTestSupport.h"
#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace halvorin::test;

namespace
{
// The preamps' dither draws from a generator seeded with the clock in each process,
// so two processes agree only down to the dither's level, far below -120 dBFS.
constexpr float ditherTolerance = 1e-6f;
} // namespace

namespace
{
constexpr const char* pluginUri = lv2PluginUri;

/** One activated instance that processes whole signals in blocks. */
class LV2Plugin
{
public:
    LV2Plugin (double rateHz, int maxBlockSamples) : bundle (HALVORIN_LV2_BUNDLE)
    {
        if (! bundle.isFound())
            return;
        instance = std::make_unique<Lv2Instance> (bundle, rateHz, maxBlockSamples);
        if (instance->isLoaded())
            instance->activate();
    }

    bool isLoaded() const { return instance != nullptr && instance->isLoaded(); }
    float reportedLatency() const { return instance->reportedLatency(); }

    std::vector<std::vector<float>> process (const FloatWav& input, int blockSamples)
    {
        const auto frames = input.channels[0].size();
        std::vector<std::vector<float>> output (2, std::vector<float> (frames));
        for (size_t start = 0; start < frames; start += static_cast<size_t> (blockSamples))
        {
            const auto n = std::min (static_cast<size_t> (blockSamples), frames - start);
            instance->run (input.channels[0].data() + start, input.channels[1].data() + start, static_cast<int> (n));
            for (size_t c = 0; c < 2; ++c)
            {
                const auto& out = instance->output (static_cast<int> (c));
                std::copy (out.begin(), out.begin() + static_cast<long> (n), output[c].begin() + static_cast<long> (start));
            }
        }
        return output;
    }

private:
    Lv2Bundle bundle;
    std::unique_ptr<Lv2Instance> instance;
};

std::string runAndCapture (const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen (command.c_str(), "r"))
    {
        std::array<char, 4096> chunk {};
        while (fgets (chunk.data(), static_cast<int> (chunk.size()), pipe) != nullptr)
            output += chunk.data();
        pclose (pipe);
    }
    return output;
}
} // namespace

TEST (LV2Host, Lv2infoListsNameVendorAndPorts)
{
    const auto info = runAndCapture ("LV2_PATH='" HALVORIN_LV2_BUNDLE "/..' lv2info " + std::string (pluginUri) + " 2>&1");
    EXPECT_NE (info.find ("Name:              Halvorin Bass Amp"), std::string::npos) << info;
    EXPECT_NE (info.find ("Author:            Tarsel"), std::string::npos);
    for (const char* symbol : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "enabled" })
        EXPECT_NE (info.find (std::string ("Symbol:      ") + symbol), std::string::npos) << symbol;
}

TEST (LV2Host, ReportsNoLatencyAndGivesTheSameSamplesAsTheRenderer)
{
    constexpr int rateHz = 48000;
    constexpr int block = 256;
    LV2Plugin plugin (rateHz, block);
    ASSERT_TRUE (plugin.isLoaded()) << "could not load " << HALVORIN_LV2_BUNDLE;

    const auto input = hostTestInput (rateHz);
    const auto output = plugin.process (input, block);
    EXPECT_EQ (plugin.reportedLatency(), 0.0f);

    char folder[] = "/tmp/lv2-host-XXXXXX";
    ASSERT_NE (mkdtemp (folder), nullptr);
    const std::string in = std::string (folder) + "/in.wav", out = std::string (folder) + "/out.wav";
    ASSERT_TRUE (writeFloatWav (in, input));
    ASSERT_EQ (runRenderer (HALVORIN_RENDER_PATH, in, out, block), 0);
    FloatWav rendered;
    ASSERT_TRUE (readFloatWav (out, rendered));
    ASSERT_EQ (rendered.channels.size(), 2u);

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < output[c].size(); ++i)
            ASSERT_NEAR (output[c][i], rendered.channels[c][i], ditherTolerance) << "channel " << c << ", sample " << i;

    std::remove (in.c_str());
    std::remove (out.c_str());
    std::remove (folder);
}

// The stress test below sends its parameters the same way; here one of them must
// demonstrably arrive: switched off, the plug-in passes its input bit for bit.
TEST (LV2Host, APatchMessageSetsAParameter)
{
    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    ASSERT_TRUE (bundle.isFound());
    Lv2Instance instance (bundle, 48000.0, 256);
    ASSERT_TRUE (instance.isLoaded());
    instance.activate();

    const auto input = hostTestInput (48000);
    ASSERT_TRUE (instance.queueParameter ("bypass", 0.0f));
    for (size_t start = 0; start + 256 <= 4096; start += 256)
    {
        instance.run (input.channels[0].data() + start, input.channels[1].data() + start, 256);
        for (size_t i = 0; i < 256; ++i)
        {
            ASSERT_EQ (instance.output (0)[i], input.channels[0][start + i]) << start + i;
            ASSERT_EQ (instance.output (1)[i], input.channels[1][start + i]) << start + i;
        }
    }
}
