#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace halvorin
{

/** Index of every host parameter, in host order. The index is the same in the
    host, the patch document and the editor. */
enum ParameterIndex : int
{
    bypass, inChannel, inputVol, gateOn, gateThr, gateAtt, gateDec, hiq,
    ampOn, ampType, ampGain, ampCompOn, ampComp, ampContour, ampLowBoostOn, ampLow,
    ampMidLowFreq, ampMidLow, ampMidHighFreq, ampMidHigh, ampHighBoostOn, ampHigh, ampVol,
    geqOn, geqLevel62, geqLevel125, geqLevel250, geqLevel500, geqLevel1K, geqLevel2K, geqLevel4K,
    cabIrType, cabOnA, cabTypeA, micTypeA, micPhaseOnA, micAngleA, micAxisA, micDistanceA,
    micPanA, micVolA, diToneA, diCharacterA,
    cabOnB, cabTypeB, micTypeB, micPhaseOnB, micAngleB, micAxisB, micDistanceB,
    micPanB, micVolB, diToneB, diCharacterB,
    micRatio, limOn, dryWet, outputVol, autoResample,
    numParameters
};

static_assert (numParameters == 59);

/** How the processor reads a value, and how the patch document encodes it. */
enum class ParameterKind
{
    switchOnOff,   // on above 0
    choiceCeil,    // position ceil(N v)
    choiceFloor2,  // position floor(2 v): the amp model
    continuous,
};

struct ParameterInfo
{
    const char* id;
    ParameterKind kind;
    int choiceDivisions; // N of ceil(N v); 0 for other kinds
    float defaultValue;
};

const std::array<ParameterInfo, numParameters>& parameterTable() noexcept;

inline bool isValidParameterIndex (int index) noexcept { return index >= 0 && index < numParameters; }

/** -1 when the ID is unknown. */
int parameterIndexForId (const std::string& id) noexcept;

/** Switches sent to modules: 1 for any value above 0, else 0 (negative values give -0 or below). */
inline float switchValue (float value) noexcept { return std::ceil (value); }

/** A choice position as an int. Restored state and hosts may hand over any float;
    one that no int holds (or NaN) would make the conversion undefined, so it
    saturates (NaN reads as the first position). */
inline int saturatedPosition (float position) noexcept
{
    constexpr float limit = 1.0e9f;
    if (! (position > -limit))
        return position != position ? 0 : -static_cast<int> (limit);
    return position < limit ? static_cast<int> (position) : static_cast<int> (limit);
}

/** Choice position by ceil(N v), evaluated in single precision like the text. */
inline int choicePositionCeil (float value, int divisions) noexcept
{
    return saturatedPosition (std::ceil (static_cast<float> (divisions) * value));
}

inline int choicePositionFloor2 (float value) noexcept { return saturatedPosition (std::floor (2.0f * value)); }

/** The encoded choice position of any choice parameter. */
int choicePosition (int index, float value) noexcept;

/** The text the host displays for a value of the parameter; empty for an invalid index. */
std::string parameterValueText (int index, float value);

/** The value as the window's read-out shows it: in the units of the window's scales and
    legends, with the unit ("4.7", "+2.0", "-6.0 dB", "2.75 kHz", "12.4 ms"); where the
    host's text already reads so (a choice, a switch, a pan), that text. */
std::string parameterReadoutText (int index, float value);

/** Fixed point with exactly 0, 1 or 2 digits after the point, magnitude rounded half up. */
std::string formatFixed (float value, int decimals);

/** Fixed point with exactly two digits after the point, magnitude rounded half up. */
std::string formatTwoDecimals (float value);

/** At most six significant digits in the shortest general notation. */
std::string formatGeneral (double value);

/** The steps a host shows: 2 for a switch, one per position for a choice, 0 for a
    continuous value. A stepped parameter's steps are the values k / (steps - 1), the
    same values the editor and the patch reader write. */
int parameterStepCount (int index) noexcept;

/** A value a host hands to a stepped parameter that lies within rounding of a step
    (a host that printed the step with six digits: 0.666667) becomes the step itself;
    every other value, and one just above 0, passes as it is. */
float parameterHostValue (int index, float value) noexcept;

/** The value a stepped parameter plays, as its step: a switch 0 or 1 (on above 0), a
    choice the step k / (steps - 1) of the position the processor reads from the value.
    Continuous values pass as they are. For values within 0..1. */
float parameterStepValue (int index, float value) noexcept;

/** The value a typed text asks for, within 0..1: one of the parameter's own texts, a
    plain number in its display unit with or without the unit ("5", "-20 dB",
    "4.2 kHz", "Wet: 30%"), or a choice name in any case. Nothing when the text cannot
    be read. The current value picks the side of the microphone axis, whose text is
    the same on both sides of the centre. */
std::optional<float> parameterValueForText (int index, const std::string& text, float currentValue);

} // namespace halvorin
