#pragma once

#include "BiquadHighShelf.h"
#include "BiquadPeak.h"
#include "FxBlockOperations.h"
#include "OnOffCrossfade.h"

#include <array>

namespace halvorin
{

/** The seven-band graphic equaliser after the amp: six peaking bands (62.5 Hz to
    2 kHz, Q 1.414) and a high shelf at 4 kHz (Q 0.707), each +-15 dB, in series.

    Parameters: 0 on/off (on above 0), 1..7 the band gain positions from 62.5 Hz
    to the 4 kHz shelf (0.5 flat). While running, the owner moves one band with
    setParameter (k, value) followed by updateBand (k), which glides that band
    alone without touching any history; update re-applies everything and runs
    the on/off crossfade. */
class HalvorinGeq7Band6 final : public FxBlockOperations<HalvorinGeq7Band6>
{
public:
    static constexpr int numBands = 7;
    static constexpr int parameterCount = 1 + numBands;

    HalvorinGeq7Band6();

    void setSampleRate (float newSampleRateHz) override;
    void reset() override;
    void clear() override;
    void initialise() override;
    void update() override;

    /** Indices 0 to 7; any other index is ignored. */
    void setParameter (int index, float value) override;

    /** Glides band parameterIndex (1 to 7, as in setParameter) to its stored gain. */
    void updateBand (int parameterIndex);


    /** Band 0 is 62.5 Hz, band 6 the 4 kHz shelf. */
    const BiquadPeak& getBand (int bandIndex) const noexcept { return bandAt (bandIndex); }
    bool isActive() const noexcept { return crossfade.isActive(); }

private:
    static constexpr int numPeakBands = numBands - 1;
    static constexpr int initialFadeSamples = 220;

    BiquadPeak& bandAt (int bandIndex) noexcept;
    const BiquadPeak& bandAt (int bandIndex) const noexcept;

    template <typename Function>
    void forEachBand (Function&& function)
    {
        for (auto& peak : peaks)
            function (static_cast<BiquadPeak&> (peak));
        function (static_cast<BiquadPeak&> (shelf));
    }

    friend class FxBlockOperations<HalvorinGeq7Band6>;
    template <typename Sample>
    void runStereo (Sample* left, Sample* right, int numSamples) noexcept;
    template <typename Sample>
    void runMono (Sample* samples, int numSamples) noexcept;

    bool anyBandRamping() const noexcept;

    /** The seven bands as structure of arrays, for blocks in which no band ramps:
        the same arithmetic as the bands' own per-sample path, in the same order,
        with coefficients fixed for the block and both channels side by side. */
    struct RestingBands;

    /** The mono counterpart of RestingBands for blocks that neither ramp nor
        fade: bands 0 to 3 in lane 0 and bands 4 to 6 in lane 1, one sample
        behind, so a mono signal fills both lanes. Each lane does the bands' own
        arithmetic in the same order. */
    struct StaggeredMonoBands;

    OnOffCrossfade crossfade { initialFadeSamples };
    std::array<BiquadPeak, numPeakBands> peaks;
    BiquadHighShelf shelf;
    std::array<float, numBands> storedBandGains {};
};

// compiled once in HalvorinGeq7Band6.cpp, where the run templates are defined
extern template class FxBlockOperations<HalvorinGeq7Band6>;

} // namespace halvorin
