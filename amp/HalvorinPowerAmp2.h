#pragma once

#include "PowerAmpStage.h"

#include <type_traits>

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
    template <typename Math = InlineMath>
    double transferCurve (double c) const noexcept
    {
        constexpr bool library = std::is_same_v<Math, LibraryMath>;
        const double B = library ? libraryCurveOffset : curveOffset;
        const double a = std::abs (c);
        const double expOfKMinusA = Math::exp (kneeConstant - a);
        const double y = PowerAmpCircuit::curveAt<Math> (a - kneeConstant, expOfKMinusA, B)
                         - PowerAmpCircuit::curveAt<Math> (-a - kneeConstant, (library ? libraryExpOfTwoK : expOfTwoK) / expOfKMinusA, B);
        return c < 0.0 ? -y : y;
    }

    /** The curve on both channels' loop inputs at once, each lane bit for bit
        the scalar curve. */
    template <typename Math = InlineMath>
    InlineMath::Pair transferCurve (InlineMath::Pair c) const noexcept
    {
        using Pair = InlineMath::Pair;
        constexpr bool library = std::is_same_v<Math, LibraryMath>;
        const double B = library ? libraryCurveOffset : curveOffset;
        const Pair a { std::abs (c[0]), std::abs (c[1]) };
        const Pair expOfKMinusA = Math::exp (kneeConstant - a);
        const Pair y = PowerAmpCircuit::curveAt<Math> (a - kneeConstant, expOfKMinusA, B)
                       - PowerAmpCircuit::curveAt<Math> (-a - kneeConstant, (library ? libraryExpOfTwoK : expOfTwoK) / expOfKMinusA, B);
        return Pair { c[0] < 0.0 ? -y[0] : y[0], c[1] < 0.0 ? -y[1] : y[1] };
    }

private:
    // each with the exponential of the curve that uses it, so that c = 0 gives exactly 0
    const double curveOffset = PowerAmpCircuit::curveOffset<InlineMath> (kneeConstant);
    const double expOfTwoK = InlineMath::exp (2.0 * kneeConstant);
    const double libraryCurveOffset = PowerAmpCircuit::curveOffset<LibraryMath> (kneeConstant);
    const double libraryExpOfTwoK = std::exp (2.0 * kneeConstant);
};

} // namespace halvorin
