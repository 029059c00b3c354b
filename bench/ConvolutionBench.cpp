#include "BenchSignals.h"

#include "cabinet/IrConvolver.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sched.h>
#include <vector>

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
void runZita (benchmark::State& state, bool uniform, uint32_t options = 0)
{
    const int taps = static_cast<int> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    const auto response = cabinetLikeResponse (taps);
    std::vector<float> responseAsFloat (response.begin(), response.begin() + taps);

    Convproc zita;
    zita.set_options (options);
    const auto maxPartition = uniform ? static_cast<uint32_t> (block) : static_cast<uint32_t> (Convproc::MAXPART);
    if (zita.configure (2, 2, static_cast<uint32_t> (taps), static_cast<uint32_t> (block), static_cast<uint32_t> (block), maxPartition, 0.0f) != 0
        || zita.impdata_create (0, 0, 1, responseAsFloat.data(), 0, taps) != 0
        || zita.impdata_create (1, 1, 1, responseAsFloat.data(), 0, taps) != 0
        || zita.start_process (0, SCHED_OTHER) != 0)
    {
        state.SkipWithError ("zita-convolver set-up failed");
        return;
    }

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
    zita.stop_process();
    zita.cleanup();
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
        for (int block : { 64, 256 })
            b->Args ({ taps, block });
    b->MeasureProcessCPUTime();
}

BENCHMARK (BM_IrConvolverStereo)->Apply (convolutionCases);
BENCHMARK (BM_ZitaUniformStereo)->Apply (convolutionCases);
BENCHMARK (BM_ZitaNonUniformStereo)->Apply (convolutionCases);
BENCHMARK (BM_ZitaUniformTunedStereo)->Apply (convolutionCases);
} // namespace
