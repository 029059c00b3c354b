/*
 * The producer and consumer paths of the sample ring. prepare sizes the buffer to a power of two
 * so a free-running position maps to a slot with a mask. The producer's append clamps the count to
 * the free room, fills the slots, then publishes the new write position with a release store. read
 * does the mirror image on the consumer side.
 */
#include "SpscSampleRing.h"

#include "RingRuns.h"

#include <algorithm>

namespace halvorin
{

void SpscSampleRing::prepare (int minCapacity)
{
    constexpr std::uint32_t largestCapacity = 1u << 30;
    std::uint32_t size = 1;
    // Rounds up to a power of two, so 1000 gives 1024 slots and a mask of 1023. A minCapacity of
    // zero or less gives a single slot.
    while (size < static_cast<std::uint32_t> (std::max (1, minCapacity)) && size < largestCapacity)
        size <<= 1;

    buffer.assign (size, 0.0f);
    mask = size - 1;
    writePosition.store (0, std::memory_order_relaxed);
    readPosition.store (0, std::memory_order_relaxed);
    dropped.store (0, std::memory_order_relaxed);
}

int SpscSampleRing::writable (std::uint32_t ownWritePosition) const noexcept
{
    // The unsigned subtraction stays right across the wrap at 2^32. A write position of 5 and a
    // read position of 2^32 - 3 give 8 used.
    const auto used = ownWritePosition - readPosition.load (std::memory_order_acquire);
    return static_cast<int> (static_cast<std::uint32_t> (buffer.size()) - used);
}

template <typename Fill>
int SpscSampleRing::append (int n, Fill&& fill) noexcept
{
    if (n <= 0 || buffer.empty())
        return 0;

    const auto position = writePosition.load (std::memory_order_relaxed);
    const int count = std::min (n, writable (position));
    // Example: asking to write 100 samples with 60 free stores 60 and adds 40 to the count. After
    // prepare the producer is the only writer of dropped, so a separate load and store are enough.
    if (count < n)
        dropped.store (dropped.load (std::memory_order_relaxed) + static_cast<std::uint64_t> (n - count),
                       std::memory_order_relaxed);

    // position & mask is the slot of the next write. The callback receives the first buffer slot,
    // the offset into the caller's data and the length of each contiguous piece.
    forEachRingRun (static_cast<int> (position & mask), count, capacity(), [&] (int start, int offset, int length) {
        fill (buffer.data() + start, offset, length);
    });
    // the samples are in place before the consumer can see the new position
    writePosition.store (position + static_cast<std::uint32_t> (count), std::memory_order_release);
    return count;
}

int SpscSampleRing::write (const float* samples, int n) noexcept
{
    return append (n, [samples] (float* destination, int offset, int length) {
        std::copy (samples + offset, samples + offset + length, destination);
    });
}

int SpscSampleRing::writeMixed (const float* left, const float* right, int n) noexcept
{
    return append (n, [left, right] (float* destination, int offset, int length) {
        for (int i = 0; i < length; ++i)
            destination[i] = 0.5f * (left[offset + i] + right[offset + i]);
    });
}

int SpscSampleRing::readable() const noexcept
{
    return static_cast<int> (writePosition.load (std::memory_order_acquire) - readPosition.load (std::memory_order_relaxed));
}

int SpscSampleRing::read (float* destination, int maxCount) noexcept
{
    if (maxCount <= 0 || buffer.empty())
        return 0;

    const auto position = readPosition.load (std::memory_order_relaxed);
    // The acquire load ensures the samples the producer wrote before publishing its position are
    // visible before they are copied.
    const int count = std::min (maxCount, static_cast<int> (writePosition.load (std::memory_order_acquire) - position));
    forEachRingRun (static_cast<int> (position & mask), count, capacity(), [&] (int start, int offset, int length) {
        std::copy (buffer.data() + start, buffer.data() + start + length, destination + offset);
    });
    // the samples are copied out before the producer may overwrite them
    readPosition.store (position + static_cast<std::uint32_t> (count), std::memory_order_release);
    return count;
}

void SpscSampleRing::discardAll() noexcept
{
    // Everything written up to this moment is skipped. Samples written afterwards remain readable.
    readPosition.store (writePosition.load (std::memory_order_acquire), std::memory_order_release);
}

} // namespace halvorin
