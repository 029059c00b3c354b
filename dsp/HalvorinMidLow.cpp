/*
 * Maps the level and frequency positions onto the shared mid-peak prototype, converting the
 * frequency position to a resistance through this 220 kOhm pot's tabulated taper.
 */
#include "HalvorinMidLow.h"

#include "MidPeakCircuit.h"

namespace halvorin
{

namespace
{
    // measured taper of the 220 kOhm frequency pot
    constexpr midPeakCircuit::TaperTable frequencyPotTaper {
        { -1.5f, 0.0f, 0.565f, 0.75f, 0.841f, 0.896f, 0.931f, 0.957f, 0.977f, 0.991f, 1.0f, 1.0f, 1.0f, 1.0f }
    };

    constexpr double frequencyPotOhms = 220000.0;
    constexpr double frequencySeriesOhms = 24000.0;
} // namespace

float HalvorinMidLow::frequencyTaper (double position) noexcept
{
    return midPeakCircuit::interpolateTaper (frequencyPotTaper, position);
}

double HalvorinMidLow::frequencyResistanceOhms (double position) noexcept
{
    // Position 0 (taper 0) gives 220000 + 24000 = 244000 Ohm; position 1 (taper 1) leaves 24000
    // Ohm.
    return (1.0 - static_cast<double> (frequencyTaper (position))) * frequencyPotOhms + frequencySeriesOhms;
}

AnalogPrototype<4> HalvorinMidLow::analogPrototype (double levelPosition, double frequencyPosition) noexcept
{
    // The level position passes to the shared circuit unchanged.
    return midPeakCircuit::prototype (levelPosition, frequencyResistanceOhms (frequencyPosition));
}

void HalvorinMidLow::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (level, frequency));
}

} // namespace halvorin
