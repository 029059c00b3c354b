/*
 * Evaluates the low-frequency box models declared in BoxAlignment.h. ventedCoefficients turns the
 * box ratios into the vented denominator, and ventedResponse calls it at each frequency, then
 * splits the fourth-order output into cone and port parts. sealedResponse is a second-order
 * high-pass, and sealedCutoffHz returns its -3 dB point. No state is kept between calls.
 */
#include "BoxAlignment.h"

#include "MagnitudeShapes.h"

#include <cmath>

namespace halvorin::irgen
{

VentedCoefficients ventedCoefficients (const VentedBox& box)
{
    const double h = box.tuningRatio;
    const double qt = box.driverTotalQ;
    const double ql = box.leakageQ;
    const double alpha = box.complianceRatio;
    const double rootH = std::sqrt (h);

    VentedCoefficients c;
    c.a1 = (ql + h * qt) / (rootH * ql * qt);
    c.a2 = (h + (alpha + 1.0 + h * h) * ql * qt) / (h * ql * qt);
    c.a3 = (h * ql + qt) / (rootH * ql * qt);
    return c;
}

VentedResponse ventedResponse (const VentedBox& box, double hz)
{
    // A frequency at or below zero returns all-zero parts, which keeps the cone/port split away
    // from 0/0.
    if (hz <= 0.0)
        return {};

    const double twoPi = 2.0 * pi;
    const double boxHz = box.tuningRatio * box.driverResonanceHz;
    const double t0 = 1.0 / (twoPi * std::sqrt (box.driverResonanceHz * boxHz));
    const double tb = 1.0 / (twoPi * boxHz);
    const auto c = ventedCoefficients (box);

    const std::complex<double> s (0.0, twoPi * hz);
    const auto x = s * t0;
    const auto x2 = x * x;
    const auto x4 = x2 * x2;
    const auto total = x4 / (x4 + c.a1 * x2 * x + c.a2 * x2 + c.a3 * x + 1.0);

    // The port's volume velocity is the box's compression through the Helmholtz
    // resonator; what remains of the total is the cone.
    const auto y = s * tb;
    const auto resonator = y * y + y / box.leakageQ;
    VentedResponse r;
    r.total = total;
    // Cone plus port equals total exactly: total·(r+1)/r − total/r = total.
    r.cone = total * (resonator + 1.0) / resonator;
    r.port = -total / resonator;
    return r;
}

std::complex<double> sealedResponse (double resonanceHz, double totalQ, double hz)
{
    const std::complex<double> y (0.0, hz / resonanceHz);
    return y * y / (y * y + y / totalQ + 1.0);
}

double sealedCutoffHz (double resonanceHz, double totalQ)
{
    // |G|^2 = 1/2 solved for (f/fc)^2
    const double b = 1.0 / (totalQ * totalQ) - 2.0;
    // Example: Q = 0.7071 gives b = 2 − 2 = 0, so the result is resonanceHz·√(2/2), which is the
    // resonance itself.
    return resonanceHz * std::sqrt ((b + std::sqrt (b * b + 4.0)) / 2.0);
}

} // namespace halvorin::irgen
