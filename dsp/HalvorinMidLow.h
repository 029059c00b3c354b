#pragma once

#include "AnalogPrototype.h"
#include "SZBase4x.h"

namespace halvorin
{

/** The low mid control: a peak or dip of about +-14.4 dB whose centre sweeps from
    about 100 Hz (frequency 0) through 550 Hz (0.5) to 970 Hz (1); flat at level 0.5. */
class HalvorinMidLow final : public SZBase4x
{
public:
    void setLevel (float position) noexcept { level = position; }
    void setFrequency (float position) noexcept { frequency = position; }

    void update() override;

    /** The frequency pot's taper at a knob position (0 at 0, 1 at 1). */
    static float frequencyTaper (double position) noexcept;
    /** The frequency pot's resistance: 244 kOhm at position 0, 24 kOhm at 1. */
    static double frequencyResistanceOhms (double position) noexcept;
    static AnalogPrototype<4> analogPrototype (double levelPosition, double frequencyPosition) noexcept;

private:
    double level = 0.0;
    double frequency = 0.0;
};

} // namespace halvorin
