#pragma once

#include "AlignedArray.h"
#include "ConvolutionKernels.h"
#include "RealFft.h"

#include <cstddef>

namespace halvorin
{

/** Uniformly partitioned FFT convolution of one response segment: seven partitions
    of B taps covering taps B to 8B - 1 of the response, with FFT size N = 2B.

    Zero latency beyond the segment's own offset: a block's work runs inside the
    call that completes it, so the output for time t holds every tap of the segment
    applied to the input up to t - B, whatever the caller's block size.

    The input's spectra are kept in a frequency-domain delay line of eight blocks,
    which depends on the input only; each output block sums partition p's spectrum
    times the input spectrum of p blocks before. Two engines (partition spectra and
    their overlap-add output ring) share that line: the active one, and one that a
    new response is taken into while the active one still plays, so both can run
    side by side during a crossfade. An engine that takes a response over rebuilds
    its output ring from the delay line, so it sounds from its first sample as if
    it had always held that response.

    Threads: loadPartitions runs on the loading thread and writes only the pending
    spectra and its own scratch; everything else runs on the audio thread. The owner
    keeps a load and a take-over apart. */
class PartitionedConvolver final
{
public:
    using Complex = RealFft::Complex;

    static constexpr int numPartitions = 7;
    static_assert (numPartitions <= kernels::maxProducts);
    // the seven blocks a sum reads, and one more for the block before, which an
    // engine taking a response over needs to rebuild its output ring
    static constexpr int delayLineBlocks = 8;

    explicit PartitionedConvolver (int blockSamples);

    int getBlockSize() const noexcept { return blockSize; }

    /** Transforms taps B ... 8B - 1 of the response into the pending spectra. */
    void loadPartitions (const double* response) noexcept;

    /** Makes the pending spectra the active engine's, heard at once. */
    void commitPartitions() noexcept;

    /** Takes the pending spectra into the second engine, which runs beside the
        active one (processAddingBoth) until finishFade. */
    void beginFade() noexcept;
    /** The second engine becomes the active one. */
    void finishFade() noexcept { active = 1 - active; }

    /** Zeroes every buffer: input, delay line, output rings, spectra pending and of
        both engines, and starts the block counters again. */
    void clearAll() noexcept;

    /** Zeroes the input, the delay line and the output rings and starts the block
        counters again: what the convolver heard is forgotten, its spectra stay. */
    void clearInput() noexcept;

    /** Where a convolver may take its input transforms from instead of making them:
        another one of its block size that has just processed the same n samples this
        one gets now (n at most seven blocks), and before them the same matchingBefore
        samples. A block that lies wholly in those samples, at the same place in both
        convolvers' blocks, has the same transform on both; a source whose blocks lie
        elsewhere (it heard samples this one did not) is not used. */
    struct SameInput
    {
        // {} is no source
        const PartitionedConvolver* source;
        int matchingBefore;
    };

    /** Convolves n input samples with the active engine and adds the segment's
        output to output[0 ... n-1]. */
    void processAdding (const double* input, double* output, int n, SameInput same = {}) noexcept;
    /** The same with both engines: the active one's output added to activeOutput,
        the second one's to incomingOutput. */
    void processAddingBoth (const double* input, double* activeOutput, double* incomingOutput, int n, SameInput same = {}) noexcept;

    std::size_t getMemoryBytes() const noexcept;

private:
    void restartCounters() noexcept;
    /** A spectrum of numBins bins kept as its real parts followed by its imaginary
        parts, binStride doubles each, so products and sums run as plain vector loops. */
    double* pendingSpectrum (int partition) noexcept { return pendingSpectra.data() + 2 * partition * binStride; }
    double* engineSpectrum (int engine, int partition) noexcept
    {
        return engineSpectra.data() + 2 * (engine * numPartitions + partition) * binStride;
    }
    double* inputSpectrum (int block) noexcept { return inputSpectra.data() + 2 * (block & (delayLineBlocks - 1)) * binStride; }
    const double* inputSpectrum (int block) const noexcept
    {
        return inputSpectra.data() + 2 * (block & (delayLineBlocks - 1)) * binStride;
    }
    double* outputRing (int engine) noexcept { return outputRings.data() + engine * fftSize; }

    template <bool both>
    void process (const double* input, double* activeOutput, double* incomingOutput, int n, SameInput same) noexcept;
    /** sameSpectrum: the block's input transform, already made by another convolver,
        or nullptr. */
    template <bool both>
    void runBlock (const double* sameSpectrum) noexcept;
    /** The time-domain output of block m for the engine, in blockOutput; the
        partitions carry the inverse transform's scale. */
    void blockOutputOf (int engine, int m) noexcept;
    /** Rebuilds the engine's output ring from the delay line, as if it had held its
        spectra all along. */
    void primeOutputRing (int engine) noexcept;
    void toSplit (const Complex* bins, double* spectrum) const noexcept;
    void toInterleaved (const double* spectrum, Complex* bins) const noexcept;

    const int blockSize;
    const int fftSize;
    const int numBins;
    // a whole number of 64-byte lines, so every half-spectrum starts aligned
    const std::ptrdiff_t binStride;
    // 1/N, exact: the block sizes are powers of two
    const double inverseScale;

    RealFft fft;
    AlignedArray<double> inputBlock;
    AlignedArray<Complex> blockBins;
    AlignedArray<double> inputSpectra;
    AlignedArray<double> accumulator;
    AlignedArray<double> blockOutput;
    AlignedArray<double> pendingSpectra;
    AlignedArray<double> engineSpectra;
    AlignedArray<double> outputRings;
    // the loading thread's own buffers
    AlignedArray<double> loadSamples;
    AlignedArray<Complex> loadBins;
    const kernels::Isa isa;

    int fillCount = 0;
    int readIndex = 0;
    int blockCounter = 0;
    // samples heard since the counters started, modulo a whole turn of the delay
    // line: two convolvers at the same phase have their blocks at the same places
    int phase = 0;
    int active = 0;
};

} // namespace halvorin
