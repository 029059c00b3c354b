/*
 * Manages the input compressor's detector state and threshold glide outside the sample loop. A
 * rate change recomputes the ramp length and the averaging, attack and release coefficients.
 * Parameter 1 only stores a target, and each update starts gliding towards it. When the crossfade
 * reports a switch, the detector is reset first and the threshold jumps to the target.
 */
#include "HalvorinCompressor6.h"

namespace halvorin
{

HalvorinCompressor6::HalvorinCompressor6() : FxModule ("Halvorin Compressor 6", 2)
{
    // The qualified calls bind to this class's versions without virtual dispatch.
    HalvorinCompressor6::clear();
    HalvorinCompressor6::initialise();
    crossfade.restart();
}

void HalvorinCompressor6::setSampleRate (float newSampleRateHz)
{
    FxModule::setSampleRate (newSampleRateHz);
    thresholdRampSamples = coefficientRampSamples (newSampleRateHz);
    thresholdRampSamplesAsDouble = static_cast<double> (thresholdRampSamples);
    crossfade.setSampleRate (newSampleRateHz);
    initialise();
}

void HalvorinCompressor6::clear()
{
    envelope = 0.0;
    peakSquare = 0.0;
    meanSquare = squareFloor;
}

void HalvorinCompressor6::initialise()
{
    thresholdFirst = true;
    thresholdCount = 0;
    thresholdCurrent = 0.0;
    thresholdStep = 0.0;
    const double rateHz = static_cast<double> (sampleRateHz);
    averagingCoefficient = std::exp (-1.0 / (rateHz * averagingSeconds));
    attackCoefficient = std::exp (-1.0 / (rateHz * attackSeconds));
    // Example at 48 kHz: 1 / (0.1 x 48000) = 1/4800, so a crest factor of 1 releases with
    // exp(-1/4800) per sample, a 0.1 s time constant.
    releaseRateScale = 1.0 / (steadyReleaseSeconds * rateHz);
}

void HalvorinCompressor6::reset()
{
    clear();
    initialise();
    crossfade.restart();
}

void HalvorinCompressor6::setParameter (int index, float value)
{
    if (index < 0 || index > 1)
        return;
    FxModule::setParameter (index, value);
    if (index == 0)
        crossfade.setSwitch (value);
    else
        thresholdTarget = static_cast<double> (value);
}

void HalvorinCompressor6::update()
{
    if (crossfade.update())
    {
        // switching on starts from a clean detector at the current threshold
        thresholdTarget = static_cast<double> (static_cast<float> (thresholdTarget));
        initialise();
        clear();
        startThresholdGlide();
    }
    startThresholdGlide();
}

void HalvorinCompressor6::startThresholdGlide() noexcept
{
    if (thresholdFirst)
    {
        thresholdFirst = false;
        thresholdCurrent = thresholdTarget;
    }
    thresholdCount = 0;
    // The count was zeroed just above, so the sample loop adds this step for exactly the ramp
    // length and lands on the target.
    thresholdStep = (thresholdTarget - thresholdCurrent) / thresholdRampSamplesAsDouble;
}

} // namespace halvorin
