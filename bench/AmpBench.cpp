// Cost of the amp section per module and per assembly as a real-time factor, at
// 48 kHz and at 96 kHz (what hiq costs: the amp runs at twice the host rate),
// stereo, blocks of 256. The processor's budget for the whole chain is 100x real
// time with hiq off and 40x with it on, so each assembly must be well above that.

#include "BenchSignals.h"

#include "amp/HalvorinAmp1.h"
#include "amp/HalvorinAmp2.h"
#include "amp/HalvorinAmp3.h"
#include "amp/HalvorinCompressor6.h"
#include "amp/HalvorinPowerAmp1.h"
#include "amp/HalvorinPowerAmp2.h"
#include "amp/HalvorinPreAmp1.h"
#include "amp/HalvorinPreAmp2.h"
#include "amp/HalvorinPreAmp4.h"
#include "amp/HalvorinPreAmp41.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int blockSamples = 256;
constexpr int phraseSamples = 48000; // one second of the test phrase at the host rate

/** Runs stereo float blocks of the bass phrase through a prepared module. */
template <typename Module>
void runStereoBlocks (benchmark::State& state, Module& module, double rateHz)
{
    const auto phrase = halvorin::bench::bassLikeSignal (phraseSamples, rateHz);
    std::vector<float> left (blockSamples), right (blockSamples);
    int position = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSamples; ++i)
        {
            // the gate's x 2 ahead of the amp
            left[static_cast<size_t> (i)] = 2.0f * phrase[static_cast<size_t> ((position + i) % phraseSamples)];
            right[static_cast<size_t> (i)] = 0.9f * left[static_cast<size_t> (i)];
        }
        position = (position + blockSamples) % phraseSamples;
        module.processStereoBlock (left.data(), right.data(), blockSamples);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    halvorin::bench::reportRealTime (state, blockSamples, rateHz);
}

/** A one-parameter stage prepared as its amp prepares it. */
template <typename Stage>
void BM_Stage (benchmark::State& state)
{
    const auto rateHz = static_cast<float> (state.range (0));
    auto stage = std::make_unique<Stage>();
    stage->setSampleRate (rateHz);
    stage->reset();
    stage->setParameter (0, 0.6f);
    stage->update();
    runStereoBlocks (state, *stage, rateHz);
}

void BM_Compressor (benchmark::State& state)
{
    const auto rateHz = static_cast<float> (state.range (0));
    auto compressor = std::make_unique<halvorin::HalvorinCompressor6>();
    compressor->setSampleRate (rateHz);
    compressor->reset();
    compressor->setParameter (0, 1.0f);
    compressor->setParameter (1, halvorin::AmpAssembly::compressorThresholdFor (0.7f)); // compressing most of the time
    compressor->update();
    runStereoBlocks (state, *compressor, rateHz);
}

/** An assembly with the plug-in's default amp settings. */
template <typename Amp>
void BM_Amp (benchmark::State& state)
{
    constexpr float defaults[] = { 0.375f, 1.0f, 0.0f, 0.7813f, 0.0f, 0.6718f, 0.8437f, 0.0f, 0.3437f, 0.625f, 0.0f, 0.5f, 0.5782f };
    const auto rateHz = static_cast<float> (state.range (0));
    auto amp = std::make_unique<Amp>();
    amp->setSampleRate (rateHz);
    amp->reset();
    for (int i = 0; i < halvorin::AmpAssembly::numParameters; ++i)
        amp->setParameter (i, defaults[i]);
    amp->update();
    runStereoBlocks (state, *amp, rateHz);
}

#define HALVORIN_AMP_BENCH(function) BENCHMARK (function)->Arg (48000)->Arg (96000)

HALVORIN_AMP_BENCH (BM_Stage<halvorin::HalvorinPreAmp1>);
HALVORIN_AMP_BENCH (BM_Stage<halvorin::HalvorinPreAmp41>);
HALVORIN_AMP_BENCH (BM_Stage<halvorin::HalvorinPreAmp2>);
HALVORIN_AMP_BENCH (BM_Stage<halvorin::HalvorinPreAmp4>);
HALVORIN_AMP_BENCH (BM_Stage<halvorin::HalvorinPowerAmp1>);
HALVORIN_AMP_BENCH (BM_Stage<halvorin::HalvorinPowerAmp2>);
HALVORIN_AMP_BENCH (BM_Compressor);
HALVORIN_AMP_BENCH (BM_Amp<halvorin::HalvorinAmp1>);
HALVORIN_AMP_BENCH (BM_Amp<halvorin::HalvorinAmp2>);
HALVORIN_AMP_BENCH (BM_Amp<halvorin::HalvorinAmp3>);
} // namespace
