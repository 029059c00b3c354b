/*
 * Holds the shared mid-peak circuit as polynomial coefficient rows in the level position and the
 * frequency resistance. It also interpolates a pot's measured taper table with a Catmull-Rom
 * cubic, so each control can turn a knob position into that resistance.
 */
#include "MidPeakCircuit.h"

#include <cmath>
#include <cstddef>

namespace halvorin::midPeakCircuit
{

namespace
{
    // g = level position, Rv = frequency pot resistance (ohms).
    // Columns:                  1,             Rv,             Rv²,            g,              g·Rv,            g²,           g²·Rv
    constexpr CircuitPolynomials<4, 7> midPeak {
        { { // p_k, denominator
            { { 54000, 0, 0, 0, 0, 0, 0 } },
            { { 1036.233088, 0.0007938, 0, -1.2, 0, -1, 0 } },
            { { 0.0010714308, 2.55506264e-5, 2.538e-12, 0.1033987592, -2.068564e-5, -0.103401034, -4.7e-9 } },
            { { 0, 2.641884476e-11, 4.85995551e-14, 1.069156e-7, 4.75282608e-10, -1.069156e-7, -4.8598486e-10 } },
            { { 0, 0, 5.0250332e-20, 0, 5.0250332e-16, 0, -5.0250332e-16 } },
        } },
        { { // q_k, numerator
            { { 0, 0, 0, 0, 0, 0, 0 } },
            { { -1034, 0, 0, 0, 0, 0, 0 } },
            { { 0, -4.8598e-6, 0, -0.1034, -2.068e-5, 0.1034, 0 } },
            { { 0, 1.069156e-11, -4.8598e-14, 0, -4.9667156e-10, 0, 4.8598e-10 } },
            { { 0, 0, 0, 0, 0, 0, 0 } },
        } },
    };
} // namespace

AnalogPrototype<4> prototype (double g, double rv) noexcept
{
    // The second numerator coefficient is -1034 for any g and Rv, since its row holds only a
    // constant.
    return midPeak.evaluate ({ 1.0, rv, rv * rv, g, g * rv, g * g, g * g * rv });
}

float interpolateTaper (const TaperTable& table, double position) noexcept
{
    const auto u = static_cast<float> (position * 9.0);

    // Written so that a NaN position lands on segment 0 instead of an undefined cast.
    float segment = std::floor (u);
    if (! (segment >= 0.0f))
        segment = 0.0f;
    else if (segment > static_cast<float> (lastTaperSegment))
        segment = static_cast<float> (lastTaperSegment);

    // With the segment at most 10, the reads below stay within entries 0 to 13.
    const auto i = static_cast<std::size_t> (segment);
    const float f = u - segment;
    const float y0 = table[i];
    const float y1 = table[i + 1];
    const float y2 = table[i + 2];
    const float y3 = table[i + 3];

    const float a1 = (y2 - y0) * 0.5f;
    const float a3 = (y3 - y0) * 0.5f + (y1 - y2) * 1.5f;
    const float a2 = y0 - y1 + a1 - a3;
    // The cubic is in Horner form: at f = 0 it returns y1 and at f = 1 it returns y0 + 2·a1 = y2,
    // so neighbouring segments meet. At position 0.5 on the 42 kOhm table, u = 4.5 gives about
    // 0.9094, between 0.889 and 0.926.
    return ((a2 + a3 * f) * f + a1) * f + y1;
}

} // namespace halvorin::midPeakCircuit
