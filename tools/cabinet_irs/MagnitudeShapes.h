#pragma once

#include <cstddef>
#include <vector>

namespace halvorin::irgen
{

inline constexpr double pi = 3.14159265358979323846;

/* Magnitudes of analog prototype filters, evaluated at a frequency in Hz. Every
   response of the library is built from these in the continuous-frequency domain, so
   the 88200 Hz and the 96000 Hz copies describe the same physical response and differ
   only in sampling. */

/** Second-order high-pass, |s^2 / (s^2 + s/Q + 1)| with s = j f / cornerHz. */
double highPass2 (double hz, double cornerHz, double q);
/** Second-order low-pass, |1 / (s^2 + s/Q + 1)|. */
double lowPass2 (double hz, double cornerHz, double q);
/** First-order low-pass, |1 / (s + 1)|. */
double lowPass1 (double hz, double cornerHz);
/** Peaking bell (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1), A = 10^(gain/40): the gain at
    the centre, 1 far from it. */
double bell (double hz, double centreHz, double q, double gainDb);
/** First-order high shelf (g s + 1) / (s/g + 1), g = 10^(gain/40): 1 at low
    frequencies, the full gain at high ones, half of it (in dB) at the corner. */
double highShelf1 (double hz, double cornerHz, double gainDb);
/** Second-order low shelf: the full gain at low frequencies, 1 at high ones. */
double lowShelf2 (double hz, double cornerHz, double gainDb, double q);
/** Second-order high shelf: 1 at low frequencies, the full gain at high ones. */
double highShelf2 (double hz, double cornerHz, double gainDb, double q);
/** Butterworth low-pass of the given order, 1 / sqrt(1 + (f/fc)^(2n)). */
double butterworthLowPass (double hz, double cornerHz, int order);

/** One element of a published-style response curve: a microphone's free-field
    response, a cabinet's resonances, a direct-injection voicing. */
struct ShapeElement
{
    enum class Kind
    {
        highPass2,
        lowPass2,
        lowPass1,
        bell,
        highShelf1,
        lowShelf2,
        highShelf2
    };

    Kind kind = Kind::bell;
    double hz = 1000.0;
    double q = 0.707;
    double gainDb = 0.0;
};

double shapeMagnitude (const ShapeElement& element, double hz);
double shapeMagnitude (const std::vector<ShapeElement>& elements, double hz);

/** Far-field directivity of a rigid piston in a baffle, 2 J1(u) / u with
    u = k a sin(theta). Signed: the side lobes change sign, which matters where
    several paths add coherently. Read from a table, because it is needed for every
    path at every frequency of every response. */
class PistonDirectivity final
{
public:
    PistonDirectivity();

    double operator() (double u) const noexcept
    {
        // beyond the table the lobes are near -60 dB; the last value stands for them
        const double position = (u < 0.0 ? -u : u) * inverseStepU;
        if (position >= lastPosition)
            return table.back();
        const auto index = static_cast<std::size_t> (position);
        const double fraction = position - static_cast<double> (index);
        return table[index] + fraction * (table[index + 1] - table[index]);
    }

    static constexpr double tableEndU = 128.0;
    static constexpr double tableStepU = 0.005;
    static constexpr double inverseStepU = 200.0;

private:
    std::vector<double> table;
    double lastPosition = 0.0;
};

} // namespace halvorin::irgen
