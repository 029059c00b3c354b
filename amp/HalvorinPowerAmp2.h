#pragma once

#include "PowerAmpStage.h"

namespace halvorin
{

/** The push-pull power amp of the "Valve" amp: y = h(c) - h(-c), two
    single-ended halves in opposition, odd-symmetric between about -1.17 and
    +1.17. */
class HalvorinPowerAmp2 final : public PowerAmpStage<HalvorinPowerAmp2>
{
public:
    static constexpr double kneeConstant = 3.0;
    static constexpr double inputGain = 2.2;

    HalvorinPowerAmp2() : PowerAmpStage ("Halvorin Power Amp 2") {}

    /** The stage's transfer curve at the loop input c. */
    double transferCurve (double c) const noexcept
    {
        return PowerAmpCircuit::outputCurve (c, kneeConstant, curveOffset)
               - PowerAmpCircuit::outputCurve (-c, kneeConstant, curveOffset);
    }

private:
    const double curveOffset = PowerAmpCircuit::curveOffset (kneeConstant);
};

} // namespace halvorin
