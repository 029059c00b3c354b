/*
 * Sets the ramp length from the sample rate and computes the per-sample gain step whenever update
 * is called.
 */
#include "SmoothVolume.h"

namespace halvorin
{

void SmoothVolume::setSampleRate (float newSampleRateHz)
{
    ModuleBase::setSampleRate (newSampleRateHz);
    rampSamples = coefficientRampSamples (newSampleRateHz);
    rampSamplesAsDouble = static_cast<double> (rampSamples);
}

void SmoothVolume::initialise()
{
    firstUpdatePending = true;
    rampCount = 0;
    currentGain = 0.0;
    step = 0.0;
}

void SmoothVolume::update()
{
    if (firstUpdatePending)
    {
        currentGain = targetGain;
        firstUpdatePending = false;
    }

    rampCount = 0;
    // Example: going from 0 to 1 over 64 samples gives a step of 1 / 64 per sample.
    step = (targetGain - currentGain) / rampSamplesAsDouble;
}

} // namespace halvorin
