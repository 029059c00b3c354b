#include "ResponseSynthesiser.h"

#include <algorithm>
#include <cmath>

namespace halvorin::irgen
{

namespace
{
// Every response is band-limited below the lower family's Nyquist frequency.
constexpr double bandLimitHz = 23000.0;
constexpr int bandLimitOrder = 12;
// Removes what no cabinet radiates and keeps the cepstrum of the box alignment tame.
constexpr double subsonicHz = 25.0;
constexpr double subsonicQ = 0.6;

// The far row is a room-miking distance, the same for every microphone.
constexpr double farDistanceM = 0.60;
// How much of the miked spot's character survives at a distance; the floor keeps the
// column audible in the far row.
constexpr double nearFieldWeightFloor = 0.35;
// The close microphone hears less of the port than the room does.
constexpr double nearRowPortShare = 0.75;
// Above this the other paths add more and more as power: drivers differ, break up and
// scatter, so array lobing and floor combs stay below about 1 kHz.
constexpr double coherenceCornerHz = 700.0;
// Travel of the microphone from the cap to the edge, as a share of the cone radius.
constexpr double edgeTravelShare = 0.8;
// "Angled" turns the microphone by 45 degrees about the vertical, outwards.
constexpr double angledCosine = 0.70710678118654752440;
// Floors that keep deep directivity nulls from becoming infinite cepstra.
constexpr double directivityFloor = 1.0e-4;

using Point3 = ResponseSynthesiser::Point3;

Point3 operator- (Point3 a, Point3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
Point3 operator+ (Point3 a, Point3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
Point3 operator* (double s, Point3 a) { return { s * a.x, s * a.y, s * a.z }; }
double dot (Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length (Point3 a) { return std::sqrt (dot (a, a)); }
double& component (Point3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

double sineOf (double cosine) { return std::sqrt (std::max (0.0, 1.0 - cosine * cosine)); }
} // namespace

ResponseSynthesiser::ResponseSynthesiser (double sampleRateHz, double calibrationGain)
    : rateHz (sampleRateHz), calibration (calibrationGain), binCount (designSize / 2 + 1)
{
    const auto bins = static_cast<std::size_t> (binCount);
    hz.resize (bins);
    safeHz.resize (bins);
    wavenumber.resize (bins);
    inverseWavenumber.resize (bins);
    coherence.resize (bins);
    bandLimit.resize (bins);
    for (auto& delay : onsetDelay)
        delay.resize (bins);
    reflectionLowPass.assign (roomSurfaces().size(), std::vector<Complex> (bins));

    for (std::size_t k = 0; k < bins; ++k)
    {
        const double f = static_cast<double> (k) * rateHz / designSize;
        hz[k] = f;
        safeHz[k] = k == 0 ? 1.0e-3 : f;
        wavenumber[k] = 2.0 * pi * safeHz[k] / speedOfSoundMps;
        inverseWavenumber[k] = 1.0 / wavenumber[k];
        const double ratio = f / coherenceCornerHz;
        coherence[k] = 1.0 / (1.0 + ratio * ratio);
        bandLimit[k] = butterworthLowPass (f, bandLimitHz, bandLimitOrder);
        for (int row = 0; row < 2; ++row)
            onsetDelay[row][k] = std::polar (1.0, -2.0 * pi * f * (onsetSeconds + row * farRowExtraOnsetSeconds));
        for (std::size_t s = 0; s < roomSurfaces().size(); ++s)
            reflectionLowPass[s][k] = 1.0 / Complex (1.0, f / roomSurfaces()[s].lowPassHz);
    }

    logWork.resize (bins);
    for (int g = 0; g < pathGroupCount; ++g)
    {
        groupSums[g].resize (bins);
        groupPowers[g].resize (bins);
    }
}

const std::vector<double>& ResponseSynthesiser::coneLogMagnitude (double diameterInches, int column, bool angled, bool average)
{
    auto& cached = coneLogCache[{ diameterInches, column, angled, average }];
    if (cached.empty())
    {
        cached.resize (static_cast<std::size_t> (binCount));
        for (std::size_t k = 0; k < cached.size(); ++k)
            cached[k] = std::log (coneMagnitude (safeHz[k], diameterInches, 0.5 * column, angled, average));
    }
    return cached;
}

const std::vector<ResponseSynthesiser::Complex>& ResponseSynthesiser::averageConeSpectrum (double diameterInches, bool angled)
{
    auto& cached = averageConeCache[{ diameterInches, angled }];
    if (cached.empty())
        transforms.minimumPhaseFromLog (coneLogMagnitude (diameterInches, 1, angled, true), cached);
    return cached;
}

const std::vector<double>& ResponseSynthesiser::shapeCurve (const std::vector<ShapeElement>& elements)
{
    auto& cached = shapeCache[&elements];
    if (cached.empty())
    {
        cached.resize (static_cast<std::size_t> (binCount));
        for (std::size_t k = 0; k < cached.size(); ++k)
            cached[k] = shapeMagnitude (elements, safeHz[k]);
    }
    return cached;
}

const ResponseSynthesiser::CommonMagnitude& ResponseSynthesiser::commonMagnitude (const CabinetModel& cabinet,
                                                                                  const MicrophoneModel& microphone, int row)
{
    auto& cached = commonCache[{ &cabinet, &microphone, row }];
    if (! cached.magnitude.empty())
        return cached;

    const double portShare = row == 0 ? nearRowPortShare : 1.0;
    const auto& freeField = shapeCurve (microphone.freeField);
    const auto& enclosure = shapeCurve (cabinet.enclosure);

    cached.magnitude.resize (static_cast<std::size_t> (binCount));
    for (std::size_t k = 0; k < cached.magnitude.size(); ++k)
    {
        double box = 0.0;
        if (cabinet.vented)
        {
            const auto v = ventedResponse (cabinet.ventedBox, hz[k]);
            box = std::abs (v.cone + portShare * v.port);
        }
        else
        {
            box = std::abs (sealedResponse (cabinet.sealedResonanceHz, cabinet.sealedTotalQ, hz[k]));
        }
        cached.magnitude[k] = freeField[k] * enclosure[k] * bandLimit[k] * highPass2 (safeHz[k], subsonicHz, subsonicQ) * box;
    }
    transforms.minimumPhase (cached.magnitude, cached.minimumPhase);
    return cached;
}

ResponseSynthesiser::Placement ResponseSynthesiser::placeMicrophone (const CabinetModel& cabinet, const MicrophoneModel& microphone,
                                                                      int column, int row, bool angled) const
{
    const double a = cabinet.coneRadiusM;
    const double distance = row == 0 ? microphone.nearDistanceM : farDistanceM;

    // Baffle at z = 0, floor at y = 0. The microphone moves from the cap towards the
    // edge on the side away from the rest of the cabinet, and "Angled" turns it
    // outwards to the same side.
    const Point3 miked { cabinet.cones[0].x, cabinet.cones[0].y, 0.0 };
    double bulkX = cabinet.port.x;
    if (cabinet.cones.size() > 1)
    {
        bulkX = 0.0;
        for (std::size_t j = 1; j < cabinet.cones.size(); ++j)
            bulkX += cabinet.cones[j].x;
        bulkX /= static_cast<double> (cabinet.cones.size() - 1);
    }
    const double side = bulkX > miked.x ? -1.0 : 1.0;
    const double lateral = 0.5 * column * edgeTravelShare * a;

    Placement p;
    p.position = miked + Point3 { side * lateral, 0.0, distance };
    p.axis = angled ? Point3 { side * angledCosine, 0.0, -angledCosine } : Point3 { 0.0, 0.0, -1.0 };
    p.nearFieldWeight = std::max (1.0 / (1.0 + (distance / a) * (distance / a)), nearFieldWeightFloor);

    // On-axis near field of a baffled piston, p ~ exp(-jkr) - exp(-jk sqrt(r^2 + a^2)):
    // its level falls like that of a point source at (R + r) / 2, which tends to a/2
    // at the cone, and its proximity effect is that of the distance R. Off the centre
    // the lateral offset counts as far as the near field has faded.
    const double rimDistance = std::sqrt (distance * distance + a * a);
    const double offsetSquared = (1.0 - p.nearFieldWeight) * lateral * lateral;
    p.levelDistance = std::sqrt (0.25 * (rimDistance + distance) * (rimDistance + distance) + offsetSquared);
    p.proximityDistance = std::sqrt (rimDistance * rimDistance + offsetSquared);
    p.arrivalDistance = std::sqrt (distance * distance + offsetSquared);
    return p;
}

void ResponseSynthesiser::synthesiseDirectSound (const CabinetModel& cabinet, const MicrophoneModel& microphone, int column,
                                                 bool angled, const Placement& placement)
{
    // The capsule faces the patch of cone in front of it, the cone's own beaming fades
    // in with distance, and the whole of it is minimum-phase.
    const Point3 miked { cabinet.cones[0].x, cabinet.cones[0].y, 0.0 };
    const Point3 path = placement.position - miked;
    const Point3 unit = (1.0 / length (path)) * path;
    const double w = placement.nearFieldWeight;
    Point3 facing = w * Point3 { 0.0, 0.0, 1.0 } + (1.0 - w) * unit;
    facing = (1.0 / length (facing)) * facing;
    const double emitSine = sineOf (unit.z);
    const double micCosine = -dot (facing, placement.axis);
    const double coneU = cabinet.coneRadiusM * emitSine;
    const double capsuleU = microphone.diaphragmRadiusM * sineOf (micCosine);

    const auto& coneLog = coneLogMagnitude (cabinet.coneDiameterInches, column, angled, false);
    const auto& averageLog = coneLogMagnitude (cabinet.coneDiameterInches, 1, angled, true);
    const double logFloor = std::log (MinimumPhaseTransforms::magnitudeFloor);
    const auto bins = static_cast<std::size_t> (binCount);
    for (std::size_t k = 0; k < bins; ++k)
    {
        const double tone = std::max (w * coneLog[k] + (1.0 - w) * averageLog[k], logFloor);
        const double beaming = std::max (std::fabs (piston (wavenumber[k] * coneU)), directivityFloor);
        const double capsule = std::max (std::fabs (piston (wavenumber[k] * capsuleU)), directivityFloor);
        logWork[k] = tone + std::max ((1.0 - w) * std::log (beaming) + std::log (capsule), logFloor);
    }
    transforms.minimumPhaseFromLog (logWork, directWork);

    // first-order pattern and the gradient's proximity term B cos(phi) / (j k r)
    const double patternReal = 1.0 - microphone.gradientShare + microphone.gradientShare * micCosine;
    const double proximity = microphone.gradientShare * micCosine / placement.proximityDistance;
    for (std::size_t k = 0; k < bins; ++k)
        directWork[k] *= Complex (patternReal, -proximity * inverseWavenumber[k]);
}

void ResponseSynthesiser::sumOtherPaths (const CabinetModel& cabinet, const MicrophoneModel& microphone, const Placement& placement)
{
    for (int g = 0; g < pathGroupCount; ++g)
    {
        std::fill (groupSums[g].begin(), groupSums[g].end(), Complex {});
        std::fill (groupPowers[g].begin(), groupPowers[g].end(), 0.0);
    }

    const double a = cabinet.coneRadiusM;
    const double gradient = microphone.gradientShare;
    for (std::size_t j = 0; j < cabinet.cones.size(); ++j)
        for (int group = 0; group < pathGroupCount; ++group)
        {
            if (j == 0 && group == 0)
                continue; // the direct sound

            Point3 source { cabinet.cones[j].x, cabinet.cones[j].y, 0.0 };
            Point3 normal { 0.0, 0.0, 1.0 };
            double reflectionGain = 1.0;
            if (group > 0)
            {
                const auto& surface = roomSurfaces()[static_cast<std::size_t> (group - 1)];
                component (source, surface.axis) = 2.0 * surface.coordinateM - component (source, surface.axis);
                component (normal, surface.axis) = -component (normal, surface.axis);
                reflectionGain = surface.reflectionGain;
            }

            const Point3 path = placement.position - source;
            const double pathLength = length (path);
            const Point3 unit = (1.0 / pathLength) * path;
            const double emitCosine = dot (unit, normal);
            if (emitCosine <= 0.0)
                continue; // the image radiates away from the microphone, behind the baffle

            const double micCosine = -dot (unit, placement.axis);
            // a cone is no point source: never closer than half its radius
            const double effectiveDistance = std::sqrt (pathLength * pathLength + 0.25 * a * a);

            Path p;
            p.group = group;
            p.gain = placement.levelDistance / effectiveDistance * reflectionGain;
            p.patternReal = 1.0 - gradient + gradient * micCosine;
            p.proximity = gradient * micCosine / effectiveDistance;
            p.coneU = a * sineOf (emitCosine);
            p.capsuleU = microphone.diaphragmRadiusM * sineOf (micCosine);
            p.lagSeconds = (pathLength - placement.arrivalDistance) / speedOfSoundMps;
            addPath (p);
        }
}

void ResponseSynthesiser::addPath (const Path& p)
{
    // Plain real arithmetic: this loop runs for every path of every response.
    auto* sums = reinterpret_cast<double*> (groupSums[p.group].data());
    auto* powers = groupPowers[p.group].data();
    const auto bins = static_cast<std::size_t> (binCount);

    // The path's delay as a rotation per bin, e^(-j 2 pi f lag): exact at every 64th
    // bin, times an exact rotation within the block, so no rounding accumulates and
    // no bin waits for the one before.
    const double binAngle = -2.0 * pi * p.lagSeconds * rateHz / designSize;
    for (std::size_t i = 0; i < reanchorBins; ++i)
    {
        rotationWithinBlock[2 * i] = std::cos (binAngle * static_cast<double> (i));
        rotationWithinBlock[2 * i + 1] = std::sin (binAngle * static_cast<double> (i));
    }
    for (std::size_t first = 0; first < bins; first += reanchorBins)
    {
        const double anchorRe = std::cos (binAngle * static_cast<double> (first));
        const double anchorIm = std::sin (binAngle * static_cast<double> (first));
        const std::size_t end = std::min (bins, first + reanchorBins);
        for (std::size_t k = first; k < end; ++k)
        {
            const double* rotation = rotationWithinBlock + 2 * (k - first);
            const double phasorRe = anchorRe * rotation[0] - anchorIm * rotation[1];
            const double phasorIm = anchorRe * rotation[1] + anchorIm * rotation[0];
            const double amplitude = p.gain * piston (wavenumber[k] * p.coneU) * piston (wavenumber[k] * p.capsuleU);
            const double termRe = amplitude * p.patternReal;
            const double termIm = -amplitude * p.proximity * inverseWavenumber[k];
            powers[k] += termRe * termRe + termIm * termIm;
            sums[2 * k] += termRe * phasorRe - termIm * phasorIm;
            sums[2 * k + 1] += termRe * phasorIm + termIm * phasorRe;
        }
    }
}

void ResponseSynthesiser::cabinetResponse (const CabinetModel& cabinet, const MicrophoneModel& microphone, int column, int row,
                                           bool angled, double* out)
{
    const auto placement = placeMicrophone (cabinet, microphone, column, row, angled);
    synthesiseDirectSound (cabinet, microphone, column, angled, placement);
    sumOtherPaths (cabinet, microphone, placement);

    const auto& surfaces = roomSurfaces();
    const auto& averageCone = averageConeSpectrum (cabinet.coneDiameterInches, angled);
    const auto& common = commonMagnitude (cabinet, microphone, row);
    const auto bins = static_cast<std::size_t> (binCount);

    // Combine: D = direct + coherent other cones, R = coherent reflections, P = the
    // incoherent power of everything but the direct sound.
    spectrumWork.resize (bins);
    for (std::size_t k = 0; k < bins; ++k)
    {
        const double g = coherence[k];
        const Complex shared = g * averageCone[k];
        const Complex direct = directWork[k] + shared * groupSums[0][k];
        Complex reflected {};
        double incoherent = groupPowers[0][k];
        for (std::size_t s = 0; s < surfaces.size(); ++s)
        {
            reflected += reflectionLowPass[s][k] * groupSums[s + 1][k];
            incoherent += std::norm (reflectionLowPass[s][k]) * groupPowers[s + 1][k];
        }
        incoherent *= (1.0 - g * g) * std::norm (averageCone[k]);
        spectrumWork[k] = shared * reflected; // R
        logWork[k] = std::log (std::max (common.magnitude[k] * std::sqrt (std::norm (direct) + incoherent),
                                          MinimumPhaseTransforms::magnitudeFloor));
    }
    transforms.minimumPhaseFromLog (logWork, minimumPhaseWork);

    const auto& delay = onsetDelay[row];
    for (std::size_t k = 0; k < bins; ++k)
        spectrumWork[k] = (minimumPhaseWork[k] + common.minimumPhase[k] * spectrumWork[k]) * delay[k];
    spectrumWork[0] = 0.0; // a loudspeaker passes no DC

    finish (spectrumWork, out);
}

void ResponseSynthesiser::directInjectionResponse (int column, int row, double* out)
{
    const auto bins = static_cast<std::size_t> (binCount);
    std::vector<double> magnitude (bins);
    for (std::size_t k = 0; k < bins; ++k)
    {
        const double f = safeHz[k];
        double m = bandLimit[k];
        if (row == 0)
            m *= highPass2 (f, 10.0, 0.707); // clean: a coupling capacitor and nothing else
        else
            m *= highPass2 (f, 28.0, 1.0) * lowShelf2 (f, 110.0, 1.5, 0.7) * bell (f, 2500.0, 0.7, -0.5)
                 * lowPass2 (f, 18000.0, 0.8); // coloured: transformer-like bass and softened top
        if (column == 0)
            m *= highShelf2 (f, 3000.0, 3.0, 0.7); // bright
        else if (column == 2)
            m *= highShelf2 (f, 2000.0, -5.0, 0.6); // dark
        magnitude[k] = m;
    }
    transforms.minimumPhase (magnitude, spectrumWork);
    for (std::size_t k = 0; k < bins; ++k)
        spectrumWork[k] *= onsetDelay[0][k];
    if (row == 1)
        spectrumWork[0] = 0.0;

    finish (spectrumWork, out);
}

double ResponseSynthesiser::pinkBandGain (const double* impulse, int length)
{
    transforms.toSpectrum (impulse, length, directWork);
    double weightedPower = 0.0;
    double weights = 0.0;
    for (std::size_t k = 1; k < directWork.size(); ++k)
    {
        if (hz[k] < pinkBandLowHz || hz[k] > pinkBandHighHz)
            continue;
        const double w = 1.0 / hz[k];
        weightedPower += std::norm (directWork[k]) * w;
        weights += w;
    }
    return std::sqrt (weightedPower / weights);
}

void ResponseSynthesiser::finish (std::vector<Complex>& spectrum, double* out)
{
    transforms.toImpulse (spectrum, impulseWork);

    for (int n = 0; n < responseLength; ++n)
    {
        const double t = n / rateHz;
        double window = 1.0;
        if (t >= windowFlatSeconds)
            window = 0.5 * (1.0 + std::cos (pi * (t - windowFlatSeconds) / (windowEndSeconds - windowFlatSeconds)));
        // after the fade a plain zero, never a negative one
        out[n] = t < windowEndSeconds ? impulseWork[static_cast<std::size_t> (n)] * window : 0.0;
    }

    const double gain = calibration / pinkBandGain (out, responseLength);
    for (int n = 0; n < responseLength; ++n)
        out[n] *= gain;
}

} // namespace halvorin::irgen
