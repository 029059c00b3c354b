#pragma once

#include "AnalogPrototype.h"
#include "RateBand.h"
#include "SZBase.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace halvorin
{

enum class FilterStructure
{
    directFormOne,          // x and y histories; results are flushed next to 1e-20
    transposedDirectFormTwo // order state values, no flushing
};

enum class CoefficientRamp
{
    none,                   // a new design applies from the next sample
    additiveSteps,          // each sample adds a fixed step to every coefficient
    startPlusCountTimesStep // each sample recomputes start + count x step, so no error accumulates
};

/** The shared implementation of the SZBase variants: bilinear design, coefficient
    ramp and difference equation for one order and structure.

    The first design after initialise takes effect on the very next sample; every
    later design glides from the running coefficients to the new ones over the
    coefficient-ramp length of the rate band, which keeps knob moves free of zipper
    noise without redesigning per sample. A design that arrives mid-ramp starts a
    fresh ramp from wherever the coefficients are.

    Until the first design every coefficient is 0, so the filter outputs silence.
    clear zeroes the histories and initialise returns to that silent, pending
    state in every variant (reset does both), so an owner that forwards clear and
    initialise resets the sixth-order filter as fully as the others. */
template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
class SZFilter : public SZBase
{
public:
    static constexpr int order = Order;
    static constexpr bool ramps = Ramp != CoefficientRamp::none;

    /** a[0] is the normalised 1 and never used by the difference equation. */
    struct Coefficients
    {
        std::array<double, Order + 1> a {};
        std::array<double, Order + 1> b {};
    };

    SZFilter() noexcept
    {
        SZFilter::clear();
        SZFilter::initialise();
    }

    void setSampleRate (float newSampleRateHz) override
    {
        sampleRateHz = newSampleRateHz;
        if constexpr (ramps)
        {
            running.rampSamples = coefficientRampSamples (newSampleRateHz);
            rampSamplesAsDouble = static_cast<double> (running.rampSamples);
        }
    }

    void clear() override
    {
        running.left = {};
        running.right = {};
    }

    void initialise() override
    {
        running.current = silentCoefficients();
        running.step = {};
        running.start = running.current;
        running.rampCount = 0;
        target = running.current;
        firstDesignPending = true;
    }

    void setAnalogPrototype (const double* denominator, const double* numerator) override;

    void setAnalogPrototype (const AnalogPrototype<Order>& prototype)
    {
        setAnalogPrototype (prototype.denominator.data(), prototype.numerator.data());
    }

    void processStereoSample (double& left, double& right) override { running.processStereo (left, right); }
    void processMonoSample (double& sample) override { running.processMono (sample); }

    /** Block loops, in place and without virtual calls; the amp assemblies run
        their tone stacks through these. Float buffers are widened per sample and
        the history keeps the double output. They flush denormals while they run
        (ScopedDenormalFlush), which the transposed structure needs in silence;
        per-sample callers get no flush. Direct form I leaves out the per-sample
        flush next to 1e-20; both structures clear history values below 1e-30 at
        the end of each block. Results differ from the per-sample path by far less
        than 1e-20 of full scale. */
    void processStereoBlock (double* left, double* right, int numSamples) noexcept;
    void processMonoBlock (double* samples, int numSamples) noexcept;
    void processStereoBlock (float* left, float* right, int numSamples) noexcept;
    void processMonoBlock (float* samples, int numSamples) noexcept;

    const Coefficients& getCoefficients() const noexcept { return running.current; }
    const Coefficients& getTargetCoefficients() const noexcept { return target; }
    int getRampSamples() const noexcept { return running.rampSamples; }
    bool isRamping() const noexcept { return ramps && running.rampCount < running.rampSamples; }

private:
    struct DirectFormOneHistory
    {
        std::array<double, Order> x {}; // x[n-1] ... x[n-Order]
        std::array<double, Order> y {}; // y[n-1] ... y[n-Order]
    };

    struct TransposedHistory
    {
        std::array<double, Order> s {}; // s1 ... sOrder
    };

    using History = std::conditional_t<Structure == FilterStructure::directFormOne, DirectFormOneHistory, TransposedHistory>;

    /** Both channels' histories side by side, for the stereo block loop. */
    using Pair = double __attribute__ ((vector_size (16)));

    struct DirectFormOnePairHistory
    {
        std::array<Pair, Order> x {};
        std::array<Pair, Order> y {};

        DirectFormOnePairHistory (const DirectFormOneHistory& l, const DirectFormOneHistory& r) noexcept
        {
            for (size_t k = 0; k < Order; ++k)
            {
                x[k] = Pair { l.x[k], r.x[k] };
                y[k] = Pair { l.y[k], r.y[k] };
            }
        }

        void storeInto (DirectFormOneHistory& l, DirectFormOneHistory& r) const noexcept
        {
            for (size_t k = 0; k < Order; ++k)
            {
                l.x[k] = x[k][0];
                r.x[k] = x[k][1];
                l.y[k] = y[k][0];
                r.y[k] = y[k][1];
            }
        }
    };

    struct TransposedPairHistory
    {
        std::array<Pair, Order> s {};

        TransposedPairHistory (const TransposedHistory& l, const TransposedHistory& r) noexcept
        {
            for (size_t k = 0; k < Order; ++k)
                s[k] = Pair { l.s[k], r.s[k] };
        }

        void storeInto (TransposedHistory& l, TransposedHistory& r) const noexcept
        {
            for (size_t k = 0; k < Order; ++k)
            {
                l.s[k] = s[k][0];
                r.s[k] = s[k][1];
            }
        }
    };

    using PairHistory = std::conditional_t<Structure == FilterStructure::directFormOne, DirectFormOnePairHistory, TransposedPairHistory>;

    /** Everything the per-sample path reads and writes. Block loops work on a local
        copy, so the compiler can keep it in registers: host buffers might otherwise
        alias the members. */
    struct Running
    {
        Coefficients current;
        Coefficients step;
        Coefficients start;
        std::int16_t rampCount = 0;
        int rampSamples = defaultCoefficientRampSamples;
        History left;
        History right;

        void advanceRamp() noexcept
        {
            if constexpr (Ramp == CoefficientRamp::additiveSteps)
            {
                if (rampCount < rampSamples)
                {
                    ++rampCount;
                    for (int k = 1; k <= Order; ++k)
                        current.a[k] += step.a[k];
                    for (int k = 0; k <= Order; ++k)
                        current.b[k] += step.b[k];
                }
            }
            else if constexpr (Ramp == CoefficientRamp::startPlusCountTimesStep)
            {
                if (rampCount < rampSamples)
                {
                    ++rampCount;
                    const double count = static_cast<double> (rampCount);
                    for (int k = 1; k <= Order; ++k)
                        current.a[k] = start.a[k] + count * step.a[k];
                    for (int k = 0; k <= Order; ++k)
                        current.b[k] = start.b[k] + count * step.b[k];
                }
            }
        }

        double filter (History& history, double x) const noexcept { return filterValue<true> (history, x); }

        /** One step of the filter on one value, or on a pair of them with their
            histories side by side. The block loops leave the direct-form-I flush
            out of the step (flushEachResult false): it sits in the feedback chain
            and would make every sample wait on two more additions. They run with
            denormals flushed instead and clear the tiny history once per block
            (flushTinyHistory). */
        template <bool flushEachResult, typename Value, typename AnyHistory>
        Value filterValue (AnyHistory& history, Value x) const noexcept
        {
            const auto& a = current.a;
            const auto& b = current.b;

            if constexpr (Structure == FilterStructure::directFormOne)
            {
                // The newest output enters the sum last: the feedback of one sample
                // into the next then waits on one product and one difference, not
                // on the whole sum.
                Value y = b[0] * x;
                for (int k = 1; k <= Order; ++k)
                    y += b[k] * history.x[k - 1];
                for (int k = Order; k >= 1; --k)
                    y -= a[k] * history.y[k - 1];

                // Results too small to sit next to 1e-20 become exact zeros, which
                // keeps denormals out of the history when the input falls silent.
                if constexpr (flushEachResult)
                    y = (y - denormalGuard) + denormalGuard;

                for (int k = Order - 1; k > 0; --k)
                {
                    history.x[k] = history.x[k - 1];
                    history.y[k] = history.y[k - 1];
                }
                history.x[0] = x;
                history.y[0] = y;
                return y;
            }
            else
            {
                auto& s = history.s;
                const Value y = b[0] * x + s[0];
                for (int k = 1; k < Order; ++k)
                    s[k - 1] = b[k] * x + s[k] - a[k] * y;
                s[Order - 1] = b[Order] * x - a[Order] * y;
                return y;
            }
        }

        void processStereo (double& leftSample, double& rightSample) noexcept
        {
            advanceRamp();
            leftSample = filter (left, leftSample);
            rightSample = filter (right, rightSample);
        }

        /** The block step on both channels at once, left in lane 0, right in
            lane 1: the same operations in the same order, so each lane is bit for
            bit the mono block step. */
        Pair filterPair (PairHistory& history, Pair x) const noexcept { return filterValue<false> (history, x); }

        void processMono (double& sample) noexcept
        {
            advanceRamp();
            sample = filter (left, sample);
        }

        /** Run once at the end of every block: history values smaller than
            tinyHistory become exact zeros, so a filter left in silence ends with
            a history of zeros and outputs exact zeros from then on. For direct
            form I this stands in for the per-sample flush; the transposed
            structure would otherwise ring on near 1e-300 for good, where the
            denormal flush catches some of its state values and not others.
            Larger values are left untouched. */
        void flushTinyHistory() noexcept
        {
            auto flush = [] (double& value) { value = std::abs (value) < tinyHistory ? 0.0 : value; };
            for (auto* history : { &left, &right })
            {
                if constexpr (Structure == FilterStructure::directFormOne)
                    for (auto& y : history->y)
                        flush (y);
                else
                    for (auto& s : history->s)
                        flush (s);
            }
        }
    };

    static constexpr double denormalGuard = 1e-20;

    /** 600 dB below full scale; the per-sample flush keeps values down to 1e-36. */
    static constexpr double tinyHistory = 1e-30;

    static Coefficients silentCoefficients() noexcept
    {
        Coefficients silent;
        silent.a[0] = 1.0;
        return silent;
    }

    template <typename Sample>
    void runStereo (Sample* left, Sample* right, int numSamples) noexcept;
    template <typename Sample>
    void runMono (Sample* samples, int numSamples) noexcept;

    /** The direct-form-I block step while the coefficients rest, in two passes
        over short runs of samples: first the feed-forward sums, which do not
        depend on each other, then the feedback alone. The same operations in the
        same order as the block step, so the results are bit for bit the same;
        the feedback pass holds few values and keeps them all in registers. */
    template <typename Value, typename Load, typename Store>
    static void runRestingDirectFormOne (const Coefficients& coefficients, std::array<Value, Order>& x,
                                         std::array<Value, Order>& y, int numSamples, Load&& load, Store&& store) noexcept;

    Running running;
    Coefficients target;
    double rampSamplesAsDouble = static_cast<double> (defaultCoefficientRampSamples);
    bool firstDesignPending = true;
};

// Compiled once in SZFilter.cpp for the four variants.
extern template class SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::none>;
extern template class SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>;
extern template class SZFilter<4, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>;
extern template class SZFilter<6, FilterStructure::transposedDirectFormTwo, CoefficientRamp::startPlusCountTimesStep>;

} // namespace halvorin
