#pragma once

#include <complex>

namespace halvorin::irgen
{

/* Low-frequency alignment of a loudspeaker box in the Thiele/Small model: the
   driver's resonance and Q loaded by the air spring of the box and, for a vented box,
   the port's Helmholtz resonance. */

/** Vented box after R. H. Small, "Vented-Box Loudspeaker Systems" (JAES 1973): a
    fourth-order high-pass. */
struct VentedBox
{
    double driverResonanceHz = 50.0; // f_s
    double driverTotalQ = 0.4;       // Q_ts
    double complianceRatio = 1.5;    // alpha = V_as / V_b
    double tuningRatio = 1.0;        // h = f_b / f_s
    double leakageQ = 7.0;           // Q_L, Small's starting value for enclosure losses
};

/** Denominator x^4 + a1 x^3 + a2 x^2 + a3 x + 1 of the vented response in x = s T0. */
struct VentedCoefficients
{
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
};

VentedCoefficients ventedCoefficients (const VentedBox& box);

/** The box output and its split into what the cone and what the port radiate. */
struct VentedResponse
{
    std::complex<double> total;
    std::complex<double> cone;
    std::complex<double> port;
};

/** At 0 Hz every part is 0 (the split is 0/0 there). */
VentedResponse ventedResponse (const VentedBox& box, double hz);

/** Closed box: a second-order high-pass at the system resonance f_c with Q_tc. */
std::complex<double> sealedResponse (double resonanceHz, double totalQ, double hz);

/** The -3 dB frequency of the closed box. */
double sealedCutoffHz (double resonanceHz, double totalQ);

} // namespace halvorin::irgen
