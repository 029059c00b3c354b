#include "cabinet/CabinetIrLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

using halvorin::CabinetIrLibrary;

TEST (CabinetIrLibrary, HoldsFourHundredFortyFourFiniteResponses)
{
    ASSERT_EQ (CabinetIrLibrary::storedDataBytes(), 29097984u);
    const auto* samples = reinterpret_cast<const double*> (CabinetIrLibrary::storedData());
    int nonFinite = 0;
    for (std::size_t i = 0; i < CabinetIrLibrary::storedBytes / sizeof (double); ++i)
        nonFinite += std::isfinite (samples[i]) ? 0 : 1;
    EXPECT_EQ (nonFinite, 0);
}
