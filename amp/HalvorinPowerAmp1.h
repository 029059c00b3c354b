#pragma once

#include "PowerAmpStage.h"

namespace halvorin
{

/** The single-ended power amp of the "Fet" and "Drive" amps: y = h(c), an
    asymmetric curve that swings from about -1.058 to +1. */
class HalvorinPowerAmp1 final : public PowerAmpStage<HalvorinPowerAmp1>
{
public:
    static constexpr double kneeConstant = 0.62;
    static constexpr double inputGain = 2.5;

    HalvorinPowerAmp1() : PowerAmpStage ("Halvorin Power Amp 1") {}

    /** The stage's transfer curve at the loop input c. */
    double transferCurve (double c) const noexcept
    {
        return PowerAmpCircuit::outputCurve (c, kneeConstant, curveOffset);
    }

private:
    const double curveOffset = PowerAmpCircuit::curveOffset (kneeConstant);
};

} // namespace halvorin
