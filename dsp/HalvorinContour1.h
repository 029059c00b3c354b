#pragma once

#include "AnalogPrototype.h"
#include "SZBase4x.h"

namespace halvorin
{

/** The contour control of the valve amp: flat at 0; turning it up scoops the mids
    (about -16 dB at 300 Hz at 1) and lifts lows and highs. */
class HalvorinContour1 final : public SZBase4x
{
public:
    void setContour (float position) noexcept { contour = position; }

    void update() override;

    static AnalogPrototype<4> analogPrototype (double contourPosition) noexcept;

private:
    double contour = 0.0;
};

} // namespace halvorin
