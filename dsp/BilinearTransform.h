#pragma once

namespace halvorin
{

/** The largest analog order the tone filters use. */
constexpr int maxBilinearOrder = 6;

/** Discretises an analog transfer function Q(s) / P(s) of the given order (at most
    maxBilinearOrder) with the plain bilinear transform s = K (1 - 1/z) / (1 + 1/z),
    K = 2 x sample rate.

    There is deliberately no prewarping: the circuit models were voiced with this
    mapping, so a pole at s = -w lands at z = (K - w) / (K + w), and the responses
    near Nyquist bend exactly as they were tuned.

    denominator and numerator hold order + 1 coefficients in ascending powers of s.
    Writes the digital coefficients in ascending powers of 1/z, normalised so that
    a[0] = 1: a[0..order] and b[0..order]. Returns false, leaving a and b
    untouched, when the result is not finite (P(K) = 0, reachable only with
    control positions far outside their travel). */
bool bilinearTransform (int order, const double* denominator, const double* numerator, double sampleRateHz,
                        double* a, double* b) noexcept;

} // namespace halvorin
