#include "SZFilter.h"

#include "BilinearTransform.h"
#include "ScopedDenormalFlush.h"

namespace halvorin
{

template <int Order, FilterStructure Structure, CoefficientRamp Ramp>
void SZFilter<Order, Structure, Ramp>::setAnalogPrototype (const double* denominator, const double* numerator)
{
    Coefficients designed;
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
        if (firstDesignPending)
        {
            running.current = target;
            firstDesignPending = false;
        }

        running.rampCount = 0;
        for (int k = 0; k <= Order; ++k)
        {
            running.step.a[k] = (target.a[k] - running.current.a[k]) / rampSamplesAsDouble;
            running.step.b[k] = (target.b[k] - running.current.b[k]) / rampSamplesAsDouble;
        }
        running.start = running.current;
    }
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
    for (int i = 0; i < numSamples; ++i)
    {
        state.advanceRamp();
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

template class SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::none>;
template class SZFilter<3, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>;
template class SZFilter<4, FilterStructure::directFormOne, CoefficientRamp::additiveSteps>;
template class SZFilter<6, FilterStructure::transposedDirectFormTwo, CoefficientRamp::startPlusCountTimesStep>;

} // namespace halvorin
