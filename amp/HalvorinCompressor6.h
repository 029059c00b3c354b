#pragma once

#include "FxModule.h"
#include "InlineMath.h"
#include "dsp/OnOffCrossfade.h"
#include "dsp/RateBand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace halvorin
{

/** The compressor at the input of every amp: 8:1 above the threshold with a hard
    knee, 30 ms attack, and a program-dependent release whose 0.1 s time constant
    shrinks by the squared crest factor (peak-held over mean square), so peaky
    material recovers faster than steady tones. No make-up gain.

    Parameter 0 switches it through the 25 ms on/off crossfade; parameter 1 is
    the threshold as a linear amplitude. A threshold change while running glides
    over the coefficient-ramp length; switching on applies it at once. */
class HalvorinCompressor6 final : public FxModule<HalvorinCompressor6>
{
public:
    static constexpr double attackSeconds = 0.03;
    static constexpr double averagingSeconds = 0.001;
    static constexpr double steadyReleaseSeconds = 0.1;
    static constexpr double gainExponent = -0.875; // 1/8 - 1: ratio 8:1
    static constexpr double squareFloor = 1e-8;     // keeps the crest-factor ratio defined in silence
    static constexpr int constructionFadeSamples = 220;

    HalvorinCompressor6();

    void setSampleRate (float newSampleRateHz) override;
    void clear() override;
    void initialise() override;
    void reset() override;
    void update() override;
    void setParameter (int index, float value) override;

    /** Starts the glide to the threshold in parameter 1 without touching the
        detector: what a running amp does when only the threshold knob moved. */
    void startThresholdGlide() noexcept;

    /** The on/off crossfade's restart (part of reset): the next update jumps. */
    void restartCrossfade() noexcept { crossfade.restart(); }

    /** Runs the release's exponential on the C library instead of InlineMath:
        the reference the inline form is measured against. */
    void setLibraryMath (bool useLibrary) noexcept { libraryMath = useLibrary; }

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        if (libraryMath)
            runStereo<LibraryMath> (left, right, numSamples);
        else
            runStereo<InlineMath> (left, right, numSamples);
    }

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        if (libraryMath)
            crossfade.processMono (samples, numSamples, [this] (double& x) { x *= nextGain<LibraryMath> (std::abs (x)); });
        else
            crossfade.processMono (samples, numSamples, [this] (double& x) { x *= nextGain<InlineMath> (std::abs (x)); });
    }

    bool isActive() const noexcept { return crossfade.isActive(); }

    /** On and not fading: then processMono is exactly stepMono on each sample,
        which an owner may run beside other stages' loops (AmpAssemblyOf). */
    bool runsSteadily() const noexcept { return crossfade.isActive() && ! crossfade.isFading(); }

    template <typename Math>
    [[gnu::always_inline]] double stepMono (double x) noexcept { return x * nextGain<Math> (std::abs (x)); }

    bool usesLibraryMath() const noexcept { return libraryMath; }
    double getThreshold() const noexcept { return thresholdCurrent; }
    double getEnvelope() const noexcept { return envelope; }
    double getPeakSquare() const noexcept { return peakSquare; }
    double getMeanSquare() const noexcept { return meanSquare; }

private:
    template <typename Math, typename Sample>
    void runStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        crossfade.processStereo (left, right, numSamples, [this] (double& l, double& r) {
            const double gain = nextGain<Math> (std::max (std::abs (l), std::abs (r)));
            l *= gain;
            r *= gain;
        });
    }

    /** Runs the detector on one level and returns the gain for that sample. */
    template <typename Math>
    [[gnu::always_inline]] double nextGain (double level) noexcept
    {
        const double square = std::max (level * level, squareFloor);
        const double a = averagingCoefficient;
        meanSquare = a * meanSquare + (1.0 - a) * square;
        const double heldPeak = a * peakSquare + (1.0 - a) * square;
        peakSquare = heldPeak > square ? heldPeak : square;

        if (level > envelope)
        {
            envelope = (1.0 - attackCoefficient) * level + attackCoefficient * envelope;
        }
        else
        {
            // the release time constant is 0.1 s divided by the squared crest factor
            const double releaseCoefficient = Math::exp (-(peakSquare / meanSquare) * releaseRateScale);
            envelope = (1.0 - releaseCoefficient) * level + releaseCoefficient * envelope;
        }

        // the envelope decays geometrically in silence; stop it before it turns subnormal
        if (envelope < envelopeFloor)
            envelope = 0.0;

        if (thresholdCount < thresholdRampSamples)
        {
            ++thresholdCount;
            thresholdCurrent += thresholdStep;
        }

        if (! (envelope > thresholdCurrent))
            return 1.0;
        const double over = envelope / thresholdCurrent;
        if constexpr (std::is_same_v<Math, LibraryMath>)
            return std::pow (over, gainExponent);
        else // a zero threshold (before the first update) gives pow's limit 0, not inf / inf
            return over < std::numeric_limits<double>::infinity() ? eighthRoot (over) / over : 0.0;
    }

    static_assert (gainExponent == 1.0 / 8.0 - 1.0, "the inline gain law takes an eighth root");

    /** x^(1/8) by three correctly rounded square roots: with the division that
        makes x^(-7/8) of it, within 1.2 ulp of the exact power over 1..1e7 (the
        ratios the detector reaches), at a fraction of pow's cost. */
    static double eighthRoot (double x) noexcept { return std::sqrt (std::sqrt (std::sqrt (x))); }

    // far below any threshold the amps can set (-30 dB); reached after seconds of digital silence
    static constexpr double envelopeFloor = 1e-25;

    OnOffCrossfade crossfade { constructionFadeSamples };
    double envelope = 0.0;
    double peakSquare = 0.0;
    double meanSquare = squareFloor;
    double attackCoefficient = 0.0;
    double averagingCoefficient = 0.0;
    double releaseRateScale = 0.0; // 1 / (steady release time x rate): the release exponent per squared crest factor
    double thresholdCurrent = 0.0;
    double thresholdTarget = 0.0;
    double thresholdStep = 0.0;
    std::int16_t thresholdCount = 0;
    bool thresholdFirst = true;
    int thresholdRampSamples = defaultCoefficientRampSamples;
    double thresholdRampSamplesAsDouble = defaultCoefficientRampSamples;
    bool libraryMath = false;
};

} // namespace halvorin
