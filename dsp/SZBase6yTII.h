#pragma once

#include "SZFilter.h"

namespace halvorin
{

/** Sixth-order filter in transposed direct form II. Its ramp recomputes each
    coefficient as start + count x step, so the long ramp of a sixth-order design
    cannot accumulate rounding drift. */
class SZBase6yTII : public SZFilter<6, FilterStructure::transposedDirectFormTwo, CoefficientRamp::startPlusCountTimesStep>
{
};

} // namespace halvorin
