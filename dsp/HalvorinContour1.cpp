/*
 * Turns the contour position into a fourth-order analog prototype. Each denominator and numerator
 * coefficient is a quadratic in the position, and update passes the result to the base after
 * beginUpdate.
 */
#include "HalvorinContour1.h"

namespace halvorin
{

namespace
{
    // c = contour position. Columns: 1, c, c²
    constexpr CircuitPolynomials<4, 3> contourCircuit {
        { { // p_k, denominator
            { { 5.508e18, 4.284e19, -4.284e19 } },
            { { 1.827530165e16, 1.282627886e17, -1.282627886e17 } },
            { { 2.50864401e12, 2.540241483e13, -2.540241483e13 } },
            { { 85885976.3, 1236245414, -1236245414 } },
            { { 249.4632744, 3695.752214, -3695.752214 } },
        } },
        { { // q_k, numerator
            { { 5.508e18, 9.74032e19, -8.908e19 } },
            { { 1.825769808e16, 3.42299869e16, -4.8553088e16 } },
            { { 2.450292405e12, 3.92747016e13, -3.70961254e13 } },
            { { 78054841.8, 3.07654283e9, -2.78363481e9 } },
            { { 0, 0, 0 } },
        } },
    };
} // namespace

AnalogPrototype<4> HalvorinContour1::analogPrototype (double c) noexcept
{
    // Row k is col0 + c·col1 + c²·col2. At both c = 0 and c = 1, p_0 is 5.508e18, because the c
    // and c² columns cancel (4.284e19 − 4.284e19).
    return contourCircuit.evaluate ({ 1.0, c, c * c });
}

void HalvorinContour1::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype (contour));
}

} // namespace halvorin
