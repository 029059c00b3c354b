#include "HalvorinGain1.h"

namespace halvorin
{

namespace
{
    // g = gain position. Columns: 1, g
    constexpr CircuitPolynomials<4, 2> gainCircuit {
        { { // p_k, denominator; the gain pot only scales the numerator
            { { 1, 0 } },
            { { 0.0051976, 0 } },
            { { 8.1448082e-6, 0 } },
            { { 3.47653031e-9, 0 } },
            { { 1.45939794e-13, 0 } },
        } },
        { { // q_k, numerator
            { { 0, 0 } },
            { { 0, 0 } },
            { { 0, 0 } },
            { { 0, -1.7061e-7 } },
            { { 0, 0 } },
        } },
    };
} // namespace

AnalogPrototype<4> HalvorinGain1::analogPrototype (double g) noexcept
{
    return gainCircuit.evaluate ({ 1.0, g });
}

void HalvorinGain1::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (gain));
}

} // namespace halvorin
