#include "IrConvolver.h"

#include <algorithm>
#include <thread>

namespace halvorin
{

IrConvolver::Channel::Channel() : pendingResponse (static_cast<std::size_t> (maxResponseSamples)) {}

IrConvolver::IrConvolver() : isa (kernels::bestIsa()) {}

void IrConvolver::setMode (float sampleRateHz) noexcept
{
    shortMode = sampleRateHz < longModeFromHz;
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
    auto expected = LoadState::ready;
    if (! loadState.compare_exchange_strong (expected, LoadState::committing, std::memory_order_acquire, std::memory_order_relaxed))
        return;

    const auto headTaps = static_cast<std::size_t> (getHeadLength());
    for (auto& channel : channels)
    {
        std::copy (channel.pendingResponse.data(), channel.pendingResponse.data() + headTaps, channel.activeHead.begin());
        middleOf (channel).commitPartitions();
        tailOf (channel).commitPartitions();
    }

    loadState.store (LoadState::idle, std::memory_order_release);
}

void IrConvolver::clearResponses() noexcept
{
    for (auto& channel : channels)
    {
        channel.pendingResponse.clear();
        channel.activeHead.fill (0.0);
    }
    loadState.store (LoadState::idle, std::memory_order_release);
}

void IrConvolver::clear() noexcept
{
    for (auto& channel : channels)
    {
        channel.history.fill (0.0);
        for (auto* convolver : { &channel.shortMiddle, &channel.shortTail, &channel.longMiddle, &channel.longTail })
            convolver->clearSignal();
    }
}

void IrConvolver::resetConvolvers() noexcept
{
    for (auto& channel : channels)
    {
        channel.shortMiddle.clearAll();
        channel.shortTail.clearAll();
        channel.longMiddle.clearAll();
        channel.longTail.clearAll();
    }
}

template <typename Sample>
void IrConvolver::processChannel (Channel& channel, Sample* samples, int numSamples) noexcept
{
    auto& middle = middleOf (channel);
    auto& tail = tailOf (channel);
    double* input = channel.history.data() + historySamples;
    double output[runSamples];

    for (int start = 0; start < numSamples; start += runSamples)
    {
        const int n = std::min (runSamples, numSamples - start);
        for (int i = 0; i < n; ++i)
            input[i] = static_cast<double> (samples[start + i]);

        kernels::directFir (isa, channel.activeHead.data(), getHeadLength(), input, output, n);

        // head + middle + tail, summed in that order
        middle.processAdding (input, output, n);
        tail.processAdding (input, output, n);

        for (int i = 0; i < n; ++i)
            samples[start + i] = static_cast<Sample> (output[i] * outputGain);

        std::copy (input + n - historySamples, input + n, channel.history.data());
    }
}

void IrConvolver::processStereo (float* left, float* right, int numSamples) noexcept
{
    processChannel (channels[0], left, numSamples);
    processChannel (channels[1], right, numSamples);
}

void IrConvolver::processMono (float* samples, int numSamples) noexcept
{
    processChannel (channels[0], samples, numSamples);
}

void IrConvolver::processStereo (double* left, double* right, int numSamples) noexcept
{
    processChannel (channels[0], left, numSamples);
    processChannel (channels[1], right, numSamples);
}

void IrConvolver::processMono (double* samples, int numSamples) noexcept
{
    processChannel (channels[0], samples, numSamples);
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
