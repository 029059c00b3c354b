#include "HalvorinAFG1.h"

namespace halvorin
{

AnalogPrototype<3> HalvorinAFG1::analogPrototype() noexcept
{
    // the circuit's transfer function, ascending powers of s
    return {
        { 1.131e-06, 3.4614401469999994e-08, 1.3487105745920402e-10, 3.339511711866e-15 }, // denominator
        { 0.0, 1.577895327e-08, 3.970011882804002e-12, 4.64142901266e-16 },               // numerator
    };
}

void HalvorinAFG1::update()
{
    beginUpdate();
    setAnalogPrototype (analogPrototype());
}

} // namespace halvorin
