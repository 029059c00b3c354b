#pragma once

#include "SZFilter.h"

namespace halvorin
{

/** Third-order filter whose new designs apply from the next sample, without a
    ramp: for filters whose design does not follow a moving knob.
    Direct form I with the 1e-20 flush. */
class SZBase3s : public SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::none>
{
};

} // namespace halvorin
