/*
 * Compiles the assembly template once for these four stages and gives the amp its name.
 */
#include "HalvorinAmp2.h"

namespace halvorin
{

template class AmpAssemblyOf<HalvorinContour2, HalvorinLowHigh2, HalvorinPowerAmp1, HalvorinPreAmp2>;

HalvorinAmp2::HalvorinAmp2() : AmpAssemblyOf ("Halvorin Amp 2")
{
}

} // namespace halvorin
