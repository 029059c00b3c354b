#pragma once

#include "PowerAmpStage.h"

#include <type_traits>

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
    template <typename Math = InlineMath>
    double transferCurve (double c) const noexcept
    {
        return PowerAmpCircuit::outputCurve<Math> (c, kneeConstant, std::is_same_v<Math, LibraryMath> ? libraryCurveOffset : curveOffset);
    }

    /** The curve on both channels' loop inputs at once. */
    template <typename Math = InlineMath>
    [[gnu::always_inline]] InlineMath::Pair transferCurve (InlineMath::Pair c) const noexcept
    {
        return PowerAmpCircuit::outputCurve<Math> (c, kneeConstant, std::is_same_v<Math, LibraryMath> ? libraryCurveOffset : curveOffset);
    }

private:
    const double curveOffset = PowerAmpCircuit::kneeOffset<InlineMath> (kneeConstant);
    const double libraryCurveOffset = PowerAmpCircuit::kneeOffset<LibraryMath> (kneeConstant);
};

} // namespace halvorin
