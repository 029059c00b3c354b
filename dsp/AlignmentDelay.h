#pragma once

#include <array>

namespace halvorin
{

/** A stereo delay by a whole number of samples, which lines one path up with
    another that is later by that much: the limiter's dry side against its
    look-ahead, the amp section's paths that skip the oversampling filters, the
    switched-off rig against the running one.

    The ring is a member, so the delay never allocates; its length is set
    between blocks. Input and output may be the same buffers. */
class AlignmentDelay final
{
public:
    static constexpr int ringSize = 128;
    static constexpr int maximumDelaySamples = ringSize - 1;

    /** Limited to 0 ... maximumDelaySamples. Between blocks only. */
    void setDelay (int samples) noexcept;
    int getDelay() const noexcept { return delaySamples; }

    /** Silence in the ring; the delay stays. */
    void clear() noexcept;

    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

private:
    std::array<float, ringSize> left {}, right {};
    int position = 0;
    int delaySamples = 0;
};

} // namespace halvorin
