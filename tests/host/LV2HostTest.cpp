// Loads the built LV2 bundle through lilv in a small host of our own and checks what
// a host sees of it: description, latency, audio.

#include "HostTestSupport.h"
#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace halvorin::test;

namespace
{
// The preamps' dither draws from a generator seeded with the clock in each process,
// so two processes agree only down to the dither's level, far below -120 dBFS.
constexpr float ditherTolerance = 1e-6f;
// The presets' gain ahead of the preamps' curves raises that difference to at most
// 3e-5 (the drive presets); a preset that did not arrive differs by 0.05 and more.
constexpr double presetTolerance = 1e-4;
} // namespace

namespace
{
constexpr const char* pluginUri = lv2PluginUri;

/** An instance activated as a host starts it; null when the bundle or the instance did not load. */
std::unique_ptr<Lv2Instance> startInstance (Lv2Bundle& bundle, double rateHz, int maxBlockSamples)
{
    if (! bundle.isFound())
        return nullptr;
    auto instance = std::make_unique<Lv2Instance> (bundle, rateHz, maxBlockSamples);
    if (! instance->isLoaded())
        return nullptr;
    instance->activate();
    return instance;
}

/** One activated instance that processes whole signals in blocks. */
class LV2Plugin
{
public:
    LV2Plugin (double rateHz, int maxBlockSamples) : bundle (HALVORIN_LV2_BUNDLE)
    {
        instance = startInstance (bundle, rateHz, maxBlockSamples);
    }

    bool isLoaded() const { return instance != nullptr; }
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


/** The bytes of the framework's base-64 text ("size.chars", its own alphabet, bits
    low first), as its LV2 wrapper stores the host state. */
std::string decodeFrameworkBase64 (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    if (dot == std::string::npos)
        return {};
    std::string bytes (static_cast<size_t> (std::stoul (text.substr (0, dot))), '\0');
    size_t bit = 0;
    for (size_t i = dot + 1; i < text.size() && text[i] != '\0'; ++i, bit += 6)
    {
        const auto value = alphabet.find (text[i]);
        if (value == std::string::npos)
            return {};
        for (size_t b = 0; b < 6 && (bit + b) / 8 < bytes.size(); ++b)
            if ((value >> b) & 1u)
                bytes[(bit + b) / 8] = static_cast<char> (bytes[(bit + b) / 8] | (1 << ((bit + b) % 8)));
    }
    return bytes;
}

/** The text of the parameter's first entry in the saved state: the current slot's first channel. */
std::string savedValue (Lv2Instance& instance, const std::string& id)
{
    Lv2SavedState state;
    if (! instance.save (state) || state.properties.size() != 1)
        return {};
    const auto& stored = state.properties.begin()->second.value;
    const auto document = decodeFrameworkBase64 (std::string (stored.begin(), stored.end()));
    const auto key = "property=\"" + id + "\" type=\"number\">";
    const auto at = document.find (key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return document.substr (start, document.find ('<', start) - start);
}

struct ScalePoint
{
    std::string label;
    float value;
};

/** The scale points the bundle's description gives the parameter, as a host reads them. */
std::vector<ScalePoint> scalePoints (const Lv2Bundle& bundle, const std::string& id)
{
    auto* world = bundle.world.get();
    LilvNode* plugin = lilv_new_uri (world, lv2PluginUri);
    lilv_world_load_resource (world, plugin);
    lilv_node_free (plugin);

    LilvNode* parameter = lilv_new_uri (world, (std::string (lv2PluginUri) + ":" + id).c_str());
    LilvNode* scalePoint = lilv_new_uri (world, LILV_NS_LV2 "scalePoint");
    LilvNode* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    LilvNode* value = lilv_new_uri (world, LILV_NS_RDF "value");
    std::vector<ScalePoint> points;
    LilvNodes* found = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);
    LILV_FOREACH (nodes, i, found)
    {
        const LilvNode* point = lilv_nodes_get (found, i);
        LilvNode* pointLabel = lilv_world_get (world, point, label, nullptr);
        LilvNode* pointValue = lilv_world_get (world, point, value, nullptr);
        if (pointLabel != nullptr && pointValue != nullptr)
            points.push_back ({ lilv_node_as_string (pointLabel), lilv_node_as_float (pointValue) });
        lilv_node_free (pointLabel);
        lilv_node_free (pointValue);
    }
    lilv_nodes_free (found);
    for (auto* node : { parameter, scalePoint, label, value })
        lilv_node_free (node);
    return points;
}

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

TEST (LV2Host, ReportsItsLatencyAndGivesTheSameSamplesAsTheRenderer)
{
    constexpr int rateHz = 48000;
    constexpr int block = 256;
    LV2Plugin plugin (rateHz, block);
    ASSERT_TRUE (plugin.isLoaded()) << "could not load " << HALVORIN_LV2_BUNDLE;

    const auto input = hostTestInput (rateHz);
    const auto output = plugin.process (input, block);
    // the limiter's look-ahead at 48 kHz (23) and the oversampling filters' delay (4)
    EXPECT_EQ (plugin.reportedLatency(), 27.0f);

    char folder[] = "/tmp/lv2-host-XXXXXX";
    ASSERT_NE (mkdtemp (folder), nullptr);
    const std::string in = std::string (folder) + "/in.wav", out = std::string (folder) + "/out.wav";
    ASSERT_TRUE (writeFloatWav (in, input));
    ASSERT_EQ (runRenderer (HALVORIN_RENDER_PATH, in, out, block), 0);
    FloatWav rendered;
    ASSERT_TRUE (readFloatWav (out, rendered));
    ASSERT_EQ (rendered.channels.size(), 2u);

    // the renderer's file lines up with the input: the host's output less its latency
    const auto latency = static_cast<size_t> (plugin.reportedLatency());
    ASSERT_GT (rendered.channels[0].size(), output[0].size());
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = latency; i < output[c].size(); ++i)
            ASSERT_NEAR (output[c][i], rendered.channels[c][i - latency], ditherTolerance) << "channel " << c << ", sample " << i;

    std::remove (in.c_str());
    std::remove (out.c_str());
    std::remove (folder);
}

namespace
{
/** Runs 4096 samples of the test input: the output must be the input, bit for bit,
    the reported latency later. */
void expectTheInputLaterByTheLatency (Lv2Instance& instance)
{
    const auto input = hostTestInput (48000);
    for (size_t start = 0; start + 256 <= 4096; start += 256)
    {
        instance.run (input.channels[0].data() + start, input.channels[1].data() + start, 256);
        const auto latency = static_cast<size_t> (instance.reportedLatency());
        ASSERT_EQ (latency, 27u);
        for (size_t i = 0; i < 256; ++i)
        {
            const size_t at = start + i;
            ASSERT_EQ (instance.output (0)[i], at < latency ? 0.0f : input.channels[0][at - latency]) << at;
            ASSERT_EQ (instance.output (1)[i], at < latency ? 0.0f : input.channels[1][at - latency]) << at;
        }
    }
}
} // namespace

// The stress test below sends its parameters the same way; here one of them must
// demonstrably arrive: switched off, the plug-in passes its input bit for bit, as
// late as its reported latency.
TEST (LV2Host, APatchMessageSetsAParameter)
{
    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    auto started = startInstance (bundle, 48000.0, 256);
    ASSERT_NE (started, nullptr) << "could not load " << HALVORIN_LV2_BUNDLE;
    ASSERT_TRUE (started->queueParameter ("bypass", 0.0f));
    expectTheInputLaterByTheLatency (*started);
}

// The host's own switch (the port designated lv2:enabled) bypasses the plug-in the same way.
TEST (LV2Host, DisabledByTheHostItPassesItsInputLaterByTheLatency)
{
    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    auto started = startInstance (bundle, 48000.0, 256);
    ASSERT_NE (started, nullptr) << "could not load " << HALVORIN_LV2_BUNDLE;
    started->setEnabled (false);
    expectTheInputLaterByTheLatency (*started);
}

// A host shows the choices as menus of the description's scale points and sends the
// printed value of the one picked: 0.666667 for "California (4 x 10)", above 2/3.
TEST (LV2Host, EveryScalePointSelectsThePositionItNames)
{
    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    auto started = startInstance (bundle, 48000.0, 64);
    ASSERT_NE (started, nullptr) << "could not load " << HALVORIN_LV2_BUNDLE;
    auto& instance = *started;
    const std::vector<float> silence (64, 0.0f);

    struct Choice { const char* id; std::vector<std::string> names; };
    const std::vector<std::string> cabinets { "D.I.", "German (1 x 12)", "California (4 x 10)", "Classic USA (8 x 10)" };
    const std::vector<std::string> microphones { "Dynamic 57", "Dynamic 112", "Dynamic 421", "Dynamic 441", "Condenser", "Ribbon" };
    const Choice choices[] = {
        { "inChannel", { "Input L", "Input R", "Sum L + R", "Stereo" } }, { "ampType", { "Valve", "Fet", "Drive" } },
        { "cabTypeA", cabinets }, { "cabTypeB", cabinets }, { "micTypeA", microphones }, { "micTypeB", microphones },
    };
    for (const auto& choice : choices)
    {
        const auto points = scalePoints (bundle, choice.id);
        ASSERT_EQ (points.size(), choice.names.size()) << choice.id;
        for (const auto& point : points)
        {
            const auto position = std::find (choice.names.begin(), choice.names.end(), point.label) - choice.names.begin();
            ASSERT_LT (static_cast<size_t> (position), choice.names.size()) << choice.id << ": " << point.label;
            ASSERT_TRUE (instance.queueParameter (choice.id, point.value));
            instance.run (silence.data(), silence.data(), 64);
            // the state stores choices by position
            EXPECT_EQ (savedValue (instance, choice.id), std::to_string (position)) << choice.id << " at " << point.value << " (" << point.label << ")";
        }
    }
}

namespace
{
/** The factory presets' names, from the preset files the bundle was built with. */
std::vector<std::string> factoryPresetNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (HALVORIN_FACTORY_PRESETS))
        if (entry.path().extension() == ".zelp")
            names.push_back (entry.path().stem().string());
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

// A host's preset menu: the ten factory presets by name, and not the twelve program
// slots, which a fresh instance names all after the default preset.
TEST (LV2Host, ListsTheFactoryPresetsByName)
{
    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    ASSERT_TRUE (bundle.isFound()) << "could not load " << HALVORIN_LV2_BUNDLE;
    std::vector<std::string> listed;
    for (const auto& [label, node] : bundle.presets())
        listed.push_back (label);
    std::sort (listed.begin(), listed.end());
    const auto expected = factoryPresetNames();
    ASSERT_EQ (expected.size(), 10u);
    EXPECT_EQ (listed, expected);

    // lv2ls and jalv see the same bundle through lilv's own tools
    const auto info = runAndCapture ("LV2_PATH='" HALVORIN_LV2_BUNDLE "/..' lv2info " + std::string (pluginUri) + " 2>&1");
    EXPECT_EQ (info.find ("Presets:"), info.rfind ("Presets:")) << info;
    for (const auto& name : expected)
        EXPECT_NE (info.find (name), std::string::npos) << name << " missing in\n" << info;
}

// Picking a preset in the host sounds as the renderer plays the preset file: the state
// the bundle carries is the processor's own after loading the file.
TEST (LV2Host, EveryFactoryPresetAppliedByTheHostSoundsLikeTheRendererWithThePresetFile)
{
    constexpr int rateHz = 48000;
    constexpr int block = 256;
    // silence first, then half a second of bass: while the silence runs, the plug-in in the
    // host makes the preset's cabinet responses off the audio thread (its timer) and fades
    // them in, as in a host; the renderer makes them before its first block. The renderer
    // plays the same silence, so both meet the bass with the same gate and filter states.
    constexpr int silentBlocks = 40;
    auto input = hostTestInput (rateHz);
    for (auto& channel : input.channels)
    {
        channel.resize (rateHz / 2);
        channel.insert (channel.begin(), silentBlocks * block, 0.0f);
    }

    char folder[] = "/tmp/lv2-presets-XXXXXX";
    ASSERT_NE (mkdtemp (folder), nullptr);
    const std::string in = std::string (folder) + "/in.wav", out = std::string (folder) + "/out.wav";
    ASSERT_TRUE (writeFloatWav (in, input));

    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    ASSERT_TRUE (bundle.isFound()) << "could not load " << HALVORIN_LV2_BUNDLE;
    const auto presets = bundle.presets();
    ASSERT_EQ (presets.size(), 10u);
    for (const auto& [name, node] : presets)
    {
        SCOPED_TRACE (name);
        // applied before activation, as a host restores a session's plug-in
        Lv2Instance instance (bundle, rateHz, block);
        ASSERT_TRUE (instance.isLoaded());
        ASSERT_TRUE (instance.applyPreset (node));
        instance.activate();
        std::vector<std::vector<float>> played (2, std::vector<float> (input.channels[0].size()));
        for (size_t start = 0; start < played[0].size(); start += block)
        {
            const auto n = std::min (static_cast<size_t> (block), played[0].size() - start);
            instance.run (input.channels[0].data() + start, input.channels[1].data() + start, static_cast<int> (n));
            if (start < silentBlocks * block)
                std::this_thread::sleep_for (std::chrono::milliseconds (10)); // the plug-in's timer ticks every 50 ms
            for (size_t c = 0; c < 2; ++c)
                std::copy_n (instance.output (static_cast<int> (c)).begin(), n, played[c].begin() + static_cast<long> (start));
        }

        const auto presetFile = std::string (HALVORIN_FACTORY_PRESETS) + "/" + name + ".zelp";
        ASSERT_EQ (runRenderer (HALVORIN_RENDER_PATH, in, out, block, "--preset '" + presetFile + "'"), 0);
        FloatWav rendered;
        ASSERT_TRUE (readFloatWav (out, rendered));
        ASSERT_EQ (rendered.channels.size(), 2u);

        // the renderer's file starts where the plug-in's output does, or, once it removes
        // the reported latency, that many samples later
        const auto latency = static_cast<size_t> (instance.reportedLatency());
        double worst = 1.0e9, signalPeak = 0.0;
        for (const size_t shift : { size_t { 0 }, latency })
        {
            double difference = 0.0;
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = silentBlocks * block + shift; i < played[c].size() && i - shift < rendered.channels[c].size(); ++i)
                {
                    difference = std::max (difference, static_cast<double> (std::fabs (played[c][i] - rendered.channels[c][i - shift])));
                    signalPeak = std::max (signalPeak, static_cast<double> (std::fabs (played[c][i])));
                }
            worst = std::min (worst, difference);
        }
        EXPECT_GT (signalPeak, 0.01);
        EXPECT_LT (worst, presetTolerance) << "largest difference " << worst;
        std::printf ("%-14s largest difference from the renderer %.2g (peak %.2f)\n", name.c_str(), worst, signalPeak);
    }
    std::remove (in.c_str());
    std::remove (out.c_str());
    std::remove (folder);
}
