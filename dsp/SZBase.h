#pragma once

#include "ModuleBase.h"

namespace halvorin
{

/** Root of the analog-prototype filters: a tone control is specified as an analog
    circuit, and its filter turns that circuit's transfer function into a digital
    filter at the current sample rate.

    A tone filter's update calls beginUpdate, computes the circuit's denominator
    and numerator polynomials in s from its knob positions and hands them to
    setAnalogPrototype. The variants (SZBase3s, SZBase3x, SZBase4x, SZBase6yTII)
    differ in order, filter structure and how they move to a new design. */
class SZBase : public ModuleBase
{
public:
    /** Hook run first by every tone filter's update; no variant needs it yet. */
    virtual void beginUpdate() {}

    /** Takes order + 1 denominator coefficients, then order + 1 numerator
        coefficients, in ascending powers of s, and designs the digital filter. */
    virtual void setAnalogPrototype (const double* denominator, const double* numerator) = 0;

protected:
    SZBase() = default;
};

} // namespace halvorin
