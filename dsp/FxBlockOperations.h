#pragma once

#include "FxBase.h"

namespace halvorin
{

/** Implements FxBase's four block operations with the module's own templates
    runStereo<Sample> (left, right, numSamples) and runMono<Sample> (samples,
    numSamples), so a module writes its per-sample work once for double and float
    buffers.

    A module derives from FxBlockOperations<itself> and befriends it; its header
    declares `extern template class FxBlockOperations<Module>;` and its source,
    where the run templates are defined, instantiates it. */
template <typename Module>
class FxBlockOperations : public FxBase
{
public:
    void processStereoBlock (double* left, double* right, int numSamples) override;
    void processMonoBlock (double* samples, int numSamples) override;
    void processStereoBlock (float* left, float* right, int numSamples) override;
    void processMonoBlock (float* samples, int numSamples) override;

protected:
    using FxBase::FxBase;

private:
    Module& self() noexcept { return static_cast<Module&> (*this); }
};

template <typename Module>
void FxBlockOperations<Module>::processStereoBlock (double* left, double* right, int numSamples)
{
    self().runStereo (left, right, numSamples);
}

template <typename Module>
void FxBlockOperations<Module>::processMonoBlock (double* samples, int numSamples)
{
    self().runMono (samples, numSamples);
}

template <typename Module>
void FxBlockOperations<Module>::processStereoBlock (float* left, float* right, int numSamples)
{
    self().runStereo (left, right, numSamples);
}

template <typename Module>
void FxBlockOperations<Module>::processMonoBlock (float* samples, int numSamples)
{
    self().runMono (samples, numSamples);
}

} // namespace halvorin
