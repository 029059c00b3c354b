/*
 * Turns the contour position into a third-order analog prototype with quadratic coefficients,
 * which update hands to the base after beginUpdate.
 */
#include "HalvorinContour3.h"

namespace halvorin
{

namespace
{
    // c = contour position. Columns: 1, c, c²
    constexpr CircuitPolynomials<3, 3> contourCircuit {
        { { // p_k, denominator
            { { 2.304e9, 2e9, -2.5e9 } },
            { { 108970310.4, 108618200, -135772750 } },
            { { 416622.751, 460859.056, -576073.82 } },
            { { 59.0706547, 69.44476, -86.80595 } },
        } },
        { { // q_k, numerator
            { { 0, 0, 0 } },
            { { 19538112, 83043510, -73235250 } },
            { { 29825.95456, 120785.9688, -141719.02 } },
            { { 13.4741376, 56.616098, -53.77295 } },
        } },
    };
} // namespace

AnalogPrototype<3> HalvorinContour3::analogPrototype (double c) noexcept
{
    // q_0 is zero in every column, so the numerator has no constant term at any position. At c =
    // 1, p_0 = 2.304e9 + 2e9 − 2.5e9 = 1.804e9.
    return contourCircuit.evaluate ({ 1.0, c, c * c });
}

void HalvorinContour3::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (contour));
}

} // namespace halvorin
