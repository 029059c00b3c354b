#pragma once

#include "ModuleBase.h"
#include "RateBand.h"

#include <cstdint>

namespace halvorin
{

/** One peaking band of the graphic equaliser (the audio-EQ cookbook's peaking
    section): gain position 0..1 gives -15..+15 dB at the band frequency, 0.5 is
    flat. The coefficients are computed in single precision, as the bands were
    voiced, and glide to each new design over the coefficient-ramp length. */
class BiquadPeak : public ModuleBase
{
public:
    struct Coefficients
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    BiquadPeak() noexcept : BiquadPeak ("BiquadPeak") {}

    /** The setters only store; update designs. */
    void setBandGain (float position) noexcept { gainPosition = position; }
    void setBandQ (float newQ) noexcept { q = newQ; }
    void setBandFrequency (float hz) noexcept { frequencyHz = hz; }

    void setSampleRate (float newSampleRateHz) override;
    void clear() override;
    void initialise() override;
    void update() override;

    void processStereoSample (double& left, double& right) override { processStereo (left, right); }
    void processMonoSample (double& sample) override { processMono (sample); }

    /** The per-sample path without a virtual call, for the equaliser's block loop. */
    void processStereo (double& left, double& right) noexcept
    {
        advanceRamp();
        left = filter (leftHistory, left);
        right = filter (rightHistory, right);
    }

    void processMono (double& sample) noexcept
    {
        advanceRamp();
        sample = filter (leftHistory, sample);
    }

    const Coefficients& getCoefficients() const noexcept { return current; }
    const Coefficients& getTargetCoefficients() const noexcept { return target; }
    bool isRamping() const noexcept { return rampCount < rampSamples; }
    int getRampSamples() const noexcept { return rampSamples; }

protected:
    explicit BiquadPeak (const char* displayName) noexcept;

    /** The cookbook's shared terms, in single precision: A = 10^((30 p - 15) / 40)
        maps the gain position to +-15 dB; cos and sin of the band's angular
        frequency w0. */
    struct CookbookTerms
    {
        float a, cs, sn;
    };
    CookbookTerms cookbookTerms() const noexcept;

    /** Sets new targets: the first design after initialise applies at once, later
        ones glide over the ramp length. */
    void startRamp (const Coefficients& designed) noexcept;

    float gainPosition = 0.5f;
    float q = 1.414f;
    float frequencyHz = 1000.0f;

private:
    // the equaliser's block loop runs resting bands from copies of these
    friend class HalvorinGeq7Band6;

    struct History
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    void advanceRamp() noexcept
    {
        if (rampCount < rampSamples)
        {
            ++rampCount;
            current.b0 += step.b0;
            current.b1 += step.b1;
            current.b2 += step.b2;
            current.a1 += step.a1;
            current.a2 += step.a2;
        }
    }

    double filter (History& h, double x) const noexcept
    {
        // The history terms are summed before the input joins: seven bands in
        // series then pass a sample on after one multiply and one add each,
        // instead of after the whole sum.
        const double fromHistory = current.b1 * h.x1 + current.b2 * h.x2 - current.a1 * h.y1 - current.a2 * h.y2;
        const double y = fromHistory + current.b0 * x;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        return y;
    }

    Coefficients target;
    Coefficients current;
    Coefficients step;
    History leftHistory;
    History rightHistory;
    std::int16_t rampCount = 0;
    bool firstDesignPending = true;
    int rampSamples = defaultCoefficientRampSamples;
    double rampSamplesAsDouble = static_cast<double> (defaultCoefficientRampSamples);
};

} // namespace halvorin
