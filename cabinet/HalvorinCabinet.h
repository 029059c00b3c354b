#pragma once

#include "AlignedArray.h"
#include "CabinetIrLibrary.h"
#include "IrConvolver.h"

#include "dsp/ChebyFilter.h"
#include "dsp/FxBase.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace halvorin
{

/** A miked speaker cabinet, or a direct-injection box, by convolution: two
    microphone channels A and B, each a choice of cabinet, microphone, angle,
    phase, position and distance (or D.I. tone and character), mixed into a left
    and a right response by pan and volume (stereo mode) or blended by a ratio into
    one response for both sides (mono mode).

    The library responses (88200 or 96000 Hz) are brought to the host rate by
    decimation by 4 or 2, used as they are, or interpolated by 2, with two
    resampling low-passes in series per side. A host rate that none of these
    factors reaches (32000, 64000, 120000, 384000 Hz ...) gets the response
    resampled to its exact rate instead, so a cabinet sounds the same at every
    rate.

    Threads: update builds the responses on the message thread (or the preparing
    thread) and hands them to the convolver, which takes them over at the start of
    the next processing call; processing runs on the audio thread. setParameter may
    be called from any one thread: the values are kept in atomics so update reads
    them without a race. setSampleRate and reset are preparation only, and only one
    thread runs update at a time. */
class HalvorinCabinet final : public FxBase
{
public:
    enum Parameter
    {
        cabIrType = 1, // > 0: stereo mode
        cabOnA = 2,
        cabTypeA = 3,
        micTypeA = 4,
        micPhaseOnA = 5,
        micAngleA = 6,
        micAxisA = 7,
        micDistanceA = 8,
        micPanA = 9,
        micVolA = 10,
        diToneA = 11,
        diCharacterA = 12,
        cabOnB = 13, // channel B's parameters follow in the same order
        micRatio = 24,
        parameterCount = 25
    };

    /** Offset from a channel A parameter to its channel B twin. */
    static constexpr int channelBOffset = cabOnB - cabOnA;

    /** How the library responses reach the host rate. */
    enum class ResamplingBand
    {
        quarter, // below 34050 Hz: decimate by 4, 2048 taps
        half,    // below 68000 Hz: decimate by 2, 4096 taps
        direct,  // below 136000 Hz: as they are, 8192 taps
        twice    // from 136000 Hz: interpolate by 2, 8192 taps
    };

    HalvorinCabinet();

    void setSampleRate (float newSampleRateHz) override;
    void clear() override;
    void initialise() override;
    void reset() override;

    /** Builds both responses from the current parameters and hands them to the
        convolver; heard from the next processing call on. Message thread. */
    void update() override;

    void setParameter (int index, float value) override;
    float getParameter (int index) const override;

    /** Double buffers are not processed. */
    void processStereoBlock (double*, double*, int) override {}
    void processMonoBlock (double*, int) override {}
    /** Disengaged (both channels off), the cabinet fades to passing its input
        through and may then be skipped (isPassingThrough); engaged again, it fades
        back in. Audio thread. */
    void setEngaged (bool shouldBeEngaged) noexcept { convolver.setEngaged (shouldBeEngaged); }
    bool isPassingThrough() const noexcept { return convolver.isPassingThrough(); }

    void processStereoBlock (float* left, float* right, int numSamples) override;
    void processMonoBlock (float* samples, int numSamples) override;

    ResamplingBand getResamplingBand() const noexcept { return band; }
    /** Host-rate taps of the built responses: 2048, 4096 or 8192. */
    int getResponseLength() const noexcept;
    /** The host-rate response last built for the left (0) or right (1) side. */
    const double* getBuiltResponse (int side) const noexcept { return side == 0 ? hostLeft.data() : hostRight.data(); }

    std::size_t getMemoryBytes() const noexcept;

    static ResamplingBand resamplingBandOf (float sampleRateHz) noexcept;

    /** True when the band's factor (4, 2, 1 or 1/2) turns the library family's rate
        into exactly this rate; every other rate gets the library response resampled
        to the exact rate instead. */
    static bool bandReachesRateExactly (float sampleRateHz) noexcept;

private:
    struct ChannelSettings
    {
        bool on = false;
        float volume = 0.0f;
        float pan = 0.0f;
    };

    float parameter (int index) const noexcept { return parameterValues[static_cast<std::size_t> (index)].load (std::memory_order_relaxed); }
    ChannelSettings buildChannel (int firstParameter, double* response) noexcept;
    void mixStereo (const ChannelSettings& a, const ChannelSettings& b) noexcept;
    void mixMono (const ChannelSettings& a, const ChannelSettings& b) noexcept;
    /** Resamples one mixed source (library rate, 8192 samples) into a host-rate
        response through two low-passes in series. */
    void resample (double* source, ChebyFilter& first, ChebyFilter& second, double* response) noexcept;
    /** For a rate the band's factor does not reach: the source (used up as work
        space) resampled from the family's rate to the host rate, with the level of
        the response as a filter kept; below 44 kHz the two low-passes cut it below
        the new Nyquist frequency first. */
    void resampleToExactRate (double* source, ChebyFilter& first, ChebyFilter& second, double* response) noexcept;
    void designAntiAliasing() noexcept;
    double antiAliasingEdgeHz() const noexcept;

    static constexpr int responseSamples = CabinetIrLibrary::responseLength;

    std::array<std::atomic<float>, parameterCount> parameterValues {};
    CabinetIrLibrary library;
    ResamplingBand band = ResamplingBand::half;
    bool exactRate = false;
    AlignedArray<double> responseA { responseSamples };
    AlignedArray<double> responseB { responseSamples };
    AlignedArray<double> sourceLeft { responseSamples };
    AlignedArray<double> sourceRight { responseSamples };
    AlignedArray<double> hostLeft { IrConvolver::maxResponseSamples };
    AlignedArray<double> hostRight { IrConvolver::maxResponseSamples };
    // C0, C1 for the left (and mono) response, C2, C3 for the right
    std::array<ChebyFilter, 4> filters;
    IrConvolver convolver;
};

} // namespace halvorin
