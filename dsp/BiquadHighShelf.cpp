/*
 * Designs the cookbook high shelf from the peaking band's shared terms and hands it to startRamp,
 * which glides to it.
 */
#include "BiquadHighShelf.h"

#include <cmath>

namespace halvorin
{

void BiquadHighShelf::update()
{
    // Single precision throughout, as in the peaking bands.
    const auto [a, cs, sn] = cookbookTerms();
    const float k = std::sqrt (a) * sn / q; // 2 sqrt(A) alpha
    // Every coefficient below is divided by this, which normalises a0 to 1.
    const float a0 = (a + 1.0f) - (a - 1.0f) * cs + k;

    Coefficients designed;
    designed.b0 = a * ((a + 1.0f) + (a - 1.0f) * cs + k) / a0;
    designed.b1 = -2.0f * a * ((a - 1.0f) + (a + 1.0f) * cs) / a0;
    designed.b2 = a * ((a + 1.0f) + (a - 1.0f) * cs - k) / a0;
    designed.a1 = 2.0f * ((a - 1.0f) - (a + 1.0f) * cs) / a0;
    designed.a2 = ((a + 1.0f) - (a - 1.0f) * cs - k) / a0;
    startRamp (designed);
}

} // namespace halvorin
