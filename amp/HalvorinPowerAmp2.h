#pragma once

#include "CurveTable.h"
#include "PowerAmpStage.h"

#include <cmath>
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

    /** h(a) - h(-a) from its definition, in any precision. */
    template <typename Real>
    static Real curveDefinition (Real a) noexcept
    {
        const auto k = static_cast<Real> (kneeConstant);
        return PowerAmpCircuit::singleEndedCurve (a, k) - PowerAmpCircuit::singleEndedCurve (-a, k);
    }

    /** The curve of |c| tabulated on [0, 48] in quarter steps, within 1e-14 of
        the definition everywhere (beyond 48 it is flat to 1e-17). */
    static const CurveTable& tabulatedCurve();

    /** The stage's transfer curve at the loop input c, tabulated or from the
        definition on the C library. Evaluated on |c| and mirrored, so the
        symmetry holds to the last bit. */
    template <typename Math = InlineMath>
    double transferCurve (double c) const noexcept
    {
        const double a = std::abs (c);
        double y = 0.0;
        if constexpr (std::is_same_v<Math, LibraryMath>)
            y = curveDefinition (a);
        else
            y = curve (a);
        return c < 0.0 ? -y : y;
    }

    /** The curve on both channels' loop inputs at once, each lane bit for bit
        the scalar curve. */
    template <typename Math = InlineMath>
    [[gnu::always_inline]] InlineMath::Pair transferCurve (InlineMath::Pair c) const noexcept
    {
        return InlineMath::Pair { transferCurve<Math> (c[0]), transferCurve<Math> (c[1]) };
    }

    /** The tabulated curve at the loop input v / getStepsPerUnit(), mirrored. */
    [[gnu::always_inline]] double tabulatedCurveInSteps (double v) const noexcept
    {
        const double y = curve.atSteps (std::abs (v));
        return v < 0.0 ? -y : y;
    }

    [[gnu::always_inline]] InlineMath::Pair tabulatedCurveInSteps (InlineMath::Pair v) const noexcept
    {
        return InlineMath::Pair { tabulatedCurveInSteps (v[0]), tabulatedCurveInSteps (v[1]) };
    }

private:
    // built on the constructing thread, never on the audio thread
    const CurveTable& curve = tabulatedCurve();
};

} // namespace halvorin
