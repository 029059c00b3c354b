#pragma once

#include "SZFilter.h"

namespace halvorin
{

/** Fourth-order filter that glides to each new design by additive coefficient
    steps over the coefficient-ramp length. Direct form I with the 1e-20 flush. */
class SZBase4x : public SZFilter<4, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>
{
};

} // namespace halvorin
