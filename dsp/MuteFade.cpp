/*
 * Drives a raised-cosine gain one step per sample toward silent or untouched, and prepare snaps
 * any unfinished fade to its nearer end.
 */
#include "MuteFade.h"

#include <algorithm>
#include <cmath>

namespace halvorin
{

void MuteFade::prepare (double sampleRateHz) noexcept
{
    const bool wasMuting = position < fadeSamples / 2;
    // 0.02 s at 44100 Hz rounds to 882 samples; the floor of 1 keeps gainOf from dividing by zero.
    fadeSamples = std::max (1, static_cast<int> (std::lround (fadeSeconds * sampleRateHz)));
    position = wasMuting ? 0 : fadeSamples;
}

double MuteFade::gainOf (int at, int length) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    return 0.5 - 0.5 * std::cos (pi * static_cast<double> (at) / static_cast<double> (length));
}

void MuteFade::process (float* left, float* right, int numSamples, bool muted) noexcept
{
    const int target = muted ? 0 : fadeSamples;
    int i = 0;
    for (; i < numSamples && position != target; ++i)
    {
        // The position steps before the gain is taken, so a fade-out's first sample is already
        // scaled below 1.
        position += muted ? -1 : 1;
        const auto gain = static_cast<float> (gainOf (position));
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
    }
    if (muted && i < numSamples)
    {
        std::fill (left + i, left + numSamples, 0.0f);
        if (right != nullptr)
            std::fill (right + i, right + numSamples, 0.0f);
    }
}

} // namespace halvorin
