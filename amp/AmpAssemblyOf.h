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
    operation of the same kind (stereo or mono, float or double). In mono, when
    the last preamp stage is a tanh integrator, the block runs in chunks
    instead, as a pipeline: one loop steps the compressor through chunk k, the
    integrator through chunk k - 1 and the power amp's feedback loop through
    chunk k - 2. All three are chains of dependent steps, one per sample, which
    the processor then works on side by side. Every member sees the same
    samples in the same order as in the whole-block run, so the output is the
    same. */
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
        if constexpr (RunsAnIntegrator<LastPreAmp>::value)
        {
            const bool libraryMath = powerAmp.usesLibraryMath();
            if (interleaving && gainStage().usesLibraryMath() == libraryMath)
            {
                // a compressor on its way in or out runs on its own first
                const bool compressorInLoop = compressor.runsSteadily() && compressor.usesLibraryMath() == libraryMath;
                if (! compressorInLoop)
                    compressor.processMonoBlock (samples, numSamples);
                if (libraryMath)
                    runMonoInterleaved<LibraryMath> (samples, numSamples, compressorInLoop);
                else
                    runMonoInterleaved<InlineMath> (samples, numSamples, compressorInLoop);
                return;
            }
        }
        compressor.processMonoBlock (samples, numSamples);
        forEachPreAmp ([=] (auto& stage) { stage.processMonoBlock (samples, numSamples); });
        toneStack.processMono (samples, numSamples);
        powerAmp.processMonoBlock (samples, numSamples);
    }

    template <typename Function, size_t... Stage>
    void forEarlierPreAmps (Function&& function, std::index_sequence<Stage...>)
    {
        (function (std::get<Stage> (preAmps)), ...);
    }

    /** The members chunk by chunk as a pipeline of three: one loop runs the
        compressor on chunk k (when it is in the loop), the integrator on chunk
        k - 1 and the power amp's feedback loop on chunk k - 2, one sample of
        each per step; between those loops each chunk moves on through the
        stages' block parts (earlier preamps and the integrator's front, its
        back with the tone stack and the power amp's input, the power amp's
        back). */
    template <typename Math, typename Sample>
    void runMonoInterleaved (Sample* samples, int numSamples, bool compressorInLoop) noexcept
    {
        constexpr int maxChunkSamples = PowerAmpCircuit::chunkSamples;
        static_assert (LastPreAmp::chunkSamples == maxChunkSamples, "both stages chunk the block alike");
        // half chunks for a small block, so that it still has chunks to overlap;
        // longer blocks take whole ones, as the members' per-call costs add up
        const int chunkSamples = numSamples <= 2 * maxChunkSamples ? maxChunkSamples / 2 : maxChunkSamples;

        struct Chunk
        {
            int offset = 0;
            int samples = 0;
        };

        auto& preAmp = gainStage();
        auto dither = LastPreAmp::takeDither (numSamples);
        auto integrator = preAmp.template takeIntegrator<Math>();
        auto loop = powerAmp.template takeMonoLoop<Math>();
        double integratorChunk[maxChunkSamples];
        double powerAmpChunk[maxChunkSamples];
        Chunk atIntegrator;
        Chunk atPowerAmp;

        const int numChunks = (numSamples + chunkSamples - 1) / chunkSamples;
        for (int k = 0; k < numChunks + 2; ++k)
        {
            const Chunk arriving { k * chunkSamples, k < numChunks ? std::min (chunkSamples, numSamples - k * chunkSamples) : 0 };
            Sample* const compressing = samples + arriving.offset;
            const int toCompress = compressorInLoop ? arriving.samples : 0;
            const int steps = std::max ({ toCompress, atIntegrator.samples, atPowerAmp.samples });
            for (int i = 0; i < steps; ++i)
            {
                if (i < toCompress)
                    compressing[i] = static_cast<Sample> (compressor.template stepMono<Math> (static_cast<double> (compressing[i])));
                if (i < atIntegrator.samples)
                    integratorChunk[i] = integrator (integratorChunk[i]);
                if (i < atPowerAmp.samples)
                    powerAmpChunk[i] = loop (powerAmpChunk[i]);
            }

            if (atPowerAmp.samples > 0)
                powerAmp.monoBack (powerAmpChunk, samples + atPowerAmp.offset, atPowerAmp.samples);

            if (atIntegrator.samples > 0)
            {
                Sample* const integrated = samples + atIntegrator.offset;
                preAmp.monoBack (integratorChunk, integrated, atIntegrator.samples);
                toneStack.processMono (integrated, atIntegrator.samples);
                loop.takeInput (integrated, powerAmpChunk, atIntegrator.samples);
            }
            atPowerAmp = atIntegrator;

            if (arriving.samples > 0)
            {
                forEarlierPreAmps ([&] (auto& stage) { stage.processMonoBlock (compressing, arriving.samples); },
                                   std::make_index_sequence<numPreAmpStages - 1> {});
                preAmp.monoFront (compressing, integratorChunk, arriving.samples, dither);
            }
            atIntegrator = arriving;
        }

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
