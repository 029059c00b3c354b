#include "HalvorinLimiter3.h"

#include <algorithm>
#include <cmath>

namespace halvorin
{

namespace
{
    struct WindowBand
    {
        float belowHz;
        int windowSamples;
    };

    // W about doubles with each octave of rate, so the look-ahead stays near 0.5 ms.
    constexpr WindowBand windowBands[] = {
        { 23025.0f, 11 }, { 34050.0f, 12 }, { 46000.0f, 22 }, { 68000.0f, 24 },
        { 92000.0f, 44 }, { 136200.0f, 48 }, { 184200.0f, 88 },
    };
    constexpr int topWindowSamples = 96;

    // The envelope's attack covers all but 1/101 of a step within W + 1 samples.
    constexpr double attackResidual = 1.0 / 101.0;
    constexpr float releaseSeconds = 0.1f;
    constexpr float ceilingDb = -0.1f;

    // Keeps the delay lines and everything derived from them away from exact zero
    // and denormals in silence.
    constexpr double offset = static_cast<double> (1e-20f);
} // namespace

HalvorinLimiter3::HalvorinLimiter3() : FxBlockOperations ("Halvorin Compressor 3", 1)
{
    HalvorinLimiter3::clear();
    HalvorinLimiter3::initialise();
    crossfade.restart();
}

int HalvorinLimiter3::windowSamplesForRate (float rateHz) noexcept
{
    for (const auto& band : windowBands)
        if (rateHz < band.belowHz)
            return band.windowSamples;
    return topWindowSamples;
}

void HalvorinLimiter3::setSampleRate (float newSampleRateHz)
{
    sampleRateHz = newSampleRateHz;
    windowSamples = windowSamplesForRate (newSampleRateHz);
    crossfade.setSampleRate (newSampleRateHz);
    initialise();
}

void HalvorinLimiter3::reset()
{
    clear();
    initialise();
    crossfade.restart();
}

void HalvorinLimiter3::clear()
{
    delayLeft.fill (0.0);
    delayRight.fill (0.0);
    envelope.fill (0.0);
    peaks.fill (0.0);
    position = 0;
    average = 0.0;
    rebuildWindowState();
}

void HalvorinLimiter3::rebuildWindowState() noexcept
{
    const int next = position & ringMask;
    candidatesFront = 0;
    candidatesCount = 0;
    for (int age = windowSamples - 1; age > 0; --age)
        pushPeakCandidate ((next - age) & ringMask);
    olderSum = sumOfOlderEnvelope (next);
}

void HalvorinLimiter3::pushPeakCandidate (int peakPosition) noexcept
{
    const double newPeak = peaks[static_cast<size_t> (peakPosition)];
    while (candidatesCount > 0
           && peaks[static_cast<size_t> (candidates[static_cast<size_t> ((candidatesFront + candidatesCount - 1) & ringMask)])] <= newPeak)
        --candidatesCount;
    candidates[static_cast<size_t> ((candidatesFront + candidatesCount) & ringMask)] = peakPosition;
    ++candidatesCount;
}

double HalvorinLimiter3::sumOfOlderEnvelope (int nextPosition) const noexcept
{
    // oldest first, the order the running sum is measured against
    double sum = 0.0;
    for (int age = windowSamples - 1; age > 0; --age)
        sum += envelope[static_cast<size_t> ((nextPosition - age) & ringMask)];
    return sum;
}

void HalvorinLimiter3::initialise()
{
    // single precision, as the ceiling was specified: 0.98855311
    ceiling = static_cast<double> (std::exp (ceilingDb * std::log (10.0f) / 20.0f));

    const double c = std::exp (std::log (attackResidual) / (windowSamples + 1));
    attackCoefficient = 1.0 - c;

    // The share of a rising envelope's moving average that is already history:
    // the peak estimate divides it out so the average reaches the new peak in time.
    double sum = 0.0;
    double power = c;
    for (int k = 2; k <= windowSamples + 1; ++k)
    {
        power *= c;
        sum += power;
    }
    lookAheadFactor = sum / windowSamples;

    // Reciprocals: two divisions would otherwise sit on the chain that carries the
    // average from one sample to the next.
    overFreshShare = 1.0 / (1.0 - lookAheadFactor);
    overWindowSamples = 1.0 / windowSamples;

    const float releaseSamples = releaseSeconds * sampleRateHz; // single precision by design
    releaseCoefficient = std::exp (-1.0 / static_cast<double> (releaseSamples));

    // the window may have changed length: what the next sample reads must match it
    rebuildWindowState();
}

void HalvorinLimiter3::update()
{
    if (crossfade.update())
    {
        initialise();
        clear();
    }
}

void HalvorinLimiter3::setParameter (int index, float value)
{
    if (index != 0)
        return;

    FxBase::setParameter (0, value);
    crossfade.setSwitch (value);
}

double HalvorinLimiter3::gainForPeak (double peak) noexcept
{
    const int w = windowSamples;

    // The envelope's next moving average must reach the peak.
    peaks[static_cast<size_t> (position)] = std::max (peak, (peak - lookAheadFactor * average) * overFreshShare);

    // Maximum of the last W peaks (the current one and the W - 1 before it).
    pushPeakCandidate (position);
    if (((position - candidates[static_cast<size_t> (candidatesFront)]) & ringMask) >= w)
    {
        candidatesFront = (candidatesFront + 1) & ringMask;
        --candidatesCount;
    }
    const double maximum = peaks[static_cast<size_t> (candidates[static_cast<size_t> (candidatesFront)])];

    // The older W - 1 envelope values: the previous sample's window less the
    // value that left it. Once per turn of the ring they are summed afresh,
    // oldest first, so the running sum stays within a few ulps of that sum.
    if (position == 0)
        olderSum = sumOfOlderEnvelope (position);

    const double k = maximum > average ? attackCoefficient : releaseCoefficient;
    const double previous = envelope[static_cast<size_t> ((position - 1) & ringMask)];
    const double newest = k * previous + (1.0 - k) * maximum;
    envelope[static_cast<size_t> (position)] = newest;
    average = (olderSum + newest) * overWindowSamples;

    // the next sample's older values: drop the oldest, keep the newest
    olderSum += newest - envelope[static_cast<size_t> ((position - (w - 1)) & ringMask)];

    // 1 / average limited to 1, written so that a silent start cannot divide by zero
    return average > 1.0 ? 1.0 / average : 1.0;
}

template <typename Sample>
void HalvorinLimiter3::runStereo (Sample* left, Sample* right, int numSamples) noexcept
{
    crossfade.processStereo (left, right, numSamples, [this] (double& l, double& r) {
        position &= ringMask;
        const auto now = static_cast<size_t> (position);
        delayLeft[now] = l + offset;
        delayRight[now] = r + offset;

        const double gain = gainForPeak (std::max (std::abs (delayLeft[now]), std::abs (delayRight[now])));

        const auto leaving = static_cast<size_t> ((position - windowSamples + 1) & ringMask);
        l = gain * delayLeft[leaving] * ceiling;
        r = gain * delayRight[leaving] * ceiling;
        ++position;
    });
}

template <typename Sample>
void HalvorinLimiter3::runMono (Sample* samples, int numSamples) noexcept
{
    crossfade.processMono (samples, numSamples, [this] (double& x) {
        position &= ringMask;
        const auto now = static_cast<size_t> (position);
        delayLeft[now] = x + offset;

        const double gain = gainForPeak (std::abs (delayLeft[now]));

        const auto leaving = static_cast<size_t> ((position - windowSamples + 1) & ringMask);
        x = gain * delayLeft[leaving] * ceiling;
        ++position;
    });
}

template class FxBlockOperations<HalvorinLimiter3>;

} // namespace halvorin
