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

    The seven spectral products of a block are written at staggered places
    (W = 0, 2, 5, 9, 14, 20, 27) of a 32-slot spectrum ring and read back at
    R = 0, 1, 3, 6, 10, 15, 21, so that partition p's product of block m is summed
    exactly once, at block m + p - 1. Products already in the ring keep their
    partitions: after a response swap, earlier input keeps sounding with the old
    response until it has left the ring.

    Threads: loadPartitions runs on the loading thread and writes only the pending
    spectra and its own scratch; commitPartitions and processAdding run on the audio
    thread. The owner keeps a load and a commit apart. */
class PartitionedConvolver final
{
public:
    using Complex = RealFft::Complex;

    static constexpr int numPartitions = 7;
    static constexpr int ringSlots = 32;

    explicit PartitionedConvolver (int blockSamples);

    int getBlockSize() const noexcept { return blockSize; }

    /** Transforms taps B ... 8B - 1 of the response into the pending spectra. */
    void loadPartitions (const double* response) noexcept;

    /** Makes the pending spectra the ones used from the next block on. */
    void commitPartitions() noexcept;

    /** Zeroes every buffer: input, output ring, spectra pending and active, ring.
        The counters keep running; they stay aligned because they advance together. */
    void clearAll() noexcept;

    /** Zeroes the signal buffers only (input, output ring, spectrum ring), keeping
        the response spectra. Audio thread: a load running meanwhile is untouched. */
    void clearSignal() noexcept;

    /** Convolves n input samples and adds the segment's output to output[0 ... n-1]. */
    void processAdding (const double* input, double* output, int n) noexcept;

    std::size_t getMemoryBytes() const noexcept;

private:
    /** A spectrum of numBins bins kept as its real parts followed by its imaginary
        parts, binStride doubles each, so products and sums run as plain vector loops. */
    double* pendingSpectrum (int partition) noexcept { return pendingSpectra.data() + 2 * partition * binStride; }
    double* activeSpectrum (int partition) noexcept { return activeSpectra.data() + 2 * partition * binStride; }
    double* ringSlot (int slot) noexcept { return spectrumRing.data() + 2 * (slot & (ringSlots - 1)) * binStride; }

    void runBlock() noexcept;
    void toSplit (const Complex* bins, double* spectrum) const noexcept;
    void toInterleaved (const double* spectrum, Complex* bins) const noexcept;

    const int blockSize;
    const int fftSize;
    const int numBins;
    // a whole number of 64-byte lines, so every half-spectrum starts aligned
    const std::ptrdiff_t binStride;

    RealFft fft;
    AlignedArray<double> inputBlock;
    AlignedArray<double> outputRing;
    AlignedArray<Complex> blockBins;
    AlignedArray<double> inputSpectrum;
    AlignedArray<double> accumulator;
    AlignedArray<double> blockOutput;
    AlignedArray<double> pendingSpectra;
    AlignedArray<double> activeSpectra;
    AlignedArray<double> spectrumRing;
    // the loading thread's own buffers
    AlignedArray<double> loadSamples;
    AlignedArray<Complex> loadBins;
    const kernels::Isa isa;

    int fillCount = 0;
    int readIndex = 0;
    int blockCounter = 0;
};

} // namespace halvorin
