#include "PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace halvorin
{

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The working rate is the input rate divided by an integer, at least this:
    room for C5's first partials below the anti-alias edge, and few enough
    samples that every lag of the lowest note costs little. */
constexpr double lowestWorkingRateHz = 5500.0;
/** The anti-alias low-pass before decimation. At the lowest working rate a
    partial that would fold onto a fundamental lies above 4.9 kHz, where this
    sixth-order edge has taken more than 60 dB off. */
constexpr double antiAliasEdgeHz = 1500.0;
/** A DC offset would hold the level gate open; this is far below B0. */
constexpr double dcBlockCutoffHz = 10.0;

/** A note that has sounded steadily is measured over frames growing to this:
    noise and hum that a short frame cannot part from the note average out. */
constexpr double longestFrameSeconds = 0.3;
/** The decimated history covers the longest look an analysis takes: two
    frames, half a frame apart. */
constexpr double historySeconds = 1.5 * longestFrameSeconds + 0.05;
/** A long frame's reading is used while it agrees with the short frame's to
    within this; when a peg turned hard leaves the long frame further behind,
    the short frame's reading is shown. */
constexpr double longFrameAgreementCents = 15.0;

/** A frame holds this many periods of the partial it measures: the Blackman-
    Harris main lobe is 4 bins wide on each side, so the octave neighbours (one
    frequency away, 6 bins) fall into its sidelobes, more than 90 dB down. */
constexpr double periodsPerFrame = 6.0;
/** High notes get longer frames than six periods, which average out noise. */
constexpr double shortestFrameSeconds = 0.06;

/** The cumulative mean normalised difference of a plucked string at its period
    is near 0 (a few hundredths with strong inharmonicity); of noise near 1; of a
    two-note chord above 0.5. */
constexpr double periodicityThreshold = 0.2;

/** -20 dB: a partial this much weaker than its neighbour still counts as
    sounding. A played fundamental is rarely more than 10 dB under its second
    harmonic; leakage of the frame's window and hum stay far below. */
constexpr double soundingPartialRatio = 0.1;
/** Partials above this are weakened by the anti-alias low-pass and are left out
    of the comparisons. */
constexpr double highestComparedPartialHz = 1000.0;

/** -26 dB: the lowest partial's share of the whole signal's level at least.
    A bass note's first partial rarely lies 15 dB under the whole; the common
    period of a chord has no partial of its own, only the window's leakage. */
constexpr double lowestPartialShare = 0.05;
/** -20 dB: a partial an octave below the period found must hold at least this
    share of the whole signal's level to be the note's first partial: a weak
    fundamental under a strong second harmonic is still within 12 dB of the whole. */
constexpr double subOctaveShare = 0.1;
/** A stiff string's second partial is sharp of twice its first by 865 B x 3
    cents, under 2 cents for any bass string; hum or another string an octave
    below rarely lands this close. */
constexpr double octaveLockCents = 5.0;

/** A partial whose earlier frame is this much weaker than its latest started
    within the frames: its phase is not measured until it has sounded through
    both. A sounding string only decays. */
constexpr double onsetRatio = 0.5;

/** A new note shows once two analyses in a row agree to within this. */
constexpr double confirmationCents = 30.0;
/** While readings stay within this of the one shown, the shown one follows
    them with this weight per analysis: noise at the tail of a note averages
    out, a turn of the tuning peg shows within a few analyses. */
constexpr double smoothingSpanCents = 10.0;
constexpr double smoothingWeight = 0.5;

double centsBetween (double aHz, double bHz) noexcept
{
    return 1200.0 * std::log2 (aHz / bHz);
}
} // namespace

PitchReading describePitch (double frequencyHz, double referenceHz) noexcept
{
    PitchReading reading;
    if (! (frequencyHz > 0.0 && std::isfinite (frequencyHz) && referenceHz > 0.0 && std::isfinite (referenceHz)))
        return reading;

    const double semitonesFromA4 = 12.0 * std::log2 (frequencyHz / referenceHz);
    const double nearest = std::round (semitonesFromA4);
    // names from C-1 to G9 (MIDI notes 0 to 127), far beyond any bass
    if (! (nearest >= -69.0 && nearest <= 58.0))
        return reading;

    reading.hasNote = true;
    reading.frequencyHz = frequencyHz;
    reading.midiNote = 69 + static_cast<int> (nearest);
    reading.cents = 100.0 * (semitonesFromA4 - nearest);

    static constexpr char letters[12] = { 'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B' };
    static constexpr bool sharps[12] = { false, true, false, true, false, false, true, false, true, false, true, false };
    const int pitchClass = reading.midiNote % 12;
    const int octave = reading.midiNote / 12 - 1;
    const std::string_view name[] = { { &letters[pitchClass], 1 }, sharps[pitchClass] ? "#" : "", octave < 0 ? "-" : "" };
    auto* out = std::begin (reading.name);
    for (auto part : name)
        out = std::copy (part.begin(), part.end(), out);
    *out = static_cast<char> ('0' + std::abs (octave));
    return reading;
}

void PitchDetector::prepare (double newSampleRateHz)
{
    sampleRateHz = std::clamp (std::isfinite (newSampleRateHz) ? newSampleRateHz : 48000.0, minSampleRateHz, maxSampleRateHz);
    decimation = std::max (1, static_cast<int> (std::floor (sampleRateHz / lowestWorkingRateHz)));
    workingRateHz = sampleRateHz / decimation;

    antiAlias.designForEdge (antiAliasEdgeHz, sampleRateHz);
    dcBlock.setSampleRate (static_cast<float> (workingRateHz));
    dcBlock.setCutoff (static_cast<float> (dcBlockCutoffHz));

    historySize = static_cast<int> (std::ceil (historySeconds * workingRateHz));
    history.assign (static_cast<size_t> (2 * historySize), 0.0);

    minLag = std::max (2, static_cast<int> (std::floor (workingRateHz / maxFrequencyHz)));
    maxLag = static_cast<int> (std::ceil (workingRateHz / minFrequencyHz)) + 1;
    differenceWindow = maxLag;
    difference.assign (static_cast<size_t> (maxLag + 2), 1.0);

    window.assign (static_cast<size_t> (std::max (frameLengthFor (minFrequencyHz), static_cast<int> (longestFrameSeconds * workingRateHz))), 0.0);
    windowLength = 0;

    reset();
}

void PitchDetector::reset() noexcept
{
    antiAlias.reset();
    dcBlock.clear();
    std::fill (history.begin(), history.end(), 0.0);
    writeIndex = 0;
    filled = 0;
    decimationPhase = 0;
    lastRawHz = 0.0;
    shownHz = 0.0;
    steadyAnalyses = 0;
}

void PitchDetector::process (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // one bad sample would poison the filters' state for good
        const double x = std::isfinite (samples[i]) ? static_cast<double> (samples[i]) : 0.0;
        double y = antiAlias.processLeft (x);
        if (++decimationPhase < decimation)
            continue;
        decimationPhase = 0;

        dcBlock.processMonoSample (y);
        history[static_cast<size_t> (writeIndex)] = y;
        history[static_cast<size_t> (writeIndex + historySize)] = y;
        writeIndex = writeIndex + 1 == historySize ? 0 : writeIndex + 1;
        filled = std::min<long long> (filled + 1, historySize);
    }
}

double PitchDetector::analyse() noexcept
{
    const double rawHz = measure();
    const bool confirmed = rawHz > 0.0 && lastRawHz > 0.0 && std::fabs (centsBetween (rawHz, lastRawHz)) < confirmationCents;
    lastRawHz = rawHz;
    if (! confirmed)
    {
        shownHz = 0.0;
        steadyAnalyses = 0;
    }
    else if (shownHz > 0.0 && std::fabs (centsBetween (rawHz, shownHz)) < smoothingSpanCents)
    {
        shownHz *= std::pow (rawHz / shownHz, smoothingWeight);
        ++steadyAnalyses;
    }
    else
    {
        shownHz = rawHz;
        steadyAnalyses = 0;
    }
    return shownHz;
}

int PitchDetector::frameLengthFor (double frequencyHz) const noexcept
{
    const double seconds = std::max (periodsPerFrame / frequencyHz, shortestFrameSeconds);
    return static_cast<int> (std::ceil (seconds * workingRateHz));
}

PitchDetector::Partial PitchDetector::measurePartial (double nearHz, int length) noexcept
{
    Partial partial;
    const int hop = length / 2;
    if (length + hop > filled)
        return partial;

    const std::complex<double> earlier = project (nearHz, length, hop);
    const std::complex<double> latest = project (nearHz, length, 0);
    partial.amplitude = 2.0 * std::abs (latest) / windowSum;
    partial.share = partial.amplitude / std::max (sineAmplitudeOf (length), 1.0e-300);
    partial.steady = partial.amplitude > 0.0 && std::abs (earlier) >= onsetRatio * std::abs (latest);
    // the phase advance over the hop; nearHz is within a few cents, well inside
    // the capture range of +-1/6 of it (+-280 cents) that a hop of three periods gives
    const double phaseAdvance = std::arg (latest * std::conj (earlier));
    partial.frequencyHz = nearHz + phaseAdvance * workingRateHz / (2.0 * pi * hop);
    return partial;
}

double PitchDetector::measure() noexcept
{
    // the level gate: the newest 50 ms
    const int gateLength = static_cast<int> (std::ceil (analysisIntervalSeconds * workingRateHz));
    if (filled < differenceWindow + maxLag || filled < gateLength)
        return 0.0;
    const double* recent = newest (gateLength);
    double peak = 0.0;
    for (int i = 0; i < gateLength; ++i)
        peak = std::max (peak, std::fabs (recent[i]));
    if (peak < std::pow (10.0, levelFloorDbfs / 20.0))
        return 0.0;

    const double lag = findPeriod();
    if (lag <= 0.0)
        return 0.0;
    double frequencyHz = workingRateHz / lag;

    // A weak fundamental under a strong second harmonic: the signal then nearly
    // repeats after half its period, and the first dip is there. Its own partial
    // an octave below gives the note away, while hum or another string that
    // sounds there is not locked to the note's second partial.
    while (frequencyHz / 2.0 >= minFrequencyHz)
    {
        const int length = frameLengthFor (frequencyHz / 2.0);
        if (length > filled)
            return 0.0;
        const double below = std::abs (project (frequencyHz / 2.0, length, 0));
        const double at = std::abs (project (frequencyHz, length, 0));
        if (below < soundingPartialRatio * at || 2.0 * below / windowSum < subOctaveShare * sineAmplitudeOf (length))
            break;

        const Partial lower = measurePartial (frequencyHz / 2.0, length);
        const Partial upper = measurePartial (frequencyHz, frameLengthFor (frequencyHz));
        if (! (lower.steady && upper.steady))
            return 0.0; // undecided until both have sounded long enough
        if (std::fabs (centsBetween (2.0 * lower.frequencyHz, upper.frequencyHz)) > octaveLockCents)
            break;
        frequencyHz /= 2.0;
    }

    // The period's own partial must sound: a chord's common period (C3 and G3
    // repeat together at C2's) has none.
    const int length = frameLengthFor (frequencyHz);
    const Partial lowest = measurePartial (frequencyHz, length);
    if (! lowest.steady || lowest.share < lowestPartialShare)
        return 0.0;
    double strongestNeighbour = 0.0;
    for (int n = 2; n <= 3 && n * frequencyHz <= highestComparedPartialHz; ++n)
        strongestNeighbour = std::max (strongestNeighbour, std::abs (project (n * frequencyHz, length, 0)));
    if (2.0 * strongestNeighbour / windowSum * soundingPartialRatio > lowest.amplitude)
        return 0.0;

    // A note shown steadily for a while is measured over frames as long as its
    // time allows (each analysis adds 50 ms, two frames span one and a half).
    double measuredHz = lowest.frequencyHz;
    const int grownLength = std::min ({ length + steadyAnalyses * gateLength * 2 / 3,
                                        static_cast<int> (longestFrameSeconds * workingRateHz),
                                        static_cast<int> (filled * 2 / 3) });
    if (grownLength > length)
    {
        const Partial sustained = measurePartial (lowest.frequencyHz, grownLength);
        if (sustained.steady && std::fabs (centsBetween (sustained.frequencyHz, lowest.frequencyHz)) < longFrameAgreementCents)
            measuredHz = sustained.frequencyHz;
    }

    if (! (measuredHz >= minFrequencyHz && measuredHz <= maxFrequencyHz))
        return 0.0;
    return measuredHz;
}

double PitchDetector::findPeriod() noexcept
{
    const double* frame = newest (differenceWindow + maxLag);

    // d(lag) = sum (x[j] - x[j + lag])^2, normalised by its running mean over the
    // lags up to this one, so that d'(lag) is 1 for noise and near 0 at a period
    double runningSum = 0.0;
    difference[0] = 1.0;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        double d = 0.0;
        for (int j = 0; j < differenceWindow; ++j)
        {
            const double delta = frame[j] - frame[j + lag];
            d += delta * delta;
        }
        runningSum += d;
        difference[static_cast<size_t> (lag)] = runningSum > 0.0 ? d * lag / runningSum : 1.0;
    }

    int best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (difference[static_cast<size_t> (lag)] < periodicityThreshold)
        {
            best = lag;
            while (best < maxLag && difference[static_cast<size_t> (best + 1)] < difference[static_cast<size_t> (best)])
                ++best;
            break;
        }
    if (best == 0 || best == maxLag)
        return 0.0;

    // the vertex of the parabola through the dip and its neighbours
    const double before = difference[static_cast<size_t> (best - 1)];
    const double at = difference[static_cast<size_t> (best)];
    const double after = difference[static_cast<size_t> (best + 1)];
    const double curvature = before - 2.0 * at + after;
    const double offset = curvature > 0.0 ? 0.5 * (before - after) / curvature : 0.0;
    return best + std::clamp (offset, -0.5, 0.5);
}

void PitchDetector::makeWindow (int length) noexcept
{
    if (length == windowLength)
        return;
    // four-term Blackman-Harris: sidelobes 92 dB down
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double phase = 2.0 * pi * n / length;
        window[static_cast<size_t> (n)] = a0 - a1 * std::cos (phase) + a2 * std::cos (2.0 * phase) - a3 * std::cos (3.0 * phase);
        windowSum += window[static_cast<size_t> (n)];
    }
    windowLength = length;
}

double PitchDetector::sineAmplitudeOf (int length) noexcept
{
    makeWindow (length);
    const double* frame = newest (length);
    double weightedSquares = 0.0;
    for (int n = 0; n < length; ++n)
        weightedSquares += window[static_cast<size_t> (n)] * frame[n] * frame[n];
    return std::sqrt (2.0 * weightedSquares / windowSum);
}

std::complex<double> PitchDetector::project (double frequencyHz, int length, int lookBack) noexcept
{
    makeWindow (length);
    const double* frame = newest (length + lookBack);

    // phase counted from the newest sample, so frames at different look-backs compare:
    // sample n of the frame lies (length + lookBack - 1 - n) samples before it
    const double step = 2.0 * pi * frequencyHz / workingRateHz;
    const double startPhase = step * (length + lookBack - 1);
    double rotRe = std::cos (startPhase), rotIm = std::sin (startPhase);
    const double stepRe = std::cos (step), stepIm = -std::sin (step);

    double sumRe = 0.0, sumIm = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double weighted = window[static_cast<size_t> (n)] * frame[n];
        sumRe += weighted * rotRe;
        sumIm += weighted * rotIm;
        const double nextRe = rotRe * stepRe - rotIm * stepIm;
        rotIm = rotRe * stepIm + rotIm * stepRe;
        rotRe = nextRe;
    }
    return { sumRe, sumIm };
}

} // namespace halvorin
