/*
 * Builds the shared table of the odd curve on non-negative inputs once, on first use.
 */
#include "HalvorinPowerAmp2.h"

namespace halvorin
{

const CurveTable& HalvorinPowerAmp2::tabulatedCurve()
{
    static const CurveTable table (0.0, 48.0, 2, [] (long double a) { return curveDefinition (a); });
    return table;
}

} // namespace halvorin
