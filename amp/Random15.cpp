/*
 * Hands out non-overlapping runs of one shared affine congruential sequence. takeShared claims
 * count steps at once: it returns a generator at the old state and moves the shared state ahead
 * with advance.
 */
#include "Random15.h"

#include <ctime>

namespace halvorin
{

namespace
{
std::atomic<std::uint32_t> sharedState { 1u };
static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "the audio thread must not take a lock");
} // namespace

std::uint32_t Random15::advance (std::uint32_t fromState, std::uint32_t count) noexcept
{
    // compose the affine step x -> a*x + c with itself by repeated squaring
    std::uint32_t totalMultiplier = 1u, totalIncrement = 0u;
    std::uint32_t stepMultiplier = multiplier, stepIncrement = increment;
    while (count > 0u)
    {
        if ((count & 1u) != 0u)
        {
            totalMultiplier *= stepMultiplier;
            totalIncrement = totalIncrement * stepMultiplier + stepIncrement;
        }
        // Each pass doubles the step map: applying x -> a x + c twice gives a a x + (a + 1) c.
        // With count 5 (binary 101), the 1-step and 4-step maps are folded into the total.
        stepIncrement = (stepMultiplier + 1u) * stepIncrement;
        stepMultiplier *= stepMultiplier;
        count >>= 1;
    }
    return fromState * totalMultiplier + totalIncrement;
}

void Random15::seedShared (std::uint32_t seed) noexcept
{
    sharedState.store (seed, std::memory_order_relaxed);
}

void Random15::seedSharedFromClock() noexcept
{
    seedShared (static_cast<std::uint32_t> (std::time (nullptr)));
}

Random15 Random15::takeShared (int count) noexcept
{
    // A zero or negative count claims no steps and leaves the shared state where it was.
    const auto steps = static_cast<std::uint32_t> (count > 0 ? count : 0);
    // the values only feed a dither; no other memory is published through them
    std::uint32_t start = sharedState.load (std::memory_order_relaxed);
    // On failure the weak exchange reloads start, so a racing caller retries from the newer state
    // and no two callers claim the same steps.
    while (! sharedState.compare_exchange_weak (start, advance (start, steps), std::memory_order_relaxed,
                                                std::memory_order_relaxed))
    {
    }
    return Random15 (start);
}

std::uint32_t Random15::getSharedState() noexcept
{
    return sharedState.load (std::memory_order_relaxed);
}

} // namespace halvorin
