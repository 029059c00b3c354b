#pragma once

#include "AmpAssembly.h"
#include "AmpToneStack.h"
#include "HalvorinCompressor6.h"

#include <tuple>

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

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        compressor.processMonoBlock (samples, numSamples);
        forEachPreAmp ([=] (auto& stage) { stage.processMonoBlock (samples, numSamples); });
        toneStack.processMono (samples, numSamples);
        powerAmp.processMonoBlock (samples, numSamples);
    }

    HalvorinCompressor6 compressor;
    std::tuple<PreAmps...> preAmps;
    AmpToneStack<Contour, LowHigh> toneStack;
    PowerAmp powerAmp;
};

} // namespace halvorin
