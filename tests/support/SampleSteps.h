#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace halvorin::test
{

/** The largest change between neighbouring samples of y[from ... to - 1]: a click
    shows as a step far above a steady low tone's, whose steps are its slope. */
inline double largestStep (const std::vector<float>& y, std::size_t from, std::size_t to)
{
    double largest = 0.0;
    for (std::size_t t = std::max<std::size_t> (from, 1); t < std::min (to, y.size()); ++t)
        largest = std::max (largest, std::abs (static_cast<double> (y[t]) - static_cast<double> (y[t - 1])));
    return largest;
}

/** A sine of the amplitude and frequency, continuing from sample `start`. */
inline void fillSine (float* out, int n, std::size_t start, double frequencyHz, double rateHz, double amplitude)
{
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float> (amplitude * std::sin (twoPi * frequencyHz * static_cast<double> (start + static_cast<std::size_t> (i)) / rateHz));
}

} // namespace halvorin::test
