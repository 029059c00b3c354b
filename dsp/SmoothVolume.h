#pragma once

#include "ModuleBase.h"
#include "RateBand.h"

#include <cstdint>

namespace halvorin
{

/** A gain that moves linearly to a new target over the coefficient-ramp length,
    so gain and volume knobs never click. The first update after initialise jumps
    straight to the target, so a freshly prepared stage starts at its setting. */
class SmoothVolume final : public ModuleBase
{
public:
    SmoothVolume() noexcept { SmoothVolume::initialise(); }

    void setTargetGain (float gain) noexcept { targetGain = static_cast<double> (gain); }

    void setSampleRate (float newSampleRateHz) override;
    void initialise() override;
    void update() override;

    void processStereoSample (double& left, double& right) override
    {
        const double gain = nextGain();
        left *= gain;
        right *= gain;
    }

    void processMonoSample (double& sample) override { sample *= nextGain(); }

    /** Advances the ramp by one sample and returns the gain for that sample. */
    double nextGain() noexcept
    {
        if (rampCount < rampSamples)
        {
            ++rampCount;
            currentGain += step;
        }
        return currentGain;
    }

    double getCurrentGain() const noexcept { return currentGain; }
    int getRampSamples() const noexcept { return rampSamples; }

private:
    double currentGain = 0.0;
    double targetGain = 0.0;
    double step = 0.0;
    std::int16_t rampCount = 0;
    bool firstUpdatePending = true;
    int rampSamples = defaultCoefficientRampSamples;
    double rampSamplesAsDouble = defaultCoefficientRampSamples;
};

} // namespace halvorin
