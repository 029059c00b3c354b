#pragma once

#include "InlineMath.h"
#include "PreAmpDither.h"
#include "Random15.h"

#include <cmath>

namespace halvorin
{

/** Per-sample model of one common-cathode triode gain stage, the heart of the
    "Valve" and "Drive" preamps: input coupling network with grid current, the
    plate current law solved in closed form, a bypassed cathode bias network and
    an output coupling capacitor, preceded by a soft-knee clipper on the input.

    Both channels start at the circuit's quiescent operating point, so audio
    starts without a settling thump. */
class TriodeCircuit final
{
public:
    /** One channel's node voltages and filter memories. */
    struct ChannelState
    {
        double cathodeVoltage = 0.0;
        double gridVoltage = 0.0;
        double previousInput = 0.0;
        double previousPlateVoltage = 0.0;
        double output = 0.0;
        double cathodeTarget = 0.0;
        double cathodeFilter = 0.0;
    };

    TriodeCircuit() noexcept
    {
        setSampleRate (44100.0f);
        clear();
    }

    void setSampleRate (float sampleRateHz) noexcept;

    /** Puts both channels at the quiescent operating point. */
    void clear() noexcept;

    /** Limiter curve with a 2 dB knee around a level of 50 (33.98 dB) and an
        infinite ratio: below 44.56 the input passes, above 56.10 its magnitude is 50. */
    static double softKneeClip (double x) noexcept;

    /** Plate-cathode voltage for the grid-cathode voltage x, plate conductance G,
        available voltage V0 and amplification factor mu: the root of
        g(x)*(x + mu*Vpk)^3 = G*(V0 - Vpk) by Cardano's formula. */
    static double solveTriode (double gridCathodeVoltage, double conductance, double availableVoltage,
                               double mu) noexcept
    {
        return solveTriodeWith<InlineMath> (gridCathodeVoltage, conductance, availableVoltage, mu);
    }

    template <typename Math>
    static double solveTriodeWith (double x, double G, double V0, double mu) noexcept
    {
        // perveance-like factor of the plate law, growing with the grid voltage
        const double g = 2.276e-12 * Math::exp (1.7949425 * x) + 2.263e-15;

        // With W = x + mu V the law g W^3 = G (V0 - V) is the depressed cubic
        // t^3 + 3p t + q = 0 in t = V + x/mu, with p = G / (3 g mu^3) > 0 and
        // q = -3p (V0 + x/mu). Expanding the cubic in V first (as the textbook route
        // does) makes p and q differences of nearly equal terms once the grid
        // conducts hard; these closed forms carry no such cancellation.
        const double xOverMu = x / mu;
        const double p = G / (3.0 * g * mu * mu * mu);
        const double q = -3.0 * p * (V0 + xOverMu);

        // p > 0, so the discriminant is positive and the real root unique. Cardano's
        // two cube roots multiply to -4p: take the one without cancellation
        // directly and derive the other, one cube root instead of two.
        const double w = 4.0 * std::sqrt (4.0 * p * p * p + q * q);
        const double larger = q > 0.0 ? -4.0 * q - w : -4.0 * q + w;
        const double root = Math::cbrt (larger);
        const double t = root != 0.0 ? (root - 4.0 * p / root) * 0.5 : 0.0;
        return t - xOverMu;
    }

    /** Advances one channel by one sample of clipped input; returns the voltage
        behind the output coupling capacitor (before the stage's output scale). */
    double processSample (double clippedInput, ChannelState& channel) const noexcept
    {
        return processSampleWith<InlineMath> (clippedInput, channel);
    }

    template <typename Math>
    double processSampleWith (double u, ChannelState& s) const noexcept
    {
        // input coupling capacitor C1 between the series resistor R2 and the grid leak R3
        s.gridVoltage = s.gridVoltage + ((u - s.previousInput) * gridInputScale - 2.0 * s.gridVoltage) * gridStep;
        s.previousInput = u;

        const double vgk = s.gridVoltage - s.cathodeVoltage;
        const double gridCurrent = vgk >= 0.0 ? gridCurrentK * vgk * std::sqrt (vgk) : 0.0;

        const double vpk = solveTriodeWith<Math> (vgk, plateConductance, supplyVoltage - s.cathodeVoltage, triodeMu);
        const double plateVoltage = vpk + s.cathodeVoltage;

        // output coupling capacitor C3 into the load R5
        s.output = (plateVoltage - s.previousPlateVoltage) + s.output - s.output * outputStep;
        s.previousPlateVoltage = plateVoltage;

        // the bypass capacitor smooths the cathode voltage set by the previous sample's current
        const double newCathodeTarget = ((supplyVoltage - s.cathodeVoltage - vpk) * plateConductance + gridCurrent) * cathodeResistor;
        s.cathodeFilter = s.cathodeFilter + (s.cathodeTarget - s.cathodeFilter) * cathodeStep;
        s.cathodeTarget = newCathodeTarget;
        s.cathodeVoltage = s.cathodeFilter;

        return s.output;
    }

    /** Runs the plate law's exponential and cube root on the C library instead
        of InlineMath: the reference the inline forms are measured against. */
    void setLibraryMath (bool useLibrary) noexcept { libraryMath = useLibrary; }

    /** Runs a block: dither (left before right), shapeInput(double&, double&) on
        the dithered pair, the clipper, the circuit, then the output scale. */
    template <typename Sample, typename ShapeInput>
    void processStereo (Sample* left, Sample* right, int numSamples, double outputScale, ShapeInput&& shapeInput) noexcept
    {
        if (libraryMath)
            runStereo<LibraryMath> (left, right, numSamples, outputScale, shapeInput);
        else
            runStereo<InlineMath> (left, right, numSamples, outputScale, shapeInput);
    }

    /** The mono form: one draw per sample, the left channel's state. */
    template <typename Sample, typename ShapeInput>
    void processMono (Sample* samples, int numSamples, double outputScale, ShapeInput&& shapeInput) noexcept
    {
        if (libraryMath)
            runMono<LibraryMath> (samples, numSamples, outputScale, shapeInput);
        else
            runMono<InlineMath> (samples, numSamples, outputScale, shapeInput);
    }

    const ChannelState& getLeft() const noexcept { return leftChannel; }

    // circuit values; the two capacitors are held at single precision like the reference circuit
    static constexpr double triodeMu = 10.046435;
    static constexpr double gridCurrentK = 0.0002;      // A / V^1.5
    static constexpr double supplyVoltage = 300.0;      // V
    static constexpr double plateResistor = 1e5;        // ohm
    static constexpr double seriesResistor = 1e5;       // ohm, R2
    static constexpr double inputCouplingCap = static_cast<double> (1e-8f); // F, C1
    static constexpr double gridLeakResistor = 1e6;     // ohm, R3
    static constexpr double cathodeCap = static_cast<double> (6e-5f);       // F
    static constexpr double cathodeResistor = 1500.0;   // ohm
    static constexpr double outputCouplingCap = static_cast<double> (1e-8f); // F, C3
    static constexpr double outputLoadResistor = 1e6;   // ohm, R5

private:
    template <typename Math, typename Sample, typename ShapeInput>
    void runStereo (Sample* left, Sample* right, int numSamples, double outputScale, ShapeInput& shapeInput) noexcept
    {
        auto noise = Random15::takeShared (2 * numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            double l = static_cast<double> (left[i]) + static_cast<double> (preAmpDither (noise.next()));
            double r = static_cast<double> (right[i]) + static_cast<double> (preAmpDither (noise.next()));
            shapeInput (l, r);
            left[i] = static_cast<Sample> (processSampleWith<Math> (softKneeClip (l), leftChannel) * outputScale);
            right[i] = static_cast<Sample> (processSampleWith<Math> (softKneeClip (r), rightChannel) * outputScale);
        }
    }

    template <typename Math, typename Sample, typename ShapeInput>
    void runMono (Sample* samples, int numSamples, double outputScale, ShapeInput& shapeInput) noexcept
    {
        auto noise = Random15::takeShared (numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            double x = static_cast<double> (samples[i]) + static_cast<double> (preAmpDither (noise.next()));
            shapeInput (x);
            samples[i] = static_cast<Sample> (processSampleWith<Math> (softKneeClip (x), leftChannel) * outputScale);
        }
    }

    static constexpr double plateConductance = 1.0 / plateResistor;


    float sampleRateHz = 44100.0f;
    double samplePeriod = static_cast<double> (1.0f / 44100.0f);
    double gridInputScale = 0.0;
    double gridStep = 0.0;
    double outputStep = 0.0;
    double cathodeStep = 0.0;
    ChannelState leftChannel;
    ChannelState rightChannel;
    bool libraryMath = false;
};

} // namespace halvorin
