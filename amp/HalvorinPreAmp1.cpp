/*
 * Forwards the preamp's setup to its triode and smoothed gain; the sample loops live in the
 * header.
 */
#include "HalvorinPreAmp1.h"

namespace halvorin
{

HalvorinPreAmp1::HalvorinPreAmp1() : FxModule ("Halvorin Pre Amp 1", 1)
{
    HalvorinPreAmp1::clear();
    HalvorinPreAmp1::initialise();
}

void HalvorinPreAmp1::setSampleRate (float newSampleRateHz)
{
    FxModule::setSampleRate (newSampleRateHz);
    triode.setSampleRate (newSampleRateHz);
    gain.setSampleRate (newSampleRateHz);
    gain.update();
}

void HalvorinPreAmp1::clear()
{
    triode.clear();
}

void HalvorinPreAmp1::initialise()
{
    gain.initialise();
}

void HalvorinPreAmp1::update()
{
    gain.update();
}

void HalvorinPreAmp1::setParameter (int index, float value)
{
    // Only index 0, the gain knob, is stored and becomes the smoother's target; other indices
    // change nothing.
    if (index != 0)
        return;
    FxModule::setParameter (index, value);
    gain.setTargetGain (value);
}

} // namespace halvorin
