#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
    #include <xmmintrin.h>
    #define HALVORIN_DENORMAL_FLUSH_SSE 1
#elif defined(__aarch64__)
    #define HALVORIN_DENORMAL_FLUSH_AARCH64 1
#endif

namespace halvorin
{

/** Flushes denormal results and inputs to zero on the calling thread while it
    lives, then restores the previous mode.

    A recursive filter or envelope left to decay in silence walks into the
    denormal range (below 2.2e-308) and can stay there for good, rounding around
    its smallest values; many processors take tens of times longer per operation
    on such numbers. They are hundreds of decibels below anything audible, so
    flushing them changes nothing that can be heard. Block operations of modules
    whose recursions have no flush of their own hold one; when the host has
    already set the mode, this only reads the control register. */
class ScopedDenormalFlush final
{
public:
    ScopedDenormalFlush() noexcept
    {
#if defined(HALVORIN_DENORMAL_FLUSH_SSE)
        saved = _mm_getcsr();
        if ((saved & sseFlushBits) != sseFlushBits)
            _mm_setcsr (saved | sseFlushBits);
#elif defined(HALVORIN_DENORMAL_FLUSH_AARCH64)
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        if ((saved & aarch64FlushBit) == 0)
            asm volatile ("msr fpcr, %0" : : "r"(saved | aarch64FlushBit));
#endif
    }

    ~ScopedDenormalFlush() noexcept
    {
#if defined(HALVORIN_DENORMAL_FLUSH_SSE)
        if ((saved & sseFlushBits) != sseFlushBits)
            _mm_setcsr (saved);
#elif defined(HALVORIN_DENORMAL_FLUSH_AARCH64)
        if ((saved & aarch64FlushBit) == 0)
            asm volatile ("msr fpcr, %0" : : "r"(saved));
#endif
    }

    ScopedDenormalFlush (const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator= (const ScopedDenormalFlush&) = delete;

private:
#if defined(HALVORIN_DENORMAL_FLUSH_SSE)
    static constexpr unsigned int sseFlushBits = 0x8040; // flush-to-zero | denormals-are-zero
    unsigned int saved = 0;
#elif defined(HALVORIN_DENORMAL_FLUSH_AARCH64)
    static constexpr std::uint64_t aarch64FlushBit = std::uint64_t { 1 } << 24; // FPCR.FZ
    std::uint64_t saved = 0;
#endif
};

} // namespace halvorin
