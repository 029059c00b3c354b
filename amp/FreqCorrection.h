#pragma once

#include "dsp/ModuleBase.h"

namespace halvorin
{

/** The fixed 1 kHz, -3 dB, Q 1.44 presence cut after the "Drive" amp's tanh
    stage: a peaking biquad (audio-cookbook form) in direct form I. */
class FreqCorrection final : public ModuleBase
{
public:
    static constexpr float centreHz = 1000.0f;
    static constexpr float quality = 1.44f;
    static constexpr float gainDb = -3.0f;

    FreqCorrection();

    void clear() override;
    /** Designs the section for the current rate. */
    void update() override;

    void processStereoSample (double& left, double& right) override
    {
        left = filter (left, leftHistory);
        right = filter (right, rightHistory);
    }

    void processMonoSample (double& sample) override { sample = filter (sample, leftHistory); }

    /** The per-sample steps over a block, as the integrator preamps run their
        output filter. */
    void processStereoBlock (double* left, double* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            processStereoSample (left[i], right[i]);
    }

    void processMonoBlock (double* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            processMonoSample (samples[i]);
    }

private:
    struct History
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    double filter (double x, History& h) const noexcept
    {
        const double y = b0 * x + b1 * h.x1 + b2 * h.x2 - a1 * h.y1 - a2 * h.y2;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        return y;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    History leftHistory;
    History rightHistory;
};

} // namespace halvorin
