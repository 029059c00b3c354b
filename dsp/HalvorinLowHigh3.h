#pragma once

#include "AnalogPrototype.h"
#include "SZBase3x.h"

namespace halvorin
{

/** The bass and treble controls of the drive amp: about +-16 dB at 30 Hz from the
    low control and about +-14.5 dB at 10 kHz from the high control (the other
    control at 0.5). */
class HalvorinLowHigh3 final : public SZBase3x
{
public:
    void setLow (float position) noexcept { low = position; }
    void setHigh (float position) noexcept { high = position; }

    void update() override;

    static AnalogPrototype<3> analogPrototype (double lowPosition, double highPosition) noexcept;

private:
    double low = 0.0;
    double high = 0.0;
};

} // namespace halvorin
