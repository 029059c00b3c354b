#include "HalvorinCabinet.h"

#include "ResponseShaping.h"

#include <algorithm>
#include <cmath>

namespace halvorin
{

namespace
{
// the edges of the resampling bands, shared with the convolver's modes
constexpr float quarterBandBelowHz = 34050.0f;
constexpr float halfBandBelowHz = 68000.0f;
constexpr float directBandBelowHz = 136000.0f;
// below this a rate's Nyquist frequency falls under the resampler's 20 kHz edge
constexpr double antiAliasingBelowHz = 44000.0;

// resampling low-pass modes: 10 kHz edge before decimating by 4, 20 kHz otherwise
constexpr int quarterBandFilterMode = 1;
constexpr int wideFilterMode = 3;

// channel parameter offsets from the channel's on switch
constexpr int typeOffset = HalvorinCabinet::cabTypeA - HalvorinCabinet::cabOnA;
constexpr int microphoneOffset = HalvorinCabinet::micTypeA - HalvorinCabinet::cabOnA;
constexpr int phaseOffset = HalvorinCabinet::micPhaseOnA - HalvorinCabinet::cabOnA;
constexpr int angleOffset = HalvorinCabinet::micAngleA - HalvorinCabinet::cabOnA;
constexpr int axisOffset = HalvorinCabinet::micAxisA - HalvorinCabinet::cabOnA;
constexpr int distanceOffset = HalvorinCabinet::micDistanceA - HalvorinCabinet::cabOnA;
constexpr int panOffset = HalvorinCabinet::micPanA - HalvorinCabinet::cabOnA;
constexpr int volumeOffset = HalvorinCabinet::micVolA - HalvorinCabinet::cabOnA;
constexpr int diToneOffset = HalvorinCabinet::diToneA - HalvorinCabinet::cabOnA;
constexpr int diCharacterOffset = HalvorinCabinet::diCharacterA - HalvorinCabinet::cabOnA;

/** Group delay at low frequencies of a sixth-order Butterworth low-pass made by the
    bilinear transform: the sum of 2 sin(theta) over its pole pairs, over the
    prewarped edge in rad/s. */
double butterworthDelaySeconds (double edgeHz, double rateHz) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double poleSum = 3.8637033051562732; // 2 (sin 15 + sin 45 + sin 75 degrees)
    return poleSum / (2.0 * rateHz * std::tan (pi * edgeHz / rateHz));
}

/** ceil(v * (choices - 1) + 1) in single precision: the choice number 1 ... choices. */
int choiceNumber (float value, int choices) noexcept
{
    return static_cast<int> (std::ceil (value * static_cast<float> (choices - 1) + 1.0f));
}
} // namespace

HalvorinCabinet::HalvorinCabinet() : FxBase ("Halvorin Cabinet", parameterCount)
{
    for (auto& value : parameterValues)
        value.store (0.0f, std::memory_order_relaxed);
    setSampleRate (defaultSampleRateHz);
    reset();
}

HalvorinCabinet::ResamplingBand HalvorinCabinet::resamplingBandOf (float sr) noexcept
{
    return sr < quarterBandBelowHz ? ResamplingBand::quarter
         : sr < halfBandBelowHz    ? ResamplingBand::half
         : sr < directBandBelowHz  ? ResamplingBand::direct
                                   : ResamplingBand::twice;
}

bool HalvorinCabinet::bandReachesRateExactly (float sr) noexcept
{
    const double familyRateHz = CabinetIrLibrary::familyRateHz (CabinetIrLibrary::familyForSampleRate (sr));
    double bandFactor = 1.0;
    switch (resamplingBandOf (sr))
    {
        case ResamplingBand::quarter: bandFactor = 0.25; break;
        case ResamplingBand::half: bandFactor = 0.5; break;
        case ResamplingBand::direct: break;
        case ResamplingBand::twice: bandFactor = 2.0; break;
    }
    return static_cast<double> (sr) == familyRateHz * bandFactor;
}

int HalvorinCabinet::getResponseLength() const noexcept
{
    return band == ResamplingBand::quarter ? 2048 : band == ResamplingBand::half ? 4096 : 8192;
}

void HalvorinCabinet::setSampleRate (float newSampleRateHz)
{
    FxBase::setSampleRate (newSampleRateHz);
    library.setSampleRate (sampleRateHz);
    band = resamplingBandOf (sampleRateHz);
    exactRate = ! bandReachesRateExactly (sampleRateHz);

    // the low-passes run at the library side of the resampling
    float filterRateHz = sampleRateHz;
    int filterMode = wideFilterMode;
    switch (band)
    {
        case ResamplingBand::quarter: filterRateHz = 4.0f * sampleRateHz; filterMode = quarterBandFilterMode; break;
        case ResamplingBand::half: filterRateHz = 2.0f * sampleRateHz; break;
        case ResamplingBand::direct: break;
        case ResamplingBand::twice: filterRateHz = sampleRateHz / 2.0f; break;
    }
    for (auto& filter : filters)
    {
        filter.setSampleRate (filterRateHz);
        filter.setMode (filterMode);
        filter.update();
    }
    if (exactRate)
        designAntiAliasing();

    convolver.setMode (sampleRateHz);
}

void HalvorinCabinet::clear()
{
    convolver.clear();
}

void HalvorinCabinet::initialise()
{
    responseA.clear();
    responseB.clear();
    hostLeft.clear();
    hostRight.clear();
    convolver.clearResponses();
}

void HalvorinCabinet::reset()
{
    clear();
    initialise();
    convolver.resetConvolvers();
}

void HalvorinCabinet::setParameter (int index, float value)
{
    // The record lives in atomics only: the host may write it from two threads at
    // once while the message thread's rebuild reads it.
    if (index < 0 || index >= parameterCount)
        return;
    parameterValues[static_cast<std::size_t> (index)].store (value, std::memory_order_relaxed);
}

float HalvorinCabinet::getParameter (int index) const
{
    return parameter (index);
}

HalvorinCabinet::ChannelSettings HalvorinCabinet::buildChannel (int first, double* response) noexcept
{
    const int cabinet = choiceNumber (parameter (first + typeOffset), 4);
    const int microphone = choiceNumber (parameter (first + microphoneOffset), 6);
    const int angle = choiceNumber (parameter (first + angleOffset), 2);
    const int code = cabinet * 100 + microphone * 10 + angle;

    const bool directInjection = cabinet == CabinetIrLibrary::directInjectionCabinet;
    const float column = directInjection ? parameter (first + diToneOffset)
                                          : CabinetIrLibrary::edgeAmountForAxis (parameter (first + axisOffset));
    const float row = directInjection ? parameter (first + diCharacterOffset) : parameter (first + distanceOffset);
    library.buildMicResponse (response, column, row, code, parameter (first + phaseOffset) > 0.0f);

    return { parameter (first) > 0.0f, parameter (first + volumeOffset), parameter (first + panOffset) };
}

void HalvorinCabinet::update()
{
    const auto a = buildChannel (cabOnA, responseA.data());
    const auto b = buildChannel (cabOnB, responseB.data());

    if (parameter (cabIrType) > 0.0f)
        mixStereo (a, b);
    else
        mixMono (a, b);

    convolver.loadResponses (hostLeft.data(), hostRight.data());
}

void HalvorinCabinet::mixStereo (const ChannelSettings& a, const ChannelSettings& b) noexcept
{
    const double leftA = (1.0 - static_cast<double> (a.pan)) * static_cast<double> (a.volume);
    const double rightA = static_cast<double> (a.pan) * static_cast<double> (a.volume);
    const double leftB = (1.0 - static_cast<double> (b.pan)) * static_cast<double> (b.volume);
    const double rightB = static_cast<double> (b.pan) * static_cast<double> (b.volume);

    for (int k = 0; k < responseSamples; ++k)
    {
        double left = 0.0, right = 0.0;
        if (a.on)
        {
            left += leftA * responseA[static_cast<std::size_t> (k)];
            right += rightA * responseA[static_cast<std::size_t> (k)];
        }
        if (b.on)
        {
            left += leftB * responseB[static_cast<std::size_t> (k)];
            right += rightB * responseB[static_cast<std::size_t> (k)];
        }
        sourceLeft[static_cast<std::size_t> (k)] = left;
        sourceRight[static_cast<std::size_t> (k)] = right;
    }

    resample (sourceLeft.data(), filters[0], filters[1], hostLeft.data());
    resample (sourceRight.data(), filters[2], filters[3], hostRight.data());
}

void HalvorinCabinet::mixMono (const ChannelSettings& a, const ChannelSettings& b) noexcept
{
    const double ratio = static_cast<double> (parameter (micRatio));
    for (int k = 0; k < responseSamples; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        if (a.on && b.on)
            sourceLeft[i] = (1.0 - ratio) * responseA[i] + ratio * responseB[i];
        else if (a.on)
            sourceLeft[i] = responseA[i];
        else if (b.on)
            sourceLeft[i] = responseB[i];
        else
            sourceLeft[i] = 0.0;
    }

    resample (sourceLeft.data(), filters[0], filters[1], hostLeft.data());

    // one response on both sides, at half the level of a stereo side
    for (int k = 0; k < IrConvolver::maxResponseSamples; ++k)
        hostLeft[static_cast<std::size_t> (k)] *= 0.5;
    std::copy (hostLeft.data(), hostLeft.data() + hostLeft.size(), hostRight.data());
}

void HalvorinCabinet::resample (double* source, ChebyFilter& first, ChebyFilter& second, double* response) noexcept
{
    auto lowPass = [&] (double x) { return second.processLeft (first.processLeft (x)); };
    first.reset();
    second.reset();
    std::fill (response, response + IrConvolver::maxResponseSamples, 0.0);
    if (exactRate)
    {
        resampleToExactRate (source, first, second, response);
        return;
    }

    // the gain of the factor keeps the level of the decimated response; each host
    // sample is the last of its group
    auto decimate = [&] (int factor) {
        for (int k = 0; k < responseSamples; ++k)
        {
            const double y = lowPass (factor * source[k]);
            if (k % factor == factor - 1)
                response[k / factor] = y;
        }
    };

    switch (band)
    {
        case ResamplingBand::quarter: decimate (4); break;
        case ResamplingBand::half: decimate (2); break;
        case ResamplingBand::direct:
            std::copy (source, source + responseSamples, response);
            break;

        case ResamplingBand::twice:
            // source sample k/2 at every even position and zero between: an
            // interpolation by 2 that keeps the response's time scale (its first 4096
            // samples fill the 8192 host taps); without a gain the level per unit of
            // time stays that of the library rate
            for (int k = 0; k < IrConvolver::maxResponseSamples; ++k)
                response[k] = lowPass (k % 2 == 0 ? source[k / 2] : 0.0);
            break;
    }
}

double HalvorinCabinet::antiAliasingEdgeHz() const noexcept
{
    // The pair in series keeps 0.4 x the rate within 1.5 dB and takes 0.6 x the
    // rate 28 dB down.
    constexpr double edgeShareOfRate = 0.46;
    return edgeShareOfRate * static_cast<double> (sampleRateHz);
}

void HalvorinCabinet::designAntiAliasing() noexcept
{
    // The resampler's own low-pass keeps 20 kHz; a rate whose Nyquist frequency lies
    // below that also needs the library response cut below its Nyquist frequency,
    // or the D.I.'s top octaves fold back into the band.
    const double familyRate = CabinetIrLibrary::familyRateHz (library.getFamily());
    for (auto& filter : filters)
        filter.designForEdge (antiAliasingEdgeHz(), familyRate);
}

void HalvorinCabinet::resampleToExactRate (double* source, ChebyFilter& first, ChebyFilter& second, double* response) noexcept
{
    // whole hertz, as the user-response loader takes the host rate
    const auto fromRateHz = static_cast<std::int64_t> (CabinetIrLibrary::familyRateHz (library.getFamily()));
    const auto toRateHz = static_cast<std::int64_t> (sampleRateHz);
    double startPosition = 0.0;
    if (static_cast<double> (toRateHz) < antiAliasingBelowHz)
    {
        for (int k = 0; k < responseSamples; ++k)
            source[k] = second.processLeft (first.processLeft (source[k]));
        // read the response that much earlier, so a click keeps its time
        startPosition = 2.0 * butterworthDelaySeconds (antiAliasingEdgeHz(), static_cast<double> (fromRateHz))
                        * static_cast<double> (fromRateHz);
    }

    const auto outputCount = resampledSampleCount (responseSamples, fromRateHz, toRateHz, getResponseLength());
    const auto inputCount = neededInputSamples (responseSamples, fromRateHz, toRateHz, outputCount);
    resampleInto (source, inputCount, fromRateHz, toRateHz, response, outputCount, startPosition);

    // The interpolation reads the response at new times; a response sampled at a
    // lower rate has fewer, larger samples for the same filter gain.
    const double levelFactor = static_cast<double> (fromRateHz) / static_cast<double> (toRateHz);
    for (std::int64_t k = 0; k < outputCount; ++k)
        response[k] *= levelFactor;
}

void HalvorinCabinet::processStereoBlock (float* left, float* right, int numSamples)
{
    convolver.commit();
    convolver.processStereo (left, right, numSamples);
}

void HalvorinCabinet::processMonoBlock (float* samples, int numSamples)
{
    convolver.commit();
    convolver.processMono (samples, numSamples);
}

std::size_t HalvorinCabinet::getMemoryBytes() const noexcept
{
    return sizeof (*this) - sizeof (convolver) + convolver.getMemoryBytes() + responseA.sizeInBytes() + responseB.sizeInBytes()
         + sourceLeft.sizeInBytes() + sourceRight.sizeInBytes() + hostLeft.sizeInBytes() + hostRight.sizeInBytes()
         + static_cast<std::size_t> (getNumParameters()) * sizeof (float);
}

} // namespace halvorin
