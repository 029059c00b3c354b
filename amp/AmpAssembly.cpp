#include "AmpAssembly.h"

#include <cmath>

namespace halvorin
{

float AmpAssembly::compressorThresholdFor (float position) noexcept
{
    // single precision throughout, so the thresholds match the reference to the bit
    constexpr float topDb = 6.021f;
    constexpr float rangeDb = 36.021f;
    constexpr float nepersPerDecibel = 0.115129255f; // ln(10) / 20
    return std::exp ((topDb - position * rangeDb) * nepersPerDecibel);
}

void AmpAssembly::setParameter (int index, float value)
{
    if (index < 0 || index >= numParameters)
        return;
    FxBase::setParameter (index, value);
    workingValues[static_cast<size_t> (index)] = value;
    routeParameter (index, value);
}

} // namespace halvorin
