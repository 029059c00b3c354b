/*
 * Resamples one impulse-response channel and fades a response out. resampledSampleCount and
 * neededInputSamples give the buffer sizes, and resampleInto must be called with them: it
 * low-passes and interpolates into caller buffers without allocating. resampleResponse runs the
 * same steps on a vector it sizes itself. applyFadeOutWindow is independent of the resampling.
 */
#include "ResponseShaping.h"

#include "dsp/ChebyFilter.h"

#include <algorithm>
#include <cmath>

namespace halvorin
{
namespace
{
/** floor(n x to / from) without overflowing, capped at limit; all arguments positive. */
std::int64_t resampledLength (std::int64_t n, std::int64_t from, std::int64_t to, std::int64_t limit) noexcept
{
    // Splits n into whole periods of from plus a remainder, so n x to is never formed. Example:
    // n=10, from=4, to=3 gives 2 x 3 + (2 x 3)/4 = 7 = floor(30/4).
    const auto wholePeriods = n / from;
    const auto remainder = (n % from) * to / from;
    // Tests wholePeriods x to + remainder > limit without forming the product.
    if (wholePeriods > (limit - remainder) / to)
        return limit;
    return std::min (wholePeriods * to + remainder, limit);
}

/** The band-limiting filter of one resampling pass: the widest edge at the
    higher of the two rates, fresh for every channel. */
void prepareFilter (ChebyFilter& filter, std::int64_t fromRateHz, std::int64_t toRateHz)
{
    constexpr int widestEdgeMode = 3;
    filter.setSampleRate (static_cast<float> (std::max (fromRateHz, toRateHz)));
    filter.setMode (widestEdgeMode);
    filter.update();
    // Clears state left by a previous channel after the coefficients change.
    filter.reset();
}
} // namespace

std::int64_t resampledSampleCount (std::int64_t numInputSamples, std::int64_t fromRateHz, std::int64_t toRateHz,
                                   std::int64_t maxOutputSamples) noexcept
{
    if (numInputSamples <= 0 || fromRateHz <= 0 || toRateHz <= 0 || maxOutputSamples <= 0)
        return 0;
    return resampledLength (numInputSamples, fromRateHz, toRateHz, maxOutputSamples);
}

std::int64_t neededInputSamples (std::int64_t numInputSamples, std::int64_t fromRateHz, std::int64_t toRateHz,
                                 std::int64_t maxOutputSamples)
{
    const auto outputLength = resampledSampleCount (numInputSamples, fromRateHz, toRateHz, maxOutputSamples);
    if (outputLength == 0)
        return 0;
    // the last output reads four samples from floor((length - 1) x step) on
    const double step = static_cast<double> (fromRateHz) / static_cast<double> (toRateHz);
    // Example: from=2, to=1, n=10 gives 5 outputs and step 2, so the read ends at floor(4 x 2) + 4
    // = 12. That is capped at 10, because sampleAt supplies zeros past the end.
    const double lastRead = std::floor (static_cast<double> (outputLength - 1) * step) + 4.0;
    return lastRead >= static_cast<double> (numInputSamples) ? numInputSamples : static_cast<std::int64_t> (lastRead);
}

void resampleInto (double* input, std::int64_t inputCount, std::int64_t fromRateHz, std::int64_t toRateHz, double* output,
                   std::int64_t outputCount, double startPosition) noexcept
{
    if (fromRateHz <= 0 || toRateHz <= 0)
        return;

    ChebyFilter filter;
    prepareFilter (filter, fromRateHz, toRateHz);

    // Downsampling, and equal rates, filter the input in place before interpolation, so the
    // caller's input is changed.
    if (fromRateHz >= toRateHz)
        for (std::int64_t k = 0; k < inputCount; ++k)
            input[k] = filter.processLeft (input[k]);

    const double step = static_cast<double> (fromRateHz) / static_cast<double> (toRateHz);
    // Zeros past inputCount let the last outputs read four samples without a bounds check.
    const auto sampleAt = [&] (std::int64_t k) { return k < inputCount ? input[k] : 0.0; };
    constexpr double oneSixth = 0.1666666666666667;

    for (std::int64_t j = 0; j < outputCount; ++j)
    {
        // Example: step 0.5 and j=3 give t=1.5, so i=1 and u=0.5, which reads input 1 to 4.
        const double t = startPosition + static_cast<double> (j) * step;
        const double whole = std::floor (t);
        const auto i = static_cast<std::int64_t> (whole);
        const double u = t - whole;
        const double x0 = sampleAt (i), x1 = sampleAt (i + 1), x2 = sampleAt (i + 2), x3 = sampleAt (i + 3);

        // cubic Lagrange through x0 ... x3 at nodes 0 ... 3, evaluated at u in [0, 1)
        output[j] = (u - 2.0) * u * (u - 3.0) * x1 * 0.5 - (u - 1.0) * (u - 2.0) * (u - 3.0) * x0 * oneSixth
                    - (u - 1.0) * u * (u - 3.0) * x2 * 0.5 + (u - 1.0) * u * (u - 2.0) * x3 * oneSixth;
    }

    // Upsampling filters the interpolated output instead, removing the images above the old band.
    if (fromRateHz < toRateHz)
        for (std::int64_t j = 0; j < outputCount; ++j)
            output[j] = filter.processLeft (output[j]);
}

std::vector<double> resampleResponse (std::vector<double> input, std::int64_t numInputSamples, std::int64_t fromRateHz,
                                      std::int64_t toRateHz, std::int64_t maxOutputSamples)
{
    const auto used = neededInputSamples (numInputSamples, fromRateHz, toRateHz, maxOutputSamples);
    if (used == 0)
        return {};

    // Pads a short input with zeros or drops samples past those read.
    input.resize (static_cast<std::size_t> (used), 0.0);
    // used > 0 means every argument is positive, so this equals resampledSampleCount.
    std::vector<double> output (static_cast<std::size_t> (resampledLength (numInputSamples, fromRateHz, toRateHz, maxOutputSamples)));
    resampleInto (input.data(), used, fromRateHz, toRateHz, output.data(), static_cast<std::int64_t> (output.size()));
    return output;
}

void applyFadeOutWindow (double* left, double* right, int count) noexcept
{
    if (count <= 0)
        return;

    int peak = 0;
    double peakMagnitude = -1.0;
    for (int j = 0; j < count; ++j)
    {
        const double magnitude = right != nullptr ? std::max (std::fabs (left[j]), std::fabs (right[j])) : std::fabs (left[j]);
        // A strict comparison keeps the first of equal peaks.
        if (magnitude > peakMagnitude)
        {
            peakMagnitude = magnitude;
            peak = j;
        }
    }

    // the window's half period is the distance from the peak to the last sample
    const int divisor = 2 * (count - peak) - 2;
    // Zero only when the peak is the last sample.
    if (divisor == 0)
        return;

    constexpr double twoPi = 6.283185307179586;
    for (int j = 0; j < count; ++j)
    {
        // Example: count=5, peak=1 gives divisor 6. j=1 maps to cos(pi), weight 1. j=4 maps to
        // cos(2pi), weight 0.08. j=0, before the peak, is also lowered, to 0.77.
        const double weight = 0.54 - 0.46 * std::cos (twoPi * static_cast<double> (count - 2 * peak - 1 + j) / divisor);
        left[j] *= weight;
        if (right != nullptr)
            right[j] *= weight;
    }
}

} // namespace halvorin
