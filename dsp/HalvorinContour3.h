#pragma once

#include "AnalogPrototype.h"
#include "SZBase3x.h"

namespace halvorin
{

/** The contour control of the drive amp: a passive network with an overall loss of
    8 to 25 dB depending on frequency and position, deepest around 300 Hz. */
class HalvorinContour3 final : public SZBase3x
{
public:
    void setContour (float position) noexcept { contour = position; }

    void update() override;

    static AnalogPrototype<3> analogPrototype (double contourPosition) noexcept;

private:
    double contour = 0.0;
};

} // namespace halvorin
