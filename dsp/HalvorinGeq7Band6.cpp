#include "HalvorinGeq7Band6.h"

#include "ScopedDenormalFlush.h"

namespace halvorin
{

namespace
{
    constexpr float bandFrequenciesHz[] = { 62.5f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f };
    constexpr float peakQ = 1.414f;
    constexpr float shelfQ = 0.707f;

    using LanePair = double __attribute__ ((vector_size (16)));
} // namespace

/** Bands in series on a pair of values, each band's coefficients and histories
    side by side with the others'; each lane as BiquadPeak::filter computes it.
    The coefficients are shared by both lanes or give each lane its own. */
template <typename Coefficient, size_t numColumns>
struct GraphicEqualiserBandColumns
{
    using Pair = LanePair;

    std::array<Coefficient, numColumns> b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    std::array<Pair, numColumns> x1 {}, x2 {}, y1 {}, y2 {};

    Pair process (Pair x) noexcept
    {
        for (size_t k = 0; k < numColumns; ++k)
        {
            const Pair fromHistory = b1[k] * x1[k] + b2[k] * x2[k] - a1[k] * y1[k] - a2[k] * y2[k];
            const Pair y = fromHistory + b0[k] * x;
            x2[k] = x1[k];
            x1[k] = x;
            y2[k] = y1[k];
            y1[k] = y;
            x = y;
        }
        return x;
    }
};

HalvorinGeq7Band6::HalvorinGeq7Band6() : FxBlockOperations ("Halvorin Geq 7 Band 6", parameterCount)
{
    HalvorinGeq7Band6::clear();
    HalvorinGeq7Band6::initialise();
    crossfade.restart();
}

BiquadPeak& HalvorinGeq7Band6::bandAt (int bandIndex) noexcept
{
    return bandIndex < numPeakBands ? peaks[static_cast<size_t> (bandIndex)] : shelf;
}

const BiquadPeak& HalvorinGeq7Band6::bandAt (int bandIndex) const noexcept
{
    return bandIndex < numPeakBands ? peaks[static_cast<size_t> (bandIndex)] : shelf;
}

void HalvorinGeq7Band6::setSampleRate (float newSampleRateHz)
{
    sampleRateHz = newSampleRateHz;
    forEachBand ([newSampleRateHz] (BiquadPeak& band) { band.setSampleRate (newSampleRateHz); });
    crossfade.setSampleRate (newSampleRateHz);
}

void HalvorinGeq7Band6::reset()
{
    clear();
    initialise();
    crossfade.restart();
}

void HalvorinGeq7Band6::clear()
{
    forEachBand ([] (BiquadPeak& band) { band.clear(); });
}

void HalvorinGeq7Band6::initialise()
{
    forEachBand ([] (BiquadPeak& band) { band.initialise(); });
    for (int i = 0; i < numBands; ++i)
    {
        bandAt (i).setBandQ (i < numPeakBands ? peakQ : shelfQ);
        bandAt (i).setBandFrequency (bandFrequenciesHz[i]);
    }
}

void HalvorinGeq7Band6::update()
{
    if (crossfade.update())
    {
        // switching on starts from clean bands at the stored gains
        for (int i = 0; i < numBands; ++i)
            bandAt (i).setBandGain (storedBandGains[static_cast<size_t> (i)]);
        initialise();
        clear();
        forEachBand ([] (BiquadPeak& band) { band.update(); });
    }

    // targets unchanged after the switch-on work: an empty ramp
    forEachBand ([] (BiquadPeak& band) { band.update(); });
}

void HalvorinGeq7Band6::setParameter (int index, float value)
{
    if (index < 0 || index >= parameterCount)
        return;

    FxBase::setParameter (index, value);
    if (index == 0)
    {
        crossfade.setSwitch (value);
        return;
    }

    storedBandGains[static_cast<size_t> (index - 1)] = value;
    bandAt (index - 1).setBandGain (value);
}

void HalvorinGeq7Band6::updateBand (int parameterIndex)
{
    if (parameterIndex >= 1 && parameterIndex <= numBands)
        bandAt (parameterIndex - 1).update();
}

bool HalvorinGeq7Band6::anyBandRamping() const noexcept
{
    for (int i = 0; i < numBands; ++i)
        if (bandAt (i).isRamping())
            return true;
    return false;
}

// one lane per channel: left, right
struct HalvorinGeq7Band6::RestingBands : GraphicEqualiserBandColumns<double, numBands>
{

    explicit RestingBands (HalvorinGeq7Band6& eq) noexcept
    {
        for (int i = 0; i < numBands; ++i)
        {
            const auto& band = eq.bandAt (i);
            const auto k = static_cast<size_t> (i);
            b0[k] = band.current.b0;
            b1[k] = band.current.b1;
            b2[k] = band.current.b2;
            a1[k] = band.current.a1;
            a2[k] = band.current.a2;
            x1[k] = Pair { band.leftHistory.x1, band.rightHistory.x1 };
            x2[k] = Pair { band.leftHistory.x2, band.rightHistory.x2 };
            y1[k] = Pair { band.leftHistory.y1, band.rightHistory.y1 };
            y2[k] = Pair { band.leftHistory.y2, band.rightHistory.y2 };
        }
    }

    void storeInto (HalvorinGeq7Band6& eq, bool withRight) const noexcept
    {
        for (int i = 0; i < numBands; ++i)
        {
            auto& band = eq.bandAt (i);
            const auto k = static_cast<size_t> (i);
            band.leftHistory = { x1[k][0], x2[k][0], y1[k][0], y2[k][0] };
            if (withRight)
                band.rightHistory = { x1[k][1], x2[k][1], y1[k][1], y2[k][1] };
        }
    }
};

// Lane 0 takes a new sample through bands 0 to 3 (stages 0 to 3), lane 1 the
// band-3 output of an earlier sample through bands 4 to 6. The last stage's
// lane 1 has no band: b0 = 1 and the rest 0 pass the sample through.
struct HalvorinGeq7Band6::StaggeredMonoBands : GraphicEqualiserBandColumns<LanePair, 4>
{
    static constexpr int numStages = 4;
    static constexpr int laneOffset = numStages; // lane 1 of stage s runs band s + 4
    static constexpr int lag = 3;

    explicit StaggeredMonoBands (const HalvorinGeq7Band6& eq) noexcept
    {
        for (int stage = 0; stage < numStages; ++stage)
            for (int lane = 0; lane < 2; ++lane)
            {
                const int band = stage + lane * laneOffset;
                const auto k = static_cast<size_t> (stage);
                if (band >= numBands)
                {
                    b0[k][lane] = 1.0;
                    continue;
                }
                const auto& b = eq.bandAt (band);
                b0[k][lane] = b.current.b0;
                b1[k][lane] = b.current.b1;
                b2[k][lane] = b.current.b2;
                a1[k][lane] = b.current.a1;
                a2[k][lane] = b.current.a2;
                x1[k][lane] = b.leftHistory.x1;
                x2[k][lane] = b.leftHistory.x2;
                y1[k][lane] = b.leftHistory.y1;
                y2[k][lane] = b.leftHistory.y2;
            }
    }

    void storeInto (HalvorinGeq7Band6& eq) const noexcept
    {
        for (int band = 0; band < numBands; ++band)
        {
            const auto k = static_cast<size_t> (band % laneOffset);
            const int lane = band / laneOffset;
            eq.bandAt (band).leftHistory = { x1[k][lane], x2[k][lane], y1[k][lane], y2[k][lane] };
        }
    }


    /** Runs body, then puts back the histories of one lane: the first and the
        last samples of a block have work for one lane only. */
    template <typename Body>
    void keepingLane (int lane, Body&& body) noexcept
    {
        std::array<double, 4 * numStages> kept {};
        for (size_t k = 0; k < numStages; ++k)
        {
            kept[4 * k] = x1[k][lane];
            kept[4 * k + 1] = x2[k][lane];
            kept[4 * k + 2] = y1[k][lane];
            kept[4 * k + 3] = y2[k][lane];
        }
        body();
        for (size_t k = 0; k < numStages; ++k)
        {
            x1[k][lane] = kept[4 * k];
            x2[k][lane] = kept[4 * k + 1];
            y1[k][lane] = kept[4 * k + 2];
            y2[k][lane] = kept[4 * k + 3];
        }
    }

    template <typename Sample>
    void run (Sample* samples, int numSamples) noexcept
    {
        // band-3 outputs waiting for lane 1, lag samples behind lane 0: both lanes
        // sit in one register, so lane 0's next sample could not start before
        // lane 1's input arrived if that were the sample just finished
        std::array<double, lag> waiting {};
        const int lead = numSamples < lag ? numSamples : lag;

        // lane 1 has no samples before the first ones: it idles
        keepingLane (1, [&] {
            for (int i = 0; i < lead; ++i)
                waiting[static_cast<size_t> (i)] = process (Pair { static_cast<double> (samples[i]), 0.0 })[0];
        });

        for (int i = lag; i < numSamples; ++i)
        {
            auto& slot = waiting[static_cast<size_t> (i % lag)];
            const Pair y = process (Pair { static_cast<double> (samples[i]), slot });
            samples[i - lag] = static_cast<Sample> (y[1]);
            slot = y[0];
        }

        // and lane 0 none after the last ones
        keepingLane (0, [&] {
            for (int i = numSamples - lead; i < numSamples; ++i)
                samples[i] = static_cast<Sample> (process (Pair { 0.0, waiting[static_cast<size_t> (i % lag)] })[1]);
        });
    }
};

template <typename Sample>
void HalvorinGeq7Band6::runStereo (Sample* left, Sample* right, int numSamples) noexcept
{
    // the bands have no flush of their own and ring down slowly in silence
    const ScopedDenormalFlush noDenormals;
    if (anyBandRamping())
    {
        crossfade.processStereo (left, right, numSamples, [this] (double& l, double& r) {
            for (auto& peak : peaks)
                peak.processStereo (l, r);
            shelf.processStereo (l, r);
        });
        return;
    }

    RestingBands bands (*this);
    crossfade.processStereo (left, right, numSamples, [&bands] (double& l, double& r) {
        const auto y = bands.process (RestingBands::Pair { l, r });
        l = y[0];
        r = y[1];
    });
    bands.storeInto (*this, true);
}

template <typename Sample>
void HalvorinGeq7Band6::runMono (Sample* samples, int numSamples) noexcept
{
    const ScopedDenormalFlush noDenormals;
    if (anyBandRamping())
    {
        crossfade.processMono (samples, numSamples, [this] (double& x) {
            for (auto& peak : peaks)
                peak.processMono (x);
            shelf.processMono (x);
        });
        return;
    }

    if (crossfade.isActive() && ! crossfade.isFading())
    {
        StaggeredMonoBands bands (*this);
        bands.run (samples, numSamples);
        bands.storeInto (*this);
        return;
    }

    // the right lane carries a copy of nothing: the mono path keeps the right histories as they are
    RestingBands bands (*this);
    crossfade.processMono (samples, numSamples, [&bands] (double& x) { x = bands.process (RestingBands::Pair { x, 0.0 })[0]; });
    bands.storeInto (*this, false);
}

template class FxBlockOperations<HalvorinGeq7Band6>;

} // namespace halvorin
