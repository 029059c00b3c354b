#include "OversamplingFilter.h"

#include <cmath>
#include <cstddef>

namespace halvorin
{

namespace
{
// Elliptic low-pass for a 2x rate: unity gain at 0 Hz, about 4 samples of group delay there.
constexpr std::array<double, 8> numeratorHalf {
    0.00228320314424757, 0.0104022564523014, 0.0326651898064719, 0.0738828422128532,
    0.134697772104626,   0.202262793238286,  0.256757701856597,  0.277564345169864,
};

constexpr std::array<double, 15> denominatorTaps {
    1.0,
    -2.94838710999826, 7.91930421745835,  -13.6366838756675, 20.4407576900808,   -23.9703564766095,
    24.3175194406467,  -20.334639597259,  14.5427963216161,  -8.60204020404092,  4.22090478347242,
    -1.64763973368689, 0.49164186431698,  -0.100757458523794, 0.0110480009951121,
};

// Adding and removing a tiny constant flushes decaying tails before they turn denormal.
constexpr double denormalGuard = static_cast<double> (1e-20f);
} // namespace

const std::array<double, 8>& OversamplingFilter::numerator() noexcept { return numeratorHalf; }
const std::array<double, 15>& OversamplingFilter::denominator() noexcept { return denominatorTaps; }

double OversamplingFilter::groupDelayAtZeroHz() noexcept
{
    // the centre of gravity of the impulse response: its first moment over its sum,
    // taken from numerator and denominator as the derivative of the phase at 0 Hz
    double numeratorSum = 0.0, numeratorMoment = 0.0;
    for (std::size_t k = 0; k <= order; ++k)
    {
        const double bk = numeratorHalf[k <= order / 2 ? k : order - k];
        numeratorSum += bk;
        numeratorMoment += static_cast<double> (k) * bk;
    }
    double denominatorSum = 0.0, denominatorMoment = 0.0;
    for (std::size_t k = 0; k <= order; ++k)
    {
        denominatorSum += denominatorTaps[k];
        denominatorMoment += static_cast<double> (k) * denominatorTaps[k];
    }
    return numeratorMoment / numeratorSum - denominatorMoment / denominatorSum;
}

int OversamplingFilter::roundTripDelaySamples() noexcept
{
    return static_cast<int> (std::lround (groupDelayAtZeroHz()));
}

double OversamplingFilter::step (History& h, double x) noexcept
{
    const auto& b = numeratorHalf;
    const auto& a = denominatorTaps;
    const double* xs = h.x.data() + h.position;
    const double* ys = h.y.data() + h.position;

    // symmetric numerator: b0 (x + x[n-14]) + b1 (x[n-1] + x[n-13]) + ... + b7 x[n-7]
    double y = b[0] * (x + xs[13]) + b[1] * (xs[0] + xs[12]) + b[2] * (xs[1] + xs[11])
             + b[3] * (xs[2] + xs[10]) + b[4] * (xs[3] + xs[9]) + b[5] * (xs[4] + xs[8])
             + b[6] * (xs[5] + xs[7]) + b[7] * xs[6];

    for (std::size_t k = 1; k <= order; ++k)
        y -= a[k] * ys[k - 1];

    y = (y + denormalGuard) - denormalGuard;

    h.position = h.position == 0 ? order - 1 : h.position - 1;
    const auto newest = static_cast<std::size_t> (h.position);
    h.x[newest] = h.x[newest + order] = x;
    h.y[newest] = h.y[newest + order] = y;
    return y;
}

} // namespace halvorin
