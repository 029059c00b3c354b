#pragma once

#include "FxModule.h"
#include "PowerAmpCircuit.h"

#include <algorithm>
#include <type_traits>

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
            runMono<LibraryMath> (samples, numSamples);
        else
            runMono<InlineMath> (samples, numSamples);
    }

    /** The mono path in parts (PowerAmpCircuit's), with the curve this stage
        runs: the table, or the definition when set to the library's math. */
    template <typename Math>
    auto takeMonoLoop() const noexcept
    {
        if constexpr (std::is_same_v<Math, LibraryMath>)
            return circuit.takeMonoLoop (Derived::inputGain, [this] (double c) { return self().template transferCurve<LibraryMath> (c); });
        else
            return circuit.takeMonoLoop (Derived::inputGain * tabulatedScale(), [this] (double v) { return self().tabulatedCurveInSteps (v); });
    }

    template <typename Loop>
    void keepMonoLoop (const Loop& loop) noexcept { circuit.keepMonoLoop (loop); }

    template <typename Sample>
    void monoBack (double* x, Sample* samples, int n) noexcept { circuit.monoBack (x, samples, n); }

    bool usesLibraryMath() const noexcept { return libraryMath; }

protected:
    explicit PowerAmpStage (const char* displayName) : FxModule<Derived> (displayName, 1) {}

private:
    template <typename Math, typename Sample>
    void runMono (Sample* samples, int numSamples) noexcept
    {
        auto loop = takeMonoLoop<Math>();
        double x[PowerAmpCircuit::chunkSamples];
        for (int offset = 0; offset < numSamples; offset += PowerAmpCircuit::chunkSamples)
        {
            const int n = std::min (PowerAmpCircuit::chunkSamples, numSamples - offset);
            loop.takeInput (samples + offset, x, n);
            for (int i = 0; i < n; ++i)
                x[i] = loop (x[i]);
            monoBack (x, samples + offset, n);
        }
        keepMonoLoop (loop);
    }

    const Derived& self() const noexcept { return static_cast<const Derived&> (*this); }
    static double tabulatedScale() noexcept { return Derived::tabulatedCurve().getStepsPerUnit(); }

    PowerAmpCircuit circuit;
    bool libraryMath = false;
};

} // namespace halvorin
