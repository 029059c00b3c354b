#include "dsp/SpscSampleRing.h"
#include "dsp/Tuner.h"

#include "support/AllocationCounter.h"
#include "support/PluckedString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace halvorin
{
namespace
{
using test::addPluck;
using test::noteHz;
using test::PluckedString;

// -------------------------------------------------------------------------------------------
// The ring

TEST (SpscSampleRing, KeepsOrderAcrossWrapsWithAnyBlockSizes)
{
    SpscSampleRing ring;
    ring.prepare (100);
    ASSERT_EQ (ring.capacity(), 128);

    // write and read in changing, unrelated block sizes; the ring wraps many times
    std::vector<float> block (200), out (200);
    float next = 0.0f, expected = 0.0f;
    std::uint32_t state = 99;
    for (int round = 0; round < 500; ++round)
    {
        state = state * 1664525u + 1013904223u;
        const int writeCount = static_cast<int> (state >> 25); // 0 to 127
        for (int i = 0; i < writeCount; ++i)
            block[static_cast<std::size_t> (i)] = next++;
        const int room = ring.capacity() - ring.readable();
        ASSERT_EQ (ring.write (block.data(), writeCount), std::min (writeCount, room));
        next -= static_cast<float> (writeCount - std::min (writeCount, room)); // what did not fit is written again

        state = state * 1664525u + 1013904223u;
        const int got = ring.read (out.data(), static_cast<int> (state >> 25));
        for (int i = 0; i < got; ++i)
            ASSERT_EQ (out[static_cast<std::size_t> (i)], expected++) << "round " << round;
    }
    EXPECT_GT (expected, 10000.0f);
}

TEST (SpscSampleRing, DropsAndCountsWhatDoesNotFit)
{
    SpscSampleRing ring;
    ring.prepare (64);
    std::vector<float> block (100, 1.0f);
    EXPECT_EQ (ring.write (block.data(), 40), 40);
    EXPECT_EQ (ring.write (block.data(), 40), 24);
    EXPECT_EQ (ring.droppedCount(), 16u);
    EXPECT_EQ (ring.write (block.data(), 5), 0);
    EXPECT_EQ (ring.droppedCount(), 21u);
    EXPECT_EQ (ring.readable(), 64);

    ring.discardAll();
    EXPECT_EQ (ring.readable(), 0);
    EXPECT_EQ (ring.write (block.data(), 64), 64);
    EXPECT_EQ (ring.droppedCount(), 21u);
}

TEST (SpscSampleRing, MixesAStereoPairToItsMean)
{
    SpscSampleRing ring;
    ring.prepare (8);
    const float left[] = { 1.0f, -0.5f, 0.25f };
    const float right[] = { 0.0f, 0.5f, 0.75f };
    ASSERT_EQ (ring.writeMixed (left, right, 3), 3);
    float out[3] {};
    ASSERT_EQ (ring.read (out, 3), 3);
    EXPECT_EQ (out[0], 0.5f);
    EXPECT_EQ (out[1], 0.0f);
    EXPECT_EQ (out[2], 0.5f);
}

// Run under ThreadSanitizer in CI: the two sides on their own threads, every
// sample checked, and the producer never blocked.
TEST (SpscSampleRing, CarriesAStreamBetweenTwoThreadsIntact)
{
    SpscSampleRing ring;
    ring.prepare (256);
    constexpr int total = 200000;
    std::atomic<bool> producerDone { false };

    std::thread producer ([&] {
        std::vector<float> block (37);
        int next = 0;
        while (next < total)
        {
            const int n = std::min (static_cast<int> (block.size()), total - next);
            for (int i = 0; i < n; ++i)
                block[static_cast<std::size_t> (i)] = static_cast<float> (next + i);
            // the test resends what did not fit, so the stream stays whole
            next += ring.write (block.data(), n);
            if (ring.readable() > 128)
                std::this_thread::yield();
        }
        producerDone.store (true);
    });

    std::vector<float> out (64);
    int expected = 0;
    bool intact = true;
    while (expected < total && intact)
    {
        const int got = ring.read (out.data(), static_cast<int> (out.size()));
        for (int i = 0; i < got; ++i)
            intact = intact && out[static_cast<std::size_t> (i)] == static_cast<float> (expected++);
        if (got == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE (intact) << "at sample " << expected;
    EXPECT_EQ (expected, total);
    EXPECT_TRUE (producerDone.load());
}

// -------------------------------------------------------------------------------------------
// The tuner

constexpr double rate = 48000.0;

std::vector<float> pluckOf (int midiNote, double detuneCents, double seconds)
{
    std::vector<float> signal (static_cast<std::size_t> (seconds * rate), 0.0f);
    PluckedString string;
    string.firstPartialHz = noteHz (midiNote, detuneCents);
    string.decaySeconds = 2.0;
    string.startSeconds = 0.1;
    addPluck (signal, string, rate);
    return signal;
}

/** Feeds the signal as a host would, in blocks, with an update every 50 ms of it. */
void play (Tuner& tuner, const std::vector<float>& signal, int blockSize = 256)
{
    const int updateEvery = static_cast<int> (0.05 * rate);
    int sinceUpdate = 0;
    for (std::size_t done = 0; done < signal.size(); done += static_cast<std::size_t> (blockSize))
    {
        const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSize), signal.size() - done));
        tuner.pushBlock (signal.data() + done, n);
        sinceUpdate += n;
        if (sinceUpdate >= updateEvery)
        {
            tuner.update();
            sinceUpdate -= updateEvery;
        }
    }
}

TEST (Tuner, ShowsTheNoteItIsFedWhileShown)
{
    Tuner tuner;
    tuner.prepare (rate);
    tuner.setShown (true);
    play (tuner, pluckOf (28, -17.0, 1.5));
    const auto reading = tuner.getReading();
    ASSERT_TRUE (reading.hasNote);
    EXPECT_STREQ (reading.name, "E1");
    // the detector's own tolerance on a plucked string
    EXPECT_NEAR (reading.cents, -17.0, 1.0);

    // the reference moves the cents, not the measurement
    tuner.setReferenceHz (442.0);
    EXPECT_NEAR (tuner.getReading().cents, -17.0 - 1200.0 * std::log2 (442.0 / 440.0), 1.0);

    tuner.setShown (false);
    tuner.update();
    EXPECT_FALSE (tuner.getReading().hasNote);
}

TEST (Tuner, TakesNothingWhileHiddenAndStartsAfreshWhenShown)
{
    Tuner tuner;
    tuner.prepare (rate);
    // a whole note while hidden: were it kept, one update would show it
    const auto note = pluckOf (33, 0.0, 1.5);
    play (tuner, note);
    EXPECT_FALSE (tuner.getReading().hasNote);

    tuner.setShown (true);
    tuner.update();
    tuner.update();
    EXPECT_FALSE (tuner.getReading().hasNote);

    // a note shown and hidden, then shown again: what the ring held before is gone
    play (tuner, note);
    EXPECT_TRUE (tuner.getReading().hasNote);
    tuner.setShown (false);
    tuner.update();
    tuner.setShown (true);
    tuner.update();
    tuner.update();
    EXPECT_FALSE (tuner.getReading().hasNote);
}

TEST (Tuner, KeepsTheReferenceWithin415And466Hz)
{
    Tuner tuner;
    EXPECT_EQ (tuner.getReferenceHz(), 440.0);
    tuner.setReferenceHz (432.0);
    EXPECT_EQ (tuner.getReferenceHz(), 432.0);
    tuner.setReferenceHz (400.0);
    EXPECT_EQ (tuner.getReferenceHz(), 415.0);
    tuner.setReferenceHz (500.0);
    EXPECT_EQ (tuner.getReferenceHz(), 466.0);
    tuner.setReferenceHz (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (tuner.getReferenceHz(), 466.0);
}

TEST (Tuner, AnAnalysisThatFellBehindStartsAgainInsteadOfReadingAcrossTheGap)
{
    Tuner tuner;
    tuner.prepare (rate);
    tuner.setShown (true);
    const auto note = pluckOf (38, 5.0, 3.0);
    play (tuner, note);
    ASSERT_TRUE (tuner.getReading().hasNote);

    // a stalled timer: more than the ring holds arrives without an update
    const std::size_t second = static_cast<std::size_t> (rate);
    tuner.pushBlock (note.data() + second, static_cast<int> (second));
    EXPECT_GT (tuner.getDroppedSamples(), 0u);
    tuner.update();
    EXPECT_FALSE (tuner.getReading().hasNote);

    // and the note shows again once it has been heard long enough
    play (tuner, pluckOf (38, 5.0, 1.0));
    EXPECT_TRUE (tuner.getReading().hasNote);
}

TEST (Tuner, TheAudioThreadsPartAndTheAnalysisNeverAllocate)
{
    Tuner tuner;
    tuner.prepare (rate);
    tuner.setShown (true);
    const auto note = pluckOf (23, 0.0, 1.0);
    const std::vector<float> right (note.size(), 0.0f);
    {
        test::ScopedAllocationCount allocations;
        play (tuner, note);
        for (std::size_t done = 0; done + 512 <= note.size(); done += 512)
            tuner.pushBlock (note.data() + done, right.data() + done, 512);
        tuner.update();
        tuner.setShown (false);
        tuner.pushBlock (note.data(), 512);
        tuner.update();
        EXPECT_EQ (allocations.count(), 0);
    }
}

// Run under ThreadSanitizer in CI: a host's audio thread pushes blocks while a
// worker analyses and the window reads, with a prepare for a new rate between two
// sessions; every hand-over is atomic.
TEST (Tuner, AudioAnalysisAndWindowThreadsShareItSafely)
{
    Tuner tuner;
    tuner.prepare (rate);
    tuner.setShown (true);
    const auto note = pluckOf (33, 8.0, 1.5);

    std::atomic<bool> stop { false };
    std::atomic<int> updates { 0 };
    std::thread analysis ([&] {
        while (! stop.load())
        {
            tuner.update();
            updates.fetch_add (1);
            std::this_thread::yield();
        }
    });
    std::thread window ([&] {
        while (! stop.load())
        {
            const auto reading = tuner.getReading();
            if (reading.hasNote && (reading.midiNote < 32 || reading.midiNote > 34))
                ADD_FAILURE() << "the window read " << reading.name;
            std::this_thread::yield();
        }
    });

    for (int session = 0; session < 2; ++session)
    {
        // the audio thread: blocks of 64 samples, at most 50 ms ahead of the analysis
        for (std::size_t done = 0; done + 64 <= note.size(); done += 64)
        {
            tuner.pushBlock (note.data() + done, 64);
            if (done % 2400 < 64)
            {
                const int seen = updates.load();
                while (updates.load() < seen + 2)
                    std::this_thread::yield();
            }
        }
        const int seen = updates.load();
        while (updates.load() < seen + 2)
            std::this_thread::yield();
        EXPECT_TRUE (tuner.getReading().hasNote) << "session " << session;
        EXPECT_NEAR (tuner.getReading().cents, 8.0, 1.0) << "session " << session;
        EXPECT_EQ (tuner.getDroppedSamples(), 0u);

        // the host prepares again (no audio meanwhile) while the analysis runs on
        tuner.prepare (rate);
        tuner.setShown (true);
    }
    stop.store (true);
    analysis.join();
    window.join();
}

} // namespace
} // namespace halvorin
