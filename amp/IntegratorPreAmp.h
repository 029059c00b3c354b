#pragma once

#include "FxModule.h"
#include "InlineMath.h"
#include "PreAmpDither.h"
#include "Random15.h"
#include "dsp/HalvorinGain1.h"

#include <algorithm>
#include <cmath>

namespace halvorin
{

/** What the two tanh preamps share: the gain circuit (parameter 0 is its gain
    position) into a tanh-saturated one-pole integrator, then a fixed output filter.

    The integrator s += (tanh(drive v) - tanh(c s)) k is, for small signals, an
    impulse-invariant one-pole low-pass at the derived stage's corner with a DC
    gain of 1/c; large signals saturate both the input and the feedback.

    The derived class supplies: dithered, inputScale, inputDrive,
    integratorCornerHz and outputScale. */
template <typename Derived, typename OutputFilter>
class IntegratorPreAmp : public FxModule<Derived>
{
public:
    static constexpr double inverseFeedbackScale = 9999.50002499875; // 1 / c
    static constexpr double feedbackScale = 1.00005e-4;              // c
    static constexpr double integratorOutputScale = 9.55e-5;          // d

    /** The integrator's rate k at a sample rate: (1 - exp(-2 pi fc / rate)) / c. */
    static double integratorRateFor (float sampleRateHz) noexcept
    {
        constexpr double twoPi = 6.283185307179586;
        return (1.0 - std::exp (-twoPi * Derived::integratorCornerHz / static_cast<double> (sampleRateHz))) * inverseFeedbackScale;
    }

    void setSampleRate (float newSampleRateHz) override
    {
        FxModule<Derived>::setSampleRate (newSampleRateHz);
        integratorRate = integratorRateFor (newSampleRateHz);
        gainCircuit.setSampleRate (newSampleRateHz);
        outputFilter.setSampleRate (newSampleRateHz);
        outputFilter.update();
    }

    void clear() override
    {
        leftChannel = {};
        rightChannel = {};
        gainCircuit.clear();
        outputFilter.clear();
    }

    void initialise() override
    {
        gainCircuit.initialise();
        outputFilter.initialise();
    }

    /** The output filter is fixed; redesigning it changes nothing, so one update serves both. */
    void update() override
    {
        outputFilter.update();
        gainCircuit.update();
    }

    void setParameter (int index, float value) override
    {
        if (index != 0)
            return;
        FxModule<Derived>::setParameter (index, value);
        gainCircuit.setGain (value);
    }

    double getIntegratorRate() const noexcept { return integratorRate; }

    /** Runs the two tanh on the C library instead of InlineMath: the reference
        the inline approximations are measured against. */
    void setLibraryMath (bool useLibrary) noexcept { libraryMath = useLibrary; }

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        if (libraryMath)
            runStereo<LibraryMath> (left, right, numSamples);
        else
            runStereo<InlineMath> (left, right, numSamples);
    }

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        if (libraryMath)
            runMono<LibraryMath> (samples, numSamples);
        else
            runMono<InlineMath> (samples, numSamples);
    }

    /** The mono path in parts, for an owner that runs the integrator's
        per-sample loop beside another stage's (AmpAssemblyOf): each chunk of
        up to chunkSamples goes monoFront, the integrator over it, monoBack.
        Run back to back they are exactly processMono. */
    static constexpr int chunkSamples = 64;

    /** The integrator's state taken out for a block, so that a loop keeps it
        in registers: one step per sample, then keepIntegrator. */
    template <typename Math>
    struct Integrator
    {
        double rate;     // c k
        double state;    // c s
        double feedback; // tanh(c s) of the previous sample

        /** One step on the scaled state u = c s: u' = u + c k (t - tanh(u)),
            written as (c k t + u) - c k tanh(u), so the next step waits on the
            tanh, one product and one difference; the output d s is (d / c) u. */
        [[gnu::always_inline]] double operator() (double v) noexcept { return integratorStep<Math> (v, state, feedback, rate); }
    };

    template <typename Math>
    Integrator<Math> takeIntegrator() const noexcept
    {
        return { feedbackScale * integratorRate, leftChannel.state, leftChannel.feedback };
    }

    template <typename Math>
    void keepIntegrator (const Integrator<Math>& integrator) noexcept
    {
        leftChannel = { integrator.state, integrator.feedback };
    }

    /** The dither for a block of numSamples (a stage without dither draws none). */
    static Random15 takeDither (int numSamples) noexcept { return Derived::dithered ? Random15::takeShared (numSamples) : Random15 (0u); }

    /** Input, dither, scale and the gain circuit: n samples into x. */
    template <typename Sample>
    void monoFront (const Sample* samples, double* x, int n, Random15& dither) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            x[i] = static_cast<double> (samples[i]);
            if constexpr (Derived::dithered)
                x[i] += static_cast<double> (preAmpDither (dither.next()));
            x[i] *= Derived::inputScale;
        }
        gainCircuit.processMonoBlock (x, n);
    }

    /** The output filter and scale: n samples of x (overwritten) into samples. */
    template <typename Sample>
    void monoBack (double* x, Sample* samples, int n) noexcept
    {
        outputFilter.processMonoBlock (x, n);
        for (int i = 0; i < n; ++i)
            samples[i] = static_cast<Sample> (x[i] * Derived::outputScale);
    }

    bool usesLibraryMath() const noexcept { return libraryMath; }

protected:
    explicit IntegratorPreAmp (const char* displayName) : FxModule<Derived> (displayName, 1)
    {
        IntegratorPreAmp::clear();
        IntegratorPreAmp::initialise();
    }

private:
    struct Channel
    {
        double state = 0.0;    // c s, the integrator's state scaled by the feedback scale
        double feedback = 0.0; // tanh(c s) of the previous sample
    };

    using Pair = InlineMath::Pair;

    /** The block runs in chunks through four passes: input and dither, the gain
        circuit's block loop, the integrator alone, the output filter's block loop.
        The integrator's per-sample feedback is the one long dependency chain;
        alone in its loop it no longer shares the machine with two filters called
        one sample at a time. Each pass does what the per-sample loop did, in the
        same order, so the results are the same. */
    template <typename Math, typename Sample>
    void runStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        // both channels' integrators side by side, one lane each
        Pair state { leftChannel.state, rightChannel.state };
        Pair feedback { leftChannel.feedback, rightChannel.feedback };
        const double rate = feedbackScale * integratorRate;
        auto noise = Derived::dithered ? Random15::takeShared (2 * numSamples) : Random15 (0u);
        double l[chunkSamples];
        double r[chunkSamples];
        for (int offset = 0; offset < numSamples; offset += chunkSamples)
        {
            const int n = std::min (chunkSamples, numSamples - offset);
            for (int i = 0; i < n; ++i)
            {
                l[i] = static_cast<double> (left[offset + i]);
                r[i] = static_cast<double> (right[offset + i]);
                if constexpr (Derived::dithered)
                {
                    l[i] += static_cast<double> (preAmpDither (noise.next()));
                    r[i] += static_cast<double> (preAmpDither (noise.next()));
                }
                l[i] *= Derived::inputScale;
                r[i] *= Derived::inputScale;
            }
            gainCircuit.processStereoBlock (l, r, n);
            for (int i = 0; i < n; ++i)
            {
                const Pair out = integratorStep<Math> (Pair { l[i], r[i] }, state, feedback, rate);
                l[i] = out[0];
                r[i] = out[1];
            }
            outputFilter.processStereoBlock (l, r, n);
            for (int i = 0; i < n; ++i)
            {
                left[offset + i] = static_cast<Sample> (l[i] * Derived::outputScale);
                right[offset + i] = static_cast<Sample> (r[i] * Derived::outputScale);
            }
        }
        leftChannel = { state[0], feedback[0] };
        rightChannel = { state[1], feedback[1] };
    }

    template <typename Math, typename Sample>
    void runMono (Sample* samples, int numSamples) noexcept
    {
        auto dither = takeDither (numSamples);
        auto integrator = takeIntegrator<Math>();
        double x[chunkSamples];
        for (int offset = 0; offset < numSamples; offset += chunkSamples)
        {
            const int n = std::min (chunkSamples, numSamples - offset);
            monoFront (samples + offset, x, n, dither);
            for (int i = 0; i < n; ++i)
                x[i] = integrator (x[i]);
            monoBack (x, samples + offset, n);
        }
        keepIntegrator (integrator);
    }

    /** The integrator's step (Integrator) on one value, or on both lanes of a pair. */
    template <typename Math, typename Value>
    [[gnu::always_inline]] static Value integratorStep (Value v, Value& state, Value& feedback, double rate) noexcept
    {
        const Value t = Math::tanh (Derived::inputDrive * v);
        state = (rate * t + state) - rate * feedback;
        feedback = Math::tanh (state);
        return outputPerScaledState * state;
    }

    static constexpr double outputPerScaledState = integratorOutputScale * inverseFeedbackScale; // d / c

    double integratorRate = integratorRateFor (44100.0f);
    bool libraryMath = false;
    Channel leftChannel;
    Channel rightChannel;
    HalvorinGain1 gainCircuit;
    OutputFilter outputFilter;
};

} // namespace halvorin
