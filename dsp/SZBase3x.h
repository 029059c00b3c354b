#pragma once

#include "SZFilter.h"

namespace halvorin
{

/** Third-order filter that glides to each new design by additive coefficient
    steps over the coefficient-ramp length. Direct form I with the 1e-20 flush. */
class SZBase3x : public SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>
{
};

} // namespace halvorin
