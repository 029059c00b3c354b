#include "ChebyFilter.h"

#include <cmath>

namespace halvorin
{

namespace
{
/** Rate bands of the resampling filter: below each upper bound the set is
    designed for the nominal rate. The two lowest bands only ever use the 20 kHz
    edge. */
struct ResamplingBand
{
    float upperBoundHz;
    double nominalRateHz;
    bool edgeFollowsMode;
};

constexpr ResamplingBand resamplingBands[] = {
    { 23025.0f, 44100.0, false },  { 34050.0f, 48000.0, false },  { 46000.0f, 44100.0, true },
    { 68000.0f, 48000.0, true },   { 92000.0f, 88200.0, true },   { 136000.0f, 96000.0, true },
    { 184200.0f, 176400.0, true }, { 272400.0f, 192000.0, true },
};
constexpr ResamplingBand topResamplingBand { 0.0f, 384000.0, true };

constexpr double edgeMode1Hz = 10000.0;
constexpr double edgeMode2Hz = 15000.0;
constexpr double edgeWideHz = 20000.0;

const ResamplingBand& bandOf (float sampleRateHz) noexcept
{
    for (const auto& band : resamplingBands)
        if (sampleRateHz < band.upperBoundHz)
            return band;
    return topResamplingBand;
}
} // namespace

ChebyFilter::ChebyFilter() noexcept
{
    update();
    reset();
}

double ChebyFilter::nominalRateHz (float sampleRateHz) noexcept
{
    return bandOf (sampleRateHz).nominalRateHz;
}

double ChebyFilter::edgeFrequencyHz (float sampleRateHz, int filterMode) noexcept
{
    if (! bandOf (sampleRateHz).edgeFollowsMode)
        return edgeWideHz;
    return filterMode == 1 ? edgeMode1Hz : filterMode == 2 ? edgeMode2Hz : edgeWideHz;
}

void ChebyFilter::reset()
{
    leftHistory = History {};
    rightHistory = History {};
}

void ChebyFilter::update()
{
    designForEdge (edgeFrequencyHz (sampleRateHz, mode), nominalRateHz (sampleRateHz));
}

void ChebyFilter::designForEdge (double edgeHz, double rateHz) noexcept
{
    constexpr double pi = 3.14159265358979323846;

    // bilinear transform s = (1 - z^-1) / (1 + z^-1) with the edge prewarped, so the
    // -3.0103 dB point lies exactly at the edge for the nominal rate
    const double warpedEdge = std::tan (pi * edgeHz / rateHz);

    // the three analog pole pairs s^2 + 2 sin(theta) w s + w^2, each mapped to a
    // second-order z polynomial and multiplied into the denominator
    std::array<double, order + 1> denominator { 1.0 };
    int degree = 0;
    for (int pair = 0; pair < order / 2; ++pair)
    {
        const double theta = pi * (2 * pair + 1) / (2.0 * order);
        const double damping = 2.0 * std::sin (theta) * warpedEdge;
        const double w2 = warpedEdge * warpedEdge;
        const double section[3] = { 1.0 + damping + w2, 2.0 * w2 - 2.0, 1.0 - damping + w2 };

        std::array<double, order + 1> product {};
        for (int i = 0; i <= degree; ++i)
            for (int j = 0; j < 3; ++j)
                product[static_cast<size_t> (i + j)] += denominator[static_cast<size_t> (i)] * section[j];
        denominator = product;
        degree += 2;
    }

    double denominatorSum = 0.0;
    for (double a : denominator)
        denominatorSum += a;

    // (1 + z^-1)^6 sums to 64 at z = 1; k makes the gain at 0 Hz exactly 1
    constexpr double binomial[order + 1] = { 1.0, 6.0, 15.0, 20.0, 15.0, 6.0, 1.0 };
    const double k = denominatorSum / 64.0 / denominator[0];
    for (size_t i = 0; i <= order; ++i)
        numerator[i] = k * binomial[i];
    for (size_t i = 1; i <= order; ++i)
        feedback[i - 1] = -denominator[i] / denominator[0];
}

} // namespace halvorin
