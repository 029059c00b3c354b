#include "PartitionedConvolver.h"

#include "ConvolutionKernels.h"

#include <algorithm>

namespace halvorin
{

namespace
{
// a product written at block m into slot m + writeOffsets[p] is read at block
// m + p, where readOffsets[p] = writeOffsets[p] - p; no slot is overwritten before
// its read, and the seven reads of one block hit seven different slots
constexpr int writeOffsets[PartitionedConvolver::numPartitions] = { 0, 2, 5, 9, 14, 20, 27 };
constexpr int readOffsets[PartitionedConvolver::numPartitions] = { 0, 1, 3, 6, 10, 15, 21 };

constexpr std::ptrdiff_t roundUpToEight (int n) noexcept { return (n + 7) / 8 * 8; }

} // namespace

PartitionedConvolver::PartitionedConvolver (int blockSamples)
    : blockSize (blockSamples),
      fftSize (2 * blockSamples),
      numBins (blockSamples + 1),
      binStride (roundUpToEight (blockSamples + 1)),
      fft (2 * blockSamples),
      inputBlock (static_cast<std::size_t> (fftSize)),
      outputRing (static_cast<std::size_t> (fftSize)),
      blockBins (static_cast<std::size_t> (numBins)),
      inputSpectrum (static_cast<std::size_t> (2 * binStride)),
      accumulator (static_cast<std::size_t> (2 * binStride)),
      blockOutput (static_cast<std::size_t> (fftSize)),
      pendingSpectra (static_cast<std::size_t> (2 * numPartitions * binStride)),
      activeSpectra (static_cast<std::size_t> (2 * numPartitions * binStride)),
      spectrumRing (static_cast<std::size_t> (2 * ringSlots * binStride)),
      loadSamples (static_cast<std::size_t> (fftSize)),
      loadBins (static_cast<std::size_t> (numBins)),
      isa (kernels::bestIsa())
{
}

void PartitionedConvolver::toSplit (const Complex* bins, double* spectrum) const noexcept
{
    double* re = spectrum;
    double* im = spectrum + binStride;
    for (int i = 0; i < numBins; ++i)
    {
        re[i] = bins[i].real();
        im[i] = bins[i].imag();
    }
}

void PartitionedConvolver::toInterleaved (const double* spectrum, Complex* bins) const noexcept
{
    const double* re = spectrum;
    const double* im = spectrum + binStride;
    for (int i = 0; i < numBins; ++i)
        bins[i] = { re[i], im[i] };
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
    }
}

void PartitionedConvolver::commitPartitions() noexcept
{
    std::copy (pendingSpectra.data(), pendingSpectra.data() + pendingSpectra.size(), activeSpectra.data());
}

void PartitionedConvolver::clearAll() noexcept
{
    clearSignal();
    pendingSpectra.clear();
    activeSpectra.clear();
    loadSamples.clear();
    loadBins.clear();
}

void PartitionedConvolver::clearSignal() noexcept
{
    inputBlock.clear();
    outputRing.clear();
    blockBins.clear();
    inputSpectrum.clear();
    accumulator.clear();
    blockOutput.clear();
    spectrumRing.clear();
}

void PartitionedConvolver::runBlock() noexcept
{
    const int k = blockCounter;
    fft.forward (inputBlock.data(), blockBins.data());
    toSplit (blockBins.data(), inputSpectrum.data());

    const double* xRe = inputSpectrum.data();
    const double* xIm = inputSpectrum.data() + binStride;
    auto multiplyInto = [&] (const double* h, double* product) {
        kernels::multiplySpectra (isa, xRe, xIm, h, h + binStride, product, product + binStride, numBins);
    };

    // partition 1 is written to slot k and read back at once, so its product goes
    // straight into the accumulator; the sum keeps the order of the ring reads
    multiplyInto (activeSpectrum (0), accumulator.data());
    for (int p = 1; p < numPartitions; ++p)
        multiplyInto (activeSpectrum (p), ringSlot (k + writeOffsets[p]));
    const double* const earlierProducts[6] = { ringSlot (k + readOffsets[1]), ringSlot (k + readOffsets[2]),
                                               ringSlot (k + readOffsets[3]), ringSlot (k + readOffsets[4]),
                                               ringSlot (k + readOffsets[5]), ringSlot (k + readOffsets[6]) };
    kernels::addSixSpectra (isa, earlierProducts, accumulator.data(), 2 * binStride);

    toInterleaved (accumulator.data(), blockBins.data());
    fft.inverse (blockBins.data(), blockOutput.data());

    // the read index is 0 or B here: the B positions consumed since the previous
    // block are free again, and the output block overlaps the previous block's
    // tail from the read index on
    const double scale = 1.0 / fftSize;
    double* current = outputRing.data() + readIndex;
    double* next = outputRing.data() + (readIndex + blockSize) % fftSize;
    const double* y = blockOutput.data();
    for (int i = 0; i < blockSize; ++i)
        current[i] += y[i] * scale;
    for (int i = 0; i < blockSize; ++i)
        next[i] = y[blockSize + i] * scale;

    std::fill (inputBlock.data(), inputBlock.data() + blockSize, 0.0);
    blockCounter = (blockCounter + 1) & (ringSlots - 1);
    fillCount = 0;
}

void PartitionedConvolver::processAdding (const double* input, double* output, int n) noexcept
{
    int done = 0;
    while (done < n)
    {
        if (readIndex == fftSize)
            readIndex = 0;
        if (fillCount == blockSize)
            runBlock();

        // read index and fill count move together and the ring is two blocks long,
        // so a run up to the next block never wraps the ring
        const int run = std::min (n - done, blockSize - fillCount);
        std::copy (input + done, input + done + run, inputBlock.data() + fillCount);
        const double* ring = outputRing.data() + readIndex;
        for (int i = 0; i < run; ++i)
            output[done + i] += ring[i];

        fillCount += run;
        readIndex += run;
        done += run;
    }
}

std::size_t PartitionedConvolver::getMemoryBytes() const noexcept
{
    return inputBlock.sizeInBytes() + outputRing.sizeInBytes() + blockBins.sizeInBytes() + inputSpectrum.sizeInBytes()
         + accumulator.sizeInBytes() + blockOutput.sizeInBytes() + pendingSpectra.sizeInBytes()
         + activeSpectra.sizeInBytes() + spectrumRing.sizeInBytes() + loadSamples.sizeInBytes() + loadBins.sizeInBytes();
}

} // namespace halvorin
