// The whole processBlock, as a host calls it, reported as a real-time factor
// (seconds of audio per CPU second) at the host rates and block sizes that matter.

#include "BenchSignals.h"

#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
void BM_ProcessBlock (benchmark::State& state)
{
    const auto rateHz = static_cast<double> (state.range (0));
    const int channels = static_cast<int> (state.range (1));
    const int block = static_cast<int> (state.range (2));
    const bool oversampled = state.range (3) != 0;
    const bool stereoMode = state.range (4) != 0;

    juce::ScopedJuceInitialiser_GUI runtime;
    std::unique_ptr<halvorin::HalvorinBassAmpAudioProcessor> processor (
        dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
    processor->setBusesLayout (layout);
    if (stereoMode)
        processor->setParameter (halvorin::inChannel, 1.0f); // true stereo processing; the default runs the left input in mono
    processor->setParameter (halvorin::hiq, oversampled ? 1.0f : 0.0f);
    processor->prepareToPlay (rateHz, block);
    processor->finishResponseWork();

    const auto input = halvorin::bench::bassLikeSignal (block * 64, rateHz);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, input.data() + position, block);
        position = (position + block) % (block * 64);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    halvorin::bench::reportRealTime (state, block, rateHz);
}

/** Heap taken by one instance after prepareToPlay (the embedded response library is
    static data and not counted), reported as a counter beside a timed cabinet rebuild. */
void BM_InstanceMemoryAndCabinetRebuild (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    const auto before = mallinfo2().uordblks;
    std::unique_ptr<halvorin::HalvorinBassAmpAudioProcessor> processor (
        dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (createPluginFilter()));
    processor->prepareToPlay (48000.0, 256);
    const auto after = mallinfo2().uordblks;

    float micType = 0.0f;
    for (auto _ : state)
    {
        // each tick changes a microphone, so the timer rebuilds both channels
        micType = micType > 0.5f ? 0.0f : 1.0f;
        processor->setParameter (halvorin::micTypeA, micType);
        processor->finishResponseWork();
    }
    state.counters["instance_heap_MB"] = static_cast<double> (after - before) / (1024.0 * 1024.0);
}
BENCHMARK (BM_InstanceMemoryAndCabinetRebuild)->Unit (benchmark::kMillisecond);

// rate, channels, block, hiq, stereo input mode (0: the default settings)
BENCHMARK (BM_ProcessBlock)
    ->ArgNames ({ "rate", "channels", "block", "hiq", "stereoMode" })
    ->Args ({ 48000, 2, 256, 0, 0 })->Args ({ 48000, 2, 256, 1, 0 })
    ->Args ({ 44100, 2, 64, 0, 1 })->Args ({ 44100, 2, 512, 0, 1 })->Args ({ 44100, 1, 64, 0, 0 })->Args ({ 44100, 1, 512, 0, 0 })
    ->Args ({ 48000, 2, 64, 0, 1 })->Args ({ 48000, 2, 256, 0, 1 })->Args ({ 48000, 2, 512, 0, 1 })->Args ({ 48000, 1, 64, 0, 0 })
    ->Args ({ 48000, 1, 512, 0, 0 })->Args ({ 48000, 2, 256, 1, 1 })
    ->Args ({ 48000, 1, 128, 0, 0 })->Args ({ 48000, 1, 256, 0, 0 })->Args ({ 48000, 2, 128, 0, 1 })
    ->Args ({ 48000, 2, 64, 1, 1 })->Args ({ 48000, 2, 128, 1, 1 });
} // namespace
