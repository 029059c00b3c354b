#include "IRLoader2.h"

#include "ResponseShaping.h"
#include "WavReader.h"

#include <algorithm>
#include <new>

namespace halvorin
{

IRLoader2::IRLoader2()
    : FxBase ("Halvorin IRLoader 2", 1),
      loadLeft (static_cast<std::size_t> (IrConvolver::maxResponseSamples), 0.0),
      loadRight (static_cast<std::size_t> (IrConvolver::maxResponseSamples), 0.0)
{
    IRLoader2::setSampleRate (defaultSampleRateHz);
    IRLoader2::clear();
    IRLoader2::initialise();
}

void IRLoader2::setSampleRate (float newSampleRateHz)
{
    FxBase::setSampleRate (newSampleRateHz);
    convolver.setMode (newSampleRateHz);
    maxResponseSamples = convolver.getResponseLength();
}

void IRLoader2::clear()
{
    convolver.clear();
}

void IRLoader2::initialise()
{
    numResponseChannels.store (1, std::memory_order_release);
    convolver.clearResponses();
}

void IRLoader2::reset()
{
    clear();
    initialise();
    convolver.resetConvolvers();
}

int IRLoader2::loadResponseFromFile()
{
    WavData wav;
    if (path.empty() || ! readWav (path, wav))
        return 0;

    // anything but mono is taken as interleaved pairs
    const bool twoChannels = wav.numChannels != 1;
    const int stride = twoChannels ? 2 : 1;
    const std::int64_t frames = twoChannels ? wav.numSamples / 2 : wav.numSamples;
    int count = 0;

    if (resample)
    {
        // the host rate is taken in whole hertz
        const auto hostRateHz = static_cast<std::int64_t> (getSampleRate());
        const auto used = neededInputSamples (frames, wav.sampleRateHz, hostRateHz, maxResponseSamples);
        const auto resampledChannel = [&] (int channel, std::vector<double>& destination) {
            std::vector<double> input (static_cast<std::size_t> (used));
            for (std::size_t j = 0; j < input.size(); ++j)
                input[j] = wav.sampleAt (j * static_cast<std::size_t> (stride) + static_cast<std::size_t> (channel));
            const auto output = resampleResponse (std::move (input), frames, wav.sampleRateHz, hostRateHz, maxResponseSamples);
            std::copy (output.begin(), output.end(), destination.begin());
            return static_cast<int> (output.size());
        };
        count = resampledChannel (0, loadLeft);
        if (twoChannels)
            resampledChannel (1, loadRight);
    }
    else
    {
        count = static_cast<int> (std::min<std::int64_t> (maxResponseSamples, frames));
        for (std::size_t j = 0; j < static_cast<std::size_t> (count); ++j)
        {
            loadLeft[j] = wav.sampleAt (j * static_cast<std::size_t> (stride));
            if (twoChannels)
                loadRight[j] = wav.sampleAt (j * 2 + 1);
        }
    }

    applyFadeOutWindow (loadLeft.data(), twoChannels ? loadRight.data() : nullptr, count);
    if (! twoChannels)
        std::copy (loadLeft.begin(), loadLeft.begin() + count, loadRight.begin());
    return twoChannels ? 2 : 1;
}

void IRLoader2::update()
{
    std::fill (loadLeft.begin(), loadLeft.end(), 0.0);
    std::fill (loadRight.begin(), loadRight.end(), 0.0);

    int channels = 1;
    try
    {
        channels = std::max (1, loadResponseFromFile());
    }
    catch (const std::bad_alloc&)
    {
        // a file too large for memory loads silence like any unreadable one
        std::fill (loadLeft.begin(), loadLeft.end(), 0.0);
        std::fill (loadRight.begin(), loadRight.end(), 0.0);
        channels = 1;
    }

    convolver.loadResponses (loadLeft.data(), loadRight.data());
    numResponseChannels.store (channels, std::memory_order_release);
}

void IRLoader2::processStereoBlock (float* left, float* right, int numSamples)
{
    convolver.commit();
    convolver.processStereo (left, right, numSamples);
}

void IRLoader2::processMonoBlock (float* samples, int numSamples)
{
    convolver.commit();
    convolver.processMono (samples, numSamples);
}

} // namespace halvorin
