// Finds an installed LV2 plug-in the way a host does, through lilv's search of the
// LV2 path (LV2_PATH, or ~/.lv2 and the system folders when it is unset), and runs
// it. Run by tests/install/InstallTest.cmake after an install into a scratch HOME or
// prefix:
//
//   HALVORIN_LV2_EXPECTED_FOLDER   the folder the bundle must be found in

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* pluginUri = "https://tarsel.example.com/plugins/halvorinbassamp";

// An unset variable yields an empty string, which the test treats the same as a variable set to
// nothing.
std::string environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : "";
}

/** The URIDs a host hands out, for the life of the process. */
std::vector<std::string>& uridTable()
{
    // A URID of n names the URI at index n - 1, so entries are only appended and an ID stays valid
    // for the whole process.
    static std::vector<std::string> uris;
    return uris;
}

// Looks the URI up by linear search and appends it if absent, so IDs start at 1 and 0 is never
// handed out; e.g. mapping A, then B, then A again gives 1, 2, 1. The handle is ignored because
// the table is global.
LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    auto& uris = uridTable();
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID> (i + 1);
    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

// Reverses mapUri: 0 or any ID past the table's end yields nullptr.
const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID id)
{
    const auto& uris = uridTable();
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

struct WorldDeleter { void operator() (LilvWorld* world) const { lilv_world_free (world); } };
struct NodeDeleter { void operator() (LilvNode* node) const { lilv_node_free (node); } };
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// Turns the bundle's file URI into a local path, or an empty string when lilv cannot parse it; the
// returned C string belongs to the caller and is released with lilv_free.
std::string filePathOf (const LilvNode* uri)
{
    char* path = lilv_file_uri_parse (lilv_node_as_uri (uri), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free (path);
    return result;
}
} // namespace

TEST (InstalledLV2, IsFoundOnTheLv2PathAndProcessesAudio)
{
    const auto expectedFolder = environment ("HALVORIN_LV2_EXPECTED_FOLDER");
    ASSERT_FALSE (expectedFolder.empty()) << "HALVORIN_LV2_EXPECTED_FOLDER is not set";

    std::unique_ptr<LilvWorld, WorldDeleter> world (lilv_world_new());
    // Loads every bundle found on the LV2 search path, as a host would at startup.
    lilv_world_load_all (world.get());
    const Node uri (lilv_new_uri (world.get(), pluginUri));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
    ASSERT_NE (plugin, nullptr) << pluginUri << " not found; LV2_PATH='" << environment ("LV2_PATH") << "', HOME='" << environment ("HOME") << "'";

    const auto bundle = filePathOf (lilv_plugin_get_bundle_uri (plugin));
    // A position-0 rfind tests for a prefix; the added slash keeps a sibling folder whose name
    // merely starts with the expected one from matching.
    EXPECT_EQ (bundle.rfind (expectedFolder + "/", 0), 0u) << bundle;

    const Node name (lilv_plugin_get_name (plugin));
    EXPECT_STREQ (lilv_node_as_string (name.get()), "Halvorin Bass Amp");
    const Node email (lilv_plugin_get_author_email (plugin));
    ASSERT_NE (email, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (email.get()), "mailto:support@tarsel.example.com");

    // the framework's LV2 wrapper needs urid map and unmap, options and a bounded block length
    constexpr int blockSamples = 256;
    constexpr double rateHz = 48000.0;
    // The options below point at these locals, so they must stay alive until the instance is
    // freed.
    int maxBlock = blockSamples, minBlock = 1;
    float rate = static_cast<float> (rateHz);
    LV2_URID_Map map { nullptr, mapUri };
    LV2_URID_Unmap unmap { nullptr, unmapUri };
    const LV2_URID intType = mapUri (nullptr, LV2_ATOM__Int), floatType = mapUri (nullptr, LV2_ATOM__Float);
    // The all-zero entry ends the options list for the plug-in.
    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_BUF_SIZE__minBlockLength), sizeof (int), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (nullptr, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &map }, unmapFeature { LV2_URID__unmap, &unmap },
        optionsFeature { LV2_OPTIONS__options, options }, boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The plug-in reads features up to this null terminator.
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, rateHz, features);
    ASSERT_NE (instance, nullptr);

    // every port gets a buffer: audio and control ports a float block, atom ports a sequence
    const Node audioClass (lilv_new_uri (world.get(), LILV_URI_AUDIO_PORT));
    const Node atomClass (lilv_new_uri (world.get(), LV2_ATOM__AtomPort));
    const Node inputClass (lilv_new_uri (world.get(), LILV_URI_INPUT_PORT));
    const uint32_t portCount = lilv_plugin_get_num_ports (plugin);
    // 8192 words give each port 65536 bytes, enough for a 256-sample float block or an atom
    // buffer.
    std::vector<std::vector<uint64_t>> buffers (portCount, std::vector<uint64_t> (8192)); // 64-bit words keep atoms aligned
    std::vector<float> defaults (portCount);
    // Ports without a declared default come back as NaN, which the loop replaces with 0.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    std::vector<uint32_t> audioInputs, audioOutputs, atomInputs, atomOutputs;
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool input = lilv_port_is_a (plugin, port, inputClass.get());
        if (lilv_port_is_a (plugin, port, audioClass.get()))
            (input ? audioInputs : audioOutputs).push_back (index);
        else if (lilv_port_is_a (plugin, port, atomClass.get()))
            (input ? atomInputs : atomOutputs).push_back (index);
        else // a control port, at its default
            *reinterpret_cast<float*> (buffers[index].data()) = std::isnan (defaults[index]) ? 0.0f : defaults[index];
        // Every port is connected, since a plug-in may write to any port during run.
        lilv_instance_connect_port (instance, index, buffers[index].data());
    }
    ASSERT_EQ (audioInputs.size(), 2u);
    ASSERT_EQ (audioOutputs.size(), 2u);
    // Activation comes after all ports are connected and before the first run.
    lilv_instance_activate (instance);

    float peak = 0.0f;
    bool finite = true;
    // Half a second at 48 kHz is 24000 samples, covered by 94 blocks of 256, the last running
    // slightly past it.
    for (int start = 0; start < static_cast<int> (rateHz) / 2; start += blockSamples)
    {
        for (const auto index : audioInputs)
            for (int i = 0; i < blockSamples; ++i)
                reinterpret_cast<float*> (buffers[index].data())[i] = 0.3f * std::sin (2.0f * 3.14159265f * 110.0f * static_cast<float> (start + i) / rate);
        for (const auto index : atomInputs)
        {
            // Each run gets an empty input sequence: an atom whose size covers only the body
            // header, with unit and pad both 0.
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffers[index].data());
            *sequence = { { sizeof (LV2_Atom_Sequence_Body), mapUri (nullptr, LV2_ATOM__Sequence) }, { 0, 0 } };
        }
        for (const auto index : atomOutputs)
        {
            // An output atom port receives a Chunk whose size is the free capacity, 65536 - 8 =
            // 65528 bytes; it is reset before each run because the plug-in overwrites the size
            // with what it wrote.
            auto* chunk = reinterpret_cast<LV2_Atom*> (buffers[index].data());
            *chunk = { static_cast<uint32_t> (buffers[index].size() * sizeof (uint64_t) - sizeof (LV2_Atom)), mapUri (nullptr, LV2_ATOM__Chunk) };
        }
        lilv_instance_run (instance, blockSamples);
        for (const auto index : audioOutputs)
            for (int i = 0; i < blockSamples; ++i)
            {
                const float sample = reinterpret_cast<const float*> (buffers[index].data())[i];
                finite = finite && std::isfinite (sample);
                peak = std::max (peak, std::abs (sample));
            }
    }
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);

    EXPECT_TRUE (finite);
    // A peak above 0.01 shows the input actually reached the outputs rather than silence.
    EXPECT_GT (peak, 0.01f);
}
