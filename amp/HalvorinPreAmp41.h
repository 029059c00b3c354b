#pragma once

#include "FxModule.h"
#include "TriodeCircuit.h"

namespace halvorin
{

/** The fixed-gain triode stage at the head of the "Drive" preamp: input x 5 into
    the triode, output x -0.01 (the stage inverts). Its parameter is stored but
    has no effect; the gain of that amp lives in the following stage. */
class HalvorinPreAmp41 final : public FxModule<HalvorinPreAmp41>
{
public:
    static constexpr double inputScale = 5.0;
    static constexpr double outputScale = -0.01;

    HalvorinPreAmp41();

    void setSampleRate (float newSampleRateHz) override;
    void clear() override;
    void setParameter (int index, float value) override;

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        triode.processStereo (left, right, numSamples, outputScale, [] (double& l, double& r) {
            l *= inputScale;
            r *= inputScale;
        });
    }

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        triode.processMono (samples, numSamples, outputScale, [] (double& x) { x *= inputScale; });
    }

    /** Runs the triode's transcendental functions on the C library: the
        reference the inline forms are measured against. */
    void setLibraryMath (bool useLibrary) noexcept { triode.setLibraryMath (useLibrary); }

private:
    TriodeCircuit triode;
};

} // namespace halvorin
