#pragma once

#include "FreqCorrection.h"
#include "IntegratorPreAmp.h"

namespace halvorin
{

/** The second stage of the "Drive" preamp: the gain circuit into a hard-driven
    tanh integrator (10 kHz), then the 1 kHz -3 dB correction. No dither: the
    triode stage before it already adds one. */
class HalvorinPreAmp4 final : public IntegratorPreAmp<HalvorinPreAmp4, FreqCorrection>
{
public:
    static constexpr bool dithered = false;
    static constexpr double inputScale = 0.005;
    static constexpr double inputDrive = 100.005;
    static constexpr double integratorCornerHz = 10000.0;
    static constexpr double outputScale = static_cast<double> (0.15f); // the reference scales by the float 0.15

    HalvorinPreAmp4() : IntegratorPreAmp ("Halvorin Pre Amp 4") {}
};

} // namespace halvorin
