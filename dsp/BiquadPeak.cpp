/*
 * The setters only store values. update turns them into cookbook coefficients, and startRamp sets
 * per-sample steps, so advanceRamp moves the coefficients in use to the new design over
 * rampSamples samples.
 */
#include "BiquadPeak.h"

#include <cmath>

namespace halvorin
{

BiquadPeak::BiquadPeak (const char* displayName) noexcept : ModuleBase (displayName)
{
    // The qualified calls run this class's own versions.
    BiquadPeak::clear();
    BiquadPeak::initialise();
}

void BiquadPeak::setSampleRate (float newSampleRateHz)
{
    sampleRateHz = newSampleRateHz;
    rampSamples = coefficientRampSamples (newSampleRateHz);
    rampSamplesAsDouble = static_cast<double> (rampSamples);
}

void BiquadPeak::clear()
{
    leftHistory = {};
    rightHistory = {};
}

void BiquadPeak::initialise()
{
    target = {};
    current = {};
    step = {};
    rampCount = 0;
    // The next startRamp will copy the design straight into current.
    firstDesignPending = true;
}

BiquadPeak::CookbookTerms BiquadPeak::cookbookTerms() const noexcept
{
    // Position 0 gives -15 dB, 0.5 gives 0 dB and 1 gives +15 dB; +15 dB gives A = 10^(15/40),
    // about 2.37.
    const float gainDb = 30.0f * gainPosition - 15.0f;
    // 6.2831855f is 2 pi in float, so 1000 Hz at 48000 Hz gives w0 of about 0.131.
    const float w0 = frequencyHz * 6.2831855f / sampleRateHz;
    return { std::pow (10.0f, gainDb / 40.0f), std::cos (w0), std::sin (w0) };
}

void BiquadPeak::update()
{
    // Single precision throughout: the bands were voiced with it.
    const auto [a, cs, sn] = cookbookTerms();
    const float alpha = sn / (2.0f * q);
    const float a0 = 1.0f + alpha / a;

    Coefficients designed;
    designed.b0 = (1.0f + alpha * a) / a0;
    designed.b1 = -2.0f * cs / a0;
    designed.b2 = (1.0f - alpha * a) / a0;
    designed.a1 = -2.0f * cs / a0;
    designed.a2 = (1.0f - alpha / a) / a0;
    startRamp (designed);
}

void BiquadPeak::startRamp (const Coefficients& designed) noexcept
{
    target = designed;
    if (firstDesignPending)
    {
        // With current equal to target the steps below come out zero, so the ramp adds nothing.
        current = target;
        firstDesignPending = false;
    }

    rampCount = 0;
    // After rampSamples calls of advanceRamp, current reaches target up to rounding.
    step.b0 = (target.b0 - current.b0) / rampSamplesAsDouble;
    step.b1 = (target.b1 - current.b1) / rampSamplesAsDouble;
    step.b2 = (target.b2 - current.b2) / rampSamplesAsDouble;
    step.a1 = (target.a1 - current.a1) / rampSamplesAsDouble;
    step.a2 = (target.a2 - current.a2) / rampSamplesAsDouble;
}

} // namespace halvorin
