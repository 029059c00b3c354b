#pragma once

#include "DspBase.h"

namespace halvorin
{

/** A building block driven one sample at a time by its owner.
    The mono operation uses the left channel's history. */
class ModuleBase : public DspBase
{
public:
    using DspBase::DspBase;

    virtual void processStereoSample (double& left, double& right) = 0;
    virtual void processMonoSample (double& sample) = 0;
};

} // namespace halvorin
