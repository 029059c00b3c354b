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

    /** The stage's transfer curve at the loop input c. Evaluated on |c| and
        mirrored, so the symmetry holds to the last bit; the two halves share one
        exponential, since exp(k + a) = exp(2k) / exp(k - a). */
    double transferCurve (double c) const noexcept
    {
        const double a = std::abs (c);
        const double expOfKMinusA = std::exp (kneeConstant - a);
        const double y = PowerAmpCircuit::curveAt (a - kneeConstant, expOfKMinusA, curveOffset)
                         - PowerAmpCircuit::curveAt (-a - kneeConstant, expOfTwoK / expOfKMinusA, curveOffset);
        return c < 0.0 ? -y : y;
    }

private:
    const double curveOffset = PowerAmpCircuit::curveOffset (kneeConstant);
    const double expOfTwoK = std::exp (2.0 * kneeConstant);
};

} // namespace halvorin
