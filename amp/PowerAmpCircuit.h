#pragma once

#include "dsp/HalvorinHighPass.h"
#include "dsp/HalvorinLowPass.h"
#include "InlineMath.h"
#include "dsp/SmoothVolume.h"

#include <cmath>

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

    /** h(u) = 1 - exp(-F(u)), F(u) = (u - k) / (1 - exp(-(u - k))) + B with
        B = k / (1 - exp(k)): F(0) = 0, h rises towards 1 for large u and falls
        towards 1 - exp(-B) for very negative u.

        Given d = u - k and exp(-d), so a caller can share one exponential between
        two curve points. At d = 0 the ratio has the removable singularity with
        limit 1; near it 1 - exp(-d) cancels to nothing (one ulp below k = 0.62 it
        is exactly 0 and the ratio becomes -inf), so there the denominator is taken
        as -expm1(-d). Elsewhere the plain form is exact to better than 1e-12. */
    template <typename Math = InlineMath>
    static double curveAt (double d, double expOfMinusD, double B) noexcept
    {
        constexpr double nearKnee = 1.0 / 1024.0;
        const double F = std::abs (d) >= nearKnee ? d / (1.0 - expOfMinusD) + B
                                                  : (d == 0.0 ? B + 1.0 : d / -std::expm1 (-d) + B);
        return 1.0 - Math::exp (-F);
    }

    using Pair = InlineMath::Pair;

    /** curveAt on both lanes, each lane bit for bit the scalar result. */
    template <typename Math = InlineMath>
    static Pair curveAt (Pair d, Pair expOfMinusD, double B) noexcept
    {
        constexpr double nearKnee = 1.0 / 1024.0;
        Pair F = d / (1.0 - expOfMinusD) + B;
        for (int lane = 0; lane < 2; ++lane)
            if (! (std::abs (d[lane]) >= nearKnee))
                F[lane] = d[lane] == 0.0 ? B + 1.0 : d[lane] / -std::expm1 (-d[lane]) + B;
        return 1.0 - Math::exp (-F);
    }

    template <typename Math = InlineMath>
    static Pair outputCurve (Pair u, double k, double B) noexcept
    {
        const Pair d = u - k;
        return curveAt<Math> (d, Math::exp (-d), B);
    }

    template <typename Math = InlineMath>
    static double outputCurve (double u, double k, double B) noexcept
    {
        const double d = u - k;
        return curveAt<Math> (d, Math::exp (-d), B);
    }

    /** B for the knee constant k, with the exponential the curve itself uses, so
        that F(0) = -k / (1 - exp(k)) + B is exactly 0 and silence stays exact. */
    template <typename Math = InlineMath>
    static double curveOffset (double k) noexcept { return k / (1.0 - Math::exp (k)); }

    /** Runs a block through the loop; curve(c) is the stage's transfer curve,
        given both channels' loop inputs as one pair. */
    template <typename Sample, typename Curve>
    void processStereo (Sample* left, Sample* right, int numSamples, double inputGain, Curve&& curve) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const Pair y = curve (Pair { (static_cast<double> (left[i]) - 0.5 * feedbackLeft) * inputGain,
                                         (static_cast<double> (right[i]) - 0.5 * feedbackRight) * inputGain });
            double l = y[0];
            double r = y[1];
            feedbackLeft = l;
            feedbackRight = r;
            feedbackLowPass.processStereoSample (feedbackLeft, feedbackRight);
            outputHighPass.processStereoSample (l, r);
            volume.processStereoSample (l, r);
            left[i] = static_cast<Sample> (2.0 * l);
            right[i] = static_cast<Sample> (2.0 * r);
        }
    }

    template <typename Sample, typename Curve>
    void processMono (Sample* samples, int numSamples, double inputGain, Curve&& curve) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            double y = curve ((static_cast<double> (samples[i]) - 0.5 * feedbackLeft) * inputGain);
            feedbackLeft = y;
            feedbackLowPass.processMonoSample (feedbackLeft);
            outputHighPass.processMonoSample (y);
            volume.processMonoSample (y);
            samples[i] = static_cast<Sample> (2.0 * y);
        }
    }

private:
    double feedbackLeft = 0.0;
    double feedbackRight = 0.0;
    HalvorinLowPass feedbackLowPass;
    HalvorinHighPass outputHighPass;
    SmoothVolume volume;
};

} // namespace halvorin
