// The whole plug-in beside an open-source peer, both as LV2 plug-ins in the same
// small lilv host: same bass signal, 48 kHz, mono input, default settings, the
// two run in turns of a few blocks each so that the machine's load falls on both
// alike. The peer is gx_amp (Debian's guitarix-lv2: amp, tone stack and cabinet,
// one channel); without it the benchmark reports itself skipped.
//
// Counters: ours_x and peer_x are real-time factors on each one's thread CPU time,
// ratio is our CPU time over the peer's (below 1: we are cheaper).

#include "BenchSignals.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* ourUri = "https://tarsel.example.com/plugins/halvorinbassamp";
constexpr const char* peerUri = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";
constexpr double rateHz = 48000.0;
constexpr int maxBlockSamples = 8192;

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}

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

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridTable*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridTable*> (h)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

struct WorldDeleter
{
    void operator() (LilvWorld* w) const { lilv_world_free (w); }
};

/** Every LV2 plug-in on the system and our own bundle, loaded once. */
LilvWorld* sharedWorld()
{
    static std::unique_ptr<LilvWorld, WorldDeleter> world = [] {
        std::unique_ptr<LilvWorld, WorldDeleter> w (lilv_world_new());
        lilv_world_load_all (w.get());
        LilvNode* bundle = lilv_new_file_uri (w.get(), nullptr, HALVORIN_LV2_BUNDLE "/");
        lilv_world_load_bundle (w.get(), bundle);
        lilv_node_free (bundle);
        return w;
    }();
    return world.get();
}

/** One plug-in instance driven the way a plain host drives it: control ports at
    their defaults, empty atom sequences, one mono input (copied to every audio
    input), and a worker run in the audio thread right after each block, as hosts
    do when rendering offline. */
class HostedPlugin
{
public:
    HostedPlugin (const char* uri, int blockSamples) : block (blockSamples)
    {
        LilvWorld* world = sharedWorld();
        LilvNode* uriNode = lilv_new_uri (world, uri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
        lilv_node_free (uriNode);
        if (plugin == nullptr)
            return;

        const LV2_URID intType = urids.map (LV2_ATOM__Int);
        const LV2_URID floatType = urids.map (LV2_ATOM__Float);
        options = { {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType, &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int), intType, &block },
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        } };
        schedule = { this, [] (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
                        return static_cast<HostedPlugin*> (h)->scheduleWork (size, data);
                    } };
        features = { {
            { LV2_URID__map, &urids.mapFeature },
            { LV2_URID__unmap, &urids.unmapFeature },
            { LV2_OPTIONS__options, options.data() },
            { LV2_BUF_SIZE__boundedBlockLength, nullptr },
            { LV2_WORKER__schedule, &schedule },
        } };
        for (size_t i = 0; i < features.size(); ++i)
            featureList[i] = &features[i];

        instance = lilv_plugin_instantiate (plugin, rateHz, featureList.data());
        if (instance == nullptr)
            return;
        worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
        connectPorts (world);
        lilv_instance_activate (instance);
    }

    ~HostedPlugin()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    HostedPlugin (const HostedPlugin&) = delete;
    HostedPlugin& operator= (const HostedPlugin&) = delete;

    bool isLoaded() const { return instance != nullptr; }

    /** One block of the mono input into every audio input; returns the first output. */
    const float* run (const float* input)
    {
        for (auto& channel : audioIn)
            std::copy_n (input, block, channel.data());
        resetAtomPorts();
        lilv_instance_run (instance, static_cast<uint32_t> (block));
        deliverWorkerResponses();
        return audioOut.empty() ? nullptr : audioOut[0].data();
    }

private:
    void connectPorts (LilvWorld* world)
    {
        LilvNode* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
        LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);

        const uint32_t count = lilv_plugin_get_num_ports (plugin);
        std::vector<float> minimums (count), maximums (count), defaults (count);
        lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), defaults.data());
        controls.assign (count, 0.0f);
        // reserved up front: the ports keep pointers into these
        audioIn.reserve (count);
        audioOut.reserve (count);
        atomBuffers.reserve (count);

        for (uint32_t index = 0; index < count; ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            void* data = nullptr;
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                auto& buffers = isInput ? audioIn : audioOut;
                buffers.emplace_back (static_cast<size_t> (maxBlockSamples), 0.0f);
                data = buffers.back().data();
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                data = &controls[index];
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                atomBuffers.push_back ({ isInput, std::vector<uint64_t> (8192) }); // 64-bit words keep atoms aligned
                data = atomBuffers.back().words.data();
            }
            lilv_instance_connect_port (instance, index, data);
        }

        for (LilvNode* node : { audioClass, controlClass, atomClass, inputClass })
            lilv_node_free (node);
    }

    void resetAtomPorts()
    {
        // an empty input sequence, and output sequences with their whole capacity free
        for (auto& buffer : atomBuffers)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (buffer.words.data());
            if (buffer.isInput)
            {
                sequence->atom.type = urids.map (LV2_ATOM__Sequence);
                sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
                sequence->body.unit = 0;
                sequence->body.pad = 0;
            }
            else
            {
                sequence->atom.type = urids.map (LV2_ATOM__Chunk);
                sequence->atom.size = static_cast<uint32_t> (buffer.words.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
            }
        }
    }

    LV2_Worker_Status scheduleWork (uint32_t size, const void* data)
    {
        if (worker == nullptr || worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        // run at once; the plug-in hears the responses after this block
        return worker->work (lilv_instance_get_handle (instance), [] (LV2_Worker_Respond_Handle h, uint32_t n, const void* response) {
            auto* self = static_cast<HostedPlugin*> (h);
            const auto* bytes = static_cast<const unsigned char*> (response);
            self->responses.emplace_back (bytes, bytes + n);
            return LV2_WORKER_SUCCESS;
        }, this, size, data);
    }

    void deliverWorkerResponses()
    {
        if (worker == nullptr)
            return;
        for (const auto& response : responses)
            if (worker->work_response != nullptr)
                worker->work_response (lilv_instance_get_handle (instance), static_cast<uint32_t> (response.size()), response.data());
        responses.clear();
        if (worker->end_run != nullptr)
            worker->end_run (lilv_instance_get_handle (instance));
    }

    struct AtomBuffer
    {
        bool isInput;
        std::vector<uint64_t> words;
    };

    UridTable urids;
    float rate = static_cast<float> (rateHz);
    int maxBlock = maxBlockSamples;
    int minBlock = 1;
    int block;
    std::array<LV2_Options_Option, 5> options {};
    LV2_Worker_Schedule schedule {};
    std::array<LV2_Feature, 5> features {};
    std::array<const LV2_Feature*, 6> featureList {};
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls;
    std::vector<AtomBuffer> atomBuffers;
    std::vector<std::vector<unsigned char>> responses;
};

/** Argument: block size. Both plug-ins process the same signal in turns of
    blocksPerTurn blocks; each turn is timed on the thread's CPU clock. */
void BM_WholePluginBesidePeer (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    HostedPlugin ours (ourUri, block);
    HostedPlugin peer (peerUri, block);
    if (! peer.isLoaded())
    {
        state.SkipWithError ("skipped: the peer LV2 plug-in gx_amp (Debian package guitarix-lv2) is not installed");
        return;
    }
    if (! ours.isLoaded())
    {
        state.SkipWithError ("our LV2 bundle did not load");
        return;
    }

    constexpr int signalBlocks = 64;
    const auto input = halvorin::bench::bassLikeSignal (block * signalBlocks, rateHz);
    // a first pass: the peer builds its cabinet through the worker, both settle
    for (int b = 0; b < signalBlocks; ++b)
    {
        benchmark::DoNotOptimize (ours.run (input.data() + b * block));
        benchmark::DoNotOptimize (peer.run (input.data() + b * block));
    }

    constexpr int blocksPerTurn = 8;
    double ourSeconds = 0.0, peerSeconds = 0.0;
    int position = 0;
    for (auto _ : state)
    {
        const double start = threadSeconds();
        for (int b = 0; b < blocksPerTurn; ++b)
            benchmark::DoNotOptimize (ours.run (input.data() + ((position + b) % signalBlocks) * block));
        const double middle = threadSeconds();
        for (int b = 0; b < blocksPerTurn; ++b)
            benchmark::DoNotOptimize (peer.run (input.data() + ((position + b) % signalBlocks) * block));
        const double end = threadSeconds();
        ourSeconds += middle - start;
        peerSeconds += end - middle;
        position = (position + blocksPerTurn) % signalBlocks;
    }

    const double audioSeconds = static_cast<double> (state.iterations()) * blocksPerTurn * block / rateHz;
    state.counters["ours_x"] = ourSeconds > 0.0 ? audioSeconds / ourSeconds : 0.0;
    state.counters["peer_x"] = peerSeconds > 0.0 ? audioSeconds / peerSeconds : 0.0;
    state.counters["ratio"] = peerSeconds > 0.0 ? ourSeconds / peerSeconds : 0.0;
}

BENCHMARK (BM_WholePluginBesidePeer)->ArgName ("block")->Arg (64)->Arg (128)->Arg (256)->Unit (benchmark::kMillisecond);
} // namespace
