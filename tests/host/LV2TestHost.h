#pragma once

// A small LV2 host over lilv, the reference LV2 host library: the framework's LV2
// wrapper needs urid map and unmap, options and a bounded block length, which lilv's
// own tools do not give it. One Lv2Bundle per test; any number of instances on it,
// each driven through the life cycle a host follows.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace halvorin::test
{

constexpr const char* lv2PluginUri = "https://tarsel.example.com/plugins/halvorinbassamp";

/** urid map and unmap over one table, as a host keeps them for its whole life. The
    plug-in may map from its own threads (its message thread, a state save), so the
    table is guarded. */
class UridTable
{
public:
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto [it, inserted] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        if (inserted)
            uris.push_back (&it->first);
        return it->second;
    }

    const char* unmap (LV2_URID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1]->c_str() : nullptr;
    }

    LV2_URID_Map mapFeatureData { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridTable*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridTable*> (h)->unmap (id); } };

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::vector<const std::string*> uris; // map nodes never move
};

struct LilvWorldDeleter { void operator() (LilvWorld* w) const { lilv_world_free (w); } };

/** The bundle as lilv finds it, with the urid table all its instances share. */
class Lv2Bundle
{
public:
    explicit Lv2Bundle (const char* bundlePath)
    {
        world.reset (lilv_world_new());
        LilvNode* bundle = lilv_new_file_uri (world.get(), nullptr, (std::string (bundlePath) + "/").c_str());
        lilv_world_load_bundle (world.get(), bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world.get(), lv2PluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri);
        lilv_node_free (uri);
    }

    bool isFound() const { return plugin != nullptr; }

    /** The presets the bundle declares for the plug-in, with their labels, as a host lists them in its menu. */
    std::vector<std::pair<std::string, const LilvNode*>> presets()
    {
        LilvNode* presetClass = lilv_new_uri (world.get(), LV2_PRESETS__Preset);
        LilvNode* label = lilv_new_uri (world.get(), LILV_NS_RDFS "label");
        presetNodes.reset (lilv_plugin_get_related (plugin, presetClass));
        std::vector<std::pair<std::string, const LilvNode*>> found;
        LILV_FOREACH (nodes, i, presetNodes.get())
        {
            const LilvNode* preset = lilv_nodes_get (presetNodes.get(), i);
            lilv_world_load_resource (world.get(), preset);
            LilvNode* name = lilv_world_get (world.get(), preset, label, nullptr);
            found.emplace_back (name != nullptr ? lilv_node_as_string (name) : "", preset);
            lilv_node_free (name);
        }
        lilv_node_free (label);
        lilv_node_free (presetClass);
        return found;
    }

    /** The port's index, or -1 when the plug-in has no such port. */
    int portIndex (const char* symbol) const
    {
        LilvNode* node = lilv_new_string (world.get(), symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        return port != nullptr ? static_cast<int> (lilv_port_get_index (plugin, port)) : -1;
    }

    UridTable urids;
    std::unique_ptr<LilvWorld, LilvWorldDeleter> world;
    const LilvPlugin* plugin = nullptr;

private:
    struct LilvNodesDeleter { void operator() (LilvNodes* n) const { lilv_nodes_free (n); } };
    std::unique_ptr<LilvNodes, LilvNodesDeleter> presetNodes;
};

/** The properties a state save stored, by key, as the host would write them into its session. */
struct Lv2SavedState
{
    struct Property
    {
        std::vector<char> value;
        uint32_t type = 0;
        uint32_t flags = 0;
    };
    std::map<LV2_URID, Property> properties;

    bool operator== (const Lv2SavedState& other) const
    {
        if (properties.size() != other.properties.size())
            return false;
        for (const auto& [key, property] : properties)
        {
            const auto it = other.properties.find (key);
            if (it == other.properties.end() || it->second.value != property.value || it->second.type != property.type)
                return false;
        }
        return true;
    }
};

/** One instance with its own ports, buffers and options. Activation, runs, state and
    the end of its life are the caller's, in any order a host may choose. */
class Lv2Instance
{
public:
    Lv2Instance (Lv2Bundle& bundleToUse, double rateHz, int maxBlockSamples)
        : bundle (bundleToUse), rate (static_cast<float> (rateHz)), maxBlock (maxBlockSamples)
    {
        auto& urids = bundle.urids;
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

        sequenceType = urids.map (LV2_ATOM__Sequence);
        chunkType = urids.map (LV2_ATOM__Chunk);

        instance = lilv_plugin_instantiate (bundle.plugin, rateHz, featureList.data());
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
        clearInputEvents();
    }

    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;
        if (active)
            lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    bool isLoaded() const { return instance != nullptr; }
    bool isActive() const { return active; }
    int maxBlockSamples() const { return maxBlock; }
    float reportedLatency() const { return latency; }
    void setEnabled (bool on) { enabled = on ? 1.0f : 0.0f; }

    void activate()
    {
        lilv_instance_activate (instance);
        active = true;
    }

    void deactivate()
    {
        lilv_instance_deactivate (instance);
        active = false;
    }

    /** A patch:Set of the parameter, delivered at the start of the next run. */
    bool queueParameter (const char* id, float value)
    {
        // the event as it lies in the sequence: every atom padded to 8 bytes
        struct PatchSet
        {
            LV2_Atom_Event event;
            LV2_Atom_Object_Body object;
            LV2_Atom_Property_Body property;
            LV2_URID propertyValue;
            uint32_t pad1;
            LV2_Atom_Property_Body value;
            float valueValue;
            uint32_t pad2;
        };
        static_assert (sizeof (PatchSet) == 72);

        auto& urids = bundle.urids;
        PatchSet set {};
        set.event.time.frames = 0;
        set.event.body = { sizeof (PatchSet) - sizeof (LV2_Atom_Event), urids.map (LV2_ATOM__Object) };
        set.object = { 0, urids.map (LV2_PATCH__Set) };
        set.property.key = urids.map (LV2_PATCH__property);
        set.property.value = { sizeof (LV2_URID), urids.map (LV2_ATOM__URID) };
        set.propertyValue = urids.map ((std::string (lv2PluginUri) + ":" + id).c_str());
        set.value.key = urids.map (LV2_PATCH__value);
        set.value.value = { sizeof (float), urids.map (LV2_ATOM__Float) };
        set.valueValue = value;

        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        const size_t used = sizeof (LV2_Atom) + sequence->atom.size;
        if (used + sizeof (PatchSet) > atomIn.size() * sizeof (uint64_t))
            return false;
        std::memcpy (reinterpret_cast<char*> (atomIn.data()) + used, &set, sizeof (PatchSet));
        sequence->atom.size += sizeof (PatchSet);
        return true;
    }

    /** Runs `frames` (at most the maximum block) from the two inputs; the outputs land in output(). */
    void run (const float* left, const float* right, int frames)
    {
        std::copy (left, left + frames, audioIn[0].begin());
        std::copy (right, right + frames, audioIn[1].begin());
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        out->atom.type = chunkType;
        out->atom.size = static_cast<uint32_t> (atomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        lilv_instance_run (instance, static_cast<uint32_t> (frames));
        clearInputEvents();
    }

    const std::vector<float>& output (int channel) const { return audioOut[static_cast<size_t> (channel)]; }

    /** Saves through the plug-in's state interface. Thread-safe against run(), as LV2 allows. */
    bool save (Lv2SavedState& saved) const
    {
        const auto* state = stateInterface();
        if (state == nullptr)
            return false;
        saved.properties.clear();
        auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
            auto& properties = static_cast<Lv2SavedState*> (handle)->properties;
            const auto* bytes = static_cast<const char*> (value);
            properties[key] = { std::vector<char> (bytes, bytes + size), type, flags };
            return LV2_STATE_SUCCESS;
        };
        return state->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                            featureList.data())
            == LV2_STATE_SUCCESS;
    }

    /** Restores through the plug-in's state interface; never while a run is under way. */
    bool restore (const Lv2SavedState& saved)
    {
        const auto* state = stateInterface();
        if (state == nullptr)
            return false;
        auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
            const auto& properties = static_cast<const Lv2SavedState*> (handle)->properties;
            const auto it = properties.find (key);
            if (it == properties.end())
                return nullptr;
            *size = it->second.value.size();
            *type = it->second.type;
            *flags = it->second.flags;
            return it->second.value.data();
        };
        return state->restore (lilv_instance_get_handle (instance), retrieve, const_cast<Lv2SavedState*> (&saved),
                               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data())
            == LV2_STATE_SUCCESS;
    }

    /** Applies an LV2 preset of the bundle as a host applies one picked from its menu:
        lilv reads the preset's state and hands it to the plug-in's state interface. */
    bool applyPreset (const LilvNode* preset)
    {
        LilvState* state = lilv_state_new_from_world (bundle.world.get(), &bundle.urids.mapFeatureData, preset);
        if (state == nullptr)
            return false;
        lilv_state_restore (state, instance, nullptr, nullptr, 0, featureList.data());
        lilv_state_free (state);
        return true;
    }

private:
    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    void connect (const char* symbol, void* data)
    {
        const int index = bundle.portIndex (symbol);
        if (index >= 0)
            lilv_instance_connect_port (instance, static_cast<uint32_t> (index), data);
    }

    void clearInputEvents()
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.type = sequenceType;
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
    }

    Lv2Bundle& bundle;
    float rate;
    int maxBlock;
    int minBlock = 1;
    std::array<LV2_Options_Option, 4> options {};
    std::array<LV2_Feature, 4> features {};
    std::array<const LV2_Feature*, 5> featureList {};
    LV2_URID sequenceType = 0, chunkType = 0;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<uint64_t> atomIn, atomOut; // 64-bit words keep atoms aligned
    float latency = -1.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

} // namespace halvorin::test
