#pragma once

#include "AnalogPrototype.h"
#include "SZBase6yTII.h"

namespace halvorin
{

/** The contour control of the FET amp, a sixth-order circuit: flat at 0, about
    -10 dB at 600 Hz at 1 with lifted lows and highs. The stage inverts: its gain at
    0 Hz is -1 for every position. */
class HalvorinContour2 final : public SZBase6yTII
{
public:
    void setContour (float position) noexcept { contour = position; }

    void update() override;

    static AnalogPrototype<6> analogPrototype (double contourPosition) noexcept;

private:
    double contour = 0.0;
};

} // namespace halvorin
