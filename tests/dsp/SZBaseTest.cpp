/*
 * Typed tests run one fixture over four filter classes, SZBase3s, SZBase3x, SZBase4x and
 * SZBase6yTII. Each class takes an analog prototype as denominator and numerator arrays of order +
 * 1 coefficients. The helpers build stable denominators from named real poles and derive
 * numerators from them. The fixture wraps the call order the filters need: setSampleRate and
 * reset, then setAnalogPrototype, then mono, stereo or per-sample processing. The tests pin down
 * silence before the first design, the gains at 0 Hz and at half the sample rate, the unprewarped
 * pole mapping, jump-then-ramp coefficient updates, history shared between the stereo and mono
 * paths, agreement between the block loops and the per-sample path, and decay into exact zeros.
 */
#include "MeasuredResponse.h"

#include "dsp/SZBase3s.h"
#include "dsp/SZBase3x.h"
#include "dsp/SZBase4x.h"
#include "dsp/SZBase6yTII.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace halvorin
{
namespace
{
    using test::twoPi;

    /** Denominator (s + w1)(s + w2)...: real poles at the given frequencies, all
        distinct, so the filter is stable and every test below can name its poles. */
    template <int Order>
    std::array<double, Order + 1> polynomialWithPolesAt (const std::array<double, Order>& poleHz)
    {
        // Coefficients are stored lowest power first (p[i] multiplies s^i), starting from the
        // polynomial 1. One pole w gives {w, 1}; poles w1 and w2 give {w1 w2, w1 + w2, 1}, so
        // p[Order] is always 1.
        std::array<double, Order + 1> p {};
        p[0] = 1.0;
        for (int k = 0; k < Order; ++k)
        {
            const double w = twoPi * poleHz[static_cast<size_t> (k)];
            // Multiplying by (s + w) sets each new p[i] to w p[i] + p[i-1]. Walking i downwards
            // reads p[i-1] before it is overwritten, and i starts at k + 1 because the degree
            // grows by one per factor.
            for (int i = k + 1; i >= 0; --i)
                p[static_cast<size_t> (i)] = w * p[static_cast<size_t> (i)] + (i > 0 ? p[static_cast<size_t> (i - 1)] : 0.0);
        }
        return p;
    }

    /** A slow pole at 1 kHz, all others at least three times faster. */
    template <int Order>
    std::array<double, Order + 1> testDenominator()
    {
        std::array<double, Order> poles {};
        // The table has six entries, so Order must not exceed six. The slowest pole comes first,
        // which is why the tests can wait for the 3 kHz and faster poles to die away.
        constexpr double poleHz[] = { 1000.0, 3000.0, 4500.0, 6000.0, 8000.0, 11000.0 };
        for (int k = 0; k < Order; ++k)
            poles[static_cast<size_t> (k)] = poleHz[k];
        return polynomialWithPolesAt<Order> (poles);
    }

    /** An unremarkable numerator with non-zero constant and top terms. */
    template <int Order>
    std::array<double, Order + 1> testNumerator (const std::array<double, Order + 1>& denominator)
    {
        auto q = denominator;
        for (int k = 0; k <= Order; ++k)
            q[static_cast<size_t> (k)] *= (k % 2 == 0 ? 0.7 : 1.9) + 0.1 * k;
        return q;
    }

    template <typename Filter>
    class SZBaseVariant : public ::testing::Test
    {
    protected:
        // Taken from the filter class, so the same test body sizes its arrays for every variant.
        static constexpr int filterOrder = Filter::order;
        using Coefficients = typename Filter::Coefficients;

        // A rate change followed by reset, which every test here calls before the first design so
        // that design counts as the first one.
        void prepare (float rateHz)
        {
            filter.setSampleRate (rateHz);
            filter.reset();
        }

        void design (const std::array<double, filterOrder + 1>& denominator,
                     const std::array<double, filterOrder + 1>& numerator)
        {
            filter.setAnalogPrototype (denominator.data(), numerator.data());
        }

        // Feeds a unit impulse through processMonoBlock in place, so the returned buffer holds
        // h[0..length-1] of the current coefficients.
        std::vector<double> impulseResponse (int length)
        {
            std::vector<double> h (static_cast<size_t> (length), 0.0);
            h[0] = 1.0;
            filter.processMonoBlock (h.data(), length);
            return h;
        }

        /** Largest distance between the running coefficients and the latest design. */
        double distanceToTarget() const
        {
            // The largest absolute difference over every a and b term. Zero means the running
            // coefficients equal the target exactly, which the tests read as a jump rather than a
            // ramp.
            const auto& now = filter.getCoefficients();
            const auto& target = filter.getTargetCoefficients();
            double distance = 0.0;
            for (int k = 0; k <= filterOrder; ++k)
            {
                distance = std::max (distance, std::abs (now.a[static_cast<size_t> (k)] - target.a[static_cast<size_t> (k)]));
                distance = std::max (distance, std::abs (now.b[static_cast<size_t> (k)] - target.b[static_cast<size_t> (k)]));
            }
            return distance;
        }

        /** A low-pass at 48 kHz with real poles at 20 Hz, 40 Hz and up: slow
            poles ring longest, and the low-pass keeps them in the output. */
        void designSlowLowPass()
        {
            // For order 3 the poles sit at 20, 40 and 60 Hz. The numerator keeps only its constant
            // term, equal to p[0], so the gain at 0 Hz is 1 and falls off above, and the slow
            // poles ring into the output for a long time.
            prepare (48000.0f);
            std::array<double, filterOrder> poles {};
            for (int k = 0; k < filterOrder; ++k)
                poles[static_cast<size_t> (k)] = 20.0 * (k + 1);
            const auto p = polynomialWithPolesAt<filterOrder> (poles);
            auto lowPass = decltype (p) {};
            lowPass[0] = p[0];
            design (p, lowPass);
        }

        void runSilence (int numSamples)
        {
            std::vector<double> silence (static_cast<size_t> (numSamples), 0.0);
            filter.processMonoBlock (silence.data(), numSamples);
        }

        Filter filter;
    };

    using Variants = ::testing::Types<SZBase3s, SZBase3x, SZBase4x, SZBase6yTII>;
    // Each TYPED_TEST below runs once per type, and TypeParam and TestFixture name the current
    // variant.
    TYPED_TEST_SUITE (SZBaseVariant, Variants);

    // Reset has run but no prototype has been set, so even a non-zero input must come out as exact
    // zeros.
    TYPED_TEST (SZBaseVariant, OutputsExactZerosBeforeTheFirstDesign)
    {
        this->prepare (44100.0f);
        std::vector<double> signal (300);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = std::sin (0.1 * static_cast<double> (i)) + 0.3;
        this->filter.processMonoBlock (signal.data(), static_cast<int> (signal.size()));
        for (double y : signal)
            ASSERT_EQ (y, 0.0);
    }

    // At s = 0 every s term vanishes, so H(0) = q[0]/p[0], which is 0.7 with testNumerator. A
    // constant input of 4000 samples measures that steady-state gain.
    TYPED_TEST (SZBaseVariant, GainAtZeroHertzIsTheRatioOfTheConstantTerms)
    {
        constexpr int order = TestFixture::filterOrder;
        this->prepare (44100.0f);
        const auto p = testDenominator<order>();
        const auto q = testNumerator<order> (p);
        this->design (p, q);

        std::vector<double> constant (4000, 1.0);
        this->filter.processMonoBlock (constant.data(), static_cast<int> (constant.size()));
        // the slowest pole (1 kHz) has long decayed after 4000 samples; what is left is rounding
        EXPECT_NEAR (constant.back(), q[0] / p[0], 1e-9);
    }

    // Without prewarping, z = -1 maps to s = infinity, where H tends to q[order]/p[order]. An
    // alternating ±1 input is that frequency.
    TYPED_TEST (SZBaseVariant, GainAtHalfTheSampleRateIsTheRatioOfTheTopTerms)
    {
        constexpr int order = TestFixture::filterOrder;
        this->prepare (48000.0f);
        const auto p = testDenominator<order>();
        const auto q = testNumerator<order> (p);
        this->design (p, q);

        std::vector<double> alternating (4000);
        for (size_t i = 0; i < alternating.size(); ++i)
            alternating[i] = i % 2 == 0 ? 1.0 : -1.0;
        this->filter.processMonoBlock (alternating.data(), static_cast<int> (alternating.size()));
        // The last index, 3999, is odd, so its input is -1. Dividing by it removes the sign the
        // filter passes through.
        const double lastInput = alternating.size() % 2 == 1 ? 1.0 : -1.0;
        EXPECT_NEAR (alternating.back() / lastInput, q[order] / p[order], 1e-9);
    }

    // With s = k (z - 1)/(z + 1) and k = 2 fs, a pole at s = -w maps to z = (k - w)/(k + w). At
    // 44.1 kHz and 1 kHz that is 81916.8 / 94483.2, about 0.867. A loop over two rates checks that
    // the mapping scales with k.
    TYPED_TEST (SZBaseVariant, APoleAtMinusOmegaLandsAtKMinusOmegaOverKPlusOmegaWithoutPrewarping)
    {
        constexpr int order = TestFixture::filterOrder;
        for (float rateHz : { 44100.0f, 96000.0f })
        {
            this->prepare (rateHz);
            const auto p = testDenominator<order>();
            auto q = decltype (p) {};
            q[0] = p[0];
            this->design (p, q);

            // Once the faster poles (3 kHz and up) have died away, the impulse response
            // decays by exactly the slow pole per sample.
            const auto n = static_cast<size_t> (150.0f * rateHz / 44100.0f);
            const auto h = this->impulseResponse (static_cast<int> (n) + 2);
            const double measuredPole = h[n + 1] / h[n];

            // k is 2 fs in rad/s units; prewarpedW is the frequency a prewarped design would place
            // the 1 kHz pole at.
            const double k = 2.0 * rateHz;
            const double w = twoPi * 1000.0;
            const double prewarpedW = k * std::tan (w / k);
            EXPECT_NEAR (measuredPole, (k - w) / (k + w), 1e-10) << rateHz << " Hz";
            // the prewarped mapping would sit visibly elsewhere
            EXPECT_GT (std::abs (measuredPole - (k - prewarpedW) / (k + prewarpedW)), 1e-5);
        }
    }

    // With q equal to p, H(s) = 1 and the digital numerator must equal the denominator term for
    // term, with a leading 1.
    TYPED_TEST (SZBaseVariant, EqualNumeratorAndDenominatorPassTheSignalFromTheFirstSample)
    {
        constexpr int order = TestFixture::filterOrder;
        this->prepare (44100.0f);
        const auto p = testDenominator<order>();
        this->design (p, p);

        const auto& c = this->filter.getCoefficients();
        EXPECT_EQ (c.b[0], 1.0);
        for (int k = 1; k <= order; ++k)
            EXPECT_EQ (c.b[static_cast<size_t> (k)], c.a[static_cast<size_t> (k)]);

        std::vector<double> signal (500);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = std::sin (0.37 * static_cast<double> (i)) * (1.0 + 0.001 * static_cast<double> (i));
        auto output = signal;
        this->filter.processMonoBlock (output.data(), static_cast<int> (output.size()));
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (output[i], signal[i], 1e-9) << "sample " << i; // rounding of the recursion only
    }

    // The ramp length depends on the sample rate band: 32 kHz gives 1024 samples, 34.05 and 44.1
    // kHz give 2048, 96 kHz gives 4096, and 136 and 192 kHz give 8192. The cases include the
    // lowest rates quoted for bands.
    TYPED_TEST (SZBaseVariant, SecondDesignRampsOverTheRateBandsLengthOrAppliesAtOnceWithoutRamp)
    {
        constexpr int order = TestFixture::filterOrder;
        struct Case
        {
            float rateHz;
            int rampSamples;
        };
        for (auto c : { Case { 32000.0f, 1024 }, Case { 34050.0f, 2048 }, Case { 44100.0f, 2048 }, Case { 96000.0f, 4096 },
                        Case { 136000.0f, 8192 }, Case { 192000.0f, 8192 } })
        {
            this->prepare (c.rateHz);
            const auto p = testDenominator<order>();
            this->design (p, p);
            // The design right after prepare must apply at once, so the ramp below starts from a
            // known resting state.
            ASSERT_EQ (this->distanceToTarget(), 0.0) << "the first design must jump";

            this->design (p, testNumerator<order> (p));
            // Variants whose ramps flag is false must take a second design immediately as well.
            if constexpr (! TypeParam::ramps)
            {
                EXPECT_EQ (this->distanceToTarget(), 0.0);
                continue;
            }

            EXPECT_EQ (this->filter.getRampSamples(), c.rampSamples);
            const double startDistance = this->distanceToTarget();
            ASSERT_GT (startDistance, 0.1);

            // One sample short of the ramp length, which leaves the ramp still running with
            // exactly one linear step left.
            this->runSilence (c.rampSamples - 1);
            EXPECT_TRUE (this->filter.isRamping());
            // One step short of the target exactly one ramp step (distance / length)
            // remains. The tolerance is the rounding of up to 8192 additions, four
            // orders below one step.
            const double tolerance = 1e-8 * startDistance;
            EXPECT_NEAR (this->distanceToTarget(), startDistance / c.rampSamples, tolerance) << c.rateHz;

            // The final sample must land on the target and end the ramp.
            this->runSilence (1);
            EXPECT_FALSE (this->filter.isRamping());
            EXPECT_LT (this->distanceToTarget(), tolerance) << c.rateHz;

            // Further samples must not move the coefficients past the target.
            this->runSilence (100);
            EXPECT_LT (this->distanceToTarget(), tolerance) << "the ramp must stop at the target";
        }
    }

    // At 44.1 kHz the ramp is 2048 samples. After 1000 of them a new design, with numerator p ×
    // 0.25 and so a target b[0] of 0.25, must start a full 2048-sample ramp from the current b[0]
    // rather than from the old start or target.
    TYPED_TEST (SZBaseVariant, ADesignDuringARampStartsAFreshRampFromTheRunningCoefficients)
    {
        if constexpr (TypeParam::ramps)
        {
            constexpr int order = TestFixture::filterOrder;
            this->prepare (44100.0f);
            const auto p = testDenominator<order>();
            this->design (p, p);
            this->design (p, testNumerator<order> (p));
            this->runSilence (1000);
            const double b0MidRamp = this->filter.getCoefficients().b[0];

            auto third = p;
            for (auto& v : third)
                v *= 0.25;
            this->design (p, third);
            this->runSilence (1);
            const double stepFromMidRamp = (0.25 - b0MidRamp) / 2048.0;
            EXPECT_NEAR (this->filter.getCoefficients().b[0], b0MidRamp + stepFromMidRamp, 1e-12);

            this->runSilence (2047);
            EXPECT_NEAR (this->filter.getCoefficients().b[0], 0.25, 1e-12);
        }
    }

    // The impulse leaves history in the filter. Reset must clear it and also drop the design, so
    // that a following constant input gives zeros and the next design jumps.
    TYPED_TEST (SZBaseVariant, ResetReturnsToSilenceAndTheNextDesignJumpsAgain)
    {
        constexpr int order = TestFixture::filterOrder;
        this->prepare (44100.0f);
        const auto p = testDenominator<order>();
        this->design (p, testNumerator<order> (p));
        this->impulseResponse (50);

        this->filter.reset();
        std::vector<double> ones (10, 1.0);
        this->filter.processMonoBlock (ones.data(), 10);
        for (double y : ones)
            EXPECT_EQ (y, 0.0);

        this->design (p, p);
        EXPECT_EQ (this->distanceToTarget(), 0.0);
        EXPECT_EQ (this->filter.getCoefficients().b[0], 1.0);
    }

    // No sample rate is set, so both filters use their default. The two designs leave each filter
    // mid-ramp, and running 120 stereo samples and then 80 mono samples must give the left channel
    // bit for bit what 200 mono samples give. The right channel must not leak into the left.
    TYPED_TEST (SZBaseVariant, MonoProcessingContinuesFromTheLeftHistory)
    {
        constexpr int order = TestFixture::filterOrder;
        const auto p = testDenominator<order>();
        const auto q = testNumerator<order> (p);

        TypeParam stereoThenMono;
        TypeParam monoOnly;
        for (auto* f : { &stereoThenMono, &monoOnly })
        {
            f->reset();
            f->setAnalogPrototype (p.data(), q.data());
            f->setAnalogPrototype (q.data(), q.data()); // mid-ramp, so the ramp is shared too
        }

        std::vector<double> left (200), right (200);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = std::sin (0.05 * static_cast<double> (i));
            right[i] = 0.5 - std::cos (0.21 * static_cast<double> (i));
        }
        auto reference = left;
        monoOnly.processMonoBlock (reference.data(), 200);

        stereoThenMono.processStereoBlock (left.data(), right.data(), 120);
        stereoThenMono.processMonoBlock (left.data() + 120, 80);
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_EQ (left[i], reference[i]) << "sample " << i;
    }

    // Four identically designed filters, with the second design starting a ramp in each. The
    // per-sample stereo path is the reference for stereo double and float blocks and for mono
    // float blocks.
    TYPED_TEST (SZBaseVariant, BlockLoopsFollowThePerSamplePathAndFloatBuffersGetTheRoundedDoubleResult)
    {
        constexpr int order = TestFixture::filterOrder;
        const auto p = testDenominator<order>();
        const auto q = testNumerator<order> (p);

        TypeParam perSample, doubleBlocks, floatBlocks, monoBlocks;
        for (auto* f : { &perSample, &doubleBlocks, &floatBlocks, &monoBlocks })
        {
            f->setSampleRate (48000.0f);
            f->reset();
            f->setAnalogPrototype (p.data(), p.data());
            f->setAnalogPrototype (p.data(), q.data());
        }

        // past the end of the 2048-sample ramp, so blocks with resting coefficients are covered
        constexpr int length = 2600;
        std::vector<float> floatLeft (length), floatRight (length);
        for (int i = 0; i < length; ++i)
        {
            floatLeft[static_cast<size_t> (i)] = static_cast<float> (std::sin (0.031 * i));
            floatRight[static_cast<size_t> (i)] = static_cast<float> (0.3 * std::cos (0.17 * i));
        }
        // The double inputs are copied from the floats, so every path sees the same input values.
        std::vector<double> doubleLeft (floatLeft.begin(), floatLeft.end());
        std::vector<double> doubleRight (floatRight.begin(), floatRight.end());
        auto expectedLeft = doubleLeft;
        auto expectedRight = doubleRight;
        auto monoLeft = floatLeft;

        for (int i = 0; i < length; ++i)
            perSample.processStereoSample (expectedLeft[static_cast<size_t> (i)], expectedRight[static_cast<size_t> (i)]);
        // uneven block sizes: the ramp and the history must carry across blocks
        for (int start = 0, size = 1; start < length; start += size, size = size * 3 % 97 + 1)
        {
            const int n = std::min (size, length - start);
            doubleBlocks.processStereoBlock (doubleLeft.data() + start, doubleRight.data() + start, n);
            floatBlocks.processStereoBlock (floatLeft.data() + start, floatRight.data() + start, n);
            monoBlocks.processMonoBlock (monoLeft.data() + start, n);
        }

        // The per-sample path of direct form I flushes every result next to 1e-20,
        // which moves results below about 1e-4 by up to one rounding of their own
        // size (under 2e-20); the block loops leave that out. Carried through these
        // stable filters such moves stay many orders below 1e-15 of the unit-sized
        // signal, while a wrong coefficient, ramp step or history would be off by
        // far more. The block paths among themselves do the same arithmetic.
        constexpr double tolerance = 1e-15;
        for (size_t i = 0; i < static_cast<size_t> (length); ++i)
        {
            ASSERT_NEAR (doubleLeft[i], expectedLeft[i], tolerance) << i;
            ASSERT_NEAR (doubleRight[i], expectedRight[i], tolerance) << i;
            // The float paths must equal the double result rounded once to float, which means
            // their arithmetic carries no extra float rounding.
            ASSERT_EQ (floatLeft[i], static_cast<float> (doubleLeft[i])) << i;
            ASSERT_EQ (floatRight[i], static_cast<float> (doubleRight[i])) << i;
            ASSERT_EQ (monoLeft[i], static_cast<float> (doubleLeft[i])) << i;
        }
    }


    // 400 blocks of 4800 samples at 48 kHz make 40 seconds of decay. Opposite-signed impulses on
    // the two channels check both histories.
    TYPED_TEST (SZBaseVariant, DecaysIntoSilenceWithoutEverProducingDenormals)
    {
        this->designSlowLowPass();

        std::vector<double> left (4800, 0.0), right (4800, 0.0);
        left[0] = 1.0;
        right[0] = -1.0;
        int denormals = 0;
        for (int block = 0; block < 400; ++block) // 40 s
        {
            this->filter.processStereoBlock (left.data(), right.data(), 4800);
            for (size_t i = 0; i < left.size(); ++i)
            {
                // Any subnormal output sample counts; the test expects none during the whole tail.
                denormals += std::fpclassify (left[i]) == FP_SUBNORMAL;
                denormals += std::fpclassify (right[i]) == FP_SUBNORMAL;
            }
            std::fill (left.begin(), left.end(), 0.0);
            std::fill (right.begin(), right.end(), 0.0);
        }
        EXPECT_EQ (denormals, 0);
    }

    TYPED_TEST (SZBaseVariant, BlockLoopsLetSilenceEndInExactZeros)
    {
        this->designSlowLowPass();

        constexpr int blockSize = 4800;
        std::vector<double> left (blockSize, 0.0), right (blockSize, 0.0);
        left[0] = 1.0;
        right[0] = -1.0;
        auto allZero = [&] {
            return std::all_of (left.begin(), left.end(), [] (double x) { return x == 0.0; })
                && std::all_of (right.begin(), right.end(), [] (double x) { return x == 0.0; });
        };

        int silentFromBlock = -1;
        // Stops at the first block whose output is exact zeros on both channels, or after 100
        // blocks.
        for (int block = 0; block < 100 && silentFromBlock < 0; ++block) // at most 10 s
        {
            this->filter.processStereoBlock (left.data(), right.data(), blockSize);
            if (allZero())
                silentFromBlock = block;
            std::fill (left.begin(), left.end(), 0.0);
            std::fill (right.begin(), right.end(), 0.0);
        }
        // Block 0 carries the impulse, so finding silence there would mean the filter passed
        // nothing.
        ASSERT_GE (silentFromBlock, 1) << "the impulse never died out into exact zeros";

        // once silent the history holds nothing: mono and stereo blocks stay exact zeros
        this->filter.processMonoBlock (left.data(), blockSize);
        this->filter.processStereoBlock (left.data(), right.data(), blockSize);
        EXPECT_TRUE (allZero());
    }

} // namespace
} // namespace halvorin
