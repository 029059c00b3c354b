#include "BenchSignals.h"

#include "cabinet/HalvorinCabinet.h"
#include "cabinet/IrConvolver.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <sched.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace
{
constexpr double benchRateHz = 48000.0;
constexpr int benchSamples = 8192;

/** A decaying noise burst shaped like a cabinet response. */
std::vector<double> cabinetLikeResponse (int taps)
{
    std::mt19937 random (1234);
    std::normal_distribution<double> noise (0.0, 1.0);
    std::vector<double> response (halvorin::IrConvolver::maxResponseSamples, 0.0);
    for (int i = 0; i < taps; ++i)
        response[static_cast<size_t> (i)] = noise (random) * std::exp (-6.0 * i / taps);
    return response;
}

/** The engine runs the mode whose length equals the response: 4096 taps below
    68000 Hz, 8192 from there on. */
float engineRateFor (int taps) { return taps <= 4096 ? 48000.0f : 96000.0f; }

// Arguments: response taps, host block size. Mono: one microphone channel's worth.
void BM_IrConvolverMono (benchmark::State& state)
{
    const int taps = static_cast<int> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    auto convolver = std::make_unique<halvorin::IrConvolver>();
    convolver->setMode (engineRateFor (taps));
    const auto response = cabinetLikeResponse (taps);
    convolver->loadResponses (response.data(), response.data());

    const auto input = halvorin::bench::bassLikeSignal (benchSamples, benchRateHz);
    std::vector<float> samples (static_cast<size_t> (block));
    for (auto _ : state)
    {
        for (int start = 0; start + block <= benchSamples; start += block)
        {
            std::copy_n (input.begin() + start, block, samples.begin());
            convolver->commit();
            convolver->processMono (samples.data(), block);
        }
        benchmark::DoNotOptimize (samples.data());
    }
    halvorin::bench::reportRealTime (state, benchSamples / block * block, benchRateHz);
}

// Arguments: response taps, host block size. Stereo, as the cabinet runs it.
void BM_IrConvolverStereo (benchmark::State& state)
{
    const int taps = static_cast<int> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    auto convolver = std::make_unique<halvorin::IrConvolver>();
    convolver->setMode (engineRateFor (taps));
    const auto response = cabinetLikeResponse (taps);
    convolver->loadResponses (response.data(), response.data());

    const auto input = halvorin::bench::bassLikeSignal (benchSamples, benchRateHz);
    std::vector<float> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    for (auto _ : state)
    {
        for (int start = 0; start + block <= benchSamples; start += block)
        {
            std::copy_n (input.begin() + start, block, left.begin());
            std::copy_n (input.begin() + start, block, right.begin());
            convolver->commit();
            convolver->processStereo (left.data(), right.data(), block);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    halvorin::bench::reportRealTime (state, benchSamples / block * block, benchRateHz);
}

/** The same stereo convolution by zita-convolver. minPartition == block is zita's
    zero-latency set-up; with maxPartition == block it is one uniform level run in
    the caller's thread, with a larger maxPartition the later levels run in zita's
    worker threads (counted too: the time is the process's CPU time). */
/** One zita-convolver engine, configured and started for one benchmark case.
    The framework calls a case's function several times (while it settles the
    iteration count), so the engine outlives the calls: it is started when its
    case first runs and stopped, waiting for its worker threads to end, only when
    the next case needs a different engine or the program ends. Starting and
    stopping the threaded engine per call crashed now and then in zita's worker
    teardown. */
class ZitaEngine
{
public:
    using Key = std::tuple<int, int, bool, uint32_t>; // taps, block, uniform, options

    /** The running engine for this case, or nullptr when zita refused the set-up. */
    static Convproc* forCase (const Key& key)
    {
        static ZitaEngine current;
        if (current.key != key || current.engine == nullptr)
        {
            current.stop();
            current.start (key);
        }
        return current.running ? current.engine.get() : nullptr;
    }

    ~ZitaEngine() { stop(); }

private:
    void start (const Key& newKey)
    {
        key = newKey;
        const auto [taps, block, uniform, options] = newKey;
        const auto response = cabinetLikeResponse (taps);
        std::vector<float> responseAsFloat (response.begin(), response.begin() + taps);
        engine = std::make_unique<Convproc>();
        engine->set_options (options);
        const auto maxPartition = uniform ? static_cast<uint32_t> (block) : static_cast<uint32_t> (Convproc::MAXPART);
        running = engine->configure (2, 2, static_cast<uint32_t> (taps), static_cast<uint32_t> (block), static_cast<uint32_t> (block), maxPartition, 0.0f) == 0
                  && engine->impdata_create (0, 0, 1, responseAsFloat.data(), 0, taps) == 0
                  && engine->impdata_create (1, 1, 1, responseAsFloat.data(), 0, taps) == 0
                  && engine->start_process (0, SCHED_OTHER) == 0;
    }

    void stop()
    {
        if (engine == nullptr)
            return;
        if (running)
        {
            engine->stop_process();
            while (! engine->check_stop())
                usleep (1000);
        }
        engine->cleanup();
        engine.reset();
        running = false;
    }

    Key key {};
    std::unique_ptr<Convproc> engine;
    bool running = false;
};

void runZita (benchmark::State& state, bool uniform, uint32_t options = 0)
{
    const int taps = static_cast<int> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    Convproc* engine = ZitaEngine::forCase ({ taps, block, uniform, options });
    if (engine == nullptr)
    {
        state.SkipWithError ("zita-convolver set-up failed");
        return;
    }
    Convproc& zita = *engine;

    const auto input = halvorin::bench::bassLikeSignal (benchSamples, benchRateHz);
    std::vector<float> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    for (auto _ : state)
    {
        for (int start = 0; start + block <= benchSamples; start += block)
        {
            std::copy_n (input.begin() + start, block, zita.inpdata (0));
            std::copy_n (input.begin() + start, block, zita.inpdata (1));
            zita.process (true);
            std::copy_n (zita.outdata (0), block, left.begin());
            std::copy_n (zita.outdata (1), block, right.begin());
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    halvorin::bench::reportRealTime (state, benchSamples / block * block, benchRateHz);
}

void BM_ZitaUniformStereo (benchmark::State& state) { runZita (state, true); }
void BM_ZitaNonUniformStereo (benchmark::State& state) { runZita (state, false); }
// zita's optional tuning: measured FFT plans and its SSE multiply-accumulate
void BM_ZitaUniformTunedStereo (benchmark::State& state)
{
    runZita (state, true, Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
}

void convolutionCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "taps", "block" });
    for (int taps : { 4096, 8192 })
        for (int block : { 64, 128, 256 })
            b->Args ({ taps, block });
    b->MeasureProcessCPUTime();
}

/** Heap bytes in use, as the C library counts them (0 where it cannot tell). */
double heapBytesInUse()
{
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
#else
    return 0.0;
#endif
}

/** The plug-in's default cabinet settings, both channels on, mono mode. */
void setDefaultCabinetParameters (halvorin::HalvorinCabinet& cabinet)
{
    constexpr std::array<float, halvorin::HalvorinCabinet::parameterCount> defaults {
        0.0f, 0.0f,
        1.0f, 2.0f / 3.0f, 0.2f, 0.0f, 0.0f, 0.1094f, 0.2343f, 0.5f, 0.4374f, 0.0f, 0.0f,
        1.0f, 2.0f / 3.0f, 0.4f, 0.0f, 0.0f, 0.85155f, 0.2811f, 0.5f, 0.6562f, 0.0f, 0.0f,
        0.60004f
    };
    for (int i = 0; i < halvorin::HalvorinCabinet::parameterCount; ++i)
        cabinet.setParameter (i, defaults[static_cast<size_t> (i)]);
}

// Argument: host rate. A rebuild of both responses, as the message thread runs it
// after a cabinet parameter changed; wall-clock time per rebuild. Also reports the
// cabinet's memory: its own count of its buffers and the heap growth of creating it.
void BM_CabinetUpdate (benchmark::State& state)
{
    const auto rateHz = static_cast<float> (state.range (0));
    const double heapBefore = heapBytesInUse();
    auto cabinet = std::make_unique<halvorin::HalvorinCabinet>();
    const double heapGrowth = heapBytesInUse() - heapBefore;
    cabinet->setSampleRate (rateHz);
    cabinet->reset();
    setDefaultCabinetParameters (*cabinet);

    for (auto _ : state)
        cabinet->update();

    state.counters["buffers_MB"] = static_cast<double> (cabinet->getMemoryBytes()) / 1.0e6;
    state.counters["heap_MB"] = heapGrowth / 1.0e6;
}

// Arguments: host rate, block size. The cabinet as the processor runs it, stereo.
void BM_CabinetStereo (benchmark::State& state)
{
    const auto rateHz = static_cast<float> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    auto cabinet = std::make_unique<halvorin::HalvorinCabinet>();
    cabinet->setSampleRate (rateHz);
    cabinet->reset();
    setDefaultCabinetParameters (*cabinet);
    cabinet->update();

    const auto input = halvorin::bench::bassLikeSignal (benchSamples, rateHz);
    std::vector<float> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    for (auto _ : state)
    {
        for (int start = 0; start + block <= benchSamples; start += block)
        {
            std::copy_n (input.begin() + start, block, left.begin());
            std::copy_n (input.begin() + start, block, right.begin());
            cabinet->processStereoBlock (left.data(), right.data(), block);
        }
        benchmark::DoNotOptimize (left.data());
    }
    halvorin::bench::reportRealTime (state, benchSamples / block * block, rateHz);
}

BENCHMARK (BM_IrConvolverStereo)->Apply (convolutionCases);
BENCHMARK (BM_IrConvolverMono)->Apply (convolutionCases);
BENCHMARK (BM_ZitaUniformStereo)->Apply (convolutionCases);
BENCHMARK (BM_ZitaNonUniformStereo)->Apply (convolutionCases);
BENCHMARK (BM_ZitaUniformTunedStereo)->Apply (convolutionCases);
BENCHMARK (BM_CabinetUpdate)->ArgName ("rate")->Arg (22050)->Arg (44100)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_CabinetStereo)->ArgNames ({ "rate", "block" })->Args ({ 48000, 128 })->Args ({ 48000, 256 })->Args ({ 96000, 256 })->MeasureProcessCPUTime();
} // namespace
