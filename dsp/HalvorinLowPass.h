#pragma once

#include "TrapezoidalOnePole.h"

namespace halvorin
{

/** One-pole low-pass (the power amp's feedback filter). */
class HalvorinLowPass final : public TrapezoidalOnePole
{
public:
    void processStereoSample (double& left, double& right) override
    {
        left = lowPassStep (left, leftState);
        right = lowPassStep (right, rightState);
    }

    void processMonoSample (double& sample) override { sample = lowPassStep (sample, leftState); }
};

} // namespace halvorin
