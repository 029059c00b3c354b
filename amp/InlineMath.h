#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvorin
{

/** exp, tanh and cbrt for the amp models' sample loops, inline and without the C
    library's call, special-case dispatch and (for tanh) its expm1 detour.

    exp(x) = 2^(n / 128) * exp(r): n = round(128 x / ln 2), r = x - n ln 2 / 128
    with ln 2 split into a high part whose products with n are exact (Cody and
    Waite), so |r| <= ln 2 / 256 = 0.0027. 2^(j / 128) comes from a table of
    correctly rounded constants (half an ulp); exp(r) is its degree-5
    Taylor polynomial, whose truncation error r^6 / 720 is below 6e-19. In all,
    within 2 ulp (4.5e-16 relative) of the true value for -708 <= x <= 709,
    which the tests check against std::exp across that range. Arguments beyond
    it are clamped (the amps only ever take exp of a bounded loop variable, and
    a clamped result of 3e-308 or 8e307 means the same to every formula using
    it); NaN stays NaN.

    tanh(x) for |x| < 0.625 is x + x^3 P(x^2) / Q(x^2), a (2, 3) rational
    form with a relative error of about 2.5e-16 (the classic minimax fit for this
    interval): one division and a few products, less than half the latency of
    the exponential route, which matters where tanh sits inside a per-sample
    feedback loop. Beyond, tanh(x) = 1 - 2 / (exp(2x) + 1) on |x|, mirrored: the
    absolute error is at most half exp's relative error plus the rounding of
    three operations, about 4e-16. exp(2x) saturates at 709, where the result is
    1 exactly. Both forms are exactly odd.

    LibraryMath is the same interface on the C library: the reference the tests
    compare whole-chain renders against, in the same run. */
struct InlineMath
{
    /** Two doubles side by side, one lane per channel: the stereo loops evaluate
        both channels' functions in one pass of the same instructions. */
    using Pair = double __attribute__ ((vector_size (16)));

    static constexpr int tableBits = 7;
    static constexpr int tableSize = 1 << tableBits;

    /** 2^(j / 128) for j = 0..127. */
    static const std::array<double, tableSize> powersOfTwo;

    // forced inline: a call would cost what the inline form saves
    [[gnu::always_inline]] static double exp (double x) noexcept
    {
        constexpr double tableStepsPerNeper = tableSize / 0.6931471805599453; // 128 / ln 2
        constexpr double roundingShifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

        x = clamp (x);

        const double shifted = x * tableStepsPerNeper + roundingShifter;
        const double n = shifted - roundingShifter;
        std::uint64_t shiftedBits = 0;
        std::memcpy (&shiftedBits, &shifted, sizeof shiftedBits);
        const auto index = static_cast<std::uint32_t> (shiftedBits) & static_cast<std::uint32_t> (tableSize - 1);
        // n as an integer is the low bits of the shifted sum; its arithmetic
        // shift by 7 is floor(n / 128), the power of two outside the table
        const auto octave = static_cast<std::int64_t> (static_cast<std::int32_t> (static_cast<std::uint32_t> (shiftedBits))) >> tableBits;

        const double r = (x - n * splitHigh()) - n * splitLow();
        const double r2 = r * r;
        // degree-5 Taylor polynomial of exp(r) - 1, evaluated in two halves (Estrin)
        const double low = r + r2 * 0.5;
        const double high = (1.0 / 6.0) + r * (1.0 / 24.0) + r2 * (1.0 / 120.0);
        const double expOfRMinus1 = low + r2 * r * high;

        const double tableValue = powersOfTwo[index];
        const std::uint64_t scaleBits = static_cast<std::uint64_t> (octave + 1023) << 52;
        double scale = 0.0;
        std::memcpy (&scale, &scaleBits, sizeof scale);
        return (tableValue + tableValue * expOfRMinus1) * scale;
    }

    /** exp on both lanes: the same steps as the scalar form, lane by lane, so
        each lane's result is bit for bit the scalar one. */
    [[gnu::always_inline]] static Pair exp (Pair x) noexcept
    {
        using Bits = std::uint64_t __attribute__ ((vector_size (16)));
        constexpr double tableStepsPerNeper = tableSize / 0.6931471805599453;
        constexpr double roundingShifter = 6755399441055744.0;
        constexpr std::uint64_t shifterBits = 0x4338000000000000ull; // the bits of roundingShifter
        constexpr std::uint64_t octaveBias = 8192;                  // keeps n / 128 positive for a logical shift

        x = clamp (x);

        const Pair shifted = x * tableStepsPerNeper + roundingShifter;
        const Pair n = shifted - roundingShifter;
        Bits shiftedBits;
        std::memcpy (&shiftedBits, &shifted, sizeof shiftedBits);
        const Bits nBits = shiftedBits - shifterBits; // n as a 64-bit two's complement integer
        const Bits index = nBits & static_cast<std::uint64_t> (tableSize - 1);
        const Bits biasedOctave = (nBits + (octaveBias << tableBits)) >> tableBits; // floor(n / 128) + bias

        const Pair r = (x - n * splitHigh()) - n * splitLow();
        const Pair r2 = r * r;
        const Pair low = r + r2 * 0.5;
        const Pair high = (1.0 / 6.0) + r * (1.0 / 24.0) + r2 * (1.0 / 120.0);
        const Pair expOfRMinus1 = low + r2 * r * high;

        const Pair tableValue { powersOfTwo[static_cast<size_t> (index[0])], powersOfTwo[static_cast<size_t> (index[1])] };
        const Bits scaleBits = (biasedOctave + (1023u - octaveBias)) << 52;
        Pair scale;
        std::memcpy (&scale, &scaleBits, sizeof scale);
        return (tableValue + tableValue * expOfRMinus1) * scale;
    }

    /** Below this magnitude tanh takes the rational form. */
    static constexpr double tanhRationalLimit = 0.625;

    [[gnu::always_inline]] static Pair tanh (Pair x) noexcept
    {
        const Pair a { std::abs (x[0]), std::abs (x[1]) };
        const Pair small = tanhRational (x);
        const bool smallLeft = a[0] < tanhRationalLimit;
        const bool smallRight = a[1] < tanhRationalLimit;
        if (smallLeft && smallRight)
            return small;
        const Pair t = 1.0 - 2.0 / (exp (2.0 * a) + 1.0);
        return Pair { smallLeft ? small[0] : (x[0] < 0.0 ? -t[0] : t[0]),
                      smallRight ? small[1] : (x[1] < 0.0 ? -t[1] : t[1]) };
    }

    [[gnu::always_inline]] static double tanh (double x) noexcept
    {
        const double a = std::abs (x);
        if (a < tanhRationalLimit)
            return tanhRational (x);
        const double t = 1.0 - 2.0 / (exp (2.0 * a) + 1.0);
        return x < 0.0 ? -t : t;
    }

    /** Real cube root within a few ulps of std::cbrt: an exponent-thirding first
        guess (about 10 %) refined by three Halley steps, each tripling the
        correct digits. Magnitudes outside 1e-200..1e200, where t^3 could leave
        the double range, go to std::cbrt. */
    static double cbrt (double z) noexcept
    {
        const double a = std::abs (z);
        if (! (a >= 1e-200 && a <= 1e200))
            return std::cbrt (z);

        std::uint64_t bits = 0;
        std::memcpy (&bits, &a, sizeof bits);
        bits = bits / 3u + 0x2A9F7893782DA1CEull; // divides the biased exponent by three
        double t = 0.0;
        std::memcpy (&t, &bits, sizeof t);
        for (int step = 0; step < 3; ++step)
        {
            const double t3 = t * t * t;
            t *= (t3 + 2.0 * a) / (2.0 * t3 + a);
        }
        return z < 0.0 ? -t : t;
    }

private:
    /** x + x^3 P(x^2) / Q(x^2) for |x| < 0.625, Q monic; the same steps for a
        double and for each lane of a pair. P and Q are summed in Estrin's
        scheme (z^2 alongside the low terms), so the division waits on two
        rounds of products after z instead of Horner's five steps. */
    template <typename Value>
    [[gnu::always_inline]] static Value tanhRational (Value x) noexcept
    {
        const Value z = x * x;
        const Value z2 = z * z;
        const Value p = -9.64399179425052238628e-1 * z2 + (-9.92877231001918586564e1 * z - 1.61468768441708447952e3);
        const Value q = (z + 1.12811678491632931402e2) * z2 + (2.23548839060100448583e3 * z + 4.84406305325125486048e3);
        return x + x * z * (p / q);
    }

    /** The argument range exp serves; comparisons with NaN are false, so NaN passes. */
    static double clamp (double x) noexcept
    {
        constexpr double lowest = -708.0;
        constexpr double highest = 709.0;
        x = x < lowest ? lowest : x;
        return x > highest ? highest : x;
    }

    /** The same clamp on both lanes, without a branch. */
    [[gnu::always_inline]] static Pair clamp (Pair x) noexcept
    {
        constexpr double lowest = -708.0;
        constexpr double highest = 709.0;
        x = x < lowest ? Pair { lowest, lowest } : x;
        return x > highest ? Pair { highest, highest } : x;
    }

    /** ln 2 / 128 = splitHigh + splitLow to about 2^-90. splitHigh has its 21 low
        mantissa bits clear, so n times it is exact for every n the clamp allows. */
    static constexpr double splitHigh() noexcept { return 6.93147180369123816490e-01 / tableSize; }
    static constexpr double splitLow() noexcept { return 1.90821492927058770002e-10 / tableSize; }
};

/** The C library's functions behind InlineMath's interface. */
struct LibraryMath
{
    using Pair = InlineMath::Pair;

    static Pair exp (Pair x) noexcept { return Pair { std::exp (x[0]), std::exp (x[1]) }; }
    static Pair tanh (Pair x) noexcept { return Pair { std::tanh (x[0]), std::tanh (x[1]) }; }
    static double exp (double x) noexcept { return std::exp (x); }
    static double tanh (double x) noexcept { return std::tanh (x); }
    static double cbrt (double x) noexcept { return std::cbrt (x); }
};

} // namespace halvorin
