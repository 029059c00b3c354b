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

} // namespace halvorin
