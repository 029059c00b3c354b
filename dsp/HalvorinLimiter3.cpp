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
    Window window = takeWindow();
    window.candidatesFront = 0;
    window.candidatesCount = 0;
    for (int age = windowSamples - 1; age > 0; --age)
        pushPeakCandidate (window, (next - age) & ringMask);
    window.olderSum = sumOfOlderEnvelope (next);
    keepWindow (window);
}

void HalvorinLimiter3::pushPeakCandidate (Window& window, int peakPosition) noexcept
{
    const double newPeak = peaks[static_cast<size_t> (peakPosition)];
    int count = window.candidatesCount;
    while (count > 0 && peaks[static_cast<size_t> (candidates[static_cast<size_t> ((window.candidatesFront + count - 1) & ringMask)])] <= newPeak)
        --count;
    candidates[static_cast<size_t> ((window.candidatesFront + count) & ringMask)] = peakPosition;
    window.candidatesCount = count + 1;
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

HalvorinLimiter3::Window HalvorinLimiter3::takeWindow() const noexcept
{
    return { position, candidatesFront, candidatesCount, olderSum, average };
}

void HalvorinLimiter3::keepWindow (const Window& window) noexcept
{
    position = window.position;
    candidatesFront = window.candidatesFront;
    candidatesCount = window.candidatesCount;
    olderSum = window.olderSum;
    average = window.average;
}

inline double HalvorinLimiter3::gainForPeak (Window& window, double peak) noexcept
{
    const int w = windowSamples;
    const int now = window.position;

    // The maximum of the W - 1 peaks before this one. It does not depend on
    // this sample, so the chain from one sample's average to the next waits on
    // one more max, not on the candidate queue.
    if (window.candidatesCount > 0 && ((now - candidates[static_cast<size_t> (window.candidatesFront)]) & ringMask) >= w)
    {
        window.candidatesFront = (window.candidatesFront + 1) & ringMask;
        --window.candidatesCount;
    }
    const double olderMaximum = window.candidatesCount > 0 ? peaks[static_cast<size_t> (candidates[static_cast<size_t> (window.candidatesFront)])] : 0.0;

    // The envelope's next moving average must reach the peak (never below 0).
    const double newestPeak = std::max (peak, (peak - lookAheadFactor * window.average) * overFreshShare);
    peaks[static_cast<size_t> (now)] = newestPeak;

    // Maximum of the last W peaks (the current one and the W - 1 before it).
    const double maximum = std::max (olderMaximum, newestPeak);
    pushPeakCandidate (window, now);

    // The older W - 1 envelope values: the previous sample's window less the
    // value that left it. Once per turn of the ring they are summed afresh,
    // oldest first, so the running sum stays within a few ulps of that sum.
    if (now == 0)
        window.olderSum = sumOfOlderEnvelope (now);

    const double k = maximum > window.average ? attackCoefficient : releaseCoefficient;
    const double previous = envelope[static_cast<size_t> ((now - 1) & ringMask)];
    const double newest = k * previous + (1.0 - k) * maximum;
    envelope[static_cast<size_t> (now)] = newest;
    window.average = (window.olderSum + newest) * overWindowSamples;

    // the next sample's older values: drop the oldest, keep the newest
    window.olderSum += newest - envelope[static_cast<size_t> ((now - (w - 1)) & ringMask)];

    // 1 / average limited to 1, written so that a silent start cannot divide by zero
    return window.average > 1.0 ? 1.0 / window.average : 1.0;
}

template <typename Sample>
void HalvorinLimiter3::runStereo (Sample* left, Sample* right, int numSamples) noexcept
{
    // the window's running values in a local, so the loop keeps them in registers
    Window window = takeWindow();
    crossfade.processStereo (left, right, numSamples, [this, &window] (double& l, double& r) {
        window.position &= ringMask;
        const auto now = static_cast<size_t> (window.position);
        delayLeft[now] = l + offset;
        delayRight[now] = r + offset;

        const double gain = gainForPeak (window, std::max (std::abs (delayLeft[now]), std::abs (delayRight[now])));

        const auto leaving = static_cast<size_t> ((window.position - windowSamples + 1) & ringMask);
        l = gain * delayLeft[leaving] * ceiling;
        r = gain * delayRight[leaving] * ceiling;
        ++window.position;
    });
    keepWindow (window);
}

template <typename Sample>
void HalvorinLimiter3::runMono (Sample* samples, int numSamples) noexcept
{
    Window window = takeWindow();
    crossfade.processMono (samples, numSamples, [this, &window] (double& x) {
        window.position &= ringMask;
        const auto now = static_cast<size_t> (window.position);
        delayLeft[now] = x + offset;

        const double gain = gainForPeak (window, std::abs (delayLeft[now]));

        const auto leaving = static_cast<size_t> ((window.position - windowSamples + 1) & ringMask);
        x = gain * delayLeft[leaving] * ceiling;
        ++window.position;
    });
    keepWindow (window);
}

template class FxBlockOperations<HalvorinLimiter3>;

} // namespace halvorin
