#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace halvorin
{

/** A wait-free ring of float samples from one producer thread (the audio
    thread) to one consumer thread (an analysis on the message thread or a
    worker).

    Thread contract: prepare runs while neither side does (the host's preparing
    thread). Afterwards the producer calls only write and writeMixed, the
    consumer only read, discardAll and readable; droppedCount and capacity may
    be called from anywhere. Each side owns one position and only reads the
    other's (acquire), so neither ever waits. When the consumer falls behind,
    the producer drops what does not fit and counts it: the audio thread never
    waits for an analysis, and the consumer sees the gap in the count. */
class SpscSampleRing final
{
public:
    /** Allocates room for at least minCapacity samples (a power of two, at most
        2^30) and empties the ring. */
    void prepare (int minCapacity);

    /** Producer: appends up to n samples; returns how many fit. */
    int write (const float* samples, int n) noexcept;
    /** Producer: appends (left + right) / 2 for up to n sample pairs. */
    int writeMixed (const float* left, const float* right, int n) noexcept;

    /** Consumer: moves up to maxCount of the oldest samples into destination;
        returns how many. */
    int read (float* destination, int maxCount) noexcept;
    /** Consumer: drops everything written so far. */
    void discardAll() noexcept;
    /** Consumer: samples waiting to be read. */
    int readable() const noexcept;

    /** Samples the producer dropped since prepare: a change between two looks
        means the stream has a gap. */
    std::uint64_t droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }
    int capacity() const noexcept { return static_cast<int> (buffer.size()); }

private:
    /** The room the producer may fill now, from its own position. */
    int writable (std::uint32_t ownWritePosition) const noexcept;
    template <typename Fill>
    int append (int n, Fill&& fill) noexcept;

    std::vector<float> buffer;
    std::uint32_t mask = 0;
    // positions run freely and wrap modulo 2^32; their difference is the fill
    alignas (64) std::atomic<std::uint32_t> writePosition { 0 };
    alignas (64) std::atomic<std::uint32_t> readPosition { 0 };
    std::atomic<std::uint64_t> dropped { 0 };
};

} // namespace halvorin
