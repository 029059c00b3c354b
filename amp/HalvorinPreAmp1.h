#pragma once

#include "FxModule.h"
#include "TriodeCircuit.h"
#include "dsp/SmoothVolume.h"

namespace halvorin
{

/** The "Valve" preamp: input x 3.125 through a smoothed linear gain (parameter 0,
    the amp's gain knob) into the triode, output x -0.0268 (the stage inverts). */
class HalvorinPreAmp1 final : public FxModule<HalvorinPreAmp1>
{
public:
    static constexpr double inputScale = 3.125;
    static constexpr double outputScale = -0.0268;

    HalvorinPreAmp1();

    void setSampleRate (float newSampleRateHz) override;
    void clear() override;
    void initialise() override;
    void update() override;
    void setParameter (int index, float value) override;

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        triode.processStereo (left, right, numSamples, outputScale, [this] (double& l, double& r) {
            l *= inputScale;
            r *= inputScale;
            gain.processStereoSample (l, r);
        });
    }

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        triode.processMono (samples, numSamples, outputScale, [this] (double& x) {
            x *= inputScale;
            gain.processMonoSample (x);
        });
    }

    /** Runs the triode's transcendental functions on the C library: the
        reference the inline forms are measured against. */
    void setLibraryMath (bool useLibrary) noexcept { triode.setLibraryMath (useLibrary); }

private:
    TriodeCircuit triode;
    SmoothVolume gain;
};

} // namespace halvorin
