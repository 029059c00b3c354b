#pragma once

#include <algorithm>

namespace halvorin
{

/** Calls run(position, offset, length) for the contiguous stretches of a ring
    of ringSize entries that n entries from position (inside the ring) cover:
    one, or two when they wrap past the end. Block copies into and out of a
    delay ring then run as plain loops that vectorise. */
template <typename Run>
inline void forEachRingRun (int position, int n, int ringSize, Run&& run) noexcept
{
    const int first = std::min (n, ringSize - position);
    run (position, 0, first);
    if (first < n)
        run (0, first, n - first);
}

} // namespace halvorin
