#include "TriodeCircuit.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

/** Real cube root within a few ulps of std::cbrt, at a fraction of its cost in
    the sample loop: an exponent-thirding first guess (about 10 %) refined by
    three Halley steps, each tripling the correct digits. Magnitudes outside
    1e-200..1e200, where t^3 could leave the double range, go to std::cbrt. */
double cubeRoot (double z) noexcept
{
    const double a = std::abs (z);
    if (! (a >= 1e-200 && a <= 1e200))
        return std::cbrt (z);

    std::uint64_t bits = 0;
    std::memcpy (&bits, &a, sizeof bits);
    bits = bits / 3u + 0x2A9F7893782DA1CEull; // divides the biased exponent by three
    double t = 0.0;
    std::memcpy (&t, &bits, sizeof t);
    for (int step = 0; step < 3; ++step)
    {
        const double t3 = t * t * t;
        t *= (t3 + 2.0 * a) / (2.0 * t3 + a);
    }
    return z < 0.0 ? -t : t;
}
} // namespace

void TriodeCircuit::setSampleRate (float newSampleRateHz) noexcept
{
    sampleRateHz = newSampleRateHz;
    samplePeriod = static_cast<double> (1.0f / newSampleRateHz); // single-precision division, as the reference

    // per-sample factors of the three RC networks, so the sample loop multiplies
    // instead of dividing (the results differ from dividing by an ulp at most)
    const double T = samplePeriod;
    gridInputScale = static_cast<double> (sampleRateHz) * 2.0 * gridLeakResistor * inputCouplingCap;
    gridStep = T / (2.0 * (gridLeakResistor + seriesResistor) * inputCouplingCap);
    outputStep = T / (outputLoadResistor * outputCouplingCap);
    cathodeStep = T / (cathodeResistor * cathodeCap);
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

    // With W = x + mu V the law g W^3 = G (V0 - V) is the depressed cubic
    // t^3 + 3p t + q = 0 in t = V + x/mu, with p = G / (3 g mu^3) > 0 and
    // q = -3p (V0 + x/mu). Expanding the cubic in V first (as the textbook route
    // does) makes p and q differences of nearly equal terms once the grid
    // conducts hard; these closed forms carry no such cancellation.
    const double xOverMu = x / mu;
    const double p = G / (3.0 * g * mu * mu * mu);
    const double q = -3.0 * p * (V0 + xOverMu);

    // p > 0, so the discriminant is positive and the real root unique. Cardano's
    // two cube roots multiply to -4p: take the one without cancellation
    // directly and derive the other, one cube root instead of two.
    const double w = 4.0 * std::sqrt (4.0 * p * p * p + q * q);
    const double larger = q > 0.0 ? -4.0 * q - w : -4.0 * q + w;
    const double root = cubeRoot (larger);
    const double t = root != 0.0 ? (root - 4.0 * p / root) * 0.5 : 0.0;
    return t - xOverMu;
}

double TriodeCircuit::processSample (double u, ChannelState& s) const noexcept
{
    // input coupling capacitor C1 between the series resistor R2 and the grid leak R3
    s.gridVoltage = s.gridVoltage + ((u - s.previousInput) * gridInputScale - 2.0 * s.gridVoltage) * gridStep;
    s.previousInput = u;

    const double vgk = s.gridVoltage - s.cathodeVoltage;
    const double gridCurrent = vgk >= 0.0 ? gridCurrentK * vgk * std::sqrt (vgk) : 0.0;

    const double vpk = solveTriode (vgk, plateConductance, supplyVoltage - s.cathodeVoltage, triodeMu);
    const double plateVoltage = vpk + s.cathodeVoltage;

    // output coupling capacitor C3 into the load R5
    s.output = (plateVoltage - s.previousPlateVoltage) + s.output - s.output * outputStep;
    s.previousPlateVoltage = plateVoltage;

    // the bypass capacitor smooths the cathode voltage set by the previous sample's current
    const double newCathodeTarget = ((supplyVoltage - s.cathodeVoltage - vpk) * plateConductance + gridCurrent) * cathodeResistor;
    s.cathodeFilter = s.cathodeFilter + (s.cathodeTarget - s.cathodeFilter) * cathodeStep;
    s.cathodeTarget = newCathodeTarget;
    s.cathodeVoltage = s.cathodeFilter;

    return s.output;
}

} // namespace halvorin
