// Objective checks of the built-in responses as the library holds them: level,
// headroom, timing, how positions, angles and distances change the sound, how the
// cabinets differ in the bass, and that blends and the two rate families behave.

#include "cabinet/CabinetIrLibrary.h"

#include "ImpulseResponseAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using halvorin::CabinetIrLibrary;
using halvorin::test::ImpulseResponseSpectrum;
using Family = CabinetIrLibrary::Family;

namespace
{
// Library dimensions: samples per response, rows and columns of microphone positions per set, and
// rate families. A position within a set is indexed row * columns + column.
constexpr int length = CabinetIrLibrary::responseLength;
constexpr int rows = CabinetIrLibrary::rowCount;
constexpr int columns = CabinetIrLibrary::columnCount;
constexpr int families = CabinetIrLibrary::familyCount;
// every direct sound starts 0.2 ms in, the far row 0.03 ms later
constexpr double onsetSeconds = 0.20e-3;
// the library's one level, which every response carries
constexpr double calibration = CabinetIrLibrary::calibrationGain;

// Index 0 is empty so the library's cabinet and microphone numbers, which start at 1, index these
// tables directly. Cabinet 1 is the D.I., which microphoneSets leaves out.
const char* const cabinetNames[] = { "", "D.I.", "1x12", "4x10", "8x10" };
const char* const microphoneNames[] = { "", "57", "112", "421", "441", "Condenser", "Ribbon" };

Family familyAt (int f) { return static_cast<Family> (f); }
double rateOf (int f) { return CabinetIrLibrary::familyRatesHz[f]; }
// Flattens the grid position. With three columns, row 1 column 2 is position 5, matching the p / 3
// and p % 3 the tests use.
const double* responseAt (int family, int set, int row, int column)
{
    return CabinetIrLibrary::response (familyAt (family), set, row * columns + column);
}

// Takes a power ratio, hence 10 log10: a ratio of 1e-5 gives -50 dB.
double dB (double powerRatio) { return 10.0 * std::log10 (powerRatio); }

/** First sample whose step from the one before reaches 5 % of the largest step. */
int onsetOf (const double* h)
{
    // The first pass finds the largest sample-to-sample step, the second the first step reaching 5
    // % of it. Steps rather than levels are used so a constant offset never counts as an onset. A
    // silent response has largest 0, so the very first step passes and 1 comes back.
    double largest = 0.0;
    for (int n = 1; n < length; ++n)
        largest = std::max (largest, std::fabs (h[n] - h[n - 1]));
    for (int n = 1; n < length; ++n)
        if (std::fabs (h[n] - h[n - 1]) >= 0.05 * largest)
            return n;
    // Reached only when length is below 2 and neither loop runs.
    return -1;
}

int peakIndexOf (const double* h)
{
    int best = 0;
    // Strict comparison, so on equal magnitudes the earliest index wins.
    for (int n = 1; n < length; ++n)
        if (std::fabs (h[n]) > std::fabs (h[best]))
            best = n;
    return best;
}

// cabinet runs 2..4 and microphone 1..6. An angle of 2 is angled and any other value straight, as
// name() prints it.
struct MicrophoneSetId
{
    int cabinet, microphone, angle;
    int set() const { return CabinetIrLibrary::microphoneSet (cabinet, microphone, angle); }
    std::string name() const
    {
        return std::string (cabinetNames[cabinet]) + " " + microphoneNames[microphone] + (angle == 2 ? " angled" : " straight");
    }
};

std::vector<MicrophoneSetId> microphoneSets()
{
    // 3 cabinets × 6 microphones × 2 angles gives 36 sets. The D.I. set is handled separately by
    // the tests that need it.
    std::vector<MicrophoneSetId> sets;
    for (int cabinet = 2; cabinet <= 4; ++cabinet)
        for (int microphone = 1; microphone <= 6; ++microphone)
            for (int angle = 1; angle <= 2; ++angle)
                sets.push_back ({ cabinet, microphone, angle });
    return sets;
}

/** Spectral figures of every response, measured once per test program run. */
struct Figures
{
    double pinkGainDb = 0.0;
    double centroidHz = 0.0;
    double brightnessDb = 0.0;   // 2-6.3 kHz against 0.7-1.4 kHz
    double lowToMidDb = 0.0;     // 60-150 Hz against the 1 kHz sixth-octave
    double referenceDb = 0.0;    // mean level over 100-400 Hz
    double at30HzDb = 0.0, at40HzDb = 0.0, at50HzDb = 0.0, at1kHzDb = 0.0;
    std::vector<double> sixthOctaveDb; // centres from 30 Hz to 20 kHz
};

const std::vector<double>& figureCentres()
{
    // Built once and shared by figuresOf and the D.I. test, so the indices of sixthOctaveDb line
    // up with these centres.
    static const auto centres = halvorin::test::sixthOctaveCentres (30.0, 20000.0);
    return centres;
}

const Figures& figuresOf (int family, int set, int row, int column)
{
    // Measures every response on the first call and keeps the results for the rest of the run. A
    // function-local static is initialised once, even if tests call this concurrently.
    static const auto all = [] {
        std::vector<Figures> figures (static_cast<std::size_t> (CabinetIrLibrary::responseCount));
        for (int f = 0; f < families; ++f)
        {
            // One analyser per family, constructed from the family's first response to fix length
            // and rate, then reanalysed for each response in turn.
            ImpulseResponseSpectrum spectrum (CabinetIrLibrary::response (familyAt (f), 0, 0), length, rateOf (f));
            for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
                for (int p = 0; p < CabinetIrLibrary::responsesPerSet; ++p)
                {
                    spectrum.analyse (CabinetIrLibrary::response (familyAt (f), s, p), length);
                    // Same layout as the lookup below: family, then set, then six positions. For
                    // example, family 1, set 2, position 4 lands at (setsPerFamily + 2) * 6 + 4.
                    auto& fig = figures[static_cast<std::size_t> ((f * CabinetIrLibrary::setsPerFamily + s) * 6 + p)];
                    fig.pinkGainDb = spectrum.pinkGainDb (50.0, 5000.0);
                    fig.centroidHz = spectrum.centroidHz (60.0, 10000.0);
                    fig.brightnessDb = spectrum.bandLevelDb (2000.0, 6300.0) - spectrum.bandLevelDb (700.0, 1400.0);
                    fig.at1kHzDb = spectrum.sixthOctaveLevelDb (1000.0);
                    // Relative to the 1 kHz sixth-octave, so a response's overall level cancels
                    // out of the comparison.
                    fig.lowToMidDb = spectrum.bandLevelDb (60.0, 150.0) - fig.at1kHzDb;
                    fig.referenceDb = spectrum.bandLevelDb (100.0, 400.0);
                    fig.at30HzDb = spectrum.sixthOctaveLevelDb (30.0);
                    fig.at40HzDb = spectrum.sixthOctaveLevelDb (40.0);
                    fig.at50HzDb = spectrum.sixthOctaveLevelDb (50.0);
                    fig.sixthOctaveDb = spectrum.sixthOctaveLevelsDb (figureCentres());
                }
        }
        return figures;
    }();
    return all[static_cast<std::size_t> ((family * CabinetIrLibrary::setsPerFamily + set) * 6 + row * columns + column)];
}
} // namespace

TEST (CabinetIrData, EveryResponseHasTheCalibrationGainForPinkNoiseInTheBassBand)
{
    // Blends then stay near that gain. The generator scales each response exactly,
    // so the tolerance only has to cover the FFT of the stored data.
    const double calibrationDb = 20.0 * std::log10 (calibration);
    // Largest deviation from the calibration level, printed so the margin under the 0.05 dB
    // tolerance can be seen.
    double worst = 0.0;
    for (int f = 0; f < families; ++f)
        for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
            for (int p = 0; p < 6; ++p)
            {
                // p / 3 and p % 3 walk positions 0..5 as rows 0..1 and columns 0..2.
                const double gain = figuresOf (f, s, p / 3, p % 3).pinkGainDb;
                EXPECT_NEAR (gain, calibrationDb, 0.05) << f << " " << s << " " << p;
                worst = std::max (worst, std::fabs (gain - calibrationDb));
            }
    std::printf ("pink-band gain: %.2f dB, worst deviation %.2e dB\n", calibrationDb, worst);
}

TEST (CabinetIrData, PeaksLeaveHeadroomAndSumsStayBounded)
{
    // Element [0] collects the smallest peak and [1] the largest, separately for cabinet responses
    // and the D.I. set.
    double cabinetPeak[2] = { 1.0, 0.0 }, diPeak[2] = { 1.0, 0.0 }, largestSum = 0.0;
    for (int f = 0; f < families; ++f)
        for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
            for (int p = 0; p < 6; ++p)
            {
                const double* h = CabinetIrLibrary::response (familyAt (f), s, p);
                double peak = 0.0, sum = 0.0;
                for (int n = 0; n < length; ++n)
                {
                    peak = std::max (peak, std::fabs (h[n]));
                    sum += std::fabs (h[n]);
                }
                // The D.I. set is held to its own peak limits because it is short and
                // concentrated, so its energy sits in few samples and peaks higher.
                auto& range = s == CabinetIrLibrary::directInjectionSet ? diPeak : cabinetPeak;
                range[0] = std::min (range[0], peak);
                range[1] = std::max (range[1], peak);
                largestSum = std::max (largestSum, sum);
                // the sum of magnitudes bounds the output peak for a full-scale input
                EXPECT_LE (sum, 8.0 * calibration) << f << " " << s << " " << p;
                if (s == CabinetIrLibrary::directInjectionSet)
                {
                    EXPECT_GE (peak, 0.2 * calibration) << f << " " << p;
                    EXPECT_LE (peak, 1.0 * calibration) << f << " " << p;
                }
                else
                {
                    EXPECT_GE (peak, 0.01 * calibration) << f << " " << s << " " << p;
                    EXPECT_LE (peak, 0.25 * calibration) << f << " " << s << " " << p;
                }
            }
    std::printf ("peaks over the calibration gain: cabinets %.3f..%.3f, D.I. %.3f..%.3f; largest sum |h| %.2f\n",
                 cabinetPeak[0] / calibration, cabinetPeak[1] / calibration, diPeak[0] / calibration, diPeak[1] / calibration,
                 largestSum / calibration);
}

TEST (CabinetIrData, ResponsesFadeOutBy80MsAndNothingPrecedesTheDirectSound)
{
    double worstTailDb = -400.0, worstLeadDb = -400.0;
    for (int f = 0; f < families; ++f)
    {
        const double rate = rateOf (f);
        // At 96000 Hz this gives fadeStart 6720, silentFrom 7680 and leadEnd floor (19.2) - 4 =
        // 15. At 88200 Hz, leadEnd is floor (17.64) - 4 = 13. The four-sample margin keeps the
        // onset's own rise out of the lead energy.
        const int fadeStart = static_cast<int> (std::ceil (0.070 * rate));
        const int silentFrom = static_cast<int> (std::ceil (0.080 * rate));
        const int leadEnd = static_cast<int> (std::floor (onsetSeconds * rate)) - 4;
        for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
            for (int p = 0; p < 6; ++p)
            {
                const double* h = CabinetIrLibrary::response (familyAt (f), s, p);
                double total = 0.0, tail = 0.0, lead = 0.0;
                for (int n = 0; n < length; ++n)
                {
                    const double e = h[n] * h[n];
                    total += e;
                    tail += n >= fadeStart ? e : 0.0;
                    lead += n < leadEnd ? e : 0.0;
                    if (n >= silentFrom)
                    {
                        // Must be exactly zero. ASSERT leaves the test at the first non-zero
                        // sample instead of flooding the log with one failure per sample.
                        ASSERT_EQ (h[n], 0.0) << f << " " << s << " " << p << " sample " << n;
                    }
                }
                // Both tail and lead must hold no more than 1e-5 of the response's total energy.
                EXPECT_LE (dB (tail / total), -50.0) << f << " " << s << " " << p;
                EXPECT_LE (dB (lead / total), -50.0) << f << " " << s << " " << p;
                worstTailDb = std::max (worstTailDb, dB (tail / total));
                worstLeadDb = std::max (worstLeadDb, dB (lead / total));
            }
    }
    std::printf ("energy after 70 ms: worst %.1f dB; before the onset: worst %.1f dB\n", worstTailDb, worstLeadDb);
}

TEST (CabinetIrData, DirectSoundStartsAtOneOnsetAndTheFarRowSlightlyLater)
{
    for (int f = 0; f < families; ++f)
    {
        // floor of 17.64 or 19.2, so 17 at 88200 Hz and 19 at 96000 Hz.
        const int first = static_cast<int> (std::floor (onsetSeconds * rateOf (f)));
        int nearRange[2] = { length, 0 }, farRange[2] = { length, 0 }, peakRange[2] = { length, 0 };
        // Starts inverted so the first lag found sets both ends of the range.
        int lagRange[2] = { length, -length };
        for (const auto& id : microphoneSets())
        {
            int onset[rows][columns];
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                {
                    const double* h = responseAt (f, id.set(), r, c);
                    onset[r][c] = onsetOf (h);
                    // Row 0 is the near row and row 1 the far row.
                    auto& range = r == 0 ? nearRange : farRange;
                    range[0] = std::min (range[0], onset[r][c]);
                    range[1] = std::max (range[1], onset[r][c]);
                    peakRange[0] = std::min (peakRange[0], peakIndexOf (h));
                    peakRange[1] = std::max (peakRange[1], peakIndexOf (h));
                }
            for (int c = 0; c < columns; ++c)
            {
                EXPECT_GE (onset[0][c], first) << id.name() << " column " << c;
                // Near onsets may sit up to six samples after the nominal 0.2 ms.
                EXPECT_LE (onset[0][c], first + 6) << id.name() << " column " << c;
                const int lag = onset[1][c] - onset[0][c];
                EXPECT_GE (lag, 1) << id.name() << " column " << c;
                // The far row's 0.03 ms is 2.6 samples at 88200 Hz and 2.9 at 96000 Hz. A lag of 1
                // to 5 samples allows for where the 5 % threshold falls.
                EXPECT_LE (lag, 5) << id.name() << " column " << c;
                lagRange[0] = std::min (lagRange[0], lag);
                lagRange[1] = std::max (lagRange[1], lag);
            }
            for (int r = 0; r < rows; ++r)
            {
                const auto [lowest, highest] = std::minmax ({ onset[r][0], onset[r][1], onset[r][2] });
                // Within one row, the three columns must start within two samples of each other.
                EXPECT_LE (highest - lowest, 2) << id.name() << " row " << r;
            }
        }

        // The D.I. onsets and peaks are only printed, not checked.
        int diOnset[2] = { length, 0 }, diPeak[2] = { length, 0 };
        for (int p = 0; p < 6; ++p)
        {
            const double* h = CabinetIrLibrary::response (familyAt (f), CabinetIrLibrary::directInjectionSet, p);
            diOnset[0] = std::min (diOnset[0], onsetOf (h));
            diOnset[1] = std::max (diOnset[1], onsetOf (h));
            diPeak[0] = std::min (diPeak[0], peakIndexOf (h));
            diPeak[1] = std::max (diPeak[1], peakIndexOf (h));
        }
        std::printf ("%.0f Hz: onset near %d..%d, far %d..%d (far - near %d..%d), cabinet peaks at %d..%d; "
                     "D.I. onset %d..%d, peak at %d..%d\n",
                     rateOf (f), nearRange[0], nearRange[1], farRange[0], farRange[1], lagRange[0], lagRange[1], peakRange[0],
                     peakRange[1], diOnset[0], diOnset[1], diPeak[0], diPeak[1]);
    }
}

TEST (CabinetIrData, CapIsBrighterThanHalfwayAndHalfwayBrighterThanEdge)
{
    // Every row of every set, the direct-injection tone columns included.
    for (int f = 0; f < families; ++f)
        for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
            for (int r = 0; r < rows; ++r)
            {
                // Columns 0, 1 and 2 are compared by spectral centroid over 60 Hz to 10 kHz, and
                // each must be strictly brighter than the next.
                const double cap = figuresOf (f, s, r, 0).centroidHz;
                const double half = figuresOf (f, s, r, 1).centroidHz;
                const double edge = figuresOf (f, s, r, 2).centroidHz;
                EXPECT_GT (cap, half) << f << " set " << s << " row " << r;
                EXPECT_GT (half, edge) << f << " set " << s << " row " << r;
            }
}

TEST (CabinetIrData, AngledMicrophoneIsDarkerThanStraight)
{
    double least = 100.0, most = -100.0;
    for (int f = 0; f < families; ++f)
        for (int cabinet = 2; cabinet <= 4; ++cabinet)
            for (int microphone = 1; microphone <= 6; ++microphone)
                for (int p = 0; p < 6; ++p)
                {
                    const MicrophoneSetId straight { cabinet, microphone, 1 }, angled { cabinet, microphone, 2 };
                    // Positive means the angled set has less 2-6.3 kHz relative to 0.7-1.4 kHz
                    // than the straight set at the same position. At least 1 dB is required
                    // everywhere.
                    const double darker = figuresOf (f, straight.set(), p / 3, p % 3).brightnessDb
                                          - figuresOf (f, angled.set(), p / 3, p % 3).brightnessDb;
                    EXPECT_GE (darker, 1.0) << straight.name() << " position " << p;
                    least = std::min (least, darker);
                    most = std::max (most, darker);
                }
    std::printf ("angled darker by %.2f..%.2f dB\n", least, most);
}

TEST (CabinetIrData, CloseMicrophoneOnTheOneByTwelveHasMoreLowEnd)
{
    // On the multi-driver cabinets the far row gains array and floor bass that competes
    // with proximity, so only the single driver shows distance this plainly.
    double least = 100.0;
    for (int f = 0; f < families; ++f)
        for (int microphone = 1; microphone <= 6; ++microphone)
            for (int angle = 1; angle <= 2; ++angle)
                for (int c = 0; c < columns; ++c)
                {
                    // Cabinet 2 is the 1x12. Near row 0 is compared against far row 1 in the same
                    // column, using low-to-mid levels so the overall distance loss cancels.
                    const MicrophoneSetId id { 2, microphone, angle };
                    const double more = figuresOf (f, id.set(), 0, c).lowToMidDb - figuresOf (f, id.set(), 1, c).lowToMidDb;
                    EXPECT_GE (more, 1.0) << id.name() << " column " << c;
                    least = std::min (least, more);
                }
    std::printf ("1x12 near row: at least %.2f dB more 60-150 Hz than far\n", least);
}

TEST (CabinetIrData, DirectInjectionIsFlatAtItsCentreAndModestElsewhere)
{
    for (int f = 0; f < families; ++f)
    {
        const double rate = rateOf (f);
        // Row 0, column 1 is the D.I. centre point. All its sixth-octave levels from 30 Hz to 20
        // kHz must lie within 0.5 dB of each other.
        const auto& centre = figuresOf (f, CabinetIrLibrary::directInjectionSet, 0, 1);
        const auto [lowest, highest] = std::minmax_element (centre.sixthOctaveDb.begin(), centre.sixthOctaveDb.end());
        EXPECT_LE (*highest - *lowest, 0.5);
        std::printf ("%.0f Hz: D.I. centre %.2f dB peak to peak over 30 Hz-20 kHz\n", rate, *highest - *lowest);

        for (int p = 0; p < 6; ++p)
        {
            const auto& fig = figuresOf (f, CabinetIrLibrary::directInjectionSet, p / 3, p % 3);
            for (std::size_t i = 0; i < figureCentres().size(); ++i)
                if (figureCentres()[i] <= 16000.0)
                {
                    // The other points may tilt, but each band up to 16 kHz stays within 6 dB of
                    // that point's own 1 kHz level.
                    EXPECT_NEAR (fig.sixthOctaveDb[i], fig.at1kHzDb, 6.0) << p << " at " << figureCentres()[i] << " Hz";
                }

            // a D.I. is short: almost all of it within 2 ms of its start
            const double* h = CabinetIrLibrary::response (familyAt (f), CabinetIrLibrary::directInjectionSet, p);
            // Two milliseconds past the onset, which is 192 samples at 96000 Hz; at least 98 % of
            // the energy must fall before it.
            const int end = onsetOf (h) + static_cast<int> (0.002 * rate);
            double total = 0.0, early = 0.0;
            for (int n = 0; n < length; ++n)
            {
                total += h[n] * h[n];
                early += n < end ? h[n] * h[n] : 0.0;
            }
            EXPECT_GE (early / total, 0.98) << p;
        }
    }
}

TEST (CabinetIrData, CabinetsDifferInTheBassAsTheirBoxesDo)
{
    // Far rows, relative to each response's own 100-400 Hz level. The vented 4x10 goes
    // deeper than the sealed 8x10 at 50 Hz, the sealed box's gentler slope wins at
    // 30 Hz, and the small 1x12 is clearly lighter at 40 Hz.
    double sum50 = 0.0, sum30 = 0.0;
    int count = 0;
    for (int f = 0; f < families; ++f)
        for (int microphone = 1; microphone <= 6; ++microphone)
            for (int angle = 1; angle <= 2; ++angle)
                for (int c = 0; c < columns; ++c)
                {
                    // Cabinet 2 is the 1x12, cabinet 3 the 4x10 and cabinet 4 the 8x10, by
                    // cabinetNames; all three are taken from far row 1.
                    const auto& g = figuresOf (f, MicrophoneSetId { 2, microphone, angle }.set(), 1, c);
                    const auto& cal = figuresOf (f, MicrophoneSetId { 3, microphone, angle }.set(), 1, c);
                    const auto& usa = figuresOf (f, MicrophoneSetId { 4, microphone, angle }.set(), 1, c);
                    const double g40 = g.at40HzDb - g.referenceDb;
                    const double cal40 = cal.at40HzDb - cal.referenceDb;
                    const double usa40 = usa.at40HzDb - usa.referenceDb;
                    // The 1x12 must lie at least 3 dB below the 4x10 and 2 dB below the 8x10 at 40
                    // Hz, for each pairing individually.
                    EXPECT_LE (g40, cal40 - 3.0) << microphone << " " << angle << " " << c;
                    EXPECT_LE (g40, usa40 - 2.0) << microphone << " " << angle << " " << c;
                    sum50 += (cal.at50HzDb - cal.referenceDb) - (usa.at50HzDb - usa.referenceDb);
                    sum30 += (usa.at30HzDb - usa.referenceDb) - (cal.at30HzDb - cal.referenceDb);
                    ++count;
                }
    // The 50 Hz and 30 Hz orderings are only required on average over all families × 6 microphones
    // × 2 angles × columns, not pair by pair.
    EXPECT_GE (sum50 / count, 0.5);
    EXPECT_GE (sum30 / count, 0.5);
    std::printf ("far rows: 4x10 - 8x10 at 50 Hz %+.2f dB, 8x10 - 4x10 at 30 Hz %+.2f dB (means)\n", sum50 / count, sum30 / count);
}

TEST (CabinetIrData, BlendsBetweenNeighbouringPointsDoNotCancel)
{
    // The spectrum of (A + B) / 2, the mean of the two spectra, against the quieter of
    // A and B per sixth-octave, where the pair is within 30 dB of its loudest band:
    // no more than 1.5 dB below it from 40 Hz to 5 kHz and 3.5 dB from 5 to 8 kHz.
    const auto centres = halvorin::test::sixthOctaveCentres (40.0, 8100.0);
    // Index of the first centre above 5100 Hz; bands from there on get the looser 3.5 dB limit.
    const auto firstHighBand = static_cast<std::size_t> (
        std::find_if (centres.begin(), centres.end(), [] (double hz) { return hz > 5100.0; }) - centres.begin());
    struct Pair { int a, b; bool vertical; };
    // Horizontal pairs are neighbours within a row, positions 0-1, 1-2, 3-4 and 4-5. Vertical
    // pairs join the two rows in the same column.
    const Pair pairs[] = { { 0, 1, false }, { 1, 2, false }, { 3, 4, false }, { 4, 5, false },
                           { 0, 3, true },  { 1, 4, true },  { 2, 5, true } };
    // Starts high so the first drop found replaces it; more negative means a deeper dip.
    double worst[2][2] = { { 100.0, 100.0 }, { 100.0, 100.0 } }; // [vertical][high band]

    for (int f = 0; f < families; ++f)
        for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
        {
            std::vector<halvorin::test::ComplexSpectrum> spectra;
            std::vector<std::vector<double>> levels;
            for (int p = 0; p < 6; ++p)
            {
                const double* h = CabinetIrLibrary::response (familyAt (f), s, p);
                // The spectrum only needs to reach 9000 Hz to cover the top centre of 8100 Hz.
                spectra.push_back (halvorin::test::complexSpectrum (h, length, rateOf (f), 9000.0));
                levels.push_back (halvorin::test::powerSpectrum (spectra.back()).sixthOctaveLevelsDb (centres));
            }
            for (const auto& pair : pairs)
            {
                const auto blend = halvorin::test::blendSpectrum (spectra[static_cast<std::size_t> (pair.a)],
                                                                  spectra[static_cast<std::size_t> (pair.b)])
                                       .sixthOctaveLevelsDb (centres);
                const auto& a = levels[static_cast<std::size_t> (pair.a)];
                const auto& b = levels[static_cast<std::size_t> (pair.b)];
                const double loudest = std::max (*std::max_element (a.begin(), a.end()), *std::max_element (b.begin(), b.end()));
                for (std::size_t i = 0; i < centres.size(); ++i)
                {
                    const double quieter = std::min (a[i], b[i]);
                    // Bands more than 30 dB below the pair's loudest band are skipped, where small
                    // absolute dips would read as large dB drops.
                    if (quieter < loudest - 30.0)
                        continue;
                    const int band = i < firstHighBand ? 0 : 1;
                    // Negative when the blend falls below the quieter end, which is the
                    // cancellation this test limits.
                    const double drop = blend[i] - quieter;
                    EXPECT_GE (drop, band == 0 ? -1.5 : -3.5)
                        << f << " set " << s << " positions " << pair.a << "+" << pair.b << " at " << centres[i] << " Hz";
                    auto& w = worst[pair.vertical ? 1 : 0][band];
                    w = std::min (w, drop);
                }
            }
        }
    std::printf ("blend against the quieter end: horizontal worst %.2f dB (40 Hz-5 kHz), %.2f dB (5-8 kHz); "
                 "vertical worst %.2f dB, %.2f dB\n",
                 worst[0][0], worst[0][1], worst[1][0], worst[1][1]);
}

TEST (CabinetIrData, BothRateFamiliesDescribeTheSameResponse)
{
    // Exact transforms at the same frequencies for both rates, 20 Hz to 20 kHz,
    // compared where the response is within 40 dB of its loudest band. What is left
    // is aliasing of the 23 kHz band limit and the different time grids.
    const auto centres = halvorin::test::sixthOctaveCentres (20.0, 20000.0);
    double worst = 0.0;
    for (int s = 0; s < CabinetIrLibrary::setsPerFamily; ++s)
        for (int p = 0; p < 6; ++p)
        {
            // rateOf (0) and rateOf (1) are paired here with the 88200 Hz and 96000 Hz families.
            // The levels are evaluated at the same centres, so the two lists compare index by
            // index.
            const auto low = halvorin::test::exactSixthOctaveLevelsDb (CabinetIrLibrary::response (Family::rate88200Hz, s, p), length,
                                                                      rateOf (0), centres);
            const auto high = halvorin::test::exactSixthOctaveLevelsDb (CabinetIrLibrary::response (Family::rate96000Hz, s, p), length,
                                                                       rateOf (1), centres);
            const double loudest = *std::max_element (low.begin(), low.end());
            for (std::size_t i = 0; i < centres.size(); ++i)
            {
                // The 40 dB window is taken from the 88200 Hz family's loudest band, and bands
                // below it are not compared.
                if (low[i] < loudest - 40.0)
                    continue;
                EXPECT_NEAR (low[i], high[i], 0.25) << "set " << s << " position " << p << " at " << centres[i] << " Hz";
                worst = std::max (worst, std::fabs (low[i] - high[i]));
            }
        }
    std::printf ("88200 vs 96000 Hz families: worst sixth-octave difference %.3f dB\n", worst);
}
