#pragma once

#include "ModuleBase.h"

#include <array>
#include <cstddef>

namespace halvorin
{

/** Sixth-order Butterworth low-pass for resampling impulse responses (cabinet and
    user responses). Each coefficient set is designed for a nominal rate R of the
    rate band and a band edge chosen by the mode (1: 10 kHz, 2: 15 kHz, otherwise
    20 kHz); at another actual rate the edge moves with it, so 22050 Hz running the
    44100 Hz 20 kHz set has its edge at 10 kHz.

    The set is the bilinear transform of the analog Butterworth prototype with the
    edge prewarped for R: numerator k (1 + z^-1)^6 with unity gain at 0 Hz. It is
    designed by update(), which runs on the message or preparing thread, never per
    sample. */
class ChebyFilter final : public ModuleBase
{
public:
    static constexpr int order = 6;

    ChebyFilter() noexcept;

    /** 1, 2 or 3; any other value selects the 20 kHz edge like 3. The owner calls
        update afterwards. */
    void setMode (int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }

    /** Zeroes both histories; coefficients stay. */
    void reset() override;
    /** Selects the set for the current sample rate and mode. */
    void update() override;

    /** Designs the set for any edge below half the rate, outside the table of
        bands: for resampling to a rate no band is made for. The next update()
        returns to the table. */
    void designForEdge (double edgeHz, double rateHz) noexcept;

    void processStereoSample (double& left, double& right) override
    {
        left = step (leftHistory, left);
        right = step (rightHistory, right);
    }

    void processMonoSample (double& sample) override { sample = step (leftHistory, sample); }

    /** One step on the left history without a virtual call, for whole-response loops. */
    double processLeft (double x) noexcept { return step (leftHistory, x); }

    /** b0 ... b6 (symmetric). */
    const std::array<double, order + 1>& getNumerator() const noexcept { return numerator; }
    /** d1 ... d6: y[n] gets + d_k y[n-k], so d_k is the negated denominator coefficient. */
    const std::array<double, order>& getFeedback() const noexcept { return feedback; }

    /** The rate R the set of this band is designed for. */
    static double nominalRateHz (float sampleRateHz) noexcept;
    /** The edge f_c of the set, in Hz at the nominal rate. */
    static double edgeFrequencyHz (float sampleRateHz, int mode) noexcept;

private:
    struct History
    {
        std::array<double, order> x {}; // x[n-1] ... x[n-6]
        std::array<double, order> y {}; // y[n-1] ... y[n-6]
    };

    double step (History& h, double x) noexcept
    {
        double y = numerator[0] * (x + h.x[5]) + numerator[1] * (h.x[0] + h.x[4]) + numerator[2] * (h.x[1] + h.x[3])
                 + numerator[3] * h.x[2]
                 + feedback[0] * h.y[0] + feedback[1] * h.y[1] + feedback[2] * h.y[2]
                 + feedback[3] * h.y[3] + feedback[4] * h.y[4] + feedback[5] * h.y[5];

        // flushes values that would otherwise decay into denormals
        y = (y + denormalGuard) - denormalGuard;

        for (std::size_t k = order - 1; k > 0; --k)
        {
            h.x[k] = h.x[k - 1];
            h.y[k] = h.y[k - 1];
        }
        h.x[0] = x;
        h.y[0] = y;
        return y;
    }

    static constexpr double denormalGuard = 1e-20;

    int mode = 3;
    std::array<double, order + 1> numerator {};
    std::array<double, order> feedback {};
    History leftHistory;
    History rightHistory;
};

} // namespace halvorin
