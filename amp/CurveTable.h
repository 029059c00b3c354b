#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace halvorin
{

/** A smooth transfer curve on [lowest, highest], tabulated as one degree-7
    polynomial per segment of a grid with a power-of-two step, so that a
    per-sample feedback loop waits on a few products instead of a chain of
    exponentials and divisions.

    Building: each segment's polynomial interpolates the curve, evaluated in
    long double, at the segment's eight Chebyshev points, and is then pinned to
    the curve's value at the segment's centre, so a curve through 0 at a grid
    point gives exactly 0 there. For a curve analytic in a strip around the real
    axis, as the power amps' are, the interpolation error falls like the eighth
    power of the segment width over the strip's half-width; each table states
    its own bound, which the tests check against the definition in long double.

    Evaluation: x in grid steps (exact, the step being a power of two), its
    nearest grid point and the offset t from it (|t| <= 1/2, exact), then that
    segment's polynomial in t in Estrin's scheme. Below lowest the result is the
    curve's value at lowest, above highest its value at highest: a table must
    reach far enough into the flat ends for that to be exact to the bound. NaN
    gives NaN. */
class CurveTable final
{
public:
    using Definition = std::function<long double (long double)>;

    static constexpr int degree = 7;

    /** The grid step is 2^-stepExponent; lowest and highest must be multiples of it. */
    CurveTable (double lowest, double highest, int stepExponent, const Definition& curve);

    double getLowest() const noexcept { return lowest; }
    double getHighest() const noexcept { return highest; }

    double getStepsPerUnit() const noexcept { return stepsPerUnit; }

    [[gnu::always_inline]] double operator() (double x) const noexcept { return atSteps (x * stepsPerUnit); }

    /** The curve at x = inSteps / getStepsPerUnit(): for a caller that scales
        its argument anyway and can fold the grid's scale into that product. */
    [[gnu::always_inline]] double atSteps (double inSteps) const noexcept
    {
        constexpr double roundingShifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

        // the offset from the nearest grid point: exact, as the nearest integer
        // is within the mantissa
        const double shifted = inSteps + roundingShifter;
        const double nearest = shifted - roundingShifter;
        const double t = inSteps - nearest;

        std::uint64_t shiftedBits = 0;
        std::memcpy (&shiftedBits, &shifted, sizeof shiftedBits);
        // the low bits of the shifted sum are the nearest grid point as an
        // integer; out of range (and for NaN) the index is anything, so it is
        // held inside the table and the result replaced below
        auto index = static_cast<std::uint32_t> (shiftedBits) - firstGridPoint;
        index = index < lastSegment ? index : lastSegment;
        const double* c = segments[index].c;

        const double t2 = t * t;
        const double t4 = t2 * t2;
        const double low = (c[0] + c[1] * t) + (c[2] + c[3] * t) * t2;
        const double high = (c[4] + c[5] * t) + (c[6] + c[7] * t) * t2;
        const double y = low + high * t4;
        return inSteps < lowestInSteps ? valueAtLowest : (inSteps > highestInSteps ? valueAtHighest : y);
    }

private:
    struct alignas (64) Segment
    {
        double c[degree + 1];
    };

    double lowest;
    double highest;
    double stepsPerUnit;
    double lowestInSteps;
    double highestInSteps;
    std::uint32_t firstGridPoint; // lowest in steps, as the two's complement bits the index subtracts
    std::uint32_t lastSegment;
    double valueAtLowest;
    double valueAtHighest;
    std::vector<Segment> segments;
};

} // namespace halvorin
