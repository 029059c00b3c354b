#include "BenchSignals.h"

#include "dsp/PitchDetector.h"
#include "dsp/Tuner.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** The tuner while it is shown: the audio thread's copies in host blocks of 256
    and the analysis every 50 ms, over one second of a bass note per iteration.
    The share of one core it takes in real time is 100 / realtime_x percent (the
    goal is under 2 % at 48 kHz). */
void BM_TunerShown (benchmark::State& state)
{
    const double rateHz = static_cast<double> (state.range (0));
    const int samples = static_cast<int> (rateHz);
    const auto input = halvorin::bench::bassLikeSignal (samples, rateHz);
    const int updateEvery = static_cast<int> (rateHz * halvorin::PitchDetector::analysisIntervalSeconds);
    constexpr int block = 256;

    auto tuner = std::make_unique<halvorin::Tuner>();
    tuner->prepare (rateHz);
    tuner->setShown (true);
    for (auto _ : state)
    {
        int sinceUpdate = 0;
        for (int done = 0; done < samples; done += block)
        {
            const int n = std::min (block, samples - done);
            tuner->pushBlock (input.data() + done, n);
            sinceUpdate += n;
            if (sinceUpdate >= updateEvery)
            {
                tuner->update();
                sinceUpdate -= updateEvery;
            }
        }
        benchmark::DoNotOptimize (tuner->getFrequencyHz());
    }
    halvorin::bench::reportRealTime (state, samples, rateHz);
}
BENCHMARK (BM_TunerShown)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond);

/** The audio thread's part while the tuner is hidden: one flag read per block. */
void BM_TunerHiddenPush (benchmark::State& state)
{
    constexpr double rateHz = 48000.0;
    const auto input = halvorin::bench::bassLikeSignal (256, rateHz);
    auto tuner = std::make_unique<halvorin::Tuner>();
    tuner->prepare (rateHz);
    for (auto _ : state)
    {
        tuner->pushBlock (input.data(), 256);
        benchmark::ClobberMemory();
    }
    halvorin::bench::reportRealTime (state, 256, rateHz);
}
BENCHMARK (BM_TunerHiddenPush);

/** The audio thread's part while the tuner is shown: the copy of a block of 256
    into the ring, with the ring drained outside the timing. */
void BM_TunerShownPush (benchmark::State& state)
{
    constexpr double rateHz = 48000.0;
    const auto input = halvorin::bench::bassLikeSignal (256, rateHz);
    auto tuner = std::make_unique<halvorin::Tuner>();
    tuner->prepare (rateHz);
    tuner->setShown (true);
    int pushed = 0;
    for (auto _ : state)
    {
        tuner->pushBlock (input.data(), 256);
        if (++pushed == 64)
        {
            state.PauseTiming();
            tuner->update();
            pushed = 0;
            state.ResumeTiming();
        }
    }
    halvorin::bench::reportRealTime (state, 256, rateHz);
}
BENCHMARK (BM_TunerShownPush);
} // namespace
