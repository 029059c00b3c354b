#pragma once

#include "dsp/FxBase.h"

namespace halvorin
{

/** An FxBase whose four block operations (stereo or mono, double or float) all
    run one sample-type template of the derived class:
    processStereo<Sample>(left, right, n) and processMono<Sample>(samples, n).
    The arithmetic is written once and is identical for float and double buffers. */
template <typename Derived>
class FxModule : public FxBase
{
public:
    void processStereoBlock (double* left, double* right, int numSamples) final { self().processStereo (left, right, numSamples); }
    void processMonoBlock (double* samples, int numSamples) final { self().processMono (samples, numSamples); }
    void processStereoBlock (float* left, float* right, int numSamples) final { self().processStereo (left, right, numSamples); }
    void processMonoBlock (float* samples, int numSamples) final { self().processMono (samples, numSamples); }

protected:
    using FxBase::FxBase;

private:
    Derived& self() noexcept { return static_cast<Derived&> (*this); }
};

} // namespace halvorin
