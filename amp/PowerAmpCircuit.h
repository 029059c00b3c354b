#pragma once

#include "dsp/HalvorinHighPass.h"
#include "dsp/HalvorinLowPass.h"
#include "InlineMath.h"
#include "dsp/SmoothVolume.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace halvorin
{

/** What both power-amp stages share: an exponential output-stage curve inside a
    negative-feedback loop that feeds back half the output through a 100 Hz
    low-pass (so the lows are held back more than the highs), then an 80 Hz
    high-pass and the master volume. The stages differ only in their curve. */
class PowerAmpCircuit final
{
public:
    static constexpr float feedbackCutoffHz = 100.0f;
    static constexpr float outputCutoffHz = 80.0f;

    PowerAmpCircuit() noexcept
    {
        clear();
        initialise();
    }

    void setSampleRate (float sampleRateHz) noexcept;
    void clear() noexcept;
    /** Also sets both cutoffs, which computes the filters for the current rate. */
    void initialise() noexcept;
    void update() noexcept { volume.update(); }
    void setVolume (float newVolume) noexcept { volume.setTargetGain (newVolume); }

    /** d / (1 - exp(-d)), the curve's inner ratio, with its removable
        singularity at d = 0 filled in (limit 1); -expm1 keeps the denominator
        exact where 1 - exp(-d) would cancel to nothing. */
    template <typename Real>
    static Real kneeRatio (Real d) noexcept
    {
        return d == 0 ? Real (1) : d / -std::expm1 (-d);
    }

    /** The single-ended curve h(u) = 1 - exp(-F(u)) for the knee constant k,
        F(u) = kneeRatio(u - k) - kneeRatio(-k): h rises towards 1 for large u
        and falls towards 1 - exp(kneeRatio(-k)) for very negative u. F(0) = 0
        by definition, and h(0) is exactly 0 whatever the two ratios round to,
        so silence stays silent. The stages tabulate their curves from this
        definition in long double and use it in double as the reference. */
    template <typename Real>
    static Real singleEndedCurve (Real u, Real k) noexcept
    {
        if (u == 0)
            return Real (0);
        return -std::expm1 (-(kneeRatio (u - k) - kneeRatio (-k)));
    }

    using Pair = InlineMath::Pair;

    /** Runs a stereo block through the loop, both channels side by side (the
        mono path is in parts below): curve(v) is the stage's transfer curve at
        the loop input c = v / curveScale, v = loopGain (x - feedback / 2) with
        loopGain = inputGain x curveScale, so a tabulated curve folds its grid's
        scale into the loop's own product.

        The feedback loop runs alone first, chunk by chunk (its per-sample chain
        is what the block waits on), then the output high-pass and the volume.
        The feedback low-pass is stepped inline: the feedback of sample n is
        G (g y[n-1] + s), where s, the filter state before y[n-1], is known a
        sample early, so v[n] = (x[n] loopGain - G s loopGain / 2)
        - (g G loopGain / 2) y[n-1] waits on one product and one difference
        after the curve's output. The same filter, rounded differently. */
    template <typename Sample, typename Curve>
    void processStereo (Sample* left, Sample* right, int numSamples, double loopGain, Curve&& curve) noexcept
    {
        const Coefficients k = coefficients (loopGain);
        Pair y { curveOutLeft, curveOutRight };
        Pair s { feedbackStateLeft, feedbackStateRight };
        double l[chunkSamples];
        double r[chunkSamples];
        for (int offset = 0; offset < numSamples; offset += chunkSamples)
        {
            const int n = std::min (chunkSamples, numSamples - offset);
            for (int i = 0; i < n; ++i)
            {
                l[i] = static_cast<double> (left[offset + i]) * loopGain;
                r[i] = static_cast<double> (right[offset + i]) * loopGain;
            }
            for (int i = 0; i < n; ++i)
            {
                const Pair ahead = Pair { l[i], r[i] } - k.stateToInput * s;
                const Pair feedback = k.lowPassInput * y + k.lowPassState * s;
                s = (y - feedback) * k.warpedGain + feedback;
                y = curve (ahead - k.outputToInput * y);
                l[i] = y[0];
                r[i] = y[1];
            }
            for (int i = 0; i < n; ++i)
            {
                outputHighPass.processStereoSample (l[i], r[i]);
                volume.processStereoSample (l[i], r[i]);
                left[offset + i] = static_cast<Sample> (2.0 * l[i]);
                right[offset + i] = static_cast<Sample> (2.0 * r[i]);
            }
        }
        curveOutLeft = y[0];
        curveOutRight = y[1];
        feedbackStateLeft = s[0];
        feedbackStateRight = s[1];
    }

    /** The mono path in parts, the same steps as processStereo on one
        channel: each chunk of up to chunkSamples goes takeInput, the loop over
        it, monoBack. The stage runs them back to back; an owner may run the
        loop beside another stage's per-sample loop (AmpAssemblyOf). */
    static constexpr int chunkSamples = 64;

    struct Coefficients
    {
        double loopGain;
        double warpedGain;    // g
        double lowPassInput;  // g G
        double lowPassState;  // G
        double stateToInput;  // G loopGain / 2
        double outputToInput; // g G loopGain / 2
    };

    /** The loop's state taken out for a block, so that a loop keeps it in
        registers: one step per sample, then keepMonoLoop. */
    template <typename Curve>
    struct MonoLoop
    {
        Coefficients k;
        double y; // the last curve output, not yet through the feedback low-pass
        double s; // the low-pass state before it
        Curve curve;

        /** The input scaled by the loop gain: n samples into x. */
        template <typename Sample>
        void takeInput (const Sample* samples, double* x, int n) const noexcept
        {
            for (int i = 0; i < n; ++i)
                x[i] = static_cast<double> (samples[i]) * k.loopGain;
        }

        [[gnu::always_inline]] double operator() (double scaledInput) noexcept
        {
            const double ahead = scaledInput - k.stateToInput * s;
            const double feedback = k.lowPassInput * y + k.lowPassState * s;
            s = (y - feedback) * k.warpedGain + feedback;
            y = curve (ahead - k.outputToInput * y);
            return y;
        }
    };

    template <typename Curve>
    MonoLoop<std::decay_t<Curve>> takeMonoLoop (double loopGain, Curve&& curve) const noexcept
    {
        return { coefficients (loopGain), curveOutLeft, feedbackStateLeft, std::forward<Curve> (curve) };
    }

    template <typename Loop>
    void keepMonoLoop (const Loop& loop) noexcept
    {
        curveOutLeft = loop.y;
        feedbackStateLeft = loop.s;
    }

    /** The output high-pass, the volume and the output's x 2: n samples of x
        (overwritten) into samples. */
    template <typename Sample>
    void monoBack (double* x, Sample* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            outputHighPass.processMonoSample (x[i]);
            volume.processMonoSample (x[i]);
            samples[i] = static_cast<Sample> (2.0 * x[i]);
        }
    }

private:

    Coefficients coefficients (double loopGain) const noexcept
    {
        const double g = feedbackLowPass.getWarpedGain();
        const double G = feedbackLowPass.getResolvedGain();
        const double halfLoopGain = 0.5 * loopGain;
        return { loopGain, g, g * G, G, G * halfLoopGain, g * G * halfLoopGain };
    }

    // the last curve outputs, not yet through the feedback low-pass, and the
    // low-pass states before them
    double curveOutLeft = 0.0;
    double curveOutRight = 0.0;
    double feedbackStateLeft = 0.0;
    double feedbackStateRight = 0.0;
    // supplies the feedback low-pass's coefficients; the loop keeps the state
    HalvorinLowPass feedbackLowPass;
    HalvorinHighPass outputHighPass;
    SmoothVolume volume;
};

} // namespace halvorin
