/*
 * Moves input from the audio thread's ring into the pitch detector and publishes the latest
 * frequency in an atomic. The analysing flag hands the ring's read side and the detector to one
 * caller at a time. update gives up when the flag is taken; prepare spins until it gets it.
 * restartPending and the ring's drop count decide when buffered input and detector state are
 * thrown away.
 */
#include "Tuner.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace halvorin
{

namespace
{
/** The analysis drains the ring in pieces of this many samples. */
constexpr int drainBlockSamples = 1024;
} // namespace

Tuner::Tuner()
{
    prepare (44100.0);
}

void Tuner::prepare (double sampleRateHz)
{
    // an update on another thread finishes its pass first; it never waits itself
    while (analysing.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    detector.prepare (sampleRateHz);
    // The ring holds ringSeconds of input at the rate the detector reports: if it reports 44100
    // Hz, 0.5 s gives 22050 samples.
    ring.prepare (static_cast<int> (std::ceil (ringSeconds * detector.getSampleRate())));
    drained.assign (drainBlockSamples, 0.0f);
    droppedSeen = 0;
    frequencyHz.store (0.0, std::memory_order_relaxed);
    restartPending.store (true, std::memory_order_relaxed);

    analysing.store (false, std::memory_order_release);
}

void Tuner::setShown (bool shouldBeShown) noexcept
{
    if (shouldBeShown && ! shown.load (std::memory_order_relaxed))
        restartPending.store (true, std::memory_order_release);
    shown.store (shouldBeShown, std::memory_order_release);
}

void Tuner::update() noexcept
{
    // If the flag is already taken, by another pass or by prepare, this call returns at once
    // instead of waiting.
    if (analysing.exchange (true, std::memory_order_acquire))
        return;

    if (! shown.load (std::memory_order_acquire))
    {
        frequencyHz.store (0.0, std::memory_order_relaxed);
        analysing.store (false, std::memory_order_release);
        return;
    }

    const auto dropped = ring.droppedCount();
    // droppedSeen catches up below, so one burst of drops causes only one reset.
    if (restartPending.exchange (false, std::memory_order_acq_rel) || dropped != droppedSeen)
    {
        ring.discardAll();
        detector.reset();
        droppedSeen = dropped;
    }

    // what has arrived by now; what the audio thread adds meanwhile waits for the next pass
    for (int waiting = ring.readable(); waiting > 0;)
    {
        // Each read takes at most 1024 samples, the size of drained.
        const int count = ring.read (drained.data(), std::min (waiting, drainBlockSamples));
        detector.process (drained.data(), count);
        waiting -= count;
    }
    frequencyHz.store (detector.analyse(), std::memory_order_relaxed);

    analysing.store (false, std::memory_order_release);
}

PitchReading Tuner::getReading() const noexcept
{
    return describePitch (getFrequencyHz(), getReferenceHz());
}

void Tuner::setReferenceHz (double newReferenceHz) noexcept
{
    if (std::isfinite (newReferenceHz))
        referenceHz.store (std::clamp (newReferenceHz, minReferenceHz, maxReferenceHz), std::memory_order_relaxed);
}

} // namespace halvorin
