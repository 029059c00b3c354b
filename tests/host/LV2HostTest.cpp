// Loads the built LV2 bundle through lilv, the reference LV2 host library, in a
// small host of our own: the framework's LV2 wrapper needs urid map and unmap,
// options and a bounded block length, which lilv's own tools do not give it.

#include "HostTestSupport.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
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
constexpr const char* pluginUri = "https://tarsel.example.com/plugins/halvorinbassamp";

/** urid map and unmap over one table, as a host keeps them for its whole life. */
class UridTable
{
public:
    LV2_URID map (const char* uri)
    {
        auto [it, inserted] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        if (inserted)
            uris.push_back (it->first);
        return it->second;
    }

    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridTable*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridTable*> (h)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

struct LilvWorldDeleter { void operator() (LilvWorld* w) const { lilv_world_free (w); } };

class LV2Plugin
{
public:
    LV2Plugin (double rateHz, int maxBlockSamples) : rate (static_cast<float> (rateHz)), maxBlock (maxBlockSamples)
    {
        world.reset (lilv_world_new());
        LilvNode* bundle = lilv_new_file_uri (world.get(), nullptr, HALVORIN_LV2_BUNDLE "/");
        lilv_world_load_bundle (world.get(), bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world.get(), pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        const LV2_URID intType = urids.map (LV2_ATOM__Int);
        const LV2_URID floatType = urids.map (LV2_ATOM__Float);
        options = { {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        } };
        features = { {
            { LV2_URID__map, &urids.mapFeatureData },
            { LV2_URID__unmap, &urids.unmapFeatureData },
            { LV2_OPTIONS__options, options.data() },
            { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        } };
        featureList = { &features[0], &features[1], &features[2], &features[3], nullptr };

        instance = lilv_plugin_instantiate (plugin, rateHz, featureList.data());
        if (instance == nullptr)
            return;

        audioIn.assign (2, std::vector<float> (static_cast<size_t> (maxBlock)));
        audioOut.assign (2, std::vector<float> (static_cast<size_t> (maxBlock)));
        atomIn.resize (1024);
        atomOut.resize (65536);
        connect ("audio_in_1", audioIn[0].data());
        connect ("audio_in_2", audioIn[1].data());
        connect ("audio_out_1", audioOut[0].data());
        connect ("audio_out_2", audioOut[1].data());
        connect ("in", atomIn.data());
        connect ("out", atomOut.data());
        connect ("latency", &latency);
        connect ("freeWheeling", &freeWheeling);
        connect ("enabled", &enabled);
        lilv_instance_activate (instance);
    }

    ~LV2Plugin()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool isLoaded() const { return instance != nullptr; }
    float reportedLatency() const { return latency; }

    std::vector<std::vector<float>> process (const FloatWav& input, int blockSamples)
    {
        const auto frames = input.channels[0].size();
        std::vector<std::vector<float>> output (2, std::vector<float> (frames));
        for (size_t start = 0; start < frames; start += static_cast<size_t> (blockSamples))
        {
            const auto n = std::min (static_cast<size_t> (blockSamples), frames - start);
            for (size_t c = 0; c < 2; ++c)
                std::copy (input.channels[c].begin() + static_cast<long> (start), input.channels[c].begin() + static_cast<long> (start + n), audioIn[c].begin());
            prepareAtomPorts();
            lilv_instance_run (instance, static_cast<uint32_t> (n));
            for (size_t c = 0; c < 2; ++c)
                std::copy (audioOut[c].begin(), audioOut[c].begin() + static_cast<long> (n), output[c].begin() + static_cast<long> (start));
        }
        return output;
    }

private:
    void connect (const char* symbol, void* data)
    {
        LilvNode* node = lilv_new_string (world.get(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        if (port != nullptr)
            lilv_instance_connect_port (instance, lilv_port_get_index (plugin, port), data);
    }

    void prepareAtomPorts()
    {
        // an empty input sequence, and an output sequence with its whole capacity free
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.type = urids.map (LV2_ATOM__Sequence);
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t> (atomOut.size() - sizeof (LV2_Atom));
    }

    UridTable urids;
    float rate;
    int maxBlock;
    int minBlock = 1;
    std::array<LV2_Options_Option, 4> options {};
    std::array<LV2_Feature, 4> features {};
    std::array<const LV2_Feature*, 5> featureList {};
    std::unique_ptr<LilvWorld, LilvWorldDeleter> world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<uint64_t> atomIn, atomOut; // 64-bit words keep atoms aligned
    float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;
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

TEST (LV2Host, ReportsTheLimitersLookAheadAsLatencyAndGivesTheSameSamplesAsTheRenderer)
{
    constexpr int rateHz = 48000;
    constexpr int block = 256;
    LV2Plugin plugin (rateHz, block);
    ASSERT_TRUE (plugin.isLoaded()) << "could not load " << HALVORIN_LV2_BUNDLE;

    const auto input = hostTestInput (rateHz);
    const auto output = plugin.process (input, block);
    EXPECT_EQ (plugin.reportedLatency(), 23.0f); // the limiter's look-ahead at 48 kHz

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
