/*
 * Checks the cabinet response library: the size and contents of its stored table, which rate
 * family each sample rate selects, how a selection code maps to a set, and how buildMicResponse
 * mixes the six responses of a set. The library's sample rate picks a family, setForCode picks a
 * set within it, and the two position arguments interpolate between the set's stored grid points.
 * The helpers below build a response into a fresh buffer and compare it sample by sample with a
 * stored response.
 */
#include "cabinet/CabinetIrLibrary.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using halvorin::CabinetIrLibrary;
using Family = CabinetIrLibrary::Family;

namespace
{
constexpr int length = CabinetIrLibrary::responseLength;

std::vector<double> build (const CabinetIrLibrary& library, float a, float b, int code, bool invert = false)
{
    // Filling the buffer with 12345.0 first means any sample the build leaves unwritten cannot
    // match a stored response, so comparisons catch short writes.
    std::vector<double> out (length, 12345.0);
    library.buildMicResponse (out.data(), a, b, code, invert);
    return out;
}

/** Sample for sample equal in value (a signed zero equals zero). */
bool sameSamples (const std::vector<double>& out, const double* stored)
{
    // Compares exactly `length` doubles, so `stored` must point at a whole response; == treats
    // -0.0 and +0.0 as equal.
    return std::equal (out.begin(), out.end(), stored);
}

// The family is chosen here by setSampleRate, before any build reads from it.
CabinetIrLibrary libraryAt (float sampleRateHz)
{
    CabinetIrLibrary library;
    library.setSampleRate (sampleRateHz);
    return library;
}
} // namespace

TEST (CabinetIrLibrary, StoresTwoFamiliesOfThirtySevenSetsOfSixFiniteResponses)
{
    // 2 families × 37 sets × 6 positions = 444.
    ASSERT_EQ (CabinetIrLibrary::responseCount, 444);
    // 29097984 bytes is 444 × 65536, i.e. 8192 doubles for each of the 444 responses if they are
    // stored at equal sizes.
    ASSERT_EQ (CabinetIrLibrary::storedDataBytes(), 29097984u);
    // read in place as doubles
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (CabinetIrLibrary::storedData()) % alignof (double), 0u);

    const auto* samples = reinterpret_cast<const double*> (CabinetIrLibrary::storedData());
    // Counts every NaN or infinity across the whole stored byte range, not just the response
    // starts.
    int nonFinite = 0;
    for (std::size_t i = 0; i < CabinetIrLibrary::storedBytes / sizeof (double); ++i)
        nonFinite += std::isfinite (samples[i]) ? 0 : 1;
    EXPECT_EQ (nonFinite, 0);

    // every response carries a signal: none was left zero by a layout mistake
    for (int family = 0; family < 2; ++family)
        for (int set = 0; set < CabinetIrLibrary::setsPerFamily; ++set)
            for (int position = 0; position < CabinetIrLibrary::responsesPerSet; ++position)
            {
                const double* h = CabinetIrLibrary::response (static_cast<Family> (family), set, position);
                // Sum of squares; a response left all zero by a misplaced offset falls below the
                // 1e-4 threshold.
                double energy = 0.0;
                for (int i = 0; i < length; ++i)
                    energy += h[i] * h[i];
                EXPECT_GT (energy, 1.0e-4) << family << " " << set << " " << position;
            }
}

TEST (CabinetIrLibrary, FamilyFollowsTheRateBandsOfTheTwoRateFamilies)
{
    struct Case { float rateHz; Family family; };
    // The boundaries fall halfway between neighbouring common rates, e.g. (44100 + 48000) / 2 =
    // 46050, so each rate goes to the family of its nearest common rate. Rates in the 44100 series
    // map to rate88200Hz and rates in the 48000 series to rate96000Hz. Rates below 23025 go to the
    // first family and rates above 184200 go to the second.
    const Case cases[] = {
        { 8000.0f, Family::rate88200Hz },    { 22050.0f, Family::rate88200Hz },  { 23024.0f, Family::rate88200Hz },
        { 23025.0f, Family::rate96000Hz },   { 24000.0f, Family::rate96000Hz },  { 32000.0f, Family::rate96000Hz },
        { 34049.0f, Family::rate96000Hz },   { 34050.0f, Family::rate88200Hz },  { 44100.0f, Family::rate88200Hz },
        { 46049.0f, Family::rate88200Hz },   { 46050.0f, Family::rate96000Hz },  { 48000.0f, Family::rate96000Hz },
        { 64000.0f, Family::rate96000Hz },   { 68099.0f, Family::rate96000Hz },  { 68100.0f, Family::rate88200Hz },
        { 88200.0f, Family::rate88200Hz },   { 92099.0f, Family::rate88200Hz },  { 92100.0f, Family::rate96000Hz },
        { 96000.0f, Family::rate96000Hz },   { 136199.0f, Family::rate96000Hz }, { 136200.0f, Family::rate88200Hz },
        { 176400.0f, Family::rate88200Hz },  { 184199.0f, Family::rate88200Hz }, { 184200.0f, Family::rate96000Hz },
        { 192000.0f, Family::rate96000Hz },  { 384000.0f, Family::rate96000Hz },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CabinetIrLibrary::familyForSampleRate (c.rateHz), c.family) << c.rateHz << " Hz";
}

TEST (CabinetIrLibrary, BuildReadsTheFamilyOfTheCurrentSampleRate)
{
    const int code = 342;
    const int set = CabinetIrLibrary::setForCode (code);
    // With a = b = 0, the build returns grid position 0 unchanged, so the comparison shows which
    // family's table was read.
    EXPECT_TRUE (sameSamples (build (libraryAt (44100.0f), 0.0f, 0.0f, code), CabinetIrLibrary::response (Family::rate88200Hz, set, 0)));
    EXPECT_TRUE (sameSamples (build (libraryAt (48000.0f), 0.0f, 0.0f, code), CabinetIrLibrary::response (Family::rate96000Hz, set, 0)));

    // a new object starts in the 44100 Hz family
    EXPECT_EQ (CabinetIrLibrary().getFamily(), Family::rate88200Hz);
}

TEST (CabinetIrLibrary, EverySelectionCodeFindsItsSetAndUnknownCodesTheFallback)
{
    // The 36 microphone sets, one per cabinet 2..4, microphone 1..6, angle 1..2, must
    // all be different sets; codes 111..162 are the direct-injection box whatever the
    // microphone digits say; every other code, 211 included, is German / Dynamic 57 /
    // Straight.
    std::array<int, 1000> expected {};
    // -1 marks codes with no set of their own; further down, those codes and all negative codes
    // must resolve to fallbackSet.
    expected.fill (-1);
    std::vector<bool> setSeen (CabinetIrLibrary::setsPerFamily, false);
    for (int cabinet = 2; cabinet <= 4; ++cabinet)
        for (int microphone = 1; microphone <= 6; ++microphone)
            for (int angle = 1; angle <= 2; ++angle)
            {
                const int code = cabinet * 100 + microphone * 10 + angle;
                const int set = CabinetIrLibrary::setForCode (code);
                // Microphone sets lie strictly above the direct-injection set and below
                // setsPerFamily, and the check below requires all 36 to be distinct.
                ASSERT_GT (set, CabinetIrLibrary::directInjectionSet);
                ASSERT_LT (set, CabinetIrLibrary::setsPerFamily);
                EXPECT_FALSE (setSeen[static_cast<std::size_t> (set)]) << code;
                setSeen[static_cast<std::size_t> (set)] = true;
                expected[static_cast<std::size_t> (code)] = set;
            }
    // Code 211 is also one of the microphone codes above, so the fallback is the same set that
    // code 211 selects.
    EXPECT_EQ (CabinetIrLibrary::setForCode (211), CabinetIrLibrary::fallbackSet);
    // This overrides the whole range, including codes such as 120 or 137 that have no valid
    // microphone or angle digit.
    for (int code = 111; code <= 162; ++code)
        expected[static_cast<std::size_t> (code)] = CabinetIrLibrary::directInjectionSet;

    const auto library = libraryAt (96000.0f);
    for (int code = -5; code < 1000; ++code)
    {
        const int want = code >= 0 && expected[static_cast<std::size_t> (code)] >= 0 ? expected[static_cast<std::size_t> (code)]
                                                                                   : CabinetIrLibrary::fallbackSet;
        ASSERT_EQ (CabinetIrLibrary::setForCode (code), want) << code;
        // and the build reads that set's responses
        ASSERT_TRUE (sameSamples (build (library, 1.0f, 1.0f, code), CabinetIrLibrary::response (Family::rate96000Hz, want, 5))) << code;
    }
}

TEST (CabinetIrLibrary, StoredPointsComeBackExactlyAtTheGridPositions)
{
    struct Point { float a, b; int position; };
    // columns at a = 0, 0.5, 1; rows at b = 0, 1; position = 3 x row + column
    const Point points[] = { { 0.0f, 0.0f, 0 }, { 0.5f, 0.0f, 1 }, { 1.0f, 0.0f, 2 },
                             { 0.0f, 1.0f, 3 }, { 0.5f, 1.0f, 4 }, { 1.0f, 1.0f, 5 } };
    for (const float rateHz : { 44100.0f, 48000.0f })
    {
        const auto library = libraryAt (rateHz);
        // The codes cover the direct-injection set, the fallback/211 set and the first and last
        // microphone codes of each cabinet.
        for (const int code : { 111, 211, 262, 311, 351, 412, 462 })
            for (const auto& p : points)
                EXPECT_TRUE (sameSamples (build (library, p.a, p.b, code),
                                          CabinetIrLibrary::response (library.getFamily(), CabinetIrLibrary::setForCode (code), p.position)))
                    << rateHz << " Hz, code " << code << ", a " << p.a << ", b " << p.b;
    }
}

TEST (CabinetIrLibrary, ResponseIsPiecewiseLinearAcrossColumnsAndLinearBetweenRows)
{
    const auto library = libraryAt (44100.0f);
    const int code = 431;
    const int set = CabinetIrLibrary::setForCode (code);
    const double* t[6];
    for (int p = 0; p < 6; ++p)
        t[p] = CabinetIrLibrary::response (Family::rate88200Hz, set, p);

    // w[p] is the expected weight of stored position p; out is checked against the weighted sum.
    struct Case { float a, b; double w[6]; };
    // weights of T0..T5 for positions between the stored points
    const Case cases[] = {
        { 0.25f, 0.0f, { 0.5, 0.5, 0.0, 0.0, 0.0, 0.0 } },
        { 0.75f, 0.0f, { 0.0, 0.5, 0.5, 0.0, 0.0, 0.0 } },
        { 0.0f, 0.5f, { 0.5, 0.0, 0.0, 0.5, 0.0, 0.0 } },
        { 0.25f, 0.25f, { 0.375, 0.375, 0.0, 0.125, 0.125, 0.0 } },
        { 0.875f, 0.75f, { 0.0, 0.0625, 0.1875, 0.0, 0.1875, 0.5625 } },
    };
    for (const auto& c : cases)
    {
        const auto out = build (library, c.a, c.b, code);
        double worst = 0.0;
        for (int i = 0; i < length; ++i)
        {
            double want = 0.0;
            for (int p = 0; p < 6; ++p)
                want += c.w[p] * t[p][i];
            // The largest absolute deviation over all samples is compared against a bound of a few
            // roundings.
            worst = std::max (worst, std::fabs (out[static_cast<std::size_t> (i)] - want));
        }
        // a few roundings of samples below 1
        EXPECT_LT (worst, 1.0e-15) << "a " << c.a << ", b " << c.b;
    }
}

TEST (CabinetIrLibrary, EdgeAmountIsZeroAtTheCapAndOneAtBothEdges)
{
    // The expected values match 2 × |axis − 0.5|, e.g. 0.1 gives 2 × 0.4 = 0.8.
    EXPECT_EQ (CabinetIrLibrary::edgeAmountForAxis (0.5f), 0.0f);
    EXPECT_EQ (CabinetIrLibrary::edgeAmountForAxis (0.0f), 1.0f);
    EXPECT_EQ (CabinetIrLibrary::edgeAmountForAxis (1.0f), 1.0f);
    EXPECT_EQ (CabinetIrLibrary::edgeAmountForAxis (0.25f), 0.5f);
    EXPECT_EQ (CabinetIrLibrary::edgeAmountForAxis (0.75f), 0.5f);
    EXPECT_EQ (CabinetIrLibrary::edgeAmountForAxis (0.1f), 0.8f);

    // axis 0.25 and 0.75 sit halfway between cap and edge on either side: the same response
    const auto library = libraryAt (48000.0f);
    for (const float distance : { 0.0f, 0.3f, 1.0f })
    {
        // The edge amount is passed as a, the column coordinate, and the distance as b.
        const auto left = build (library, CabinetIrLibrary::edgeAmountForAxis (0.25f), distance, 321);
        const auto right = build (library, CabinetIrLibrary::edgeAmountForAxis (0.75f), distance, 321);
        EXPECT_EQ (left, right);
    }
    const int set = CabinetIrLibrary::setForCode (321);
    // The cap gives a = 0, i.e. column 0 (position 0); a fully edge axis gives a = 1, i.e. column
    // 2 (position 2).
    EXPECT_TRUE (sameSamples (build (library, CabinetIrLibrary::edgeAmountForAxis (0.5f), 0.0f, 321),
                              CabinetIrLibrary::response (Family::rate96000Hz, set, 0)));
    EXPECT_TRUE (sameSamples (build (library, CabinetIrLibrary::edgeAmountForAxis (0.0f), 0.0f, 321),
                              CabinetIrLibrary::response (Family::rate96000Hz, set, 2)));
}

TEST (CabinetIrLibrary, DirectInjectionIgnoresMicrophoneAndAngle)
{
    const auto library = libraryAt (44100.0f);
    // Codes 1xy with microphone 1..6 and angle 1..2 all fall within 111..162, so every one must
    // match code 111.
    const auto reference = build (library, 0.3f, 0.6f, 111);
    for (int microphone = 1; microphone <= 6; ++microphone)
        for (int angle = 1; angle <= 2; ++angle)
            EXPECT_EQ (build (library, 0.3f, 0.6f, 100 + microphone * 10 + angle), reference) << microphone << " " << angle;

    // and it is not a microphone set
    EXPECT_NE (build (library, 0.3f, 0.6f, 211), reference);
}

TEST (CabinetIrLibrary, InvertGivesTheExactNegation)
{
    const auto library = libraryAt (96000.0f);
    for (const int code : { 111, 252, 441 })
    {
        const auto plain = build (library, 0.3f, 0.8f, code, false);
        const auto inverted = build (library, 0.3f, 0.8f, code, true);
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ (inverted[i], -plain[i]) << code << " sample " << i;
    }
}

TEST (CabinetIrLibrary, BuildingAResponseAllocatesNothing)
{
    {
        // the counter sees what it is meant to catch
        halvorin::test::ScopedAllocationCount allocations;
        // direct calls of the operators, which the compiler may not leave out:
        // the allocation and its release are both counted
        void* block = ::operator new (64);
        ::operator delete (block);
        EXPECT_EQ (allocations.count(), 2);
    }

    const auto library = libraryAt (48000.0f);
    std::vector<double> out (length);
    halvorin::test::ScopedAllocationCount allocations;
    // 999 is an unknown code and takes the fallback path; 462 also exercises the invert branch.
    for (const int code : { 111, 211, 999, 462 })
        library.buildMicResponse (out.data(), 0.7f, 0.2f, code, code == 462);
    EXPECT_EQ (allocations.count(), 0);
}
