#pragma once

#include <array>

namespace halvorin
{

/** The fourteenth-order elliptic low-pass of the twofold oversampled amp section,
    with independent left and right histories.

    At the oversampled rate it is flat within 0.001 dB up to 0.225 of that rate and
    below -96.5 dB from the host Nyquist frequency on, so one instance serves both
    as the up-sampler's image filter and as the down-sampler's anti-alias filter. */
class OversamplingFilter final
{
public:
    static constexpr int order = 14;

    OversamplingFilter() noexcept { clear(); }

    void clear() noexcept
    {
        left = {};
        right = {};
    }

    double processLeft (double x) noexcept { return step (left, x); }
    double processRight (double x) noexcept { return step (right, x); }

    /** The last 14 inputs and outputs, newest first from position: each value is
        written twice, order apart, so the 14 always lie side by side and a new
        sample moves the position instead of shifting 28 values. */
    struct History
    {
        std::array<double, 2 * order> x {}; // x[n-1] ... x[n-14] from position
        std::array<double, 2 * order> y {}; // y[n-1] ... y[n-14] from position
        int position = 0;
    };

    static const std::array<double, order / 2 + 1>& numerator() noexcept;  // b0 ... b7, b14-k = bk
    static const std::array<double, order + 1>& denominator() noexcept;    // a0 ... a14, a0 = 1

    /** The group delay at 0 Hz, in samples of the oversampled rate, from the
        coefficients: sum k b_k / sum b_k - sum k a_k / sum a_k. */
    static double groupDelayAtZeroHz() noexcept;

    /** What the up- and down-sampler together delay a low tone by, in host
        samples, to the nearest whole sample: two filters at twice the rate make
        one filter's delay at the host rate. In samples it is the same at every
        rate; it grows towards the top of the band, where bass has little left. */
    static int roundTripDelaySamples() noexcept;

private:
    static double step (History& h, double x) noexcept;

    History left;
    History right;
};

} // namespace halvorin
