/*
 * Builds the shared curve table once, on first use, as a function-local static.
 */
#include "HalvorinPowerAmp1.h"

namespace halvorin
{

const CurveTable& HalvorinPowerAmp1::tabulatedCurve()
{
    static const CurveTable table (-48.0, 48.0, 2, [] (long double c) { return curveDefinition (c); });
    return table;
}

} // namespace halvorin
