// Response files are read and responses built on the processor's worker thread:
// the message thread's tick and a preparation never wait for a file, and the
// sound plays on meanwhile.

#include "ProcessorTestSupport.h"
#include "plugin/ResponseWorker.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** Where a stand-in for a hung folder keeps the reader until the test lets it go. */
class Gate final
{
public:
    void pass()
    {
        std::unique_lock<std::mutex> lock (mutex);
        ++waiting;
        changed.notify_all();
        changed.wait (lock, [this] { return open; });
    }

    void waitForSomeoneAtIt()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return waiting > 0; });
    }

    void openUp()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            open = true;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;
};

/** A mono response as the reader would give it: a tap at the start and one at the end. */
WavData twoTaps (int samples, std::uint32_t rateHz)
{
    WavData wav;
    wav.loaded = true;
    wav.audioFormat = wav.sampleFormat = 3;
    wav.numChannels = wav.numChannelsUsed = 1;
    wav.sampleRateHz = rateHz;
    wav.numSamples = samples;
    wav.samples.assign (static_cast<size_t> (samples), 0.0);
    wav.samples.front() = 0.5;
    wav.samples.back() = 0.25;
    return wav;
}
} // namespace

TEST (ResponseWorker, AFileThatHangsHoldsUpNoRequestAndNoPreparation)
{
    HalvorinCabinet cabinet;
    IRLoader2 loader;
    Gate gate;
    std::atomic<int> reads { 0 };
    ResponseWorker worker (cabinet, loader, [&] (const std::string& path, WavData& wav, std::string&) {
        ++reads;
        if (path == "hung.wav")
            gate.pass();
        wav = twoTaps (1000, 48000);
        return true;
    });

    worker.requestResponse ("hung.wav", false);
    gate.waitForSomeoneAtIt(); // the worker is inside the read

    // requests, a cabinet change and a preparation for another rate meanwhile: none
    // of them waits for the read (the preparation's own work is not timed)
    const auto start = Clock::now();
    worker.requestResponse ("other.wav", true);
    worker.noteCabinetChange();
    worker.wake();
    auto modules = worker.holdModules();
    const double heldUpMs = millisecondsSince (start);
    loader.setSampleRate (96000.0f);
    loader.reset();
    worker.responseLoaderWasReset();
    modules.unlock();
    EXPECT_LT (heldUpMs, 5.0);
    EXPECT_FALSE (worker.isResponseActive());
    EXPECT_FALSE (worker.isCabinetCurrent());
    EXPECT_EQ (worker.getResponseResult(), IRLoader2::LoadResult::noPath); // still reading

    gate.openUp();
    worker.finishPendingWork();
    // the hung file was superseded and is never handed over; the other one is, resampled to the new rate
    EXPECT_EQ (reads.load(), 2);
    EXPECT_EQ (worker.getResponseResult(), IRLoader2::LoadResult::loaded);
    EXPECT_TRUE (worker.isResponseActive());
    EXPECT_NEAR (loader.getLoadedResponseSamples(), 2000, 4);
    EXPECT_TRUE (worker.isCabinetCurrent());
    std::cout << "requests and a preparation took " << heldUpMs << " ms while a read hung\n";
}

TEST (ResponseWorker, ALargeFileStallsNeitherTheTimerTickNorTheSound)
{
    // The largest file the reader takes (2^22 samples of 32-bit float) takes tens of
    // milliseconds to read and decode: a slow folder in miniature, long enough to
    // show in a tick that would read it.
    const auto file = juce::File::createTempFile (".wav");
    {
        juce::AudioBuffer<float> response (1, maxWavSampleCount);
        response.clear();
        for (int n = 0; n < 4000; ++n)
            response.setSample (0, n, 0.8f * std::exp (-n / 600.0f) * (n % 2 == 0 ? 1.0f : -0.5f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples()));
    }

    auto processor = makePreparedProcessor (2, 2, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto tone = sine (256, 110.0, 48000.0, 0.3f);
    double longestTickMs = 0.0;
    float quietestBlock = std::numeric_limits<float>::max();
    int ticks = 0;

    processor->setIrPath (file.getFullPathName());
    const auto start = Clock::now();
    while (processor->getUserIrStatus() != HalvorinBassAmpAudioProcessor::UserIrStatus::loaded && millisecondsSince (start) < 20000.0)
    {
        const auto tickStart = Clock::now();
        processor->timerCallback();
        longestTickMs = std::max (longestTickMs, millisecondsSince (tickStart));
        ++ticks;
        // the blocks of a period between two ticks, as an audio thread would run them
        for (int block = 0; block < 8; ++block)
        {
            buffer.copyFrom (0, 0, tone.data(), 256);
            buffer.copyFrom (1, 0, tone.data(), 256);
            processor->processBlock (buffer, midi);
            quietestBlock = std::min (quietestBlock, buffer.getRMSLevel (0, 0, 256));
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    const double loadMs = millisecondsSince (start);
    file.deleteFile();

    ASSERT_EQ (processor->getUserIrStatus(), HalvorinBassAmpAudioProcessor::UserIrStatus::loaded);
    EXPECT_GT (loadMs, 20.0); // else the file shows nothing about a tick
    EXPECT_LT (longestTickMs, 5.0);
    EXPECT_GT (quietestBlock, 0.01f);
    std::cout << ticks << " ticks while the file loaded in " << loadMs << " ms; the longest tick " << longestTickMs << " ms\n";
}
