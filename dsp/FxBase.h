#pragma once

#include "DspBase.h"

#include <memory>

namespace halvorin
{

/** A self-contained effect: an indexed parameter array in the module's own units
    and in-place block processing over whole buffers.

    setParameter stores the value and applies it to the working fields; it never
    recomputes coefficients: the owner calls update afterwards, before the next
    sample is processed. */
class FxBase : public DspBase
{
public:
    /** Stores the value at the index; the index is the caller's responsibility. */
    virtual void setParameter (int index, float value)
    {
        if (parameters != nullptr)
            parameters[index] = value;
    }

    virtual float getParameter (int index) const
    {
        return parameters != nullptr ? parameters[index] : 0.0f;
    }

    virtual float* getParameters() { return parameters.get(); }

    virtual void processStereoBlock (double* left, double* right, int numSamples) = 0;
    virtual void processMonoBlock (double* samples, int numSamples) = 0;
    virtual void processStereoBlock (float* left, float* right, int numSamples) = 0;
    virtual void processMonoBlock (float* samples, int numSamples) = 0;

    int getNumParameters() const noexcept { return numParameters; }

protected:
    FxBase (const char* displayName, int parameterCount)
        : DspBase (displayName),
          numParameters (parameterCount),
          parameters (parameterCount > 0 ? std::make_unique<float[]> (static_cast<size_t> (parameterCount)) : nullptr)
    {
    }

private:
    int numParameters = 0;
    std::unique_ptr<float[]> parameters;
};

} // namespace halvorin
