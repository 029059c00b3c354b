/*
 * Builds the fourth-order analog prototype for a pair of low and high positions: every coefficient
 * is a polynomial of at most second degree in each position, tabulated below, and update hands the
 * result on after beginUpdate.
 */
#include "HalvorinLowHigh1.h"

namespace halvorin
{

namespace
{
    // b = low position, t = high position.
    // Columns: 1, t, t², b, b·t, b·t², b², b²·t, b²·t²
    constexpr CircuitPolynomials<4, 9> toneStack {
        { { // p_k, denominator
            { { 3.86284e11, 8.7e11, -1e12, 0, 0, 0, 0, 0, 0 } },
            { { 2.69970362e10, 1.186403072e11, -1.1873155e11, -2.26411698e10, -1.001405e11, 1.00085e11, -14108200, 11500000, 0 } },
            { { 14645788.84, 75022442.9, -77756923.7, 2490672.6, -22326755, 20115700, -2640250.16, 330055, 1881000 } },
            { { 2327.65826, 10690.65477, -12639.67237, 2517.12837, -350.2983, -1827.375, -2517.12837, 350.2983, 1827.375 } },
            { { 0.0019882962, 0.2923965, -0.2923965, 0.00222156, 0.3267, -0.3267, -0.00222156, -0.3267, 0.3267 } },
        } },
        { { // q_k, numerator
            { { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
            { { -3.402e9, -1.5e10, 1.5e10, -2.268e10, -1e11, 1e11, 0, 0, 0 } },
            { { -11333258, -67909700, 65185000, -217600, -34200000, 32000000, 68000, 12200000, -10000000 } },
            { { -134.3034, -21699.81, 19750.5, -67.32, -12078, 9900, 67.32, 12078, -9900 } },
            { { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        } },
    };
} // namespace

AnalogPrototype<4> HalvorinLowHigh1::analogPrototype (double b, double t) noexcept
{
    // The vector must follow the table's column order; at b = 0.5, t = 1 it is {1, 1, 1, 0.5, 0.5,
    // 0.5, 0.25, 0.25, 0.25}.
    return toneStack.evaluate ({ 1.0, t, t * t, b, b * t, b * t * t, b * b, b * b * t, b * b * t * t });
}

void HalvorinLowHigh1::update()
{
    beginUpdate();
    // The prototype is recomputed from the stored positions on every update, after beginUpdate.
    setAnalogPrototype (analogPrototype (low, high));
}

} // namespace halvorin
