#pragma once

#include "AnalogPrototype.h"
#include "SZBase4x.h"

namespace halvorin
{

/** The gain circuit of the tanh preamps: a band-pass peaking near 1 kHz whose gain
    is proportional to the gain position (about +34 dB at 1, silence at 0). Its
    preamp drives it one sample at a time. */
class HalvorinGain1 final : public SZBase4x
{
public:
    void setGain (float position) noexcept { gain = position; }

    void update() override;

    static AnalogPrototype<4> analogPrototype (double gainPosition) noexcept;

private:
    double gain = 0.0;
};

} // namespace halvorin
