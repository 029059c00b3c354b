/*
 * Turns an analog prototype into digital coefficients, glides between designs and runs the block
 * loops of each SZFilter variant. setAnalogPrototype designs through bilinearTransform, then
 * stores the result as the target and sets up a ramp toward it. runStereo and runMono work on a
 * local copy of the running state with denormals flushed, advance the ramp once per sample and
 * clear tiny history before writing the state back. The float and double entry points forward to
 * them, and the explicit instantiations at the end compile the four variants declared in the
 * header.
 */
#include "SZFilter.h"

#include "BilinearTransform.h"
#include "ScopedDenormalFlush.h"

namespace halvorin
{

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
void SZFilter<Order, Structure, Ramp>::setAnalogPrototype (const double* denominator, const double* numerator)
{
    Coefficients designed;
    // When bilinearTransform reports failure, the earlier design, target and any ramp in progress
    // stay exactly as they were.
    if (! bilinearTransform (Order, denominator, numerator, static_cast<double> (sampleRateHz), designed.a.data(),
                             designed.b.data()))
        return;

    target = designed;

    if constexpr (! ramps)
    {
        running.current = designed;
    }
    else
    {
        // The first design after initialise replaces the silent coefficients outright. The steps
        // below then come out as zero, so the ramp that follows leaves the coefficients unchanged.
        if (firstDesignPending)
        {
            running.current = target;
            firstDesignPending = false;
        }

        // Restarting the count here, even in the middle of a ramp, makes the new glide start from
        // whatever the coefficients are now.
        running.rampCount = 0;
        for (int k = 0; k <= Order; ++k)
        {
            // Example: with 64 ramp samples, a coefficient going from 0.5 to 0.7 moves by 0.2 / 64
            // = 0.003125 each sample.
            running.step.a[k] = (target.a[k] - running.current.a[k]) / rampSamplesAsDouble;
            running.step.b[k] = (target.b[k] - running.current.b[k]) / rampSamplesAsDouble;
        }
        // The startPlusCountTimesStep ramp recomputes start + count x step. At count ==
        // rampSamples this lands on the target, up to rounding.
        running.start = running.current;
    }
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
template <typename Value, typename Load, typename Store>
void SZFilter<Order, Structure, Ramp>::runRestingDirectFormOne (const Coefficients& coefficients,
                                                                std::array<Value, Order>& history_x,
                                                                std::array<Value, Order>& history_y, int numSamples,
                                                                Load&& load, Store&& store) noexcept
{
    // Runs are 64 samples long, so 150 samples are handled as runs of 64, 64 and 22.
    constexpr int run = 64;
    // local copies, which the buffers cannot alias, so they can live in registers
    const auto a = coefficients.a;
    const auto b = coefficients.b;
    auto x = history_x;
    auto y = history_y;
    // Sized for the history plus one run, so the feed-forward sum for the first samples of a run
    // can reach back into earlier input.
    Value input[Order + run]; // oldest first: the history, then this run's samples
    Value feedForward[run];

    for (int start = 0; start < numSamples; start += run)
    {
        const int n = numSamples - start < run ? numSamples - start : run;
        // x[0] is the newest past input and goes to input[Order - 1]. For order 3, input[0..2]
        // holds x[n-3], x[n-2], x[n-1].
        for (int k = 0; k < Order; ++k)
            input[Order - 1 - k] = x[static_cast<size_t> (k)];
        for (int i = 0; i < n; ++i)
            input[Order + i] = load (start + i);

        for (int i = 0; i < n; ++i)
        {
            Value sum = b[0] * input[Order + i];
            for (int k = 1; k <= Order; ++k)
                sum += b[static_cast<size_t> (k)] * input[Order + i - k];
            feedForward[i] = sum;
        }

        for (int i = 0; i < n; ++i)
        {
            Value out = feedForward[i];
            // Subtracting from the highest k down matches filterValue, which is what keeps the two
            // paths bit for bit equal.
            for (int k = Order; k >= 1; --k)
                out -= a[static_cast<size_t> (k)] * y[static_cast<size_t> (k - 1)];
            for (int k = Order - 1; k > 0; --k)
                y[static_cast<size_t> (k)] = y[static_cast<size_t> (k - 1)];
            y[0] = out;
            store (start + i, out);
        }

        // The last Order entries of input become the new history, newest first. When n < Order,
        // the older entries come from the previous history. Example for order 3 with n = 1: x
        // becomes input[3], input[2], input[1].
        for (int k = 0; k < Order; ++k)
            x[static_cast<size_t> (k)] = input[Order - 1 - k + n];
    }
    history_x = x;
    history_y = y;
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
template <typename Sample>
void SZFilter<Order, Structure, Ramp>::runStereo (Sample* left, Sample* right, int numSamples) noexcept
{
    // The transposed structure has no flush of its own; for direct form I this
    // costs at most two control-register writes per block.
    const ScopedDenormalFlush noDenormals;
    auto state = running;
    PairHistory history (state.left, state.right);
    for (int i = 0; i < numSamples; ++i)
    {
        // Each sample steps the ramp once, and both channels then use the same coefficients.
        state.advanceRamp();
        const Pair y = state.filterPair (history, Pair { static_cast<double> (left[i]), static_cast<double> (right[i]) });
        left[i] = static_cast<Sample> (y[0]);
        right[i] = static_cast<Sample> (y[1]);
    }
    history.storeInto (state.left, state.right);
    state.flushTinyHistory();
    running = state;
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
template <typename Sample>
void SZFilter<Order, Structure, Ramp>::runMono (Sample* samples, int numSamples) noexcept
{
    const ScopedDenormalFlush noDenormals;
    auto state = running;
    if constexpr (Structure == FilterStructure::directFormOne)
    {
        // The two-pass loop is used only while the coefficients are not moving, and for
        // CoefficientRamp::none it is always used. The transposed structure always takes the
        // per-sample loop below.
        if (! isRamping())
        {
            runRestingDirectFormOne (
                state.current, state.left.x, state.left.y, numSamples,
                [samples] (int i) { return static_cast<double> (samples[i]); },
                [samples] (int i, double y) { samples[i] = static_cast<Sample> (y); });
            // Setting this to zero skips the per-sample loop, since the resting loop has already
            // filtered every sample.
            numSamples = 0;
        }
    }
    for (int i = 0; i < numSamples; ++i)
    {
        state.advanceRamp();
        // The mono path filters through the left history only. The template keyword is needed
        // because the type of state depends on the template parameters.
        samples[i] = static_cast<Sample> (state.template filterValue<false> (state.left, static_cast<double> (samples[i])));
    }
    state.flushTinyHistory();
    running = state;
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
void SZFilter<Order, Structure, Ramp>::processStereoBlock (double* left, double* right, int numSamples) noexcept
{
    runStereo (left, right, numSamples);
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
void SZFilter<Order, Structure, Ramp>::processMonoBlock (double* samples, int numSamples) noexcept
{
    runMono (samples, numSamples);
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
void SZFilter<Order, Structure, Ramp>::processStereoBlock (float* left, float* right, int numSamples) noexcept
{
    runStereo (left, right, numSamples);
}

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
void SZFilter<Order, Structure, Ramp>::processMonoBlock (float* samples, int numSamples) noexcept
{
    runMono (samples, numSamples);
}

// These must match the extern declarations in SZFilter.h, or the other variants would be left
// without code to link against.
template class SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::none>;
template class SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>;
template class SZFilter<4, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>;
template class SZFilter<6, FilterStructure::transposedDirectFormTwo, CoefficientRamp::startPlusCountTimesStep>;

} // namespace halvorin
