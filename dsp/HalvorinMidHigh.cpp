/*
 * Turns the level and frequency positions into the shared mid-peak prototype: the frequency
 * position goes through this pot's tabulated taper to a resistance, and the series resistor added
 * to it depends on the sample rate.
 */
#include "HalvorinMidHigh.h"

#include "MidPeakCircuit.h"

namespace halvorin
{

namespace
{
    // measured taper of the 42 kOhm frequency pot
    constexpr midPeakCircuit::TaperTable frequencyPotTaper {
        { -1.5f, 0.0f, 0.554f, 0.74f, 0.833f, 0.889f, 0.926f, 0.952f, 0.972f, 0.988f, 1.0f, 1.0f, 1.0f, 1.0f }
    };

    constexpr double frequencyPotOhms = 42000.0;
    constexpr double frequencySeriesOhms = 4400.0;
    constexpr double frequencySeriesOhmsAtHighRates = 4500.0;
} // namespace

float HalvorinMidHigh::frequencyTaper (double position) noexcept
{
    return midPeakCircuit::interpolateTaper (frequencyPotTaper, position);
}

double HalvorinMidHigh::frequencyResistanceOhms (double position, float sampleRateHz) noexcept
{
    // A rate of exactly highRateFromHz already takes the 4500 Ohm resistor.
    const double seriesOhms = sampleRateHz < highRateFromHz ? frequencySeriesOhms : frequencySeriesOhmsAtHighRates;
    // Taper 0 at position 0 gives 42000 + 4400 = 46400 Ohm; taper 1 at position 1 leaves only the
    // series resistor.
    return (1.0 - static_cast<double> (frequencyTaper (position))) * frequencyPotOhms + seriesOhms;
}

AnalogPrototype<4> HalvorinMidHigh::analogPrototype (double levelPosition, double frequencyPosition,
                                                     float sampleRateHz) noexcept
{
    return midPeakCircuit::prototype (levelPosition, frequencyResistanceOhms (frequencyPosition, sampleRateHz));
}

void HalvorinMidHigh::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (level, frequency, sampleRateHz));
}

} // namespace halvorin
