#pragma once

#include "dsp/HalvorinHighPass.h"
#include "dsp/HalvorinLowPass.h"
#include "InlineMath.h"
#include "dsp/SmoothVolume.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

    /** d / (1 - exp(-d)), the curve's inner ratio, with its removable
        singularity at d = 0 filled in (limit 1).

        For |d| < kneeSeriesLimit it is d / 2 + sum B(2n) d^(2n) / (2n)! for
        n = 0..12 (B the Bernoulli numbers; the series of (d / 2) coth(d / 2)
        converges for |d| < 2 pi), summed in Estrin's scheme: a few rounds of
        products and sums with no exponential and no division, so the power amp's
        per-sample loop waits on one exponential instead of two and a division.
        The truncation error there is below 1e-16 relative and the rounding
        about 5 ulp, against the hundreds of ulp that 1 - exp(-d) loses to
        cancellation near d = 0. Beyond the limit, the plain form. The library
        form is d / -expm1(-d). */
    template <typename Math = InlineMath>
    static double kneeRatio (double d) noexcept
    {
        if constexpr (std::is_same_v<Math, LibraryMath>)
            return d == 0.0 ? 1.0 : d / -std::expm1 (-d);
        else
            return std::abs (d) < kneeSeriesLimit ? kneeSeries (d) : d / (1.0 - InlineMath::exp (-d));
    }

    /** kneeRatio on both lanes, each lane bit for bit the scalar result. */
    template <typename Math = InlineMath>
    [[gnu::always_inline]] static Pair kneeRatio (Pair d) noexcept
    {
        if constexpr (std::is_same_v<Math, LibraryMath>)
            return Pair { kneeRatio<LibraryMath> (d[0]), kneeRatio<LibraryMath> (d[1]) };
        else
        {
            const Pair series = kneeSeries (d);
            const bool seriesLeft = std::abs (d[0]) < kneeSeriesLimit;
            const bool seriesRight = std::abs (d[1]) < kneeSeriesLimit;
            if (seriesLeft && seriesRight)
                return series;
            const Pair plain = d / (1.0 - InlineMath::exp (-d));
            return Pair { seriesLeft ? series[0] : plain[0], seriesRight ? series[1] : plain[1] };
        }
    }

    /** h(u) for the knee constant k and B = kneeOffset(k). */
    template <typename Math = InlineMath, typename Value>
    [[gnu::always_inline]] static Value outputCurve (Value u, double k, double B) noexcept
    {
        return 1.0 - Math::exp (-(kneeRatio<Math> (u - k) + B));
    }

    /** B for the knee constant k, -kneeRatio(-k) with the same form the curve
        uses, so that F(0) is exactly 0 and silence stays exact. */
    template <typename Math = InlineMath>
    static double kneeOffset (double k) noexcept { return -kneeRatio<Math> (-k); }

    /** B for the knee constant k with the exponential the push-pull curve
        uses, so that its F(0) = -k / (1 - exp(k)) + B is exactly 0. */
    template <typename Math = InlineMath>
    static double curveOffset (double k) noexcept { return k / (1.0 - Math::exp (k)); }

    /** Runs a block through the loop; curve(c) is the stage's transfer curve,
        given both channels' loop inputs as one pair. Chunk by chunk, the
        feedback loop runs alone first (its per-sample chain is what the block
        waits on), then the output high-pass and the volume; the same steps in
        the same order as one loop would take. */
    template <typename Sample, typename Curve>
    void processStereo (Sample* left, Sample* right, int numSamples, double inputGain, Curve&& curve) noexcept
    {
        double l[chunkSamples];
        double r[chunkSamples];
        for (int offset = 0; offset < numSamples; offset += chunkSamples)
        {
            const int n = std::min (chunkSamples, numSamples - offset);
            for (int i = 0; i < n; ++i)
            {
                const Pair y = curve (Pair { (static_cast<double> (left[offset + i]) - 0.5 * feedbackLeft) * inputGain,
                                             (static_cast<double> (right[offset + i]) - 0.5 * feedbackRight) * inputGain });
                l[i] = y[0];
                r[i] = y[1];
                feedbackLeft = y[0];
                feedbackRight = y[1];
                feedbackLowPass.processStereoSample (feedbackLeft, feedbackRight);
            }
            for (int i = 0; i < n; ++i)
            {
                outputHighPass.processStereoSample (l[i], r[i]);
                volume.processStereoSample (l[i], r[i]);
                left[offset + i] = static_cast<Sample> (2.0 * l[i]);
                right[offset + i] = static_cast<Sample> (2.0 * r[i]);
            }
        }
    }

    template <typename Sample, typename Curve>
    void processMono (Sample* samples, int numSamples, double inputGain, Curve&& curve) noexcept
    {
        double x[chunkSamples];
        for (int offset = 0; offset < numSamples; offset += chunkSamples)
        {
            const int n = std::min (chunkSamples, numSamples - offset);
            for (int i = 0; i < n; ++i)
            {
                x[i] = curve ((static_cast<double> (samples[offset + i]) - 0.5 * feedbackLeft) * inputGain);
                feedbackLeft = x[i];
                feedbackLowPass.processMonoSample (feedbackLeft);
            }
            for (int i = 0; i < n; ++i)
            {
                outputHighPass.processMonoSample (x[i]);
                volume.processMonoSample (x[i]);
                samples[offset + i] = static_cast<Sample> (2.0 * x[i]);
            }
        }
    }

private:
    static constexpr int chunkSamples = 64;
    static constexpr double kneeSeriesLimit = 1.5;

    template <typename Value>
    [[gnu::always_inline]] static Value kneeSeries (Value d) noexcept
    {
        // B(2n) / (2n)! for n = 0..12
        constexpr double c0 = 1.0, c1 = 8.333333333333333e-02, c2 = -1.388888888888889e-03,
                         c3 = 3.306878306878307e-05, c4 = -8.267195767195768e-07, c5 = 2.08767569878681e-08,
                         c6 = -5.284190138687493e-10, c7 = 1.3382536530684679e-11, c8 = -3.3896802963225827e-13,
                         c9 = 8.586062056277845e-15, c10 = -2.174868698558062e-16, c11 = 5.5090028283602295e-18,
                         c12 = -1.3954464685812522e-19;
        const Value z = d * d;
        const Value z2 = z * z;
        const Value z4 = z2 * z2;
        const Value z8 = z4 * z4;
        const Value low = (c0 + c1 * z) + (c2 + c3 * z) * z2 + ((c4 + c5 * z) + (c6 + c7 * z) * z2) * z4;
        const Value high = (c8 + c9 * z) + (c10 + c11 * z) * z2 + c12 * z4;
        return d * 0.5 + (low + high * z8);
    }

    double feedbackLeft = 0.0;
    double feedbackRight = 0.0;
    HalvorinLowPass feedbackLowPass;
    HalvorinHighPass outputHighPass;
    SmoothVolume volume;
};

} // namespace halvorin
