#pragma once

#include "AmpAssemblyOf.h"
#include "HalvorinPowerAmp1.h"
#include "HalvorinPreAmp2.h"
#include "dsp/HalvorinContour2.h"
#include "dsp/HalvorinLowHigh2.h"

namespace halvorin
{

extern template class AmpAssemblyOf<HalvorinContour2, HalvorinLowHigh2, HalvorinPowerAmp1, HalvorinPreAmp2>;

/** The "Fet" amp: compressor, the gain circuit into the tanh integrator and the mid scoop,
    the single-ended power amp. */
class HalvorinAmp2 final : public AmpAssemblyOf<HalvorinContour2, HalvorinLowHigh2, HalvorinPowerAmp1, HalvorinPreAmp2>
{
public:
    HalvorinAmp2();
};

} // namespace halvorin
