/*
 * Compiles the Valve amp's assembly here once and defines its constructor.
 */
#include "HalvorinAmp1.h"

namespace halvorin
{

template class AmpAssemblyOf<HalvorinContour1, HalvorinLowHigh1, HalvorinPowerAmp2, HalvorinPreAmp1>;

HalvorinAmp1::HalvorinAmp1() : AmpAssemblyOf ("Halvorin Amp 1")
{
}

} // namespace halvorin
