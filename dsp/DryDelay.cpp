/*
 * Derives the cabinet's delay from the rate band and resets both rings.
 */
#include "DryDelay.h"

#include "RateBand.h"

namespace halvorin
{

DryDelay::DryDelay() noexcept
{
    clear();
}

int DryDelay::delaySamplesForRate (float rateHz) noexcept
{
    // the cabinet's delay in each rate band
    constexpr int cabinetDelaySamplesByBand[] = { 7, 14, 20, 80 };
    // The band index selects the entry; band 0 gives 7 samples.
    return cabinetDelaySamplesByBand[rateBandOf (rateHz)];
}

void DryDelay::setSampleRate (float newSampleRateHz) noexcept
{
    sampleRateHz = newSampleRateHz;
    // activeDelaySamples is left as it was; the new delay applies at the next setEnabled.
    delaySamples = delaySamplesForRate (sampleRateHz);
}

void DryDelay::clear() noexcept
{
    leftRing.fill (0.0f);
    rightRing.fill (0.0f);
    // Both indices restart together, so the read position trails the write position by the active
    // delay again.
    writeIndex = 0;
    readIndex = 0;
    delaySamples = delaySamplesForRate (sampleRateHz);
}

} // namespace halvorin
