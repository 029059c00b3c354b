#pragma once

#include <vector>

namespace halvorin::render
{

/** A few seconds of a plucked electric bass, as a DI box would deliver it: a
    fingerstyle line in E with a slide and a muted ghost note, peaking near -6 dBFS.
    Deterministic: the same rate always gives the same samples. */
std::vector<float> synthesiseBassPhrase (double sampleRateHz);

} // namespace halvorin::render
