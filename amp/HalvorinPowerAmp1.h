#pragma once

#include "CurveTable.h"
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

    /** The curve from its definition, in any precision. */
    template <typename Real>
    static Real curveDefinition (Real c) noexcept
    {
        return PowerAmpCircuit::singleEndedCurve (c, static_cast<Real> (kneeConstant));
    }

    /** The curve tabulated on [-48, 48] in quarter steps, within 1e-14 of the
        definition everywhere (beyond 48 the curve is flat to 1e-17). */
    static const CurveTable& tabulatedCurve();

    /** The stage's transfer curve at the loop input c: tabulated, or from the
        definition on the C library. */
    template <typename Math = InlineMath>
    double transferCurve (double c) const noexcept
    {
        if constexpr (std::is_same_v<Math, LibraryMath>)
            return curveDefinition (c);
        else
            return curve (c);
    }

    /** The curve on both channels' loop inputs at once, each lane bit for bit
        the scalar curve. */
    template <typename Math = InlineMath>
    [[gnu::always_inline]] InlineMath::Pair transferCurve (InlineMath::Pair c) const noexcept
    {
        return InlineMath::Pair { transferCurve<Math> (c[0]), transferCurve<Math> (c[1]) };
    }

    /** The tabulated curve at the loop input v / getStepsPerUnit(). */
    [[gnu::always_inline]] double tabulatedCurveInSteps (double v) const noexcept { return curve.atSteps (v); }
    [[gnu::always_inline]] InlineMath::Pair tabulatedCurveInSteps (InlineMath::Pair v) const noexcept
    {
        return InlineMath::Pair { curve.atSteps (v[0]), curve.atSteps (v[1]) };
    }

private:
    // built on the constructing thread, never on the audio thread
    const CurveTable& curve = tabulatedCurve();
};

} // namespace halvorin
