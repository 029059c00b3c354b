#include "AlignmentDelay.h"

#include "RingRuns.h"

#include <algorithm>

namespace halvorin
{

void AlignmentDelay::setDelay (int samples) noexcept
{
    delaySamples = std::clamp (samples, 0, maximumDelaySamples);
}

void AlignmentDelay::clear() noexcept
{
    left.fill (0.0f);
    right.fill (0.0f);
    position = 0;
}

void AlignmentDelay::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    constexpr int mask = ringSize - 1;
    // Each run writes its samples, then reads its delayed ones: in runs short
    // enough that a run's writes never reach a sample it still has to read,
    // this is the sample-by-sample write-then-read, as plain copies. A run reads
    // only what it has written, so the output may overwrite the input.
    const int runSamples = std::max (1, std::min (256, ringSize - delaySamples));
    for (int offset = 0; offset < numSamples; offset += runSamples)
    {
        const int n = std::min (runSamples, numSamples - offset);
        forEachRingRun (position, n, ringSize, [&] (int at, int from, int length) {
            std::copy (inLeft + offset + from, inLeft + offset + from + length, left.data() + at);
            std::copy (inRight + offset + from, inRight + offset + from + length, right.data() + at);
        });
        forEachRingRun ((position - delaySamples) & mask, n, ringSize, [&] (int at, int to, int length) {
            std::copy (left.data() + at, left.data() + at + length, outLeft + offset + to);
            std::copy (right.data() + at, right.data() + at + length, outRight + offset + to);
        });
        position = (position + n) & mask;
    }
}

} // namespace halvorin
