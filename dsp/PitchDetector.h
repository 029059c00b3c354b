#pragma once

#include "ChebyFilter.h"
#include "HalvorinHighPass.h"

#include <complex>
#include <vector>

namespace halvorin
{

/** A frequency as a tuner shows it: the nearest equal-tempered note (A4 at the
    reference pitch) and the deviation from it. */
struct PitchReading final
{
    bool hasNote = false;
    double frequencyHz = 0.0;
    int midiNote = 0;     // 69 is A4
    double cents = 0.0;   // -50 to +50 against midiNote
    char name[5] {};      // "E1", "A#0", "C5", "C#-1"; empty without a note
};

/** The reading for a frequency against the reference pitch of A4. A frequency of
    0 (or any that is not positive and finite) gives no note, and so does one
    nearest to a note outside MIDI's 0 to 127 (C-1 to G9). */
PitchReading describePitch (double frequencyHz, double referenceHz) noexcept;

/** The fundamental of a single played note, B0 (30.87 Hz) to C5 (523 Hz) with
    room on both sides, from a mono signal at 8 kHz to 768 kHz.

    The signal is low-passed and decimated to a working rate near 6 kHz. Each
    analysis then finds the period with the cumulative mean normalised
    difference (the first dip below a threshold, so a strong second harmonic
    cannot win over the period it repeats with), checks that no partial of the
    same string sounds an octave below (a weak fundamental under a strong second
    harmonic) and that the period's own partial sounds (a two-note chord's
    common period has none), and finally measures the frequency of that lowest
    partial alone: the phase advance of a Blackman-Harris-windowed projection
    onto it between two frames. A period estimate weighs all the partials, and
    a string's upper partials are sharp of their harmonic places
    (inharmonicity), so only the lowest partial's own phase gives the note to a
    cent. While a note rings steadily its frames grow, and the reading shown
    follows the measurements smoothly, so noise and hum average out.

    No note is shown below about -50 dBFS, on a signal without a clear period
    (noise, chords), while the lowest partial has not yet sounded through both
    frames, and on the first analysis of a new note, which must be confirmed
    by the next one: a pluck's attack never shows a passing guess.

    Thread contract: prepare allocates everything; process and analyse then run
    on one thread (never the audio thread) and never allocate. */
class PitchDetector final
{
public:
    static constexpr double minFrequencyHz = 28.0;
    static constexpr double maxFrequencyHz = 560.0;
    static constexpr double minSampleRateHz = 8000.0;
    static constexpr double maxSampleRateHz = 768000.0;
    /** Below this peak level (over the last 50 ms) no note is shown. */
    static constexpr double levelFloorDbfs = -50.0;
    /** The interval of analyses the note confirmation and the frame lengths are
        made for. */
    static constexpr double analysisIntervalSeconds = 0.05;

    /** Allocates for a sample rate (clamped into the supported range) and resets. */
    void prepare (double sampleRateHz);
    /** Forgets all history: the next note starts from silence. */
    void reset() noexcept;

    /** Feeds samples of the signal (at the prepared rate). */
    void process (const float* samples, int numSamples) noexcept;
    /** The frequency of the note sounding now (its lowest partial), or 0 for none. */
    double analyse() noexcept;

    double getSampleRate() const noexcept { return sampleRateHz; }
    double getWorkingRate() const noexcept { return workingRateHz; }
    int getDecimationFactor() const noexcept { return decimation; }

private:
    struct Partial
    {
        double amplitude = 0.0;   // in the latest frame
        double share = 0.0;       // of the latest frame's level
        double frequencyHz = 0.0; // from the phase advance between the two frames
        bool steady = false;      // sounded through both frames (did not start between them)
    };

    /** The partial near nearHz over the two newest frames of this length, half a
        frame apart; nothing when the history is shorter. */
    Partial measurePartial (double nearHz, int length) noexcept;
    /** The raw analysis of the latest history: the lowest partial's frequency or 0. */
    double measure() noexcept;
    /** The lag (in working-rate samples, interpolated) of the first clear dip of
        the normalised difference over the latest frame, or 0 for none. */
    double findPeriod() noexcept;
    /** The windowed projection of a frame that ends lookBack samples before the
        newest one onto frequencyHz, with the phase counted from a common origin so
        two frames compare. */
    std::complex<double> project (double frequencyHz, int length, int lookBack) noexcept;
    /** A Blackman-Harris window of the given length in window (cached). */
    void makeWindow (int length) noexcept;
    /** The amplitude of a sine as loud as the newest frame of this length
        (windowed as the projections are). */
    double sineAmplitudeOf (int length) noexcept;
    /** Samples a projection onto frequencyHz needs to part it from its octave neighbours. */
    int frameLengthFor (double frequencyHz) const noexcept;
    const double* newest (int count) const noexcept { return history.data() + writeIndex + historySize - count; }

    double sampleRateHz = 48000.0;
    int decimation = 1;
    double workingRateHz = 48000.0;
    int decimationPhase = 0;

    ChebyFilter antiAlias;
    HalvorinHighPass dcBlock;

    // the decimated signal, each sample written twice (historySize apart) so the
    // newest historySize samples are always contiguous
    std::vector<double> history;
    int historySize = 0;
    int writeIndex = 0;
    long long filled = 0; // working-rate samples since reset, up to historySize

    int minLag = 2;
    int maxLag = 4;
    int differenceWindow = 4;
    std::vector<double> difference; // normalised difference per lag

    std::vector<double> window;
    int windowLength = 0;
    double windowSum = 1.0;

    double lastRawHz = 0.0;
    double shownHz = 0.0;
    int steadyAnalyses = 0; // shown in a row, each within the smoothing span of the last
};

} // namespace halvorin
