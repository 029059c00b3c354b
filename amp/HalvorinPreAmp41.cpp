/*
 * Passes the stage's rate and clearing to its triode; the one parameter is stored without reaching
 * the sample loops.
 */
#include "HalvorinPreAmp41.h"

namespace halvorin
{

HalvorinPreAmp41::HalvorinPreAmp41() : FxModule ("Halvorin Pre Amp 41", 1)
{
    HalvorinPreAmp41::clear();
}

void HalvorinPreAmp41::setSampleRate (float newSampleRateHz)
{
    FxModule::setSampleRate (newSampleRateHz);
    triode.setSampleRate (newSampleRateHz);
}

void HalvorinPreAmp41::clear()
{
    triode.clear();
}

void HalvorinPreAmp41::setParameter (int index, float value)
{
    // Other indices are ignored.
    if (index != 0)
        return;
    FxModule::setParameter (index, value);
}

} // namespace halvorin
