#include "HalvorinLowHighBoost3.h"

namespace halvorin
{

namespace
{
    // Each switch shorts the larger of two series resistors.
    constexpr double lowBoostOnOhms = 6800.0;
    constexpr double lowBoostOffOhms = 6800.0 + 390000.0;
    constexpr double highBoostOnOhms = 22000.0;
    constexpr double highBoostOffOhms = 22000.0 + 1000000.0;

    // RL, RH = low and high switch resistances (ohms). Columns: 1, RH, RL, RL·RH
    constexpr CircuitPolynomials<3, 4> boostCircuit {
        { { // p_k, denominator
            { { 3.418122e14, 0, 0, 0 } },
            { { 9.87514443e10, 751986.84, 160651734, 0 } },
            { { -104331352.8, 255.236696, 848695.029, 0.353433815 } },
            { { 0, 0, -24.5178679, 0.001884981318 } },
        } },
        { { // q_k, numerator
            { { -4.592652e14, 0, 0, 0 } },
            { { -3.75150696e12, -1010383.44, -215854644, 0 } },
            { { -106294323.2, -8214.61714, -885737.803, -0.474880217 } },
            { { 0, 0, -24.97916594, -0.001930435027 } },
        } },
    };
} // namespace

AnalogPrototype<3> HalvorinLowHighBoost3::analogPrototype (double lowBoostValue, double highBoostValue) noexcept
{
    const double rl = lowBoostValue > 0.0 ? lowBoostOnOhms : lowBoostOffOhms;
    const double rh = highBoostValue > 0.0 ? highBoostOnOhms : highBoostOffOhms;
    return boostCircuit.evaluate ({ 1.0, rh, rl, rl * rh });
}

void HalvorinLowHighBoost3::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (lowBoost, highBoost));
}

} // namespace halvorin
