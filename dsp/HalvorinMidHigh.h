#pragma once

#include "AnalogPrototype.h"
#include "SZBase4x.h"

namespace halvorin
{

/** The high mid control: a peak or dip of about +-14.4 dB whose centre sweeps from
    about 500 Hz (frequency 0) through 2.8 kHz (0.5) to 5.1-5.4 kHz (1); flat at
    level 0.5. */
class HalvorinMidHigh final : public SZBase4x
{
public:
    /** From this rate on the frequency pot's series resistor is voiced 100 Ohm
        larger, slightly lowering the sweep for the high-rate bands. */
    static constexpr float highRateFromHz = 68100.0f;

    void setLevel (float position) noexcept { level = position; }
    void setFrequency (float position) noexcept { frequency = position; }

    void update() override;

    /** The frequency pot's taper at a knob position (0 at 0, 1 at 1). */
    static float frequencyTaper (double position) noexcept;
    /** The frequency pot's resistance: 46.4 kOhm at position 0 down to 4.4 kOhm at 1,
        each 100 Ohm more at and above highRateFromHz. */
    static double frequencyResistanceOhms (double position, float sampleRateHz) noexcept;
    static AnalogPrototype<4> analogPrototype (double levelPosition, double frequencyPosition, float sampleRateHz) noexcept;

private:
    double level = 0.0;
    double frequency = 0.0;
};

} // namespace halvorin
