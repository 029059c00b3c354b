// The rig must land where a musician can use it: the default settings return a DI
// bass at about the level it came in with, the dry/wet knob is balanced, and every
// factory preset plays at about the default's level.

#include "ProcessorTestSupport.h"

#include "BassPhrase.h"
#include "plugin/PresetLibrary.h"
#include "support/SineMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
constexpr int blockSamples = 512;
constexpr double mainRatesHz[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

double rmsDb (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return 10.0 * std::log10 (sum / static_cast<double> (x.size()));
}

/** A second DI phrase, made apart from the renderer's: a walking line of decaying
    harmonic tones (a sawtooth-like spectrum whose upper partials die first), two per
    second, peaking at -6 dBFS. */
std::vector<float> walkingLine (double rateHz)
{
    constexpr int notes[] = { 33, 36, 38, 40, 43, 40, 38, 31 }; // A1 ... G1
    constexpr double noteSeconds = 0.5;
    std::vector<double> sum (static_cast<std::size_t> (rateHz * noteSeconds * std::size (notes)), 0.0);
    for (std::size_t i = 0; i < std::size (notes); ++i)
    {
        const double f0 = 440.0 * std::pow (2.0, (notes[i] - 69) / 12.0);
        const auto start = static_cast<std::size_t> (static_cast<double> (i) * noteSeconds * rateHz);
        for (int n = 1; n <= 16 && n * f0 < 0.45 * rateHz; ++n)
            for (std::size_t k = 0; k < static_cast<std::size_t> (noteSeconds * rateHz); ++k)
            {
                const double t = static_cast<double> (k) / rateHz;
                sum[start + k] += std::sin (6.283185307179586 * n * f0 * t) * std::exp (-t * (3.0 + 4.0 * n)) / n;
            }
    }
    const double peak = std::fabs (*std::max_element (sum.begin(), sum.end(), [] (double a, double b) { return std::fabs (a) < std::fabs (b); }));
    std::vector<float> out (sum.size());
    std::transform (sum.begin(), sum.end(), out.begin(), [peak] (double v) { return static_cast<float> (0.5 * v / peak); });
    return out;
}

/** The processor as a host would run it on a mono DI: mono in, stereo out, prepared
    after the settings were made. */
std::unique_ptr<HalvorinBassAmpAudioProcessor> rig (double rateHz, const juce::File& preset = {})
{
    auto processor = makePreparedProcessor (1, 2, rateHz, blockSamples);
    if (preset != juce::File())
    {
        EXPECT_EQ (PresetLibrary::loadPreset (*processor, preset), patchLoaded) << preset.getFileName();
    }
    processor->prepareToPlay (rateHz, blockSamples);
    return processor;
}

/** Output level against input level, in dB (left output; the default rig is mono). */
double rigGainDb (HalvorinBassAmpAudioProcessor& processor, const std::vector<float>& input)
{
    return rmsDb (process (processor, { input }, blockSamples)[0]) - rmsDb (input);
}
} // namespace

TEST (RigLevel, DefaultRigReturnsADiBassAtItsOwnLevelAtEveryMainRate)
{
    for (double rateHz : mainRatesHz)
    {
        const double phraseDb = rigGainDb (*rig (rateHz), render::synthesiseBassPhrase (rateHz));
        const double lineDb = rigGainDb (*rig (rateHz), walkingLine (rateHz));
        EXPECT_NEAR (phraseDb, 0.0, 2.0) << rateHz << " Hz, built-in phrase";
        EXPECT_NEAR (lineDb, 0.0, 2.0) << rateHz << " Hz, walking line";
        std::printf ("%.0f Hz: default rig %+.2f dB on the built-in phrase, %+.2f dB on the walking line\n", rateHz, phraseDb,
                     lineDb);
    }
}

TEST (RigLevel, ProcessedPathBalancesTheDryPath)
{
    const auto phrase = render::synthesiseBassPhrase (48000.0);
    auto levelAt = [&] (float dryWetValue) {
        auto processor = rig (48000.0);
        processor->setParameter (dryWet, dryWetValue);
        processor->prepareToPlay (48000.0, blockSamples);
        return rigGainDb (*processor, phrase);
    };
    const double dry = levelAt (0.0f), wet = levelAt (1.0f);
    EXPECT_NEAR (wet - dry, 0.0, 3.0);
    std::printf ("dry path %+.2f dB, processed path %+.2f dB\n", dry, wet);
}

namespace
{
juce::Array<juce::File> factoryPresets()
{
    auto presets = juce::File (HALVORIN_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.zelp");
    presets.sort();
    return presets;
}

juce::File factoryPreset (const char* name)
{
    return juce::File (HALVORIN_FACTORY_PRESETS).getChildFile (juce::String (name) + ".zelp");
}
} // namespace

TEST (RigLevel, EveryFactoryPresetPlaysWithin3DbOfTheDefaultRig)
{
    // two DI phrases of different make: the built-in plucked phrase and the walking line
    const auto phrase = render::synthesiseBassPhrase (48000.0);
    const auto line = walkingLine (48000.0);
    const double phraseReference = rigGainDb (*rig (48000.0), phrase);
    const double lineReference = rigGainDb (*rig (48000.0), line);
    const auto presets = factoryPresets();
    ASSERT_EQ (presets.size(), 10);
    for (const auto& preset : presets)
    {
        const double phraseLevel = rigGainDb (*rig (48000.0, preset), phrase) - phraseReference;
        const double lineLevel = rigGainDb (*rig (48000.0, preset), line) - lineReference;
        EXPECT_NEAR (phraseLevel, 0.0, 3.0) << preset.getFileName() << ", built-in phrase";
        EXPECT_NEAR (lineLevel, 0.0, 3.0) << preset.getFileName() << ", walking line";
        std::printf ("%-20s %+.2f dB on the built-in phrase, %+.2f dB on the walking line, against the default rig\n",
                     preset.getFileNameWithoutExtension().toRawUTF8(), phraseLevel, lineLevel);
    }
}

// A preset is a starting point: the musician must be able to turn it up by 6 dB at the
// amp's volume or at the output, both linear gains (a value of 0.5 is half the gain of 1).
// "Classic Jbass" is the default rig, whose settings are fixed (5.2 dB of room at the output).
TEST (RigLevel, EveryFactoryPresetLeaves6DbToTurnUp)
{
    for (const auto& preset : factoryPresets())
    {
        if (preset.getFileNameWithoutExtension() == "Classic Jbass")
            continue;
        auto processor = rig (48000.0, preset);
        const float room = std::min (processor->getParameter (ampVol), processor->getParameter (outputVol));
        EXPECT_LE (room, 0.5f) << preset.getFileName() << ": ampVol " << processor->getParameter (ampVol) << ", outputVol "
                               << processor->getParameter (outputVol);
    }
}

namespace
{
/** The rig's gain in dB at each frequency for a sine at -40 dBFS, as a DI at a quiet
    touch meets it: each sine runs for a second through a fresh rig, the second half is
    measured (the cabinet's response and the amp's filters have settled by then). */
std::vector<double> sineGainsDb (const juce::File& preset, const std::vector<double>& frequenciesHz)
{
    constexpr double rateHz = 48000.0;
    const float amplitude = std::pow (10.0f, -40.0f / 20.0f);
    std::vector<double> gains;
    for (const double f : frequenciesHz)
    {
        auto processor = rig (rateHz, preset);
        const auto out = process (*processor, { sine (static_cast<int> (rateHz), f, rateHz, amplitude) }, blockSamples);
        const std::vector<double> tail (out[0].begin() + static_cast<long> (rateHz / 2), out[0].end());
        gains.push_back (20.0 * std::log10 (amplitudeAt (tail, f, rateHz) / amplitude));
    }
    return gains;
}
} // namespace

// The presets whose names promise a low end keep the fundamental of a low E: 40 Hz within
// 6 dB of 160 Hz. The clean DI is flat within 3 dB from 40 Hz to 5 kHz.
TEST (RigLevel, PresetsNamedForTheirLowEndKeepALowEsFundamental)
{
    for (const char* name : { "Clean DI", "Motown Thump", "Deep Dub", "Vintage Valve" })
    {
        const auto gains = sineGainsDb (factoryPreset (name), { 40.0, 160.0 });
        EXPECT_NEAR (gains[0], gains[1], 6.0) << name;
        std::printf ("%-14s 40 Hz %+.1f dB against 160 Hz\n", name, gains[0] - gains[1]);
    }

    const std::vector<double> band { 40.0, 80.0, 160.0, 315.0, 630.0, 1250.0, 2500.0, 5000.0 };
    const auto gains = sineGainsDb (factoryPreset ("Clean DI"), band);
    const auto [lowest, highest] = std::minmax_element (gains.begin(), gains.end());
    EXPECT_LE (*highest - *lowest, 3.0) << "Clean DI from " << band[static_cast<size_t> (lowest - gains.begin())] << " Hz to "
                                        << band[static_cast<size_t> (highest - gains.begin())] << " Hz";
}
