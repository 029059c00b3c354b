/*
 * Sets up the noise gate: parameter storage, the coefficient math and the instantiated sample
 * loops. Threshold, attack and decay come from stored knob positions through the compute
 * functions; update runs all three, and each setter runs only its own. The loops feed the larger
 * channel's magnitude to nextGain and scale both channels by the gain it returns, all inside the
 * on/off crossfade.
 */
#include "HalvorinNoiseGate2.h"

#include "dsp/ScopedDenormalFlush.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace halvorin
{

namespace
{
    enum ParameterIndex
    {
        onOffIndex = 0,
        thresholdIndex = 1,
        attackIndex = 2,
        decayIndex = 3
    };

    constexpr float shortestMs = 1.0f;
    constexpr float attackRangeMs = 99.0f; // 1 to 100 ms
    constexpr float decayRangeMs = 999.0f; // 1 to 1000 ms

    /** 10^(-1/N) in single precision: the distance to the target shrinks to a tenth
        in N samples. */
    double tenthPerSamples (float samples) noexcept
    {
        // Example: 48 samples give 10^(-1/48) = 0.9532, and 0.9532^48 = 0.1.
        return static_cast<double> (1.0f / std::pow (10.0f, 1.0f / samples));
    }
} // namespace

// Reset opens the gate first; the coefficients then come from the stored positions and the current
// rate.
HalvorinNoiseGate2::HalvorinNoiseGate2() : FxBlockOperations ("Halvorin Compressor 2", parameterCount)
{
    HalvorinNoiseGate2::reset();
    computeThreshold();
    computeAttack();
    computeDecay();
}

void HalvorinNoiseGate2::setSampleRate (float newSampleRateHz)
{
    sampleRateHz = newSampleRateHz;
    crossfade.setSampleRate (newSampleRateHz);
}

void HalvorinNoiseGate2::reset()
{
    clear();
    initialise();
    crossfade.restart();
}

void HalvorinNoiseGate2::clear()
{
    gateGain = 1.0;
}

void HalvorinNoiseGate2::update()
{
    // When the crossfade reports a switch, the gate is reinitialised and reopened to gain 1 before
    // the coefficients are recomputed.
    if (crossfade.update())
    {
        initialise();
        clear();
    }
    computeThreshold();
    computeAttack();
    computeDecay();
}

void HalvorinNoiseGate2::setParameter (int index, float value)
{
    if (index < 0 || index >= parameterCount)
        return;

    // The value is stored first so that the next compute call reads it through getParameter.
    FxBase::setParameter (index, value);
    if (index == onOffIndex)
        crossfade.setSwitch (value);
}

void HalvorinNoiseGate2::setThreshold (float position)
{
    FxBase::setParameter (thresholdIndex, position);
    computeThreshold();
}

void HalvorinNoiseGate2::setAttack (float position)
{
    FxBase::setParameter (attackIndex, position);
    computeAttack();
}

void HalvorinNoiseGate2::setDecay (float position)
{
    FxBase::setParameter (decayIndex, position);
    computeDecay();
}

void HalvorinNoiseGate2::computeThreshold() noexcept
{
    // the cube in single precision, as the control was voiced
    const float position = getParameter (thresholdIndex);
    // Example: position 0.1 gives a level of 0.001, that is -60 dB.
    thresholdLevel = static_cast<double> (position * position * position);
}

void HalvorinNoiseGate2::computeAttack() noexcept
{
    // Example at 48 kHz: position 0 gives 1 ms = 48 samples, and position 1 gives 100 ms = 4800
    // samples.
    const float samples = (getParameter (attackIndex) * attackRangeMs + shortestMs) * sampleRateHz / 1000.0f;
    attackCoefficient = tenthPerSamples (samples);
}

void HalvorinNoiseGate2::computeDecay() noexcept
{
    // The same mapping over 1 to 1000 ms: position 1 at 48 kHz gives 48000 samples for a 20 dB
    // fall.
    const float samples = (getParameter (decayIndex) * decayRangeMs + shortestMs) * sampleRateHz / 1000.0f;
    decayCoefficient = tenthPerSamples (samples);
}

namespace
{
    /** Float buffers are multiplied by the gain rounded to single precision. */
    template <typename Sample>
    double applyGain (double sample, double gain) noexcept
    {
        // Both factors are rounded to float and multiplied in float, so a float buffer sees a
        // single-precision product.
        if constexpr (std::is_same_v<Sample, float>)
            return static_cast<double> (static_cast<float> (sample) * static_cast<float> (gain));
        else
            return sample * gain;
    }
} // namespace

template <typename Sample>
void HalvorinNoiseGate2::runStereo (Sample* left, Sample* right, int numSamples) noexcept
{
    // a closed gate's gain decays geometrically with no floor
    const ScopedDenormalFlush noDenormals;
    crossfade.processStereo (left, right, numSamples, [this] (double& l, double& r) {
        // One gain from the louder channel makes both channels open and close together.
        const double gain = nextGain (std::max (std::abs (l), std::abs (r)));
        l = applyGain<Sample> (l, gain);
        r = applyGain<Sample> (r, gain);
    });
}

template <typename Sample>
void HalvorinNoiseGate2::runMono (Sample* samples, int numSamples) noexcept
{
    const ScopedDenormalFlush noDenormals;
    crossfade.processMono (samples, numSamples, [this] (double& x) { x = applyGain<Sample> (x, nextGain (std::abs (x))); });
}

template class FxBlockOperations<HalvorinNoiseGate2>;

} // namespace halvorin
