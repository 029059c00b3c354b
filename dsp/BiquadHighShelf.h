#pragma once

#include "BiquadPeak.h"

namespace halvorin
{

/** The top band of the graphic equaliser: the cookbook's high shelf, with its
    slope set through Q (alpha = sin w0 / 2Q) rather than the shelf-slope form.
    Everything but the design is the peaking band's. */
class BiquadHighShelf final : public BiquadPeak
{
public:
    BiquadHighShelf() noexcept : BiquadPeak ("BiquadHighShelf") {}

    void update() override;
};

} // namespace halvorin
