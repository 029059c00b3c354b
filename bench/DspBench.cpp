/*
 * Times the dry delay writing and then reading one stereo pair per sample, over 512 samples of a
 * bass-like 48 kHz signal per iteration, and reports that cost against real time.
 */
#include "BenchSignals.h"

#include "dsp/DryDelay.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void BM_DryDelayStereo (benchmark::State& state)
{
    auto delay = std::make_unique<halvorin::DryDelay>();
    delay->setSampleRate (48000.0f);
    delay->setEnabled (true);
    auto input = halvorin::bench::bassLikeSignal (512, 48000.0);
    float left = 0.0f, right = 0.0f;
    for (auto _ : state)
    {
        for (float x : input)
        {
            delay->writeStereo (x, x);
            delay->readStereo (left, right);
        }
        // Marks the last pair read as used, so the loop of reads cannot be dropped.
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }
    halvorin::bench::reportRealTime (state, 512, 48000.0);
}
BENCHMARK (BM_DryDelayStereo);
} // namespace
