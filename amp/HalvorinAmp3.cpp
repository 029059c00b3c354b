/*
 * Compiles the five-stage assembly template once here, matching the header's extern declaration,
 * and names the amp.
 */
#include "HalvorinAmp3.h"

namespace halvorin
{

template class AmpAssemblyOf<HalvorinContour3, HalvorinLowHigh3, HalvorinPowerAmp1, HalvorinPreAmp41, HalvorinPreAmp4>;

HalvorinAmp3::HalvorinAmp3() : AmpAssemblyOf ("Halvorin Amp 3")
{
}

} // namespace halvorin
