#pragma once

#include "SpeakerModels.h"
#include "MagnitudeShapes.h"
#include "MinimumPhaseTransforms.h"

#include <complex>
#include <map>
#include <tuple>
#include <vector>

namespace halvorin::irgen
{

/** Synthesises the library's responses at one sample rate.

    Every response is first described as a spectrum on a fine grid (65536 points, so a
    0.74 s period at 88200 Hz: the tails do not wrap round into the 93 ms kept), from
    analog prototypes evaluated at each bin's frequency in Hz; then turned into an
    impulse response, cut to 8192 samples with a fade from 70 to 80 ms, and scaled to
    one gain for pink noise in the bass guitar's band: the calibration gain, which
    sets the level the whole library plays at.

    A microphone response is the sum of the miked cone's direct sound, the other cones
    and the first reflections of a room:

        H = delay * ( MP(C * sqrt(|D|^2 + P)) + MP(C) * R )

    where C holds the magnitudes common to every path (microphone, enclosure, box
    alignment, band limits), D the coherent direct sound of all cones, R the coherent
    part of the reflections, P the power of the incoherent rest, and MP() the
    minimum-phase spectrum of a magnitude. Keeping the direct part minimum-phase with
    one common onset for every position and microphone is what lets a user blend
    between the stored points without combing. */
class ResponseSynthesiser final
{
public:
    using Complex = std::complex<double>;

    static constexpr int designSize = 65536;
    static constexpr int responseLength = 8192;

    /** Onset of every direct sound. The true flight time of the far row (about
        1.7 ms more) is left out, as phase-aligned responses do; a small residual keeps
        the far row slightly later without combing in a blend. */
    static constexpr double onsetSeconds = 0.20e-3;
    static constexpr double farRowExtraOnsetSeconds = 0.03e-3;

    static constexpr double windowFlatSeconds = 0.070;
    static constexpr double windowEndSeconds = 0.080;

    static constexpr double pinkBandLowHz = 50.0;
    static constexpr double pinkBandHighHz = 5000.0;

    /** calibrationGain: every response's gain to pink noise in the bass band
        (1 for unity). */
    explicit ResponseSynthesiser (double sampleRateHz, double calibrationGain = 1.0);

    double getSampleRateHz() const noexcept { return rateHz; }

    /** column 0..2 (cap, halfway, edge), row 0..1 (near, far). Writes responseLength
        samples. The models must outlive the synthesiser, which keeps spectra per model. */
    void cabinetResponse (const CabinetModel& cabinet, const MicrophoneModel& microphone, int column, int row, bool angled,
                          double* out);

    /** column 0..2 (bright, flat, dark), row 0..1 (clean, coloured). */
    void directInjectionResponse (int column, int row, double* out);

    /** Gain of a response to pink noise band-limited to 50 Hz..5 kHz: the power
        average of |H|^2 over log frequency. */
    double pinkBandGain (const double* impulse, int length);

    struct Point3
    {
        double x = 0.0, y = 0.0, z = 0.0;
    };

private:
    /** Where the microphone is and how the miked cone's near field reaches it. */
    struct Placement
    {
        Point3 position, axis;
        double nearFieldWeight = 1.0; // share of the miked spot's own character
        double levelDistance = 1.0;   // point-source distance with the same level
        double proximityDistance = 1.0;
        double arrivalDistance = 1.0; // the direct sound's; every lag is counted from it
    };

    /** One path other than the direct sound: another cone or a room image. */
    struct Path
    {
        int group = 0;          // 0 another cone, 1.. the room surface it reflects from
        double gain = 1.0;      // distance and reflection loss against the direct sound
        double patternReal = 1.0, proximity = 0.0;
        double coneU = 0.0;     // k a sin(theta) of the cone is coneU times k
        double capsuleU = 0.0;  // the same for the microphone's diaphragm
        double lagSeconds = 0.0;
    };

    static constexpr int pathGroupCount = 1 + roomSurfaceCount;
    static constexpr std::size_t reanchorBins = 64;

    Placement placeMicrophone (const CabinetModel& cabinet, const MicrophoneModel& microphone, int column, int row,
                               bool angled) const;
    /** The miked cone's direct sound into directWork. */
    void synthesiseDirectSound (const CabinetModel& cabinet, const MicrophoneModel& microphone, int column, bool angled,
                                const Placement& placement);
    /** Coherent sums and powers of every other path, by group, apart from the factors
        a group shares (the average cone, the surface's low-pass). */
    void sumOtherPaths (const CabinetModel& cabinet, const MicrophoneModel& microphone, const Placement& placement);
    void addPath (const Path& path);

    struct CommonMagnitude
    {
        std::vector<double> magnitude;           // C
        std::vector<Complex> minimumPhase;       // MP(C)
    };

    const std::vector<double>& coneLogMagnitude (double coneDiameterInches, int column, bool angled, bool average);
    const std::vector<Complex>& averageConeSpectrum (double coneDiameterInches, bool angled);
    /** A model's curve on the grid, evaluated once per model. */
    const std::vector<double>& shapeCurve (const std::vector<ShapeElement>& elements);
    const CommonMagnitude& commonMagnitude (const CabinetModel& cabinet, const MicrophoneModel& microphone, int row);
    void finish (std::vector<Complex>& spectrum, double* out);

    double rateHz;
    double calibration;
    int binCount;
    MinimumPhaseTransforms transforms { designSize };
    PistonDirectivity piston;

    // per-bin values of the grid
    std::vector<double> hz;           // bin frequency
    std::vector<double> safeHz;       // the same, 1 mHz at 0 Hz so that every shape is defined
    std::vector<double> wavenumber;   // k = 2 pi f / c, from safeHz
    std::vector<double> inverseWavenumber;
    std::vector<double> coherence;    // share of another path that adds coherently
    std::vector<double> bandLimit;    // 23 kHz Butterworth of every response
    std::vector<Complex> onsetDelay[2];
    std::vector<std::vector<Complex>> reflectionLowPass; // one per room surface

    std::map<const std::vector<ShapeElement>*, std::vector<double>> shapeCache;
    std::map<std::tuple<double, int, bool, bool>, std::vector<double>> coneLogCache;
    std::map<std::tuple<double, bool>, std::vector<Complex>> averageConeCache;
    std::map<std::tuple<const CabinetModel*, const MicrophoneModel*, int>, CommonMagnitude> commonCache;

    // work arrays
    std::vector<double> logWork;
    std::vector<Complex> directWork, spectrumWork, minimumPhaseWork;
    std::vector<double> impulseWork;
    std::vector<Complex> groupSums[pathGroupCount];
    std::vector<double> groupPowers[pathGroupCount];
    double rotationWithinBlock[2 * reanchorBins] {};
};

} // namespace halvorin::irgen
