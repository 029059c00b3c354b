#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace halvorin;
using namespace halvorin::test;

// Hosts write parameters from their automation thread and from the message
// thread while the audio thread runs and the timer ticks. Under ThreadSanitizer
// this test shows that hand-over to be free of data races without any lock.
TEST (ProcessorThreads, ParametersFromTwoThreadsWhileBlocksRunAndTheTimerTicks)
{
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocksDone { 0 };

    auto writer = [&] (unsigned seed) {
        std::mt19937 random (seed);
        std::uniform_int_distribution<int> anyIndex (1, numParameters - 1); // leave bypass on
        std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);
        while (running.load())
            processor->setParameter (anyIndex (random), anyValue (random));
    };

    std::thread automation (writer, 1u);
    std::thread messageThreadWrites (writer, 2u);
    std::thread timer ([&] {
        while (running.load())
        {
            processor->timerCallback();
            std::this_thread::yield();
        }
    });
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto in = sine (256, 110.0, 48000.0, 0.5f);
        for (int block = 0; block < 400; ++block)
        {
            buffer.copyFrom (0, 0, in.data(), 256);
            buffer.copyFrom (1, 0, in.data(), 256);
            processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        outputFinite = false;
            blocksDone.fetch_add (1);
        }
        running = false;
    });

    audio.join();
    automation.join();
    messageThreadWrites.join();
    timer.join();
    EXPECT_EQ (blocksDone.load(), 400);
    EXPECT_TRUE (outputFinite.load());
}

TEST (ProcessorThreads, LimiterSwitchFromAnotherThreadIsTakenAtTheNextBlock)
{
    auto processor = makePreparedProcessor (2, 2, 48000.0, 128);
    const auto in = sine (128, 220.0, 48000.0, 0.9f);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::atomic<bool> running { true };

    std::thread toggler ([&] {
        for (int i = 0; i < 200 && running.load(); ++i)
        {
            processor->setParameter (limOn, i % 2 == 0 ? 0.0f : 1.0f);
            std::this_thread::yield();
        }
    });
    for (int block = 0; block < 300; ++block)
    {
        buffer.copyFrom (0, 0, in.data(), 128);
        buffer.copyFrom (1, 0, in.data(), 128);
        processor->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
    running = false;
    toggler.join();
    processor->setParameter (limOn, 1.0f);

    // once the writes stop, the very next block applies the last one
    processor->processBlock (buffer, midi);
    processor->setParameter (limOn, 0.0f);
    EXPECT_EQ (processor->getAppliedValue (limOn), 1.0f); // still pending: nothing happens between blocks
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->getAppliedValue (limOn), 0.0f);
    processor->setParameter (limOn, 1.0f);
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->getAppliedValue (limOn), 1.0f);
}

// Two plug-in instances on two audio threads share only the dither's generator.
TEST (ProcessorThreads, TwoInstancesProcessOnTwoThreadsAtOnce)
{
    auto first = makePreparedProcessor (2, 2, 48000.0, 256);
    auto second = makePreparedProcessor (1, 2, 44100.0, 128);
    for (auto* processor : { first.get(), second.get() })
    {
        processor->setParameter (hiq, 1.0f);
        processor->setParameter (ampType, 0.0f); // the triode preamp, which dithers
    }

    auto run = [] (HalvorinBassAmpAudioProcessor& processor, int block, bool& finite) {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const auto in = sine (block, 98.0, processor.getSampleRate(), 0.5f);
        finite = true;
        for (int i = 0; i < 300; ++i)
        {
            buffer.copyFrom (0, 0, in.data(), block);
            buffer.copyFrom (1, 0, in.data(), block);
            processor.processBlock (buffer, midi);
            finite = finite && std::isfinite (buffer.getMagnitude (0, block));
        }
    };
    bool firstFinite = false, secondFinite = false;
    std::thread a ([&] { run (*first, 256, firstFinite); });
    std::thread b ([&] { run (*second, 128, secondFinite); });
    a.join();
    b.join();
    EXPECT_TRUE (firstFinite);
    EXPECT_TRUE (secondFinite);
}

// The worker rebuilds the cabinet and reloads user responses, each handed over while
// the audio thread runs, and the message thread runs the tuner's analysis: the audio
// thread still allocates nothing.
TEST (ProcessorThreads, CabinetRebuildsAndResponseReloadsDoNotMakeTheAudioThreadAllocate)
{
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    std::array<juce::File, 2> responses;
    for (size_t r = 0; r < responses.size(); ++r)
    {
        responses[r] = juce::File::createTempFile (".wav");
        juce::AudioBuffer<float> response (static_cast<int> (r) + 1, 512);
        response.clear();
        for (int c = 0; c < response.getNumChannels(); ++c)
            response.setSample (c, 3 * c, 0.8f);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (responses[r]), 48000.0, static_cast<unsigned> (response.getNumChannels()), 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
    }

    std::atomic<bool> running { true };
    std::atomic<int> ticks { 0 };
    std::thread messageThread ([&] {
        for (int tick = 0; running.load(); ++tick)
        {
            processor->setParameter (micTypeA, static_cast<float> (tick % 6) / 5.0f);
            processor->setParameter (cabIrType, static_cast<float> (tick % 2));
            processor->setIrPath (tick % 3 == 2 ? juce::String() : responses[static_cast<size_t> (tick % 2)].getFullPathName());
            // the tuner's analysis drains its ring while the audio thread fills it
            processor->setTunerShown (tick % 5 != 4);
            processor->setMutedWhileTuning (tick % 7 < 3);
            // every change handed over before the next: the blocks meanwhile take them over
            processor->finishResponseWork();
            ticks.fetch_add (1);
        }
    });

    long allocations = 0;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto in = sine (256, 55.0, 48000.0, 0.5f);
    for (int block = 0; block < 600 || ticks.load() < 30; ++block)
    {
        buffer.copyFrom (0, 0, in.data(), 256);
        buffer.copyFrom (1, 0, in.data(), 256);
        ScopedAllocationCount count;
        processor->processBlock (buffer, midi);
        allocations += count.count();
    }
    running = false;
    messageThread.join();
    EXPECT_EQ (allocations, 0);
    for (auto& file : responses)
        file.deleteFile();
}

// A host may free the plug-in on a thread of its own while its message thread is
// busy elsewhere (here: waiting for that very thread): the processor's destructor
// waits for nothing the message thread has to do.
TEST (ProcessorThreads, DestructionOnAnotherThreadDoesNotWaitForTheMessageThread)
{
    auto* messages = juce::MessageManager::getInstance();
    ASSERT_TRUE (messages->isThisTheMessageThread());
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    processor->timerCallback();

    std::atomic<bool> destroyed { false };
    std::thread host ([&] {
        processor.reset();
        destroyed = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (! destroyed.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (destroyed.load());

    // a destructor that does wait is let through, so the test ends either way; the
    // messages handled here also delete the stopped timer
    while (! destroyed.load())
        messages->runDispatchLoopUntil (10);
    host.join();
    messages->runDispatchLoopUntil (20);
}

// Automation writes a parameter on one thread while the window drags it on
// another: however their writes interleave, once they stop and a block has run,
// the chain plays the value that the host and the window show and the state saves.
TEST (ProcessorThreads, RacingWritersLeaveThePlayedTheShownAndTheSavedValueAlike)
{
    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    const int indexes[] = { ampGain, outputVol, micTypeA };
    constexpr int rounds = 2000;
    // each round both writers write until told to stop, so their last writes meet
    std::atomic<int> round { 0 }, stopped { 0 };
    std::atomic<bool> writing { false };

    auto writer = [&] (float value) {
        for (int r = 1; r <= rounds; ++r)
        {
            while (round.load() < r)
                std::this_thread::yield();
            for (int w = 0; writing.load(); ++w)
                for (int index : indexes)
                    processor->setParameter (index, value + 0.001f * static_cast<float> (w % 2));
            stopped.fetch_add (1);
        }
    };
    std::thread automation (writer, 0.2f);
    std::thread window (writer, 0.8f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int mismatches = 0;
    for (int r = 1; r <= rounds; ++r)
    {
        writing.store (true);
        round.store (r);
        std::this_thread::sleep_for (std::chrono::microseconds (50));
        writing.store (false);
        while (stopped.load() < 2 * r)
            std::this_thread::yield();
        buffer.clear();
        processor->processBlock (buffer, midi);
        for (int index : indexes)
            if (processor->getAppliedValue (index) != processor->getParameter (index)
                || processor->getCurrentValue (index) != processor->getParameter (index))
                ++mismatches;
    }
    automation.join();
    window.join();
    EXPECT_EQ (mismatches, 0);

    // what is saved is what is shown (a choice is saved as its position)
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    HalvorinBassAmpAudioProcessor reloaded;
    reloaded.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (int index : indexes)
        EXPECT_EQ (reloaded.getParameterText (index), processor->getParameterText (index)) << index;
}
