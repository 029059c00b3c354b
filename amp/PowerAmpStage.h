#pragma once

#include "FxModule.h"
#include "PowerAmpCircuit.h"

namespace halvorin
{

/** The FxBase face of a power-amp stage: parameter 0 is the master volume; the
    derived class names the stage and supplies inputGain, transferCurve(c) on
    the C library (the reference), its tabulated curve and that curve at a loop
    input given in the table's grid steps, tabulatedCurveInSteps(v). */
template <typename Derived>
class PowerAmpStage : public FxModule<Derived>
{
public:
    void setSampleRate (float newSampleRateHz) override
    {
        FxModule<Derived>::setSampleRate (newSampleRateHz);
        // the filters follow the new rate in initialise: owners reset after a rate change
        circuit.setSampleRate (newSampleRateHz);
    }

    void clear() override { circuit.clear(); }
    void initialise() override { circuit.initialise(); }
    void update() override { circuit.update(); }

    void setParameter (int index, float value) override
    {
        if (index != 0)
            return;
        FxModule<Derived>::setParameter (index, value);
        circuit.setVolume (value);
    }

    /** Runs the curve from its definition on the C library instead of the
        table: the reference the table is measured against. */
    void setLibraryMath (bool useLibrary) noexcept { libraryMath = useLibrary; }

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        if (libraryMath)
            circuit.processStereo (left, right, numSamples, Derived::inputGain, [this] (InlineMath::Pair c) { return self().template transferCurve<LibraryMath> (c); });
        else
            circuit.processStereo (left, right, numSamples, Derived::inputGain * tabulatedScale(), [this] (InlineMath::Pair v) { return self().tabulatedCurveInSteps (v); });
    }

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        if (libraryMath)
            circuit.processMono (samples, numSamples, Derived::inputGain, [this] (double c) { return self().template transferCurve<LibraryMath> (c); });
        else
            circuit.processMono (samples, numSamples, Derived::inputGain * tabulatedScale(), [this] (double v) { return self().tabulatedCurveInSteps (v); });
    }

protected:
    explicit PowerAmpStage (const char* displayName) : FxModule<Derived> (displayName, 1) {}

private:
    const Derived& self() const noexcept { return static_cast<const Derived&> (*this); }
    static double tabulatedScale() noexcept { return Derived::tabulatedCurve().getStepsPerUnit(); }

    PowerAmpCircuit circuit;
    bool libraryMath = false;
};

} // namespace halvorin
