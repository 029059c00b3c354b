#include "HalvorinGeq7Band6.h"

#include "ScopedDenormalFlush.h"

namespace halvorin
{

namespace
{
    constexpr float bandFrequenciesHz[] = { 62.5f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f };
    constexpr float peakQ = 1.414f;
    constexpr float shelfQ = 0.707f;
} // namespace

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

struct HalvorinGeq7Band6::RestingBands
{
    // one lane per channel: left, right
    using Pair = double __attribute__ ((vector_size (16)));

    std::array<double, numBands> b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    std::array<Pair, numBands> x1 {}, x2 {}, y1 {}, y2 {};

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

    /** Both lanes through the seven bands, as BiquadPeak::filter computes each. */
    Pair process (Pair x) noexcept
    {
        for (size_t k = 0; k < numBands; ++k)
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

    // the right lane carries a copy of nothing: the mono path keeps the right histories as they are
    RestingBands bands (*this);
    crossfade.processMono (samples, numSamples, [&bands] (double& x) { x = bands.process (RestingBands::Pair { x, 0.0 })[0]; });
    bands.storeInto (*this, false);
}

template class FxBlockOperations<HalvorinGeq7Band6>;

} // namespace halvorin
