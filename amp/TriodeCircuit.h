#pragma once

#include "PreAmpDither.h"
#include "Random15.h"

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
    static double solveTriode (double gridCathodeVoltage, double plateConductance, double availableVoltage,
                               double mu) noexcept;

    /** Advances one channel by one sample of clipped input; returns the voltage
        behind the output coupling capacitor (before the stage's output scale). */
    double processSample (double clippedInput, ChannelState& channel) const noexcept;

    /** Runs a block: dither (left before right), shapeInput(double&, double&) on
        the dithered pair, the clipper, the circuit, then the output scale. */
    template <typename Sample, typename ShapeInput>
    void processStereo (Sample* left, Sample* right, int numSamples, double outputScale, ShapeInput&& shapeInput) noexcept
    {
        auto noise = Random15::takeShared (2 * numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            double l = static_cast<double> (left[i]) + static_cast<double> (preAmpDither (noise.next()));
            double r = static_cast<double> (right[i]) + static_cast<double> (preAmpDither (noise.next()));
            shapeInput (l, r);
            left[i] = static_cast<Sample> (processSample (softKneeClip (l), leftChannel) * outputScale);
            right[i] = static_cast<Sample> (processSample (softKneeClip (r), rightChannel) * outputScale);
        }
    }

    /** The mono form: one draw per sample, the left channel's state. */
    template <typename Sample, typename ShapeInput>
    void processMono (Sample* samples, int numSamples, double outputScale, ShapeInput&& shapeInput) noexcept
    {
        auto noise = Random15::takeShared (numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            double x = static_cast<double> (samples[i]) + static_cast<double> (preAmpDither (noise.next()));
            shapeInput (x);
            samples[i] = static_cast<Sample> (processSample (softKneeClip (x), leftChannel) * outputScale);
        }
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
    static constexpr double plateConductance = 1.0 / plateResistor;

    float sampleRateHz = 44100.0f;
    double samplePeriod = static_cast<double> (1.0f / 44100.0f);
    double gridInputScale = 0.0;
    double gridStep = 0.0;
    double outputStep = 0.0;
    double cathodeStep = 0.0;
    ChannelState leftChannel;
    ChannelState rightChannel;
};

} // namespace halvorin
