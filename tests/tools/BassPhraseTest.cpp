// The renderer's built-in phrase must sound like a bass DI: a low, plucked line
// peaking near -6 dBFS, the same music at every sample rate.

#include "BassPhrase.h"

#include "ImpulseResponseAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using halvorin::render::PluckStyle;
using halvorin::render::synthesiseBassPhrase;

namespace
{
constexpr double mainRatesHz[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

double peakDb (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max (peak, std::fabs (v));
    return 20.0 * std::log10 (static_cast<double> (peak));
}

double rmsDb (const std::vector<float>& x, std::size_t step = 1)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < x.size(); i += step, ++count)
        sum += static_cast<double> (x[i]) * x[i];
    return 10.0 * std::log10 (sum / static_cast<double> (count));
}

/** Power spectrum of the whole phrase: the sum of the spectra of its consecutive
    stretches of one transform length. */
halvorin::test::ImpulseResponseSpectrum phraseSpectrum (const std::vector<float>& x, double rateHz)
{
    constexpr int stretch = halvorin::test::ImpulseResponseSpectrum::transformSize;
    std::vector<double> samples (x.begin(), x.end());
    std::vector<double> sum;
    for (std::size_t start = 0; start < samples.size(); start += stretch)
    {
        const int length = static_cast<int> (std::min<std::size_t> (stretch, samples.size() - start));
        const halvorin::test::ImpulseResponseSpectrum part (samples.data() + start, length, rateHz);
        if (sum.empty())
            sum.assign (part.binPower().size(), 0.0);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += part.binPower()[k];
    }
    return { sum, rateHz };
}
} // namespace

TEST (BassPhrase, PeaksNearMinus6DbfsWithMostEnergyBelow1kHzAtEveryMainRate)
{
    for (double rateHz : mainRatesHz)
    {
        const auto phrase = synthesiseBassPhrase (rateHz);
        const auto spectrum = phraseSpectrum (phrase, rateHz);
        const double centroid = spectrum.centroidHz (20.0, rateHz / 2.0);
        // mean bin power times bandwidth: the share of the power below 1 kHz
        const double total = std::pow (10.0, spectrum.bandLevelDb (1.0, rateHz / 2.0) / 10.0) * (rateHz / 2.0 - 1.0);
        const double low = std::pow (10.0, spectrum.bandLevelDb (1.0, 1000.0) / 10.0) * 999.0;
        EXPECT_NEAR (peakDb (phrase), -6.0, 0.5) << rateHz << " Hz";
        EXPECT_LT (centroid, 1000.0) << rateHz << " Hz";
        EXPECT_GT (low / total, 0.9) << rateHz << " Hz";
        std::printf ("%.0f Hz: peak %.2f dBFS, RMS %.2f dBFS, centroid %.0f Hz, %.1f %% of the power below 1 kHz\n", rateHz,
                     peakDb (phrase), rmsDb (phrase), centroid, 100.0 * low / total);
    }
}

TEST (BassPhrase, IsTheSameMusicAtEveryRate)
{
    // Every partial is a continuous-time oscillator sampled at the rate, so the 96 and
    // 192 kHz phrases taken at every 2nd or 4th sample are the 48 kHz phrase; what
    // differs is where a muting finger's damping starts (within one sample) and the
    // float rounding.
    const auto reference = synthesiseBassPhrase (48000.0);
    for (int factor : { 2, 4 })
    {
        const auto phrase = synthesiseBassPhrase (48000.0 * factor);
        ASSERT_EQ (phrase.size(), reference.size() * static_cast<std::size_t> (factor));
        double difference = 0.0, power = 0.0;
        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            const double d = static_cast<double> (phrase[i * static_cast<std::size_t> (factor)]) - reference[i];
            difference += d * d;
            power += static_cast<double> (reference[i]) * reference[i];
        }
        EXPECT_LT (10.0 * std::log10 (difference / power), -40.0) << "x" << factor;
    }
}

TEST (BassPhrase, APickSoundsBrighterThanAFinger)
{
    const auto finger = phraseSpectrum (synthesiseBassPhrase (48000.0, PluckStyle::finger), 48000.0);
    const auto pick = phraseSpectrum (synthesiseBassPhrase (48000.0, PluckStyle::pick), 48000.0);
    EXPECT_GT (pick.centroidHz (20.0, 24000.0), 1.2 * finger.centroidHz (20.0, 24000.0));
}
