#include "FreqCorrection.h"

#include <cmath>

namespace halvorin
{

FreqCorrection::FreqCorrection() : ModuleBase ("FreqCorrection")
{
    FreqCorrection::clear();
    FreqCorrection::update();
}

void FreqCorrection::clear()
{
    leftHistory = {};
    rightHistory = {};
}

void FreqCorrection::update()
{
    // designed in single precision, like the reference section, then kept as doubles
    constexpr float twoPiTimesCentre = 6283.1855f; // 2 pi x 1000 Hz
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float w0 = twoPiTimesCentre / sampleRateHz;
    const float alpha = std::sin (w0) / (2.0f * quality);
    const float norm = 1.0f + alpha / A;
    b0 = static_cast<double> ((1.0f + alpha * A) / norm);
    b1 = static_cast<double> (-2.0f * std::cos (w0) / norm);
    b2 = static_cast<double> ((1.0f - alpha * A) / norm);
    a1 = b1;
    a2 = static_cast<double> ((1.0f - alpha / A) / norm);
}

} // namespace halvorin
