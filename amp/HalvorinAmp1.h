#pragma once

#include "AmpAssemblyOf.h"
#include "HalvorinPowerAmp2.h"
#include "HalvorinPreAmp1.h"
#include "dsp/HalvorinContour1.h"
#include "dsp/HalvorinLowHigh1.h"

namespace halvorin
{

extern template class AmpAssemblyOf<HalvorinContour1, HalvorinLowHigh1, HalvorinPowerAmp2, HalvorinPreAmp1>;

/** The "Valve" amp: compressor, the gain-controlled triode, the push-pull power amp. */
class HalvorinAmp1 final : public AmpAssemblyOf<HalvorinContour1, HalvorinLowHigh1, HalvorinPowerAmp2, HalvorinPreAmp1>
{
public:
    HalvorinAmp1();
};

} // namespace halvorin
