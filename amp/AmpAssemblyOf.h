#pragma once

#include "AmpAssembly.h"
#include "AmpToneStack.h"
#include "HalvorinCompressor6.h"
#include "InlineMath.h"
#include "PowerAmpCircuit.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

namespace halvorin
{

/** One amp model built from its parts, in processing order: the compressor, the
    preamp stage(s), the tone stack, the power amp. No gain between members and no
    switch but the compressor's. The last preamp stage carries the gain knob.

    Processing runs each member over the whole block in turn, with the block
    operation of the same kind (stereo or mono, float or double). */
template <typename Contour, typename LowHigh, typename PowerAmp, typename... PreAmps>
class AmpAssemblyOf : public AmpAssembly
{
public:
    static_assert (sizeof...(PreAmps) > 0, "an amp needs a preamp");

    void setSampleRate (float newSampleRateHz) override
    {
        AmpAssembly::setSampleRate (newSampleRateHz);
        compressor.setSampleRate (newSampleRateHz);
        forEachPreAmp ([newSampleRateHz] (auto& stage) { stage.setSampleRate (newSampleRateHz); });
        toneStack.setSampleRate (newSampleRateHz);
        powerAmp.setSampleRate (newSampleRateHz);
    }

    void clear() override
    {
        compressor.clear();
        forEachPreAmp ([] (auto& stage) { stage.clear(); });
        toneStack.clear();
        powerAmp.clear();
    }

    void initialise() override
    {
        compressor.initialise();
        forEachPreAmp ([] (auto& stage) { stage.initialise(); });
        toneStack.initialise();
        powerAmp.initialise();
    }

    /** Silence-ready, and the compressor's next update jumps to its switch position. */
    void reset() override
    {
        AmpAssemblyOf::clear();
        AmpAssemblyOf::initialise();
        compressor.restartCrossfade();
    }

    void update() override
    {
        gainStage().update();
        compressor.update();
        toneStack.update();
        powerAmp.update();
    }

    void setLibraryMath (bool useLibrary) noexcept override
    {
        compressor.setLibraryMath (useLibrary);
        forEachPreAmp ([useLibrary] (auto& stage) { stage.setLibraryMath (useLibrary); });
        powerAmp.setLibraryMath (useLibrary);
    }

    void updateParameter (int index) override
    {
        switch (index)
        {
            case gain:             gainStage().update(); break;
            case compressorOn:     compressor.update(); break;
            case compressorAmount: compressor.startThresholdGlide(); break;
            case volume:           powerAmp.update(); break;
            default:               toneStack.updateControl (index); break;
        }
    }

    void processStereoBlock (double* left, double* right, int numSamples) final { processStereo (left, right, numSamples); }
    void processMonoBlock (double* samples, int numSamples) final { processMono (samples, numSamples); }
    void processStereoBlock (float* left, float* right, int numSamples) final { processStereo (left, right, numSamples); }
    void processMonoBlock (float* samples, int numSamples) final { processMono (samples, numSamples); }

    static constexpr size_t numPreAmpStages = sizeof...(PreAmps);

    /** Off, mono runs every member over the whole block in turn: the reference
        the interleaved loops are measured against. On by default. */
    void setInterleaving (bool shouldInterleave) noexcept { interleaving = shouldInterleave; }

    const HalvorinCompressor6& getCompressor() const noexcept { return compressor; }
    const auto& getGainStage() const noexcept { return std::get<numPreAmpStages - 1> (preAmps); }
    template <size_t Stage>
    const auto& getPreAmp() const noexcept { return std::get<Stage> (preAmps); }
    const AmpToneStack<Contour, LowHigh>& getToneStack() const noexcept { return toneStack; }
    const PowerAmp& getPowerAmp() const noexcept { return powerAmp; }

protected:
    explicit AmpAssemblyOf (const char* displayName) : AmpAssembly (displayName) { AmpAssemblyOf::reset(); }

    void routeParameter (int index, float value) override
    {
        switch (index)
        {
            case gain:             gainStage().setParameter (0, value); break;
            case compressorOn:     compressor.setParameter (0, value); break;
            case compressorAmount: compressor.setParameter (1, compressorThresholdFor (value)); break;
            case volume:           powerAmp.setParameter (0, value); break;
            default:               toneStack.setControl (index, value); break;
        }
    }

private:
    template <typename Function>
    void forEachPreAmp (Function&& function)
    {
        std::apply ([&function] (auto&... stage) { (function (stage), ...); }, preAmps);
    }

    auto& gainStage() noexcept { return std::get<numPreAmpStages - 1> (preAmps); }

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        compressor.processStereoBlock (left, right, numSamples);
        forEachPreAmp ([=] (auto& stage) { stage.processStereoBlock (left, right, numSamples); });
        toneStack.processStereo (left, right, numSamples);
        powerAmp.processStereoBlock (left, right, numSamples);
    }

    using LastPreAmp = std::tuple_element_t<numPreAmpStages - 1, std::tuple<PreAmps...>>;

    template <typename Stage, typename = void>
    struct RunsAnIntegrator : std::false_type
    {
    };

    template <typename Stage>
    struct RunsAnIntegrator<Stage, std::void_t<decltype (Stage::takeDither (0))>> : std::true_type
    {
    };

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        compressor.processMonoBlock (samples, numSamples);
        if constexpr (RunsAnIntegrator<LastPreAmp>::value)
        {
            if (interleaving && gainStage().usesLibraryMath() == powerAmp.usesLibraryMath())
            {
                forEarlierPreAmps ([=] (auto& stage) { stage.processMonoBlock (samples, numSamples); },
                                   std::make_index_sequence<numPreAmpStages - 1> {});
                if (powerAmp.usesLibraryMath())
                    runMonoInterleaved<LibraryMath> (samples, numSamples);
                else
                    runMonoInterleaved<InlineMath> (samples, numSamples);
                return;
            }
        }
        forEachPreAmp ([=] (auto& stage) { stage.processMonoBlock (samples, numSamples); });
        toneStack.processMono (samples, numSamples);
        powerAmp.processMonoBlock (samples, numSamples);
    }

    template <typename Function, size_t... Stage>
    void forEarlierPreAmps (Function&& function, std::index_sequence<Stage...>)
    {
        (function (std::get<Stage> (preAmps)), ...);
    }

    /** The last preamp stage, the tone stack and the power amp chunk by chunk;
        the integrator on chunk k beside the power amp's loop on chunk k - 1. */
    template <typename Math, typename Sample>
    void runMonoInterleaved (Sample* samples, int numSamples) noexcept
    {
        // the stages' own chunk: shorter chunks overlap more of a small block,
        // but the tone stack's per-call costs then eat the gain
        constexpr int chunkSamples = PowerAmpCircuit::chunkSamples;
        static_assert (LastPreAmp::chunkSamples == chunkSamples, "both stages chunk the block alike");

        auto& preAmp = gainStage();
        auto dither = LastPreAmp::takeDither (numSamples);
        auto integrator = preAmp.template takeIntegrator<Math>();
        auto loop = powerAmp.template takeMonoLoop<Math>();
        double preAmpChunk[chunkSamples];
        double powerAmpChunk[chunkSamples];
        int powerAmpOffset = 0;
        int powerAmpSamples = 0; // the chunk waiting for the power amp's loop

        for (int offset = 0; offset < numSamples; offset += chunkSamples)
        {
            const int n = std::min (chunkSamples, numSamples - offset);
            preAmp.monoFront (samples + offset, preAmpChunk, n, dither);

            const int both = std::min (n, powerAmpSamples);
            for (int i = 0; i < both; ++i)
            {
                preAmpChunk[i] = integrator (preAmpChunk[i]);
                powerAmpChunk[i] = loop (powerAmpChunk[i]);
            }
            for (int i = both; i < n; ++i)
                preAmpChunk[i] = integrator (preAmpChunk[i]);
            for (int i = both; i < powerAmpSamples; ++i)
                powerAmpChunk[i] = loop (powerAmpChunk[i]);

            powerAmp.monoBack (powerAmpChunk, samples + powerAmpOffset, powerAmpSamples);
            preAmp.monoBack (preAmpChunk, samples + offset, n);
            toneStack.processMono (samples + offset, n);
            loop.takeInput (samples + offset, powerAmpChunk, n);
            powerAmpOffset = offset;
            powerAmpSamples = n;
        }

        for (int i = 0; i < powerAmpSamples; ++i)
            powerAmpChunk[i] = loop (powerAmpChunk[i]);
        powerAmp.monoBack (powerAmpChunk, samples + powerAmpOffset, powerAmpSamples);

        preAmp.keepIntegrator (integrator);
        powerAmp.keepMonoLoop (loop);
    }

    HalvorinCompressor6 compressor;
    std::tuple<PreAmps...> preAmps;
    AmpToneStack<Contour, LowHigh> toneStack;
    PowerAmp powerAmp;
    bool interleaving = true;
};

} // namespace halvorin
