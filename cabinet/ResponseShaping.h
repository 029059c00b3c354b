#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace halvorin
{

/** Resamples one channel of an impulse response from fromRateHz to toRateHz.

    The output has floor(numInputSamples x toRateHz / fromRateHz) samples, or
    maxOutputSamples if fewer: a loader that keeps only the first few thousand
    samples of a long file need not compute the rest, and the kept ones come out
    exactly as from the full computation. Each output sample is a cubic Lagrange
    interpolation through four input samples; a sixth-order Butterworth low-pass
    (20 kHz edge, at the higher of the two rates) runs over the input before
    downsampling and over the output after upsampling, so neither direction
    folds content above the new Nyquist frequency back into the band. Equal
    rates still pass the filter once.

    input holds the first input.size() of the numInputSamples samples; the
    missing ones are zero. Only the first neededInputSamples() are used. A rate of
    zero or below gives an empty response. Allocates: loading thread only. */
std::vector<double> resampleResponse (std::vector<double> input, std::int64_t numInputSamples, std::int64_t fromRateHz,
                                      std::int64_t toRateHz,
                                      std::int64_t maxOutputSamples = std::numeric_limits<std::int64_t>::max());

/** The same resampling into the caller's buffers, allocating nothing (for a rebuild
    that must not allocate). input holds inputCount samples (zero beyond) and is
    low-passed in place when the rate goes down; output receives outputCount
    samples. resampledSampleCount and neededInputSamples give the counts that
    resampleResponse would use. startPosition, in input samples, is where output
    sample 0 is read: a positive one takes back a delay the input carries. */
void resampleInto (double* input, std::int64_t inputCount, std::int64_t fromRateHz, std::int64_t toRateHz, double* output,
                   std::int64_t outputCount, double startPosition = 0.0) noexcept;

/** floor(numInputSamples x toRateHz / fromRateHz), at most maxOutputSamples; 0 for
    a count or rate of zero or below. */
std::int64_t resampledSampleCount (std::int64_t numInputSamples, std::int64_t fromRateHz, std::int64_t toRateHz,
                                   std::int64_t maxOutputSamples) noexcept;

/** How many input samples resampleResponse reads for the same arguments. */
std::int64_t neededInputSamples (std::int64_t numInputSamples, std::int64_t fromRateHz, std::int64_t toRateHz,
                                 std::int64_t maxOutputSamples);

/** Fades a response out towards its end with a Hamming window centred on the
    peak: weight 1 at the first sample of the largest magnitude (of either side
    when right is given), falling to 0.08 at the last of the count samples.
    Trimming a long response to the convolver's length would otherwise cut it
    off with a click. Both sides get the same weights.

    When the peak is the last sample (a one-sample response included) there is
    nothing after it to fade, so the response is left as it is. */
void applyFadeOutWindow (double* left, double* right, int count) noexcept;

} // namespace halvorin
