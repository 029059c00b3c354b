#include "dsp/PitchDetector.h"

#include "support/AllocationCounter.h"
#include "support/PluckedString.h"
#include "support/SineMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace halvorin
{
namespace
{
using test::addPluck;
using test::noteHz;
using test::PluckedString;

/** One analysis every 50 ms of input, as the tuner's timer and the command-line
    tuner run them, with the signal's own peak level over those 50 ms. */
struct Analysis
{
    double seconds;
    double frequencyHz; // 0: no note
    double peakDbfs;
};

std::vector<Analysis> analyseEvery50ms (const std::vector<float>& signal, double sampleRateHz)
{
    PitchDetector detector;
    detector.prepare (sampleRateHz);
    std::vector<Analysis> analyses;
    std::size_t done = 0;
    for (int step = 1;; ++step)
    {
        const auto end = static_cast<std::size_t> (std::llround (step * 0.05 * sampleRateHz));
        if (end > signal.size())
            break;
        detector.process (signal.data() + done, static_cast<int> (end - done));
        double peak = 0.0;
        for (std::size_t i = done; i < end; ++i)
            peak = std::max (peak, std::fabs (static_cast<double> (signal[i])));
        analyses.push_back ({ step * 0.05, detector.analyse(), 20.0 * std::log10 (std::max (peak, 1.0e-12)) });
        done = end;
    }
    return analyses;
}

double centsOff (double measuredHz, double trueHz)
{
    return 1200.0 * std::log2 (measuredHz / trueHz);
}

// -------------------------------------------------------------------------------------------
// Notes and their names

TEST (PitchReadings, NameTheNearestNoteAndTheCentsAgainstTheReference)
{
    struct Case { double frequencyHz; double referenceHz; const char* name; int midiNote; double cents; };
    const Case cases[] = {
        { 440.0, 440.0, "A4", 69, 0.0 },
        { noteHz (23), 440.0, "B0", 23, 0.0 },
        { noteHz (28), 440.0, "E1", 28, 0.0 },
        { noteHz (72), 440.0, "C5", 72, 0.0 },
        { noteHz (28, 12.0), 440.0, "E1", 28, 12.0 },
        { noteHz (33, -49.0), 440.0, "A1", 33, -49.0 },
        { noteHz (33, 51.0), 440.0, "A#1", 34, -49.0 },
        { 415.0, 415.0, "A4", 69, 0.0 },
        { 440.0, 415.0, "A#4", 70, 1200.0 * std::log2 (440.0 / 415.0) - 100.0 },
        { 466.0, 466.0, "A4", 69, 0.0 },
        { noteHz (28), 432.0, "E1", 28, 1200.0 * std::log2 (440.0 / 432.0) },
        { noteHz (60), 440.0, "C4", 60, 0.0 },
        { noteHz (12), 440.0, "C0", 12, 0.0 },
        { noteHz (11), 440.0, "B-1", 11, 0.0 },
        { noteHz (0, 20.0), 440.0, "C-1", 0, 20.0 },
        { noteHz (127), 440.0, "G9", 127, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto reading = describePitch (c.frequencyHz, c.referenceHz);
        ASSERT_TRUE (reading.hasNote) << c.name;
        EXPECT_STREQ (reading.name, c.name) << c.frequencyHz;
        EXPECT_EQ (reading.midiNote, c.midiNote) << c.name;
        // double rounding of log2 and the power: far below 1e-6 cent
        EXPECT_NEAR (reading.cents, c.cents, 1.0e-6) << c.name;
        EXPECT_EQ (reading.frequencyHz, c.frequencyHz);
    }
}

TEST (PitchReadings, NoFrequencyIsNoNote)
{
    for (double f : { 0.0, -41.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        const auto reading = describePitch (f, 440.0);
        EXPECT_FALSE (reading.hasNote) << f;
        EXPECT_STREQ (reading.name, "") << f;
    }
    EXPECT_FALSE (describePitch (440.0, 0.0).hasNote);
    // beyond MIDI's notes
    EXPECT_FALSE (describePitch (noteHz (-1), 440.0).hasNote);
    EXPECT_FALSE (describePitch (noteHz (128), 440.0).hasNote);
}

// -------------------------------------------------------------------------------------------
// Plucked strings

struct StringCase
{
    const char* note;
    int midiNote;
    double detuneCents;
    double sampleRateHz;
    double inharmonicity;
    double secondPartialDb; // NaN: as the pluck gives it (about -8 dB)
};

constexpr double pluckSeconds = 0.25; // the tuner listens to silence first

/** Checks the readings of one plucked string against what a bassist expects:
    - every reading shown is the right note, never an octave or a neighbour
      (within 20 cents of the truth even while the note settles);
    - from the settling time on, while the note is louder than -47 dBFS, a
      reading is shown, within +-1 cent of the first partial, and steady within
      +-0.5 cent;
    - once the note has decayed below -53 dBFS no reading is shown. Between the
      two levels (the floor is "about -50 dBFS") either is right. */
/** What checkPluck holds the readings to; a background of noise and hum loosens it. */
struct Tolerances
{
    double quietestSettledDbfs = -47.0; // a reading within the cent down to this level
    double wanderCents = 0.5;            // the settled readings' spread each side of their mean
};

void checkPluck (const StringCase& c, const PluckedString& string, double seconds, std::vector<float> background = {},
                 Tolerances tolerances = {})
{
    std::vector<float> signal = std::move (background);
    signal.resize (static_cast<std::size_t> (seconds * c.sampleRateHz), 0.0f);
    addPluck (signal, string, c.sampleRateHz);
    const double truthHz = string.firstPartialHz;
    const double settleSeconds = c.midiNote < 28 ? 0.5 : 0.3; // B0 needs longer than E1 and up

    const auto where = std::string (c.note) + " " + std::to_string (c.detuneCents) + " cents at "
                       + std::to_string (static_cast<int> (c.sampleRateHz)) + " Hz, B = " + std::to_string (c.inharmonicity)
                       + ", second partial " + std::to_string (c.secondPartialDb) + " dB";

    double settledSum = 0.0, lowest = 1.0e9, highest = -1.0e9;
    int settled = 0, quietAfterDecay = 0;
    bool decayed = false;
    std::vector<double> settledCents;
    for (const auto& a : analyseEvery50ms (signal, c.sampleRateHz))
    {
        if (a.frequencyHz > 0.0)
        {
            ASSERT_LT (std::fabs (centsOff (a.frequencyHz, truthHz)), 20.0) << where << " at " << a.seconds << " s";
        }

        decayed = decayed || (a.seconds > pluckSeconds + 0.1 && a.peakDbfs < -53.0);
        if (decayed)
        {
            EXPECT_EQ (a.frequencyHz, 0.0) << where << ": a reading after the decay, at " << a.seconds << " s";
            ++quietAfterDecay;
        }
        else if (a.seconds >= pluckSeconds + settleSeconds - 1.0e-9 && a.peakDbfs > tolerances.quietestSettledDbfs)
        {
            ASSERT_GT (a.frequencyHz, 0.0) << where << ": no reading at " << a.seconds << " s";
            const double cents = centsOff (a.frequencyHz, truthHz);
            EXPECT_LE (std::fabs (cents), 1.0) << where << " at " << a.seconds << " s";
            settledCents.push_back (cents);
            settledSum += cents;
            lowest = std::min (lowest, cents);
            highest = std::max (highest, cents);
            ++settled;
        }
    }
    // the signal must have run through all three phases for the case to mean anything
    ASSERT_GE (settled, 10) << where;
    ASSERT_GE (quietAfterDecay, 3) << where;
    const double mean = settledSum / settled;
    EXPECT_LE (highest - mean, tolerances.wanderCents) << where << ": the reading wanders";
    EXPECT_LE (mean - lowest, tolerances.wanderCents) << where << ": the reading wanders";
}

PluckedString stringFor (const StringCase& c)
{
    PluckedString string;
    string.firstPartialHz = noteHz (c.midiNote, c.detuneCents);
    string.inharmonicity = c.inharmonicity;
    string.secondPartialDb = c.secondPartialDb;
    string.startSeconds = pluckSeconds;
    string.decaySeconds = 0.6;
    string.seed = static_cast<std::uint32_t> (c.midiNote * 7919 + static_cast<int> (c.sampleRateHz));
    return string;
}

/** The seven notes a bassist tunes and plays most, each detuned by a known amount,
    at the three common rates, as two kinds of string: a bright, nearly harmonic
    one plucked as usual, and a stiff one (B = 4e-4, so partial 4 is 5 cents and
    partial 8 is 22 cents sharp) whose second partial is 10 dB above the first,
    where a period estimate reads sharp and octave errors lurk. */
std::vector<StringCase> stringTable()
{
    struct Note { const char* name; int midi; };
    const Note notes[] = { { "B0", 23 }, { "E1", 28 }, { "A1", 33 }, { "D2", 38 }, { "G2", 43 }, { "C3", 48 }, { "G3", 55 } };
    const double detunes[] = { -40.0, -23.5, -7.0, 0.0, 9.5, 26.0, 40.0 };
    const double rates[] = { 44100.0, 48000.0, 96000.0 };

    std::vector<StringCase> cases;
    int k = 0;
    for (double rate : rates)
        for (const auto& note : notes)
        {
            const double detune = detunes[static_cast<std::size_t> (k++) % std::size (detunes)];
            cases.push_back ({ note.name, note.midi, detune, rate, 1.0e-4, std::nan ("") });
            cases.push_back ({ note.name, note.midi, -detune * 0.5, rate, 4.0e-4, 10.0 });
        }
    return cases;
}

TEST (PitchDetector, PluckedStringsReadWithinOneCentOfTheirFirstPartial)
{
    for (const auto& c : stringTable())
        checkPluck (c, stringFor (c), 4.0);
}

TEST (PitchDetector, TheRangeEndsAndOtherRatesReadAsWell)
{
    const StringCase cases[] = {
        { "B0", 23, 35.0, 192000.0, 4.0e-4, 10.0 },
        { "B0", 23, -30.0, 88200.0, 2.0e-4, 6.0 },
        { "E1", 28, 15.0, 176400.0, 1.0e-4, std::nan ("") },
        { "C5", 72, -20.0, 44100.0, 1.0e-5, std::nan ("") },
        { "C5", 72, 25.0, 192000.0, 1.0e-5, 10.0 },
        { "D4", 62, 5.0, 48000.0, 5.0e-5, std::nan ("") },
        // the rates the detector takes at all, as the command-line tuner may meet them
        { "E1", 28, -12.0, 8000.0, 2.0e-4, 6.0 },
        { "A1", 33, 18.0, 768000.0, 2.0e-4, 6.0 },
    };
    for (const auto& c : cases)
    {
        // a string that dies twice as fast keeps the highest rates' cases short
        auto string = stringFor (c);
        const bool highRate = c.sampleRateHz > 100000.0;
        string.decaySeconds = highRate ? 0.3 : string.decaySeconds;
        checkPluck (c, string, highRate ? 2.2 : 4.0);
    }
}

TEST (PitchDetector, ABackgroundOfNoiseAndHumDoesNotMoveTheReading)
{
    // a passive bass through a plain interface: white noise at -65 dBFS RMS and
    // 50 Hz hum at -70 dBFS, close to E1 and A1 and an octave under G2. Hum a few
    // hertz from the note is inside any frame short enough to follow a turning
    // peg, so the cent holds while the note stands 25 dB above the hum (and the
    // reading stays within it rather than within half of it).
    const StringCase cases[] = {
        { "E1", 28, 12.0, 48000.0, 2.0e-4, 6.0 },
        { "A1", 33, -8.0, 44100.0, 4.0e-4, 10.0 },
        { "G2", 43, 0.0, 48000.0, 4.0e-4, 10.0 },
        { "B0", 23, -25.0, 96000.0, 3.0e-4, 3.0 },
    };
    for (const auto& c : cases)
    {
        std::vector<float> background (static_cast<std::size_t> (4.0 * c.sampleRateHz));
        std::uint32_t state = 777;
        const double noiseAmplitude = std::sqrt (3.0) * std::pow (10.0, -65.0 / 20.0);
        const double humAmplitude = std::pow (10.0, -70.0 / 20.0);
        for (std::size_t i = 0; i < background.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            const double white = static_cast<double> (state >> 8) / static_cast<double> (1u << 24) * 2.0 - 1.0;
            background[i] = static_cast<float> (noiseAmplitude * white + humAmplitude * std::sin (2.0 * test::pi * 50.0 * static_cast<double> (i) / c.sampleRateHz));
        }
        checkPluck (c, stringFor (c), 4.0, background, { -45.0, 1.0 });
    }
}

// -------------------------------------------------------------------------------------------
// No note

/** Every analysis of the signal shows no note. */
void expectNoNote (const std::vector<float>& signal, double sampleRateHz, const std::string& what)
{
    for (const auto& a : analyseEvery50ms (signal, sampleRateHz))
        EXPECT_EQ (a.frequencyHz, 0.0) << what << " read as " << a.frequencyHz << " Hz at " << a.seconds << " s";
}

TEST (PitchDetector, SilenceAndNoiseShowNoNote)
{
    constexpr double rate = 48000.0;
    expectNoNote (std::vector<float> (static_cast<std::size_t> (2.0 * rate), 0.0f), rate, "silence");

    // white noise of -30 dBFS RMS (uniform: RMS = amplitude / sqrt(3)), seeded
    std::vector<float> noise (static_cast<std::size_t> (3.0 * rate));
    std::uint32_t state = 12345;
    const double amplitude = std::sqrt (3.0) * std::pow (10.0, -30.0 / 20.0);
    for (auto& x : noise)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float> (amplitude * (static_cast<double> (state >> 8) / static_cast<double> (1u << 24) * 2.0 - 1.0));
    }
    expectNoNote (noise, rate, "white noise at -30 dBFS");

    // a DC offset at -20 dBFS is silence to a tuner
    expectNoNote (std::vector<float> (static_cast<std::size_t> (2.0 * rate), 0.1f), rate, "DC offset");
}

TEST (PitchDetector, TwoNoteChordsShowNoNote)
{
    // fourths and fifths as bassists play them, a major third, and a fifth high
    // enough that the two notes repeat together within the tuner's range (at C2
    // for C3 and G3, where no partial sounds)
    struct Chord { const char* name; int lower; int upper; double rate; };
    const Chord chords[] = {
        { "E1 + A1", 28, 33, 48000.0 },
        { "A1 + E2", 33, 40, 44100.0 },
        { "G2 + D3", 43, 50, 96000.0 },
        { "C3 + G3", 48, 55, 48000.0 },
        { "C3 + E3", 48, 52, 48000.0 },
    };
    for (const auto& chord : chords)
    {
        std::vector<float> signal (static_cast<std::size_t> (2.5 * chord.rate), 0.0f);
        for (int midi : { chord.lower, chord.upper })
        {
            PluckedString string;
            string.firstPartialHz = noteHz (midi);
            string.startSeconds = 0.2;
            string.decaySeconds = 2.0; // both ring through the whole test
            string.peakDbfs = -12.0;
            string.seed = static_cast<std::uint32_t> (midi);
            addPluck (signal, string, chord.rate);
        }
        expectNoNote (signal, chord.rate, chord.name);
    }
}

// -------------------------------------------------------------------------------------------
// Playing

TEST (PitchDetector, ANewNoteReplacesTheLastWithoutAGuessBetween)
{
    constexpr double rate = 48000.0;
    std::vector<float> signal (static_cast<std::size_t> (3.0 * rate), 0.0f);
    PluckedString first;
    first.firstPartialHz = noteHz (28, 6.0); // E1
    first.startSeconds = 0.2;
    first.stopSeconds = 1.5;
    first.decaySeconds = 2.0;
    addPluck (signal, first, rate);
    PluckedString second = first;
    second.firstPartialHz = noteHz (33, -12.0); // A1, the next string
    second.startSeconds = 1.5;
    second.stopSeconds = 1.0e9;
    second.secondPartialDb = 8.0;
    addPluck (signal, second, rate);

    int firstShown = 0, secondShown = 0;
    for (const auto& a : analyseEvery50ms (signal, rate))
    {
        if (a.frequencyHz <= 0.0)
        {
            EXPECT_FALSE ((a.seconds >= 0.5 && a.seconds <= 1.5 + 1.0e-9) || a.seconds >= 1.8 - 1.0e-9) << "no reading at " << a.seconds << " s";
            continue;
        }
        const double offFirst = std::fabs (centsOff (a.frequencyHz, first.firstPartialHz));
        const double offSecond = std::fabs (centsOff (a.frequencyHz, second.firstPartialHz));
        EXPECT_TRUE (offFirst < 20.0 || offSecond < 20.0) << a.frequencyHz << " Hz at " << a.seconds << " s";
        if (a.seconds >= 0.5 && a.seconds <= 1.5 + 1.0e-9)
        {
            EXPECT_LE (offFirst, 1.0) << a.seconds << " s";
            ++firstShown;
        }
        if (a.seconds >= 1.8 - 1.0e-9)
        {
            EXPECT_LE (offSecond, 1.0) << a.seconds << " s";
            ++secondShown;
        }
    }
    EXPECT_GT (firstShown, 0);
    EXPECT_GT (secondShown, 0);
}

TEST (PitchDetector, FollowsATurningTuningPeg)
{
    // E1 20 cents flat, tuned up to pitch in one second while it rings
    constexpr double rate = 48000.0;
    std::vector<float> signal (static_cast<std::size_t> (3.5 * rate), 0.0f);
    PluckedString string;
    string.firstPartialHz = noteHz (28, -20.0);
    string.inharmonicity = 2.0e-4;
    string.secondPartialDb = 6.0;
    string.decaySeconds = 3.0;
    string.startSeconds = 0.2;
    string.glideCents = 20.0;
    string.glideStartSeconds = 1.0;
    string.glideSeconds = 1.0;
    addPluck (signal, string, rate);

    const auto centsAt = [] (double seconds) { return -20.0 + 20.0 * std::clamp (seconds - 1.0, 0.0, 1.0); };
    for (const auto& a : analyseEvery50ms (signal, rate))
    {
        if (a.seconds < 0.5)
            continue;
        ASSERT_GT (a.frequencyHz, 0.0) << a.seconds << " s";
        const double shownCents = centsOff (a.frequencyHz, noteHz (28));
        // while the peg turns (20 cents a second) the reading trails it by less
        // than 0.4 s (8 cents), and 0.4 s after the peg stops it is there
        if (a.seconds < 2.4)
        {
            EXPECT_LE (shownCents, centsAt (a.seconds) + 0.1) << a.seconds << " s";
            EXPECT_GE (shownCents, centsAt (a.seconds - 0.4) - 0.1) << a.seconds << " s";
        }
        else
            EXPECT_NEAR (shownCents, 0.0, 1.0) << a.seconds << " s";
    }
}

TEST (PitchDetector, RecoversFromSamplesThatAreNotNumbers)
{
    constexpr double rate = 48000.0;
    std::vector<float> signal (static_cast<std::size_t> (2.0 * rate), 0.0f);
    PluckedString string;
    string.firstPartialHz = noteHz (33, 3.0);
    string.decaySeconds = 2.0;
    addPluck (signal, string, rate);
    for (std::size_t i = 24000; i < 24010; ++i)
        signal[i] = std::numeric_limits<float>::quiet_NaN();
    signal[24010] = std::numeric_limits<float>::infinity();

    const auto analyses = analyseEvery50ms (signal, rate);
    const auto& last = analyses.back();
    ASSERT_GT (last.frequencyHz, 0.0);
    EXPECT_LE (std::fabs (centsOff (last.frequencyHz, string.firstPartialHz)), 1.0);
}

TEST (PitchDetector, ProcessingAndAnalysingNeverAllocateAfterPrepare)
{
    constexpr double rate = 96000.0;
    std::vector<float> signal (static_cast<std::size_t> (1.0 * rate), 0.0f);
    PluckedString string;
    string.firstPartialHz = noteHz (23);
    addPluck (signal, string, rate);

    PitchDetector detector;
    detector.prepare (rate);
    double lastHz = 0.0;
    {
        test::ScopedAllocationCount allocations;
        for (std::size_t done = 0; done + 4800 <= signal.size(); done += 4800)
        {
            detector.process (signal.data() + done, 4800);
            lastHz = detector.analyse();
        }
        EXPECT_EQ (allocations.count(), 0);
    }
    EXPECT_GT (lastHz, 0.0); // the analyses above ran the whole way, not an early exit
}

} // namespace
} // namespace halvorin
