#pragma once

#include "dsp/FxBlockOperations.h"
#include "dsp/OnOffCrossfade.h"

namespace halvorin
{

/** The noise gate at the head of the chain: one gain envelope for both channels,
    driven by an instantaneous peak detector (the larger channel), with no hold,
    no hysteresis and no look-ahead. Above the threshold the gain rises with the
    attack time towards 1; below it, it falls by 20 dB per decay time.

    Parameters: 0 on/off (on above 0, with the 25 ms crossfade), 1 threshold
    (level = position cubed), 2 attack (1 to 100 ms), 3 decay (1 to 1000 ms).

    While running, move threshold, attack and decay with their setters only:
    update with the gate on reopens the envelope, which would let a burst of noise
    through. Switching goes through setParameter (0, value) and update. */
class HalvorinNoiseGate2 final : public FxBlockOperations<HalvorinNoiseGate2>
{
public:
    static constexpr int parameterCount = 4;

    HalvorinNoiseGate2();

    /** Stores the rate and the fade length; the coefficients follow with update. */
    void setSampleRate (float newSampleRateHz) override;
    void reset() override;
    /** Opens the gate. */
    void clear() override;
    void update() override;

    /** Indices 0 to 3; index 0 arms the switch, the others only store. Any other
        index is ignored. */
    void setParameter (int index, float value) override;

    /** Store one parameter and recompute its own coefficient only, leaving the
        envelope and the crossfade alone. */
    void setThreshold (float position);
    void setAttack (float position);
    void setDecay (float position);


    double getThresholdLevel() const noexcept { return thresholdLevel; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getDecayCoefficient() const noexcept { return decayCoefficient; }
    double getGateGain() const noexcept { return gateGain; }
    bool isActive() const noexcept { return crossfade.isActive(); }

private:
    static constexpr int initialFadeSamples = 220;

    void computeThreshold() noexcept;
    void computeAttack() noexcept;
    void computeDecay() noexcept;

    /** Advances the envelope for one detector level and returns the new gain. */
    double nextGain (double level) noexcept
    {
        if (level > thresholdLevel)
            gateGain = (1.0 - attackCoefficient) + attackCoefficient * gateGain;
        else
            gateGain = decayCoefficient * gateGain;
        return gateGain;
    }

    friend class FxBlockOperations<HalvorinNoiseGate2>;
    template <typename Sample>
    void runStereo (Sample* left, Sample* right, int numSamples) noexcept;
    template <typename Sample>
    void runMono (Sample* samples, int numSamples) noexcept;

    OnOffCrossfade crossfade { initialFadeSamples };
    double thresholdLevel = 0.0;
    double attackCoefficient = 0.0;
    double decayCoefficient = 0.0;
    double gateGain = 1.0;
};

// compiled once in HalvorinNoiseGate2.cpp, where the run templates are defined
extern template class FxBlockOperations<HalvorinNoiseGate2>;

} // namespace halvorin
