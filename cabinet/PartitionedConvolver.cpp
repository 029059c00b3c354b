#include "PartitionedConvolver.h"

#include "ConvolutionKernels.h"

#include <algorithm>

namespace halvorin
{

namespace
{
constexpr std::ptrdiff_t roundUpToEight (int n) noexcept { return (n + 7) / 8 * 8; }

} // namespace

PartitionedConvolver::PartitionedConvolver (int blockSamples)
    : blockSize (blockSamples),
      fftSize (2 * blockSamples),
      numBins (blockSamples + 1),
      binStride (roundUpToEight (blockSamples + 1)),
      inverseScale (1.0 / (2 * blockSamples)),
      fft (2 * blockSamples),
      inputBlock (static_cast<std::size_t> (fftSize)),
      blockBins (static_cast<std::size_t> (numBins)),
      inputSpectra (static_cast<std::size_t> (2 * delayLineBlocks * binStride)),
      accumulator (static_cast<std::size_t> (2 * binStride)),
      blockOutput (static_cast<std::size_t> (fftSize)),
      pendingSpectra (static_cast<std::size_t> (2 * numPartitions * binStride)),
      engineSpectra (static_cast<std::size_t> (2 * 2 * numPartitions * binStride)),
      outputRings (static_cast<std::size_t> (2 * fftSize)),
      loadSamples (static_cast<std::size_t> (fftSize)),
      loadBins (static_cast<std::size_t> (numBins)),
      isa (kernels::bestIsa())
{
}

void PartitionedConvolver::toSplit (const Complex* bins, double* spectrum) const noexcept
{
    // std::complex<double> is laid out as its real and imaginary parts
    kernels::deinterleaveBins (isa, reinterpret_cast<const double*> (bins), spectrum, spectrum + binStride, numBins);
}

void PartitionedConvolver::toInterleaved (const double* spectrum, Complex* bins) const noexcept
{
    kernels::interleaveBins (isa, spectrum, spectrum + binStride, reinterpret_cast<double*> (bins), numBins);
}

void PartitionedConvolver::loadPartitions (const double* response) noexcept
{
    for (int p = 0; p < numPartitions; ++p)
    {
        const double* taps = response + blockSize * (p + 1);
        std::copy (taps, taps + blockSize, loadSamples.data());
        std::fill (loadSamples.data() + blockSize, loadSamples.data() + fftSize, 0.0);
        fft.forward (loadSamples.data(), loadBins.data());
        toSplit (loadBins.data(), pendingSpectrum (p));
        // the inverse transform's 1/N goes into the partitions: N is a power of two,
        // so the scaled products, their sums and the transform of those come out
        // exactly as scaling the transform's output would give them
        double* spectrum = pendingSpectrum (p);
        for (std::ptrdiff_t i = 0; i < 2 * binStride; ++i)
            spectrum[i] *= inverseScale;
    }
}

void PartitionedConvolver::commitPartitions() noexcept
{
    std::copy (pendingSpectra.data(), pendingSpectra.data() + pendingSpectra.size(), engineSpectrum (active, 0));
    primeOutputRing (active);
}

void PartitionedConvolver::beginFade() noexcept
{
    const int incoming = 1 - active;
    std::copy (pendingSpectra.data(), pendingSpectra.data() + pendingSpectra.size(), engineSpectrum (incoming, 0));
    primeOutputRing (incoming);
}

void PartitionedConvolver::clearAll() noexcept
{
    inputBlock.clear();
    blockBins.clear();
    inputSpectra.clear();
    accumulator.clear();
    blockOutput.clear();
    pendingSpectra.clear();
    engineSpectra.clear();
    outputRings.clear();
    loadSamples.clear();
    loadBins.clear();
    restartCounters();
}

void PartitionedConvolver::clearInput() noexcept
{
    inputBlock.clear();
    inputSpectra.clear();
    outputRings.clear();
    restartCounters();
}

void PartitionedConvolver::restartCounters() noexcept
{
    fillCount = 0;
    readIndex = 0;
    blockCounter = 0;
    phase = 0;
}

void PartitionedConvolver::blockOutputOf (int engine, int m) noexcept
{
    // partition p meets the input of p blocks before; the products are summed in
    // partition order
    const double* x[numPartitions];
    const double* h[numPartitions];
    for (int p = 0; p < numPartitions; ++p)
    {
        x[p] = inputSpectrum (m - p);
        h[p] = engineSpectrum (engine, p);
    }
    double* sum = accumulator.data();
    kernels::sumOfProducts (isa, x, h, numPartitions, binStride, sum, sum + binStride, numBins);
    toInterleaved (accumulator.data(), blockBins.data());
    fft.inverse (blockBins.data(), blockOutput.data());
}

void PartitionedConvolver::primeOutputRing (int engine) noexcept
{
    // the half being read holds the first half of the last block's output plus the
    // second half of the one before; the other half holds the last block's second
    // half, which the next block adds to. Sums are formed as processing forms them.
    const int lastBlock = blockCounter - 1;
    double* current = outputRing (engine) + (readIndex - fillCount);
    double* next = outputRing (engine) + (readIndex - fillCount + blockSize) % fftSize;
    const double* y = blockOutput.data();

    blockOutputOf (engine, lastBlock - 1);
    std::copy (y + blockSize, y + fftSize, current);
    blockOutputOf (engine, lastBlock);
    kernels::addInto (isa, y, current, blockSize);
    std::copy (y + blockSize, y + fftSize, next);
}

template <bool both>
void PartitionedConvolver::runBlock (const double* sameSpectrum) noexcept
{
    const int m = blockCounter;
    if (sameSpectrum != nullptr)
    {
        std::copy (sameSpectrum, sameSpectrum + 2 * binStride, inputSpectrum (m));
    }
    else
    {
        fft.forward (inputBlock.data(), blockBins.data());
        toSplit (blockBins.data(), inputSpectrum (m));
    }

    // the read index is 0 or B here: the B positions consumed since the previous
    // block are free again, and the output block overlaps the previous block's
    // tail from the read index on
    const int nextHalf = (readIndex + blockSize) % fftSize;
    for (int engine : { active, 1 - active })
    {
        blockOutputOf (engine, m);
        double* current = outputRing (engine) + readIndex;
        double* next = outputRing (engine) + nextHalf;
        const double* y = blockOutput.data();
        kernels::addInto (isa, y, current, blockSize);
        std::copy (y + blockSize, y + fftSize, next);
        if (! both)
            break;
    }

    std::fill (inputBlock.data(), inputBlock.data() + blockSize, 0.0);
    blockCounter = (blockCounter + 1) & (delayLineBlocks - 1);
    fillCount = 0;
}

template <bool both>
void PartitionedConvolver::process (const double* input, double* activeOutput, double* incomingOutput, int n, SameInput same) noexcept
{
    const int turn = delayLineBlocks * blockSize;
    phase = (phase + n) % turn;
    if (same.source != nullptr && same.source->phase != phase)
        same.source = nullptr;

    int done = 0;
    while (done < n)
    {
        if (readIndex == fftSize)
            readIndex = 0;
        if (fillCount == blockSize)
        {
            // the source ran these samples already: its transform of this block is
            // still in its delay line, which holds more blocks than a call of n
            // samples adds
            const bool sameBlock = same.source != nullptr && same.matchingBefore + done >= blockSize;
            runBlock<both> (sameBlock ? same.source->inputSpectrum (blockCounter) : nullptr);
        }

        // read index and fill count move together and the ring is two blocks long,
        // so a run up to the next block never wraps the ring
        const int run = std::min (n - done, blockSize - fillCount);
        std::copy (input + done, input + done + run, inputBlock.data() + fillCount);
        kernels::addInto (isa, outputRing (active) + readIndex, activeOutput + done, run);
        if constexpr (both)
            kernels::addInto (isa, outputRing (1 - active) + readIndex, incomingOutput + done, run);

        fillCount += run;
        readIndex += run;
        done += run;
    }
}

void PartitionedConvolver::processAdding (const double* input, double* output, int n, SameInput same) noexcept
{
    process<false> (input, output, nullptr, n, same);
}

void PartitionedConvolver::processAddingBoth (const double* input, double* activeOutput, double* incomingOutput, int n, SameInput same) noexcept
{
    process<true> (input, activeOutput, incomingOutput, n, same);
}

std::size_t PartitionedConvolver::getMemoryBytes() const noexcept
{
    return inputBlock.sizeInBytes() + blockBins.sizeInBytes() + inputSpectra.sizeInBytes() + accumulator.sizeInBytes()
         + blockOutput.sizeInBytes() + pendingSpectra.sizeInBytes() + engineSpectra.sizeInBytes() + outputRings.sizeInBytes()
         + loadSamples.sizeInBytes() + loadBins.sizeInBytes();
}

} // namespace halvorin
