#include "IrConvolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace halvorin
{

IrConvolver::Channel::Channel() : pendingResponse (static_cast<std::size_t> (maxResponseSamples)) {}

namespace
{
constexpr float constructionRateHz = 44100.0f;
}

IrConvolver::IrConvolver() : isa (kernels::bestIsa())
{
    setMode (constructionRateHz);
}

void IrConvolver::setMode (float sampleRateHz) noexcept
{
    shortMode = sampleRateHz < longModeFromHz;
    setFadeLength (static_cast<int> (std::lround (fadeSeconds * static_cast<double> (sampleRateHz))));
}

void IrConvolver::setFadeLength (int samples) noexcept
{
    fadeLength = std::max (0, samples);
    wetCount = engaged ? fadeLength : 0;
}

void IrConvolver::setEngaged (bool shouldBeEngaged) noexcept
{
    if (shouldBeEngaged && ! engaged && wetCount == 0)
    {
        // the owner may have skipped the convolver while it passed the input
        // through: what it did not hear counts as silence
        clear();
        sounding = false;
    }
    engaged = shouldBeEngaged;

    // the owner asks at every block, so only its first request after a clear, before
    // anything was heard, is taken at once
    if (untouchedSinceClear || fadeLength == 0)
        wetCount = engaged ? fadeLength : 0;
    untouchedSinceClear = false;
}

double IrConvolver::wetShare (int count) const noexcept
{
    // raised cosine: flat at the start, while a convolution that starts from silent
    // histories still builds up
    constexpr double pi = 3.14159265358979323846;
    return 0.5 - 0.5 * std::cos (pi * static_cast<double> (count) / static_cast<double> (fadeLength));
}

void IrConvolver::loadResponses (const double* left, const double* right)
{
    // claim the pending set; a running commit copy is waited out, never disturbed
    for (;;)
    {
        auto state = loadState.load (std::memory_order_acquire);
        if (state == LoadState::idle || state == LoadState::ready)
        {
            if (loadState.compare_exchange_weak (state, LoadState::loading, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            continue;
        }
        std::this_thread::yield();
    }

    const double* responses[2] = { left, right };
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        std::copy (responses[c], responses[c] + maxResponseSamples, channel.pendingResponse.data());
        middleOf (channel).loadPartitions (channel.pendingResponse.data());
        tailOf (channel).loadPartitions (channel.pendingResponse.data());
    }

    loadState.store (LoadState::ready, std::memory_order_release);
}

void IrConvolver::commit() noexcept
{
    // a set that arrives during a fade stays ready until the fade is over
    if (fading)
        return;
    auto expected = LoadState::ready;
    if (! loadState.compare_exchange_strong (expected, LoadState::committing, std::memory_order_acquire, std::memory_order_relaxed))
        return;

    const bool crossfade = sounding && fadeLength > 0;
    const int engine = crossfade ? 1 - activeEngine : activeEngine;
    const auto headTaps = static_cast<std::size_t> (getHeadLength());
    for (auto& channel : channels)
    {
        auto& head = channel.heads[static_cast<std::size_t> (engine)];
        std::copy (channel.pendingResponse.data(), channel.pendingResponse.data() + headTaps, head.begin());
        for (auto* convolver : { &middleOf (channel), &tailOf (channel) })
        {
            if (crossfade)
                convolver->beginFade();
            else
                convolver->commitPartitions();
        }
    }
    fading = crossfade;
    fadePosition = 0;
    sounding = true;

    loadState.store (LoadState::idle, std::memory_order_release);
}

void IrConvolver::clearResponses() noexcept
{
    for (auto& channel : channels)
    {
        channel.pendingResponse.clear();
        for (auto& head : channel.heads)
            head.fill (0.0);
    }
    // a fade is dropped: heads and convolvers stay on their active engine
    fading = false;
    fadePosition = 0;
    sounding = false;
    untouchedSinceClear = true;
    loadState.store (LoadState::idle, std::memory_order_release);
}

void IrConvolver::clear() noexcept
{
    matchingSamples = 0;
    for (auto& channel : channels)
    {
        channel.history.fill (0.0);
        for (auto* convolver : { &channel.shortMiddle, &channel.shortTail, &channel.longMiddle, &channel.longTail })
            convolver->clearInput();
    }
}

void IrConvolver::resetConvolvers() noexcept
{
    matchingSamples = 0;
    for (auto& channel : channels)
    {
        channel.shortMiddle.clearAll();
        channel.shortTail.clearAll();
        channel.longMiddle.clearAll();
        channel.longTail.clearAll();
    }
}

template <typename Sample>
void IrConvolver::takeInput (Channel& channel, const Sample* samples, int n) noexcept
{
    double* input = channel.history.data() + historySamples;
    for (int i = 0; i < n; ++i)
        input[i] = static_cast<double> (samples[i]);
}

template <typename Sample>
void IrConvolver::processRun (Channel& channel, Sample* samples, int start, int n, Channel* sameInput) noexcept
{
    if (fading)
        return fadeRun (channel, samples, start, n, sameInput);

    const double* head = channel.heads[static_cast<std::size_t> (activeEngine)].data();
    const double* input = channel.history.data() + historySamples;
    double output[runSamples];
    const auto same = sameInputsOf (sameInput);

    kernels::directFir (isa, head, getHeadLength(), input, output, n);

    // head + middle + tail, summed in that order
    middleOf (channel).processAdding (input, output, n, same[0]);
    tailOf (channel).processAdding (input, output, n, same[1]);

    writeOutput (input, output, samples, start, n);
    keepHistory (channel, n);
}

template <typename Sample>
void IrConvolver::fadeRun (Channel& channel, Sample* samples, int start, int n, Channel* sameInput) noexcept
{
    // Both responses run on the same input; the new one's weight rises linearly to
    // 1 at the fade's last sample and stays there until the block ends, so a fade
    // may end inside a block and the rest of the block is the new response exactly.
    const double* oldHead = channel.heads[static_cast<std::size_t> (activeEngine)].data();
    const double* newHead = channel.heads[static_cast<std::size_t> (1 - activeEngine)].data();
    const double* input = channel.history.data() + historySamples;
    double oldOutput[runSamples];
    double newOutput[runSamples];
    const double step = 1.0 / static_cast<double> (fadeLength);
    const auto same = sameInputsOf (sameInput);

    kernels::directFir (isa, oldHead, getHeadLength(), input, oldOutput, n);
    kernels::directFir (isa, newHead, getHeadLength(), input, newOutput, n);
    middleOf (channel).processAddingBoth (input, oldOutput, newOutput, n, same[0]);
    tailOf (channel).processAddingBoth (input, oldOutput, newOutput, n, same[1]);

    for (int i = 0; i < n; ++i)
    {
        const double weight = std::min (1.0, static_cast<double> (fadePosition + start + i + 1) * step);
        oldOutput[i] = (1.0 - weight) * oldOutput[i] + weight * newOutput[i];
    }
    writeOutput (input, oldOutput, samples, start, n);
    keepHistory (channel, n);
}

std::array<PartitionedConvolver::SameInput, 2> IrConvolver::sameInputsOf (Channel* sameInput) noexcept
{
    if (sameInput == nullptr)
        return {};
    return { { { &middleOf (*sameInput), matchingSamples }, { &tailOf (*sameInput), matchingSamples } } };
}

void IrConvolver::keepHistory (Channel& channel, int n) noexcept
{
    const double* input = channel.history.data() + historySamples;
    std::copy (input + n - historySamples, input + n, channel.history.data());
}

template <typename Sample>
void IrConvolver::processBoth (Sample* left, Sample* right, int numSamples) noexcept
{
    // the channels take turns run by run, so that when both get the same samples
    // the right one can take the left one's input transforms while they are fresh
    auto& first = channels[0];
    auto& second = channels[1];
    for (int start = 0; start < numSamples; start += runSamples)
    {
        const int n = std::min (runSamples, numSamples - start);
        takeInput (first, left + start, n);
        takeInput (second, right + start, n);
        // bit for bit: a transform of the left samples is the right one's only then
        const bool same = std::memcmp (first.history.data() + historySamples, second.history.data() + historySamples,
                                       static_cast<std::size_t> (n) * sizeof (double))
                          == 0;

        processRun (first, left, start, n, nullptr);
        processRun (second, right, start, n, same ? &first : nullptr);
        matchingSamples = same ? std::min (matchingSamples + n, maxMatchingSamples) : 0;
    }
}

template <typename Sample>
void IrConvolver::processOne (Sample* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += runSamples)
    {
        const int n = std::min (runSamples, numSamples - start);
        takeInput (channels[0], samples + start, n);
        processRun (channels[0], samples, start, n, nullptr);
    }
    // the right channel heard nothing of this
    matchingSamples = 0;
}

template <typename Sample>
void IrConvolver::writeOutput (const double* input, const double* convolved, Sample* samples, int start, int n) const noexcept
{
    if (engaged && wetCount == fadeLength)
    {
        for (int i = 0; i < n; ++i)
            samples[start + i] = static_cast<Sample> (convolved[i] * outputGain);
        return;
    }
    if (! engaged && wetCount == 0)
    {
        for (int i = 0; i < n; ++i)
            samples[start + i] = static_cast<Sample> (input[i]);
        return;
    }

    // the engagement fade, one count per sample from the block's start
    const int direction = engaged ? 1 : -1;
    for (int i = 0; i < n; ++i)
    {
        const int count = std::clamp (wetCount + direction * (start + i + 1), 0, fadeLength);
        const double wet = wetShare (count);
        samples[start + i] = static_cast<Sample> ((1.0 - wet) * input[i] + wet * (convolved[i] * outputGain));
    }
}

void IrConvolver::advanceFades (int numSamples) noexcept
{
    untouchedSinceClear = false;
    if (engaged)
        wetCount = std::min (fadeLength, wetCount + numSamples);
    else
        wetCount = std::max (0, wetCount - numSamples);

    if (! fading)
        return;
    fadePosition += numSamples;
    if (fadePosition < fadeLength)
        return;

    // both channels change over together, whether both ran or only the left
    for (auto& channel : channels)
    {
        middleOf (channel).finishFade();
        tailOf (channel).finishFade();
    }
    activeEngine = 1 - activeEngine;
    fading = false;
    fadePosition = 0;
}

void IrConvolver::processStereo (float* left, float* right, int numSamples) noexcept
{
    processBoth (left, right, numSamples);
    advanceFades (numSamples);
}

void IrConvolver::processMono (float* samples, int numSamples) noexcept
{
    processOne (samples, numSamples);
    advanceFades (numSamples);
}

void IrConvolver::processStereo (double* left, double* right, int numSamples) noexcept
{
    processBoth (left, right, numSamples);
    advanceFades (numSamples);
}

void IrConvolver::processMono (double* samples, int numSamples) noexcept
{
    processOne (samples, numSamples);
    advanceFades (numSamples);
}

std::size_t IrConvolver::getMemoryBytes() const noexcept
{
    std::size_t bytes = sizeof (*this);
    for (const auto& channel : channels)
        bytes += channel.pendingResponse.sizeInBytes() + channel.shortMiddle.getMemoryBytes() + channel.shortTail.getMemoryBytes()
               + channel.longMiddle.getMemoryBytes() + channel.longTail.getMemoryBytes();
    return bytes;
}

} // namespace halvorin
