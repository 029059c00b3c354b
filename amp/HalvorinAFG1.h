#pragma once

#include "dsp/AnalogPrototype.h"
#include "dsp/SZBase3s.h"

namespace halvorin
{

/** The fixed mid scoop after the "Fet" amp's tanh stage: a third-order circuit
    with a low cut at DC, about -7 dB at 20 Hz, -15 dB at 100 Hz, -30.6 dB around
    1 kHz and -17.6 dB at 20 kHz; the stage's x 65 restores the level. */
class HalvorinAFG1 final : public SZBase3s
{
public:
    void update() override;

    static AnalogPrototype<3> analogPrototype() noexcept;
};

} // namespace halvorin
