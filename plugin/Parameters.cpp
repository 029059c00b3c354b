#include "Parameters.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace halvorin
{

namespace
{
using K = ParameterKind;

// The defaults are the settings of the built-in preset "Classic Jbass".
constexpr std::array<ParameterInfo, numParameters> table { {
    { "bypass", K::switchOnOff, 0, 1.0f },
    { "inChannel", K::choiceCeil, 3, 0.0f },
    { "inputVol", K::continuous, 0, 0.4688f },
    { "gateOn", K::switchOnOff, 0, 0.0f },
    { "gateThr", K::continuous, 0, 0.0f },
    { "gateAtt", K::continuous, 0, 0.0f },
    { "gateDec", K::continuous, 0, 0.0f },
    { "hiq", K::switchOnOff, 0, 0.0f },
    { "ampOn", K::switchOnOff, 0, 1.0f },
    { "ampType", K::choiceFloor2, 2, 0.5f },
    { "ampGain", K::continuous, 0, 0.375f },
    { "ampCompOn", K::switchOnOff, 0, 1.0f },
    { "ampComp", K::continuous, 0, 0.0f },
    { "ampContour", K::continuous, 0, 0.7813f },
    { "ampLowBoostOn", K::switchOnOff, 0, 0.0f },
    { "ampLow", K::continuous, 0, 0.6718f },
    { "ampMidLowFreq", K::continuous, 0, 0.8437f },
    { "ampMidLow", K::continuous, 0, 0.0f },
    { "ampMidHighFreq", K::continuous, 0, 0.3437f },
    { "ampMidHigh", K::continuous, 0, 0.625f },
    { "ampHighBoostOn", K::switchOnOff, 0, 0.0f },
    { "ampHigh", K::continuous, 0, 0.5f },
    { "ampVol", K::continuous, 0, 0.5782f },
    { "geqOn", K::switchOnOff, 0, 1.0f },
    { "geqLevel62", K::continuous, 0, 0.313f },
    { "geqLevel125", K::continuous, 0, 0.299f },
    { "geqLevel250", K::continuous, 0, 0.435f },
    { "geqLevel500", K::continuous, 0, 0.393f },
    { "geqLevel1K", K::continuous, 0, 0.543f },
    { "geqLevel2K", K::continuous, 0, 0.5f },
    { "geqLevel4K", K::continuous, 0, 0.5f },
    { "cabIrType", K::switchOnOff, 0, 0.0f },
    { "cabOnA", K::switchOnOff, 0, 1.0f },
    { "cabTypeA", K::choiceCeil, 3, 2.0f / 3.0f },
    { "micTypeA", K::choiceCeil, 5, 0.2f },
    { "micPhaseOnA", K::switchOnOff, 0, 0.0f },
    { "micAngleA", K::switchOnOff, 0, 0.0f },
    { "micAxisA", K::continuous, 0, 0.1094f },
    { "micDistanceA", K::continuous, 0, 0.2343f },
    { "micPanA", K::continuous, 0, 0.5f },
    { "micVolA", K::continuous, 0, 0.4374f },
    { "diToneA", K::continuous, 0, 0.0f },
    { "diCharacterA", K::continuous, 0, 0.0f },
    { "cabOnB", K::switchOnOff, 0, 1.0f },
    { "cabTypeB", K::choiceCeil, 3, 2.0f / 3.0f },
    { "micTypeB", K::choiceCeil, 5, 0.4f },
    { "micPhaseOnB", K::switchOnOff, 0, 0.0f },
    { "micAngleB", K::switchOnOff, 0, 0.0f },
    { "micAxisB", K::continuous, 0, 0.85155f },
    { "micDistanceB", K::continuous, 0, 0.2811f },
    { "micPanB", K::continuous, 0, 0.5f },
    { "micVolB", K::continuous, 0, 0.6562f },
    { "diToneB", K::continuous, 0, 0.0f },
    { "diCharacterB", K::continuous, 0, 0.0f },
    { "micRatio", K::continuous, 0, 0.60004f },
    { "limOn", K::switchOnOff, 0, 1.0f },
    { "dryWet", K::continuous, 0, 1.0f },
    { "outputVol", K::continuous, 0, 0.5468f },
    { "autoResample", K::switchOnOff, 0, 0.0f },
} };

const char* const inputModeTexts[] = { "Input L", "Input R", "Sum L + R", "Stereo" };
const char* const ampTypeTexts[] = { "Valve", "Fet", "Drive" };
const char* const cabinetTexts[] = { "D.I.", "German (1 x 12)", "California (4 x 10)", "Classic USA (8 x 10)" };
const char* const microphoneTexts[] = { "Dynamic 57", "Dynamic 112", "Dynamic 421", "Dynamic 441", "Condenser", "Ribbon" };

/** Positions below the first read as the first, positions past the last as the last. */
template <size_t N>
const char* textAtPosition (const char* const (&texts)[N], int position) noexcept
{
    if (position <= 0)
        return texts[0];
    return texts[position < static_cast<int> (N) ? position : static_cast<int> (N) - 1];
}

/** Whole numbers: truncated toward zero, printed as a plain integer. */
std::string whole (float value)
{
    // a value no integer can hold (a host may send anything) prints as a number instead of overflowing
    if (! (std::fabs (value) < 1.0e15f))
        return formatGeneral (static_cast<double> (value));
    return std::to_string (static_cast<long long> (value));
}

std::string onOff (float value) { return value != 0.0f ? "On" : "Off"; }

std::string percentPair (const char* first, const char* second, float value)
{
    return std::string (first) + whole (100.0f * (1.0f - value)) + "%, " + second + whole (100.0f * value) + "%";
}
} // namespace

const std::array<ParameterInfo, numParameters>& parameterTable() noexcept { return table; }

int parameterIndexForId (const std::string& id) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (id == table[static_cast<size_t> (i)].id)
            return i;
    return -1;
}

int choicePosition (int index, float value) noexcept
{
    const auto& info = table[static_cast<size_t> (index)];
    return info.kind == ParameterKind::choiceFloor2 ? choicePositionFloor2 (value)
                                                    : choicePositionCeil (value, info.choiceDivisions);
}

std::string formatTwoDecimals (float value)
{
    const double magnitude = std::fabs (static_cast<double> (value));
    // beyond what a long long holds in hundredths (a host or a restored state may send anything)
    if (! (magnitude < 1.0e15))
        return formatGeneral (static_cast<double> (value));

    const auto hundredths = static_cast<long long> (std::floor (magnitude * 100.0 + 0.5));
    char text[48];
    std::snprintf (text, sizeof (text), "%s%lld.%02lld", (value < 0.0f && hundredths != 0) ? "-" : "",
                   hundredths / 100, hundredths % 100);
    return text;
}

std::string formatGeneral (double value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string parameterValueText (int index, float v)
{
    if (! isValidParameterIndex (index))
        return {};

    // every formula is evaluated in single precision, then formatted
    switch (index)
    {
        case inChannel: return textAtPosition (inputModeTexts, choicePositionCeil (v, 3));
        case inputVol:
        case ampComp:
        case ampContour:
        case ampVol:
        case micDistanceA:
        case micVolA:
        case diToneA:
        case diCharacterA:
        case micDistanceB:
        case micVolB:
        case diToneB:
        case diCharacterB:
        case outputVol: return formatTwoDecimals (10.0f * v);
        case gateThr: return v == 0.0f ? std::string ("inf") : formatGeneral (20.0f * std::log10 (v * v * v));
        case gateAtt: return formatTwoDecimals (99.0f * v + 1.0f);
        case gateDec: return formatTwoDecimals (999.0f * v + 1.0f);
        case ampType: return textAtPosition (ampTypeTexts, choicePositionFloor2 (v));
        case ampGain: return "ampGain";
        case ampLow:
        case ampMidLow:
        case ampMidHigh:
        case ampHigh: return formatTwoDecimals (20.0f * v - 10.0f);
        case ampMidLowFreq: return whole (900.0f * v + 100.0f);
        case ampMidHighFreq: return whole (4500.0f * v + 500.0f);
        case geqLevel62:
        case geqLevel125:
        case geqLevel250:
        case geqLevel500:
        case geqLevel1K:
        case geqLevel2K:
        case geqLevel4K: return formatTwoDecimals (30.0f * v - 15.0f) + "db";
        case cabIrType: return v != 0.0f ? "Stereo" : "Mono";
        case cabTypeA:
        case cabTypeB: return textAtPosition (cabinetTexts, choicePositionCeil (v, 3));
        case micTypeA:
        case micTypeB: return textAtPosition (microphoneTexts, choicePositionCeil (v, 5));
        case micAngleA:
        case micAngleB: return std::ceil (v) != 0.0f ? "Angled" : "Straight";
        case micAxisA:
        case micAxisB:
        {
            const float edge = 100.0f * std::fabs (2.0f * v - 1.0f);
            return "Cap: " + whole (100.0f - std::trunc (edge)) + "%, Edge: " + whole (edge) + "%";
        }
        case micPanA:
        case micPanB: return percentPair ("L: ", "R: ", v);
        case micRatio: return percentPair ("A: ", "B: ", v);
        case dryWet: return percentPair ("Dry: ", "Wet: ", v);
        default: return onOff (v);
    }
}

} // namespace halvorin
