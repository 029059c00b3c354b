#pragma once

#include "AnalogPrototype.h"
#include "SZBase3x.h"

namespace halvorin
{

/** The two boost switches at the end of every tone stack: the low boost adds about
    +9 to +10 dB around 30 to 60 Hz, the high boost about +10 dB at 10 kHz. With
    both off the stage stays within +0.4 to +2.6 dB. The stage inverts (gain about
    -1.34 at 0 Hz). A switch is on when its value is above 0. */
class HalvorinLowHighBoost3 final : public SZBase3x
{
public:
    void setLowBoost (float value) noexcept { lowBoost = value; }
    void setHighBoost (float value) noexcept { highBoost = value; }

    void update() override;

    static AnalogPrototype<3> analogPrototype (double lowBoostValue, double highBoostValue) noexcept;

private:
    double lowBoost = 0.0;
    double highBoost = 0.0;
};

} // namespace halvorin
