/*
 * Evaluates the magnitudes of analog prototype filters at a frequency in Hz, each as |H(jx)| with
 * x the frequency over the corner or centre frequency. It also combines a list of shape elements
 * by multiplying their magnitudes, and builds the table that PistonDirectivity interpolates. The
 * filter functions keep no state; the table is filled once, in the constructor.
 */
#include "MagnitudeShapes.h"

#include <cmath>

namespace halvorin::irgen
{

double highPass2 (double hz, double cornerHz, double q)
{
    // At hz == cornerHz, x is 1, the (1 - x2) terms vanish and the result is q: for q = 0.707 that
    // is about -3 dB. At hz = 0 the result is 0.
    const double x = hz / cornerHz;
    const double x2 = x * x;
    return x2 / std::sqrt ((1.0 - x2) * (1.0 - x2) + (x / q) * (x / q));
}

double lowPass2 (double hz, double cornerHz, double q)
{
    const double x = hz / cornerHz;
    const double x2 = x * x;
    return 1.0 / std::sqrt ((1.0 - x2) * (1.0 - x2) + (x / q) * (x / q));
}

double lowPass1 (double hz, double cornerHz)
{
    const double x = hz / cornerHz;
    return 1.0 / std::sqrt (1.0 + x * x);
}

double bell (double hz, double centreHz, double q, double gainDb)
{
    // a is the square root of the linear gain. At x = 1 the ratio under the root is a^4, so the
    // centre gets a^2 = 10^(gainDb/20): about 2 for 6 dB.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double x = hz / centreHz;
    const double x2 = x * x;
    const double numerator = (1.0 - x2) * (1.0 - x2) + (x * a / q) * (x * a / q);
    const double denominator = (1.0 - x2) * (1.0 - x2) + (x / (a * q)) * (x / (a * q));
    return std::sqrt (numerator / denominator);
}

double highShelf1 (double hz, double cornerHz, double gainDb)
{
    const double g = std::pow (10.0, gainDb / 40.0);
    const double x = hz / cornerHz;
    return std::sqrt ((1.0 + (g * x) * (g * x)) / (1.0 + (x / g) * (x / g)));
}

double lowShelf2 (double hz, double cornerHz, double gainDb, double q)
{
    // A (s^2 + sqrt(A)/Q s + A) / (A s^2 + sqrt(A)/Q s + 1)
    const double a = std::pow (10.0, gainDb / 40.0);
    const double x = hz / cornerHz;
    const double x2 = x * x;
    const double damping = std::sqrt (a) / q * x;
    const double numerator = (a - x2) * (a - x2) + damping * damping;
    const double denominator = (1.0 - a * x2) * (1.0 - a * x2) + damping * damping;
    // At x = 0 the root is a, giving a^2, the full linear gain. For large x the root tends to 1/a,
    // so the result tends to 1.
    return a * std::sqrt (numerator / denominator);
}

double highShelf2 (double hz, double cornerHz, double gainDb, double q)
{
    // A (A s^2 + sqrt(A)/Q s + 1) / (s^2 + sqrt(A)/Q s + A)
    const double a = std::pow (10.0, gainDb / 40.0);
    const double x = hz / cornerHz;
    const double x2 = x * x;
    const double damping = std::sqrt (a) / q * x;
    const double numerator = (1.0 - a * x2) * (1.0 - a * x2) + damping * damping;
    const double denominator = (a - x2) * (a - x2) + damping * damping;
    return a * std::sqrt (numerator / denominator);
}

double butterworthLowPass (double hz, double cornerHz, int order)
{
    // At hz == cornerHz this is 1/sqrt(2) whatever the order; a higher order only steepens the
    // slope.
    return 1.0 / std::sqrt (1.0 + std::pow (hz / cornerHz, 2 * order));
}

double shapeMagnitude (const ShapeElement& element, double hz)
{
    switch (element.kind)
    {
        case ShapeElement::Kind::highPass2: return highPass2 (hz, element.hz, element.q);
        case ShapeElement::Kind::lowPass2: return lowPass2 (hz, element.hz, element.q);
        case ShapeElement::Kind::lowPass1: return lowPass1 (hz, element.hz);
        case ShapeElement::Kind::bell: return bell (hz, element.hz, element.q, element.gainDb);
        case ShapeElement::Kind::highShelf1: return highShelf1 (hz, element.hz, element.gainDb);
        case ShapeElement::Kind::lowShelf2: return lowShelf2 (hz, element.hz, element.gainDb, element.q);
        case ShapeElement::Kind::highShelf2: return highShelf2 (hz, element.hz, element.gainDb, element.q);
    }
    // Unity, so an unlisted kind leaves the product in the list overload unchanged.
    return 1.0;
}

double shapeMagnitude (const std::vector<ShapeElement>& elements, double hz)
{
    // An empty list gives 1 at every frequency.
    double magnitude = 1.0;
    for (const auto& element : elements)
        magnitude *= shapeMagnitude (element, hz);
    return magnitude;
}

PistonDirectivity::PistonDirectivity()
{
    // Here 128 / 0.005 gives 25601 points. lround keeps a quotient that lands just below an
    // integer from losing the last point.
    const auto points = static_cast<int> (std::lround (tableEndU / tableStepU)) + 1;
    table.resize (static_cast<std::size_t> (points));
    // 2 J1(u)/u is 0/0 at u = 0; its limit there is 1.
    table[0] = 1.0;
    for (int i = 1; i < points; ++i)
    {
        const double u = i * tableStepU;
        table[static_cast<std::size_t> (i)] = 2.0 * std::cyl_bessel_j (1.0, u) / u;
    }
    // The last index. operator() returns table.back() from here on, so index + 1 never passes the
    // end.
    lastPosition = static_cast<double> (points - 1);
}

} // namespace halvorin::irgen
