/*
 * Turns the contour position into a sixth-order analog prototype whose coefficients are linear in
 * the position. Update passes it to the base after beginUpdate.
 */
#include "HalvorinContour2.h"

namespace halvorin
{

namespace
{
    // c = contour position. Columns: 1, c
    constexpr CircuitPolynomials<6, 2> contourCircuit {
        { { // p_k, denominator
            { { -47000, 0 } },
            { { -1739.141, 0 } },
            { { -17.07582194, 0 } },
            { { -0.02193484014, 0 } },
            { { -1.496995827e-6, 0 } },
            { { -1.94188048e-11, 0 } },
            { { -6.04687571e-17, 0 } },
        } },
        { { // q_k, numerator
            { { 47000, 0 } },
            { { 1738.9201, -940 } },
            { { 17.06764902, 4.701598 } },
            { { 0.0218546222, -0.0152728084 } },
            { { 1.394279103e-6, 5.5105203e-7 } },
            { { 1.2865693e-11, -3.86736605e-12 } },
            { { 0, 0 } },
        } },
    };
} // namespace

AnalogPrototype<6> HalvorinContour2::analogPrototype (double c) noexcept
{
    // The c column of p is all zero, so only the numerator moves with the position. q_0 = 47000
    // stands against p_0 = -47000 for every c.
    return contourCircuit.evaluate ({ 1.0, c });
}

void HalvorinContour2::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (contour));
}

} // namespace halvorin
