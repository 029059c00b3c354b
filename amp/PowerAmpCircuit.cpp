/*
 * Passes a rate change to the power-amp loop's filters and volume, resets the loop's state, and
 * sets the two fixed cutoffs on initialise.
 */
#include "PowerAmpCircuit.h"

namespace halvorin
{

void PowerAmpCircuit::setSampleRate (float sampleRateHz) noexcept
{
    feedbackLowPass.setSampleRate (sampleRateHz);
    outputHighPass.setSampleRate (sampleRateHz);
    volume.setSampleRate (sampleRateHz);
    volume.update();
}

void PowerAmpCircuit::clear() noexcept
{
    curveOutLeft = 0.0;
    curveOutRight = 0.0;
    // The feedback low-pass's state lives in these loop fields, not in the filter, so only the
    // other two parts need clearing.
    feedbackStateLeft = 0.0;
    feedbackStateRight = 0.0;
    outputHighPass.clear();
    volume.clear();
}

void PowerAmpCircuit::initialise() noexcept
{
    feedbackLowPass.initialise();
    outputHighPass.initialise();
    volume.initialise();
    feedbackLowPass.setCutoff (feedbackCutoffHz);
    outputHighPass.setCutoff (outputCutoffHz);
}

} // namespace halvorin
