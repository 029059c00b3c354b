#pragma once

#include "dsp/FxBase.h"

#include <array>

namespace halvorin
{

/** What the processor sees of every amp model: 13 parameters in one layout, so
    the three assemblies are driven alike.

    Preparation: setSampleRate, reset, all 13 values through setParameter, update.
    While running, a changed value is written with setParameter and followed by
    updateParameter(index) alone, which updates only the member it feeds: a full
    update would restart the compressor's detector and every tone ramp. */
class AmpAssembly : public FxBase
{
public:
    /** Parameter indices and the plug-in parameters that feed them. */
    enum ParameterIndex : int
    {
        gain = 0,              // ampGain: the preamp's gain
        compressorOn,          // ampCompOn: compressor switch (0 or 1)
        compressorAmount,      // ampComp: compressor threshold, +6 dB at 0 down to -30 dB at 1
        contour,               // ampContour
        lowBoostOn,            // ampLowBoostOn (0 or 1)
        low,                   // ampLow
        midLowFrequency,       // ampMidLowFreq
        midLow,                // ampMidLow
        midHighFrequency,      // ampMidHighFreq
        midHigh,               // ampMidHigh
        highBoostOn,           // ampHighBoostOn (0 or 1)
        high,                  // ampHigh
        volume,                // ampVol: the power amp's master volume
        numParameters
    };

    /** The compressor threshold for an ampComp position: 10^((6.021 - 36.021 x) / 20),
        evaluated in single precision as the reference does, about 2.0 at 0 and
        0.0316 at 1. */
    static float compressorThresholdFor (float position) noexcept;

    /** Stores the value (parameter array and working copy) and hands it to its
        member; nothing is recomputed until update or updateParameter. Indices
        outside 0..12 are ignored. */
    void setParameter (int index, float value) final;

    /** The running update for one changed value: the update of the member that
        value feeds, and nothing else. The threshold (compressorAmount) only starts
        the compressor's threshold glide. Values that share a member (the two boost
        switches, low and high, each frequency with its level) share one update:
        after writing both, one call with either index suffices. */
    virtual void updateParameter (int index) = 0;

    float getWorkingValue (int index) const noexcept { return workingValues[static_cast<size_t> (index)]; }

    /** Runs every member's transcendental functions on the C library instead of
        their inline forms (InlineMath): the reference those forms are tested
        against, whole chain against whole chain. Off in every instance by default. */
    virtual void setLibraryMath (bool useLibrary) noexcept = 0;

protected:
    explicit AmpAssembly (const char* displayName) : FxBase (displayName, numParameters) {}

    /** Writes a stored value into the member it feeds. */
    virtual void routeParameter (int index, float value) = 0;

private:
    std::array<float, numParameters> workingValues {};
};

} // namespace halvorin
