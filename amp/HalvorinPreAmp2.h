#pragma once

#include "HalvorinAFG1.h"
#include "IntegratorPreAmp.h"

namespace halvorin
{

/** The "Fet" preamp: the gain circuit into a gently driven tanh integrator
    (22 kHz), then the fixed mid scoop, whose loss the x 65 restores. */
class HalvorinPreAmp2 final : public IntegratorPreAmp<HalvorinPreAmp2, HalvorinAFG1>
{
public:
    static constexpr bool dithered = true;
    static constexpr double inputScale = 0.03125;
    static constexpr double inputDrive = 1.0;
    static constexpr double integratorCornerHz = 22000.0;
    static constexpr double outputScale = 65.0;

    HalvorinPreAmp2() : IntegratorPreAmp ("Halvorin Pre Amp 2") {}
};

} // namespace halvorin
