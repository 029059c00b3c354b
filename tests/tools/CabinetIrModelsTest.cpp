// The physical models behind the built-in responses, checked against closed forms
// and against the levels the cabinet model was designed to.

#include "BoxAlignment.h"
#include "ResponseSynthesiser.h"
#include "SpeakerModels.h"
#include "MagnitudeShapes.h"
#include "MinimumPhaseTransforms.h"

#include "ImpulseResponseAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace halvorin::irgen;

namespace
{
double dB (double magnitude) { return 20.0 * std::log10 (magnitude); }

/** Lowest frequency at which a high-pass magnitude reaches -3 dB, by bisection. */
template <typename Magnitude>
double minusThreeDbHz (Magnitude magnitude)
{
    double low = 1.0, high = 1000.0;
    for (int i = 0; i < 60; ++i)
    {
        const double mid = std::sqrt (low * high);
        (magnitude (mid) < std::sqrt (0.5) ? low : high) = mid;
    }
    return std::sqrt (low * high);
}

const CabinetModel& cabinet (int i) { return cabinetModels()[static_cast<std::size_t> (i)]; }

double boxMagnitude (const CabinetModel& c, double hz)
{
    return c.vented ? std::abs (ventedResponse (c.ventedBox, hz).total) : std::abs (sealedResponse (c.sealedResonanceHz, c.sealedTotalQ, hz));
}
} // namespace

TEST (BoxAlignment, VentedBoxWithoutLossesIsTheFourthOrderButterworthAlignment)
{
    // Q_t 0.383, alpha 1.414, h 1 is the B4 alignment: 2.613 / 3.414 / 2.613
    const VentedBox b4 { 40.0, 0.383, 1.414, 1.0, 1.0e12 };
    const auto c = ventedCoefficients (b4);
    // the alignment's parameters are printed to three digits
    EXPECT_NEAR (c.a1, std::sqrt (4.0 + 2.0 * std::sqrt (2.0)), 0.005);
    EXPECT_NEAR (c.a2, 2.0 + std::sqrt (2.0), 0.005);
    EXPECT_NEAR (c.a3, std::sqrt (4.0 + 2.0 * std::sqrt (2.0)), 0.005);
    // and its -3 dB point is the box tuning
    EXPECT_NEAR (dB (std::abs (ventedResponse (b4, 40.0).total)), -3.01, 0.05);
    EXPECT_NEAR (dB (std::abs (ventedResponse (b4, 400.0).total)), 0.0, 0.01);
}

TEST (BoxAlignment, ConeAndPortAddUpToTheBoxOutput)
{
    const VentedBox box { 50.0, 0.40, 1.5, 1.05, 7.0 };
    for (double hz : { 20.0, 52.5, 100.0, 1000.0 })
    {
        const auto r = ventedResponse (box, hz);
        EXPECT_LT (std::abs (r.cone + r.port - r.total), 1.0e-12 * std::abs (r.total)) << hz;
    }
    // the port works around the box tuning and fades above it
    EXPECT_GT (std::abs (ventedResponse (box, 52.5).port), std::abs (ventedResponse (box, 52.5).cone));
    EXPECT_LT (std::abs (ventedResponse (box, 500.0).port), 0.02);
}

TEST (BoxAlignment, SealedBoxCutoffFormulaGivesMinusThreeDb)
{
    for (double q : { 0.5, 0.707, 0.8, 1.1 })
    {
        const double f3 = sealedCutoffHz (65.0, q);
        EXPECT_NEAR (dB (std::abs (sealedResponse (65.0, q, f3))), -3.0103, 1.0e-3) << q;
    }
    EXPECT_NEAR (sealedCutoffHz (65.0, std::sqrt (0.5)), 65.0, 1.0e-9);
}

TEST (BoxAlignment, CabinetBoxesOrderAsDesigned)
{
    // the vented 4x10 reaches lower than the sealed 8x10, which falls more gently and
    // wins at 30 Hz; the small 1x12 is the lightest at 40 Hz
    const auto& g = cabinet (0);
    const auto& cal = cabinet (1);
    const auto& usa = cabinet (2);
    const double f3Cal = minusThreeDbHz ([&] (double hz) { return boxMagnitude (cal, hz); });
    const double f3Usa = minusThreeDbHz ([&] (double hz) { return boxMagnitude (usa, hz); });
    EXPECT_LE (f3Cal, f3Usa - 5.0);
    EXPECT_GE (dB (boxMagnitude (cal, 50.0)), dB (boxMagnitude (usa, 50.0)) + 2.0);
    EXPECT_GE (dB (boxMagnitude (usa, 30.0)), dB (boxMagnitude (cal, 30.0)) - 0.5);
    EXPECT_LE (dB (boxMagnitude (g, 40.0)), dB (boxMagnitude (cal, 40.0)) - 3.0);
    EXPECT_LE (dB (boxMagnitude (g, 40.0)), dB (boxMagnitude (usa, 40.0)) - 2.0);
}

TEST (MagnitudeShapes, PrototypesHaveTheirTextbookValues)
{
    EXPECT_NEAR (dB (highPass2 (100.0, 100.0, std::sqrt (0.5))), -3.0103, 1.0e-3);
    EXPECT_NEAR (dB (lowPass2 (100.0, 100.0, 2.0)), dB (2.0), 1.0e-9);
    EXPECT_NEAR (dB (lowPass1 (100.0, 100.0)), -3.0103, 1.0e-3);
    EXPECT_NEAR (dB (bell (1000.0, 1000.0, 3.0, 5.0)), 5.0, 1.0e-9);
    EXPECT_NEAR (dB (bell (20.0, 1000.0, 3.0, 5.0)), 0.0, 0.01);
    EXPECT_NEAR (dB (highShelf1 (1000.0, 1000.0, -6.0)), -3.0, 1.0e-9);
    EXPECT_NEAR (dB (highShelf1 (1.0e6, 1000.0, -6.0)), -6.0, 0.01);
    EXPECT_NEAR (dB (lowShelf2 (1.0, 110.0, 1.5, 0.7)), 1.5, 0.01);
    EXPECT_NEAR (dB (lowShelf2 (110.0, 110.0, 1.5, 0.7)), 0.75, 1.0e-9);
    EXPECT_NEAR (dB (highShelf2 (1.0e6, 2000.0, -5.0, 0.6)), -5.0, 0.01);
    EXPECT_NEAR (dB (butterworthLowPass (23000.0, 23000.0, 12)), -3.0103, 1.0e-3);

    const PistonDirectivity piston;
    EXPECT_DOUBLE_EQ (piston (0.0), 1.0);
    // first null of 2 J1(u) / u at u = 3.8317
    EXPECT_NEAR (piston (3.8317), 0.0, 1.0e-4);
    EXPECT_NEAR (piston (1.0), 2.0 * std::cyl_bessel_j (1.0, 1.0), 1.0e-6);
}

TEST (MinimumPhaseTransforms, MinimumPhaseKeepsTheMagnitudeAndRecoversAMinimumPhaseFilter)
{
    // A biquad with its zeros and poles inside the unit circle is minimum-phase:
    // built from its magnitude alone it must come back whole, phase included.
    MinimumPhaseTransforms transforms (65536);
    const int bins = transforms.binCount();
    const std::complex<double> zero = std::polar (0.9, 0.3), pole = std::polar (0.95, 0.05);
    std::vector<std::complex<double>> biquad (static_cast<std::size_t> (bins));
    std::vector<double> magnitude (biquad.size());
    for (int k = 0; k < bins; ++k)
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * k / transforms.size());
        const auto h = ((1.0 - zero * z1) * (1.0 - std::conj (zero) * z1)) / ((1.0 - pole * z1) * (1.0 - std::conj (pole) * z1));
        biquad[static_cast<std::size_t> (k)] = h;
        magnitude[static_cast<std::size_t> (k)] = std::abs (h);
    }
    std::vector<std::complex<double>> rebuilt;
    transforms.minimumPhase (magnitude, rebuilt);
    double worstDb = 0.0, worstError = 0.0;
    for (std::size_t k = 0; k < biquad.size(); ++k)
    {
        worstDb = std::max (worstDb, std::fabs (dB (std::abs (rebuilt[k]) / magnitude[k])));
        worstError = std::max (worstError, std::abs (rebuilt[k] - biquad[k]) / std::abs (biquad[k]));
    }
    EXPECT_LT (worstDb, 0.01);
    // cepstral aliasing of a 0.95 pole over 65536 points is nil; this is rounding
    EXPECT_LT (worstError, 1.0e-9);
}

TEST (MicrophoneModels, FreeFieldCurvesHoldTheirPublishedShapes)
{
    const auto& mics = microphoneModels();
    auto relative = [] (const MicrophoneModel& m, double hz) {
        return dB (shapeMagnitude (m.freeField, hz) / shapeMagnitude (m.freeField, 1000.0));
    };
    // presence-peak dynamic: the rise at 5 kHz, little bass
    EXPECT_GE (relative (mics[0], 5000.0), 4.0);
    EXPECT_LE (relative (mics[0], 5000.0), 7.0);
    EXPECT_LE (relative (mics[0], 50.0), -8.0);
    // kick-drum dynamic: the scoop and the click
    EXPECT_GE (relative (mics[1], 100.0) - relative (mics[1], 500.0), 6.0);
    EXPECT_GE (relative (mics[1], 4000.0), 6.0);
    // ribbon: dark on top
    EXPECT_LE (relative (mics[5], 10000.0), -3.0);
}

TEST (CabinetModel, OmniReferenceMicrophoneMeetsTheDesignLevels)
{
    // A flat omnidirectional reference microphone, 3 cm from the cap in the near
    // row, in front of each cabinet: sixth-octave levels relative to 1 kHz. The
    // tolerance covers band-averaging differences of a sixth-octave analysis.
    const MicrophoneModel omni { "reference", 0.0, 0.0, 0.03, {} };
    struct Target { int cabinet, row, column; bool angled; double levels[10]; };
    const double centres[10] = { 40, 60, 100, 200, 500, 1000, 2000, 3000, 5000, 8000 };
    const Target targets[] = {
        { 0, 0, 0, false, { -15.7, -3.9, 0.3, 0.3, -0.4, 0, 2.9, 0.3, -7.6, -21.8 } },
        { 0, 0, 1, false, { -14.2, -2.5, 1.8, 1.8, 0.8, 0, -0.3, -4.7, -18.2, -32.7 } },
        { 0, 0, 2, false, { -12.6, -0.8, 3.4, 3.5, 2.3, 0, -3.1, -11.7, -26.4, -41.7 } },
        { 0, 1, 0, false, { -8.2, 0.4, 3.9, 3.6, -2.2, 0, 0.4, -3.4, -13.9, -28.0 } },
        { 1, 0, 0, false, { -5.6, 1.7, 3.3, 1.5, -3.0, 0, -0.4, -0.8, -7.1, -17.0 } },
        { 1, 0, 2, false, { -4.8, 2.5, 4.1, 2.5, -1.7, 0, -5.9, -10.3, -24.1, -39.1 } },
        { 1, 0, 0, true, { -5.0, 2.4, 4.0, 2.2, -2.5, 0, -1.7, -3.3, -11.1, -22.3 } },
        { 1, 1, 0, false, { 2.2, 7.4, 9.1, 8.3, 2.7, 0, -3.7, -6.8, -15.7, -27.4 } },
        { 2, 0, 0, false, { -3.8, 1.6, 4.4, 3.3, -2.4, 0, 0.0, -0.4, -6.6, -16.5 } },
        { 2, 1, 0, false, { 4.3, 8.0, 9.7, 10.2, 2.4, 0, -3.1, -6.2, -15.2, -26.9 } },
    };

    ResponseSynthesiser synthesiser (96000.0);
    std::vector<double> h (ResponseSynthesiser::responseLength);
    for (const auto& t : targets)
    {
        synthesiser.cabinetResponse (cabinet (t.cabinet), omni, t.column, t.row, t.angled, h.data());
        const halvorin::test::ImpulseResponseSpectrum spectrum (h.data(), static_cast<int> (h.size()), 96000.0);
        const double reference = spectrum.sixthOctaveLevelDb (1000.0);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR (spectrum.sixthOctaveLevelDb (centres[i]) - reference, t.levels[i], 1.5)
                << cabinet (t.cabinet).name << " row " << t.row << " column " << t.column << (t.angled ? " angled" : "") << " at "
                << centres[i] << " Hz";
    }
}
