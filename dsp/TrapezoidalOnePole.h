#pragma once

#include "ModuleBase.h"

namespace halvorin
{

/** The trapezoidal (topology-preserving) one-pole shared by the power amp's
    feedback low-pass and output high-pass. Both outputs come from the same state:
    the low-pass output v and the high-pass output x - v.

    The cutoff is not recomputed by setSampleRate: owners call setCutoff after a
    rate change. Before the first setCutoff the low-pass outputs 0 and the
    high-pass passes its input. */
class TrapezoidalOnePole : public ModuleBase
{
public:
    /** Sets the cutoff and computes g = tan(pi * cutoff / rate) for the current rate. */
    void setCutoff (float newCutoffHz) noexcept;
    float getCutoff() const noexcept { return cutoffHz; }

    /** g = tan(pi cutoff / rate) and G = 1 / (1 + g), for a loop that runs the
        filter's step inline: low-pass = G (g x + s), s' = g (x - low-pass) + low-pass. */
    double getWarpedGain() const noexcept { return g; }
    double getResolvedGain() const noexcept { return G; }

    void clear() override;
    void initialise() override;

protected:
    TrapezoidalOnePole() noexcept
    {
        TrapezoidalOnePole::clear();
        TrapezoidalOnePole::initialise();
    }

    /** One step of the filter on the given state; returns the low-pass output. */
    double lowPassStep (double input, double& state) const noexcept
    {
        const double lowPass = (g * input + state) * G;
        state = (input - lowPass) * g + lowPass;
        return lowPass;
    }

    double leftState = 0.0;
    double rightState = 0.0;

private:
    float cutoffHz = 0.0f;
    double g = 0.0;
    double G = 0.0;
};

} // namespace halvorin
