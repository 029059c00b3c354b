#include "TriodeCircuit.h"

#include <cmath>

namespace halvorin
{

namespace
{
/** The quiescent operating point of the stage with no input (cathode about
    1.5616 V, plate about 195.891 V): where clear() puts every channel. */
constexpr TriodeCircuit::ChannelState quiescentState {
    1.56164,     // cathode voltage
    5.04182e-9,  // grid voltage
    1.13399e-8,  // previous clipped input
    195.891,     // previous plate voltage
    4.84105e-8,  // output coupling state
    1.5616,      // cathode target
    1.5616,      // cathode filter
};

/** Real signed cube root, 0 at 0, evaluated as exp(ln|z| / 3). */
double signedCubeRoot (double z) noexcept
{
    if (z == 0.0)
        return 0.0;
    const double magnitude = std::exp (std::log (std::abs (z)) / 3.0);
    return z < 0.0 ? -magnitude : magnitude;
}
} // namespace

void TriodeCircuit::setSampleRate (float newSampleRateHz) noexcept
{
    sampleRateHz = newSampleRateHz;
    samplePeriod = static_cast<double> (1.0f / newSampleRateHz); // single-precision division, as the reference
}

void TriodeCircuit::clear() noexcept
{
    leftChannel = quiescentState;
    rightChannel = quiescentState;
}

double TriodeCircuit::softKneeClip (double x) noexcept
{
    constexpr double kneeStart = 44.56256103515625;
    constexpr double kneeEnd = 56.1009368896484;
    constexpr double ceiling = 50.0;
    constexpr double decibelsPerNeper = 8.685889638065037; // 20 / ln 10
    constexpr double nepersPerDecibel = 0.11512925464970228;
    constexpr double ceilingDb = 33.979400634765625;       // 20 log10(50)
    constexpr double halfKneeBelowDb = 32.979400634765625; // ceiling - 1 dB

    const double a = std::abs (x);
    if (a <= kneeStart)
        return x;
    if (a >= kneeEnd)
        return ceiling / a * x;

    const double b = decibelsPerNeper * std::log (a);
    const double c = (b - halfKneeBelowDb) * 0.5 + halfKneeBelowDb;
    const double d = ((b - ceilingDb) * 0.5 + 0.5) * (ceilingDb - c) + c;
    return std::exp (d * nepersPerDecibel) / a * x;
}

double TriodeCircuit::solveTriode (double x, double G, double V0, double mu) noexcept
{
    // perveance-like factor of the plate law, growing with the grid voltage
    const double g = 2.276e-12 * std::exp (1.7949425 * x) + 2.263e-15;

    // cubic h*V^3 + o*V^2 + m*V + k0 = 0 in the plate-cathode voltage V
    const double h = g * mu * mu * mu;
    const double o = 3.0 * g * x * mu * mu;
    const double m = 3.0 * g * x * x * mu + G;
    const double k0 = g * x * x * x - G * V0;

    const double p = (3.0 * h * m - o * o) / (9.0 * h * h);
    const double q = 2.0 * o * o * o / (27.0 * h * h * h) - m * o / (3.0 * h * h) + k0 / h;

    // the cubic rises monotonically, so there is one real root; rounding can still
    // push the discriminant below zero when the grid is driven hard
    const double disc = 4.0 * p * p * p + q * q;
    const double w = disc >= 0.0 ? 4.0 * std::sqrt (disc) : 0.0;

    return (signedCubeRoot (-4.0 * q - w) + signedCubeRoot (-4.0 * q + w)) * 0.5 - o / (3.0 * h);
}

double TriodeCircuit::processSample (double u, ChannelState& s) const noexcept
{
    const double T = samplePeriod;
    const double rate = static_cast<double> (sampleRateHz);

    // input coupling capacitor C1 between the series resistor R2 and the grid leak R3
    s.gridVoltage = s.gridVoltage
                    + T * ((u - s.previousInput) * rate * 2.0 * gridLeakResistor * inputCouplingCap - 2.0 * s.gridVoltage)
                          / (2.0 * (gridLeakResistor + seriesResistor) * inputCouplingCap);
    s.previousInput = u;

    const double vgk = s.gridVoltage - s.cathodeVoltage;
    const double gridCurrent = vgk >= 0.0 ? gridCurrentK * vgk * std::sqrt (vgk) : 0.0;

    const double vpk = solveTriode (vgk, 1.0 / plateResistor, supplyVoltage - s.cathodeVoltage, triodeMu);
    const double plateVoltage = vpk + s.cathodeVoltage;

    // output coupling capacitor C3 into the load R5
    s.output = (plateVoltage - s.previousPlateVoltage) + s.output - s.output * T / (outputLoadResistor * outputCouplingCap);
    s.previousPlateVoltage = plateVoltage;

    // the bypass capacitor smooths the cathode voltage set by the previous sample's current
    const double newCathodeTarget = ((supplyVoltage - s.cathodeVoltage - vpk) / plateResistor + gridCurrent) * cathodeResistor;
    s.cathodeFilter = s.cathodeFilter + (s.cathodeTarget - s.cathodeFilter) * T / (cathodeResistor * cathodeCap);
    s.cathodeTarget = newCathodeTarget;
    s.cathodeVoltage = s.cathodeFilter;

    return s.output;
}

} // namespace halvorin
