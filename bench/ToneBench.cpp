#include "BenchSignals.h"

#include "amp/HalvorinNoiseGate2.h"
#include "dsp/HalvorinContour1.h"
#include "dsp/HalvorinContour2.h"
#include "dsp/HalvorinContour3.h"
#include "dsp/HalvorinGain1.h"
#include "dsp/HalvorinGeq7Band6.h"
#include "dsp/HalvorinLimiter3.h"
#include "dsp/HalvorinLowHigh1.h"
#include "dsp/HalvorinLowHigh2.h"
#include "dsp/HalvorinLowHigh3.h"
#include "dsp/HalvorinLowHighBoost3.h"
#include "dsp/HalvorinMidHigh.h"
#include "dsp/HalvorinMidLow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

// Per-module cost of the tone filters, the equaliser, the limiter and the gate on
// float host buffers, stereo and mono, 512-sample blocks at 48 kHz. "s_per_sample"
// is the CPU time per sample (per stereo pair in the stereo cases). Run with
// --benchmark_repetitions and read the "_min" rows.
//
// The AfterDecay cases first play a loud burst and then a minute of digital
// silence, so any filter or envelope that decays into the denormal range is
// measured there: they must cost no more than the live signal.

namespace halvorin
{
namespace
{
    constexpr float rateHz = 48000.0f;
    constexpr int blockSize = 512;

    // Tone filters: controls away from their flat positions, as a player sets them.
    void configure (HalvorinContour1& f) { f.setContour (0.6f); }
    void configure (HalvorinContour2& f) { f.setContour (0.6f); }
    void configure (HalvorinContour3& f) { f.setContour (0.6f); }
    template <typename LowHigh>
    auto configure (LowHigh& f) -> decltype (f.setLow (0.0f), void())
    {
        f.setLow (0.7f);
        f.setHigh (0.3f);
    }
    template <typename Mid>
    auto configure (Mid& f) -> decltype (f.setLevel (0.0f), void())
    {
        f.setLevel (0.8f);
        f.setFrequency (0.4f);
    }
    void configure (HalvorinLowHighBoost3& f)
    {
        f.setLowBoost (1.0f);
        f.setHighBoost (1.0f);
    }
    void configure (HalvorinGain1& f) { f.setGain (0.5f); }

    template <typename Filter>
    void prepare (Filter& filter)
    {
        filter.setSampleRate (rateHz);
        filter.reset();
        configure (filter);
        filter.update();
    }

    void prepare (HalvorinGeq7Band6& eq)
    {
        eq.setSampleRate (rateHz);
        eq.reset();
        eq.setParameter (0, 1.0f);
        const float gains[] = { 0.313f, 0.299f, 0.435f, 0.393f, 0.543f, 0.5f, 0.7f };
        for (int k = 1; k <= 7; ++k)
            eq.setParameter (k, gains[k - 1]);
        eq.update();
    }

    void prepare (HalvorinLimiter3& limiter)
    {
        limiter.setSampleRate (rateHz);
        limiter.reset();
        limiter.setParameter (0, 1.0f);
        limiter.update();
    }

    void prepare (HalvorinNoiseGate2& gate)
    {
        gate.setSampleRate (rateHz);
        gate.reset();
        gate.setParameter (0, 1.0f);
        gate.setParameter (1, 0.2f);  // -42 dB
        gate.setParameter (2, 0.1f);  // 11 ms
        gate.setParameter (3, 0.01f); // 11 ms per 20 dB: reaches the denormal range within 4 s of silence
        gate.update();
    }

    template <typename Module>
    void process (Module& module, bool stereo, float* left, float* right, int n)
    {
        if constexpr (std::is_same_v<Module, HalvorinGain1>)
        {
            // its preamp drives it one sample at a time
            for (int i = 0; i < n; ++i)
            {
                double l = left[i], r = right[i];
                if (stereo)
                    module.processStereoSample (l, r);
                else
                    module.processMonoSample (l);
                left[i] = static_cast<float> (l);
                right[i] = static_cast<float> (r);
            }
        }
        else if (stereo)
            module.processStereoBlock (left, right, n);
        else
            module.processMonoBlock (left, n);
    }

    template <typename Module>
    void runBenchmark (benchmark::State& state, bool stereo, bool afterDecay)
    {
        auto module = std::make_unique<Module>();
        prepare (*module);

        const auto signal = bench::bassLikeSignal (static_cast<int> (rateHz), rateHz);
        std::vector<float> left (blockSize), right (blockSize);

        if (afterDecay)
        {
            for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
            {
                std::transform (signal.begin() + static_cast<long> (start), signal.begin() + static_cast<long> (start + blockSize),
                                left.begin(), [] (float x) { return 3.0f * x; });
                right = left;
                process (*module, stereo, left.data(), right.data(), blockSize);
            }
            for (int block = 0; block < 60 * static_cast<int> (rateHz) / blockSize; ++block)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
                process (*module, stereo, left.data(), right.data(), blockSize);
            }
        }

        size_t start = 0;
        for (auto _ : state)
        {
            if (afterDecay)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
            }
            else
            {
                std::copy_n (signal.begin() + static_cast<long> (start), blockSize, left.begin());
                std::copy_n (signal.begin() + static_cast<long> (start), blockSize, right.begin());
                start = start + 2 * blockSize <= signal.size() ? start + blockSize : 0;
            }
            process (*module, stereo, left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            benchmark::ClobberMemory();
        }
        bench::reportRealTime (state, blockSize, rateHz);
        state.counters["s_per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
    }

    template <typename Module>
    void BM_Stereo (benchmark::State& state)
    {
        runBenchmark<Module> (state, true, false);
    }
    template <typename Module>
    void BM_Mono (benchmark::State& state)
    {
        runBenchmark<Module> (state, false, false);
    }
    template <typename Module>
    void BM_StereoAfterDecay (benchmark::State& state)
    {
        runBenchmark<Module> (state, true, true);
    }

    // On a shared machine other work only ever adds time: with repetitions, the
    // fastest run is the best estimate of the module's own cost.
    double fastest (const std::vector<double>& runs)
    {
        return *std::min_element (runs.begin(), runs.end());
    }

#define HALVORIN_TONE_BENCHMARKS(Module)                                               \
    BENCHMARK_TEMPLATE (BM_Stereo, Module)->ComputeStatistics ("min", fastest);          \
    BENCHMARK_TEMPLATE (BM_Mono, Module)->ComputeStatistics ("min", fastest);            \
    BENCHMARK_TEMPLATE (BM_StereoAfterDecay, Module)->ComputeStatistics ("min", fastest);

    HALVORIN_TONE_BENCHMARKS (HalvorinContour1)
    HALVORIN_TONE_BENCHMARKS (HalvorinContour2)
    HALVORIN_TONE_BENCHMARKS (HalvorinContour3)
    HALVORIN_TONE_BENCHMARKS (HalvorinLowHigh1)
    HALVORIN_TONE_BENCHMARKS (HalvorinLowHigh2)
    HALVORIN_TONE_BENCHMARKS (HalvorinLowHigh3)
    HALVORIN_TONE_BENCHMARKS (HalvorinMidLow)
    HALVORIN_TONE_BENCHMARKS (HalvorinMidHigh)
    HALVORIN_TONE_BENCHMARKS (HalvorinLowHighBoost3)
    HALVORIN_TONE_BENCHMARKS (HalvorinGain1)
    HALVORIN_TONE_BENCHMARKS (HalvorinGeq7Band6)
    HALVORIN_TONE_BENCHMARKS (HalvorinLimiter3)
    HALVORIN_TONE_BENCHMARKS (HalvorinNoiseGate2)

} // namespace
} // namespace halvorin
