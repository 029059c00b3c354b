#pragma once

#include <cstddef>

namespace halvorin
{

/** The built-in cabinet, microphone and direct-injection responses, carried in the
    library as constant data, and the rules that turn one microphone channel's choices
    into one response.

    The data holds two families, the same responses sampled at 88200 Hz and at
    96000 Hz, so that every host rate is a power-of-two multiple or fraction of one of
    them. Each family has 37 sets of six responses: the direct-injection set and one
    set per cabinet, microphone and angle. A set is a 2 x 3 grid, rows from near to
    far (or clean to coloured for the direct-injection set), columns from cap to edge
    (or bright to dark); a channel's response is interpolated inside the grid.

    The object itself only remembers which family its sample rate uses; the responses
    are never copied, and building a channel response allocates nothing. */
class CabinetIrLibrary final
{
public:
    static constexpr int responseLength = 8192;
    static constexpr int rowCount = 2;
    static constexpr int columnCount = 3;
    static constexpr int responsesPerSet = rowCount * columnCount;
    static constexpr int setsPerFamily = 37;
    static constexpr int familyCount = 2;
    static constexpr int responseCount = familyCount * setsPerFamily * responsesPerSet;
    static constexpr std::size_t storedBytes = std::size_t { responseCount } * responseLength * sizeof (double);

    enum class Family
    {
        rate88200Hz = 0, // hosts at 22050, 44100, 88200, 176400 Hz
        rate96000Hz = 1  // hosts at 24000, 48000, 96000, 192000 Hz and every other rate
    };

    static constexpr double familyRatesHz[familyCount] = { 88200.0, 96000.0 };

    /** Gain of every stored response to pink noise in the bass band (50 Hz to 5 kHz),
        the same for both families. The responses carry the rig's level themselves:
        after the convolver's fixed 0.2, the mono mix's 0.5 and the microphone levels,
        the default rig returns a DI bass at about the level it came in with, and the
        processed path balances the dry one at a dry/wet of one half. */
    static constexpr double calibrationGain = 15.0;

    /** Set numbers inside a family: the direct-injection set first, then cabinet by
        cabinet, microphone by microphone, "Straight" before "Angled". */
    static constexpr int directInjectionSet = 0;
    /** German cabinet, "Dynamic 57", "Straight": what every unknown selection gets. */
    static constexpr int fallbackSet = 1;

    /** Cabinet, microphone and angle numbers of the selection code (cabinet x 100 +
        microphone x 10 + angle); cabinet 1 is the direct-injection box. */
    static constexpr int directInjectionCabinet = 1;
    static constexpr int firstMicrophoneCabinet = 2;
    static constexpr int lastMicrophoneCabinet = 4;
    static constexpr int microphoneCount = 6;
    static constexpr int angleCount = 2;

    static Family familyForSampleRate (float sampleRateHz) noexcept;
    static double familyRateHz (Family family) noexcept { return familyRatesHz[static_cast<int> (family)]; }

    /** The set a selection code picks; codes without a set of their own get the fallback set. */
    static int setForCode (int code) noexcept;

    /** The set of one cabinet (2 to 4), microphone (1 to 6) and angle (1 or 2). */
    static constexpr int microphoneSet (int cabinet, int microphone, int angle) noexcept
    {
        return 1 + ((cabinet - firstMicrophoneCabinet) * microphoneCount + (microphone - 1)) * angleCount + (angle - 1);
    }

    /** One stored response (responseLength samples); position = 3 x row + column. */
    static const double* response (Family family, int set, int position) noexcept;

    /** The whole stored block, for checks of its size and content. */
    static const unsigned char* storedData() noexcept;
    static std::size_t storedDataBytes() noexcept;

    /** The column position of a microphone: 0 at the cap (axis 0.5), 1 at the edge
        (axis 0 or 1). Computed in single precision so that it matches the
        "Cap: ... %, Edge: ... %" text the parameter shows. */
    static float edgeAmountForAxis (float axis) noexcept;

    void setSampleRate (float sampleRateHz) noexcept { family = familyForSampleRate (sampleRateHz); }
    Family getFamily() const noexcept { return family; }

    /** Fills out (responseLength doubles) with the response of the set that code
        selects, in the family of the current sample rate, interpolated at column
        position a and row position b (both 0..1, not clamped): piecewise linear over
        the three columns, linear between the two rows. invert negates the result. */
    void buildMicResponse (double* out, float a, float b, int code, bool invert) const noexcept;

private:
    Family family = familyForSampleRate (44100.0f);
};

} // namespace halvorin
