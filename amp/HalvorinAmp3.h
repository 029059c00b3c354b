#pragma once

#include "AmpAssemblyOf.h"
#include "HalvorinPowerAmp1.h"
#include "HalvorinPreAmp4.h"
#include "HalvorinPreAmp41.h"
#include "dsp/HalvorinContour3.h"
#include "dsp/HalvorinLowHigh3.h"

namespace halvorin
{

extern template class AmpAssemblyOf<HalvorinContour3, HalvorinLowHigh3, HalvorinPowerAmp1, HalvorinPreAmp41, HalvorinPreAmp4>;

/** The "Drive" amp: compressor, a fixed-gain triode (input x 5), then the gain circuit into
    the hard-driven tanh integrator and the 1 kHz correction, the single-ended
    power amp. The gain knob reaches only the second stage. */
class HalvorinAmp3 final : public AmpAssemblyOf<HalvorinContour3, HalvorinLowHigh3, HalvorinPowerAmp1, HalvorinPreAmp41, HalvorinPreAmp4>
{
public:
    HalvorinAmp3();
};

} // namespace halvorin
