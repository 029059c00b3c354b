#pragma once

#include <atomic>
#include <cstdint>

namespace halvorin
{

/** The 15-bit linear-congruential generator behind the preamps' input dither:
    state = state * 214013 + 2531011 (mod 2^32), output = bits 16 to 30.

    One process-wide sequence serves every plug-in instance. Instances run on
    several audio threads at once, so the shared state is an atomic advanced by
    compare-and-swap: concurrent draws never lose or repeat a step. A block takes
    its whole run of draws with one atomic step (takeShared) and then draws from
    a private copy, so the audio thread pays one atomic operation per block. */
class Random15 final
{
public:
    static constexpr std::uint32_t multiplier = 214013u;
    static constexpr std::uint32_t increment = 2531011u;

    explicit Random15 (std::uint32_t initialState) noexcept : state (initialState) {}

    /** The next value, 0 to 32767. */
    int next() noexcept
    {
        state = state * multiplier + increment;
        return static_cast<int> ((state >> 16) & 0x7fffu);
    }

    std::uint32_t getState() const noexcept { return state; }

    /** The state after count steps from the given state (jump-ahead, O(log count)). */
    static std::uint32_t advance (std::uint32_t fromState, std::uint32_t count) noexcept;

    /** Seeds the process-wide sequence. The processor's constructor seeds it with
        the current time in seconds (seedSharedFromClock). */
    static void seedShared (std::uint32_t seed) noexcept;
    static void seedSharedFromClock() noexcept;

    /** Reserves the next count values of the process-wide sequence and returns a
        generator that yields exactly those values; wait-free apart from the retry
        of a contended compare-and-swap. */
    static Random15 takeShared (int count) noexcept;

    /** One value of the process-wide sequence. */
    static int nextShared() noexcept { return takeShared (1).next(); }

    static std::uint32_t getSharedState() noexcept;

private:
    std::uint32_t state;
};

} // namespace halvorin
