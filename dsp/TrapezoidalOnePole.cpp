/*
 * Computes the prewarped gain g = tan(pi x cutoff / sample rate) and G = 1 / (1 + g) for a
 * one-pole filter.
 */
#include "TrapezoidalOnePole.h"

#include <cmath>

namespace halvorin
{

void TrapezoidalOnePole::setCutoff (float newCutoffHz) noexcept
{
    constexpr double pi = 3.141592653589793;
    cutoffHz = newCutoffHz;
    g = std::tan (pi * static_cast<double> (cutoffHz) / static_cast<double> (sampleRateHz));
    G = 1.0 / (1.0 + g);
}

void TrapezoidalOnePole::clear()
{
    leftState = 0.0;
    rightState = 0.0;
}

void TrapezoidalOnePole::initialise()
{
    cutoffHz = 0.0f;
    g = 0.0;
    G = 0.0;
}

} // namespace halvorin
