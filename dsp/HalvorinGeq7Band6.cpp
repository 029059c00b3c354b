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

template <typename Sample>
void HalvorinGeq7Band6::runStereo (Sample* left, Sample* right, int numSamples) noexcept
{
    // the bands have no flush of their own and ring down slowly in silence
    const ScopedDenormalFlush noDenormals;
    crossfade.processStereo (left, right, numSamples, [this] (double& l, double& r) {
        for (auto& peak : peaks)
            peak.processStereo (l, r);
        shelf.processStereo (l, r);
    });
}

template <typename Sample>
void HalvorinGeq7Band6::runMono (Sample* samples, int numSamples) noexcept
{
    const ScopedDenormalFlush noDenormals;
    crossfade.processMono (samples, numSamples, [this] (double& x) {
        for (auto& peak : peaks)
            peak.processMono (x);
        shelf.processMono (x);
    });
}

template class FxBlockOperations<HalvorinGeq7Band6>;

} // namespace halvorin
