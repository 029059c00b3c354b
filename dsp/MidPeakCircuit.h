#pragma once

#include "AnalogPrototype.h"

#include <array>

namespace halvorin
{

/** The sweepable mid-peak circuit shared by HalvorinMidLow and HalvorinMidHigh:
    a level pot (0 cut, 0.5 flat, 1 boost) and a frequency pot whose resistance
    moves the centre. The two controls differ only in their frequency pot's
    range and taper. */
namespace midPeakCircuit
{
    /** The fourth-order prototype for a level position and the frequency pot's
        resistance in ohms. */
    AnalogPrototype<4> prototype (double levelPosition, double frequencyResistanceOhms) noexcept;

    /** A frequency pot's measured taper at the knob positions 0, 1/9, ..., 1,
        padded with one entry before and three after for the interpolation. */
    using TaperTable = std::array<float, 14>;

    /** The largest segment start: it reads entries up to 13 and is the segment
        that position 1 falls into at 10/9 and beyond. */
    constexpr int lastTaperSegment = 10;

    /** Catmull-Rom interpolation of the taper at a knob position, in single
        precision as the pots were measured. At position k/9 it gives entry k + 1.
        Positions outside the table's reach are not clamped: the segment index is
        held inside the table and the end segment's cubic continues. */
    float interpolateTaper (const TaperTable& table, double position) noexcept;
} // namespace midPeakCircuit

} // namespace halvorin
