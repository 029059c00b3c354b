#pragma once

namespace halvorin
{

/** The four sample-rate bands that size ramps, fades and delays:
    0 below 34050 Hz, 1 below 68000 Hz, 2 below 136000 Hz, 3 from 136000 Hz on. */
constexpr int rateBandOf (float sampleRateHz) noexcept
{
    return sampleRateHz < 34050.0f ? 0 : sampleRateHz < 68000.0f ? 1 : sampleRateHz < 136000.0f ? 2 : 3;
}

/** Coefficient and gain ramps run over a length that doubles with each band,
    so a knob move takes about the same time (23 to 46 ms) at every rate. */
constexpr int coefficientRampSamples (float sampleRateHz) noexcept
{
    constexpr int rampSamplesByBand[] = { 1024, 2048, 4096, 8192 };
    return rampSamplesByBand[rateBandOf (sampleRateHz)];
}

/** Constructors start in the 44100 Hz band. */
constexpr int defaultCoefficientRampSamples = 2048;

} // namespace halvorin
