#include "Parameters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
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

std::string formatFixed (float value, int decimals)
{
    const double magnitude = std::fabs (static_cast<double> (value));
    // beyond what a long long holds in hundredths (a host or a restored state may send anything)
    if (! (magnitude < 1.0e15) || decimals < 0 || decimals > 2)
        return formatGeneral (static_cast<double> (value));

    const long long unit = decimals == 0 ? 1 : (decimals == 1 ? 10 : 100);
    const auto units = static_cast<long long> (std::floor (magnitude * static_cast<double> (unit) + 0.5));
    char text[48];
    if (decimals == 0)
        std::snprintf (text, sizeof (text), "%s%lld", (value < 0.0f && units != 0) ? "-" : "", units);
    else
        std::snprintf (text, sizeof (text), "%s%lld.%0*lld", (value < 0.0f && units != 0) ? "-" : "", units / unit,
                       decimals, units % unit);
    return text;
}

std::string formatTwoDecimals (float value) { return formatFixed (value, 2); }

std::string formatGeneral (double value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

namespace
{
/** How a continuous value reads as a number: the same formula for the host's text and
    the window's read-out, evaluated in single precision. */
enum class Scale { none, tenths, tone, equaliser, lowMidHz, highMidHz, gateThreshold, gateAttack, gateDecay };

Scale scaleOf (int index) noexcept
{
    switch (index)
    {
        case inputVol:
        case ampGain:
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
        case outputVol: return Scale::tenths;
        case ampLow:
        case ampMidLow:
        case ampMidHigh:
        case ampHigh: return Scale::tone;
        case geqLevel62:
        case geqLevel125:
        case geqLevel250:
        case geqLevel500:
        case geqLevel1K:
        case geqLevel2K:
        case geqLevel4K: return Scale::equaliser;
        case ampMidLowFreq: return Scale::lowMidHz;
        case ampMidHighFreq: return Scale::highMidHz;
        case gateThr: return Scale::gateThreshold;
        case gateAtt: return Scale::gateAttack;
        case gateDec: return Scale::gateDecay;
        default: return Scale::none;
    }
}

/** The number a value stands for on its scale (for the gate threshold: dB, -inf at 0). */
float scaled (Scale scale, float v) noexcept
{
    switch (scale)
    {
        case Scale::tenths: return 10.0f * v;
        case Scale::tone: return 20.0f * v - 10.0f;
        case Scale::equaliser: return 30.0f * v - 15.0f;
        case Scale::lowMidHz: return 900.0f * v + 100.0f;
        case Scale::highMidHz: return 4500.0f * v + 500.0f;
        case Scale::gateThreshold: return 20.0f * std::log10 (v * v * v);
        case Scale::gateAttack: return 99.0f * v + 1.0f;
        case Scale::gateDecay: return 999.0f * v + 1.0f;
        case Scale::none: break;
    }
    return v;
}

/** One decimal with its sign, so a cut and a boost read alike: "+2.5", "-6.0", "0.0". */
std::string signedTenths (float value)
{
    const auto text = formatFixed (value, 1);
    return text[0] == '-' || text == "0.0" || text.find_first_of ("0123456789") != 0 ? text : "+" + text;
}

/** Hertz as a musician reads them: "859 Hz", "2.75 kHz", "5.0 kHz". */
std::string frequencyText (float hertz)
{
    if (! (hertz >= 999.5f) || ! (hertz < 1.0e9f))
        return formatFixed (hertz, 0) + " Hz";
    auto text = formatFixed (hertz / 1000.0f, 2);
    if (text.back() == '0')
        text.pop_back();
    return text + " kHz";
}
} // namespace

std::string parameterValueText (int index, float v)
{
    if (! isValidParameterIndex (index))
        return {};

    // every formula is evaluated in single precision, then formatted
    const auto scale = scaleOf (index);
    switch (index)
    {
        case inChannel: return textAtPosition (inputModeTexts, choicePositionCeil (v, 3));
        case gateThr: return v == 0.0f ? std::string ("inf") : formatGeneral (scaled (scale, v));
        case ampType: return textAtPosition (ampTypeTexts, choicePositionFloor2 (v));
        case ampGain: return "ampGain";
        case ampMidLowFreq:
        case ampMidHighFreq: return whole (scaled (scale, v));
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
        default: break;
    }
    switch (scale)
    {
        case Scale::equaliser: return formatTwoDecimals (scaled (scale, v)) + "db";
        case Scale::none: return onOff (v);
        default: return formatTwoDecimals (scaled (scale, v));
    }
}

std::string parameterReadoutText (int index, float v)
{
    const auto scale = scaleOf (index);
    const float number = scaled (scale, v);
    switch (scale)
    {
        case Scale::tenths: return formatFixed (number, 1);
        case Scale::tone: return signedTenths (number);
        case Scale::equaliser: return signedTenths (number) + " dB";
        case Scale::lowMidHz:
        case Scale::highMidHz: return frequencyText (number);
        case Scale::gateThreshold: return v == 0.0f ? std::string ("-inf dB") : formatFixed (number, 1) + " dB";
        case Scale::gateAttack:
        case Scale::gateDecay: return formatFixed (number, number < 99.95f ? 1 : 0) + " ms";
        case Scale::none: break;
    }
    return parameterValueText (index, v);
}

int parameterStepCount (int index) noexcept
{
    if (! isValidParameterIndex (index))
        return 0;
    const auto& info = table[static_cast<size_t> (index)];
    switch (info.kind)
    {
        case ParameterKind::switchOnOff: return 2;
        case ParameterKind::choiceCeil: return info.choiceDivisions + 1;
        case ParameterKind::choiceFloor2: return 3;
        case ParameterKind::continuous: break;
    }
    return 0;
}

float parameterHostValue (int index, float value) noexcept
{
    // six printed digits miss a step by at most 5e-7; anything farther is a value of its own
    constexpr float snapDistance = 1.0e-5f;
    const int steps = parameterStepCount (index);
    if (steps < 2)
        return value;
    const auto last = static_cast<float> (steps - 1);
    const float step = std::round (value * last);
    // NaN and infinities fail the comparison and pass unchanged; a value just above 0
    // stays, as every host writes the first step as exactly 0 and the reading rules
    // give anything above it the second position
    if (step >= 1.0f && std::fabs (value - step / last) <= snapDistance)
        return step / last;
    return value;
}

float parameterStepValue (int index, float value) noexcept
{
    if (! isValidParameterIndex (index))
        return value;
    const auto& info = table[static_cast<size_t> (index)];
    if (info.kind == ParameterKind::continuous)
        return value;
    if (info.kind == ParameterKind::switchOnOff)
        return switchValue (value) > 0.0f ? 1.0f : 0.0f;

    const int last = parameterStepCount (index) - 1;
    const int position = std::clamp (choicePosition (index, value), 0, last);
    float step = static_cast<float> (position) / static_cast<float> (last);
    // a step whose product with N rounds up in single precision would read as the
    // next position: the float just below it reads as this one
    while (step > 0.0f && choicePosition (index, step) > position)
        step = std::nextafter (step, 0.0f);
    return step;
}

namespace
{
std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t\r\n") - first + 1);
}

std::string lowerCase (std::string text)
{
    for (auto& c : text)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return text;
}

/** Letters and digits in lower case: "D.I." meets "di", "Sum L + R" meets "sum l+r". */
std::string nameKey (const std::string& text)
{
    std::string key;
    for (const auto c : text)
        if (std::isalnum (static_cast<unsigned char> (c)))
            key += static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return key;
}

struct Unit
{
    const char* name; // lower case
    double factor;    // to the display unit
};

const Unit decibels[] = { { "db", 1.0 } };
const Unit milliseconds[] = { { "ms", 1.0 }, { "s", 1000.0 } };
const Unit hertz[] = { { "hz", 1.0 }, { "khz", 1000.0 }, { "k", 1000.0 } };
const Unit percent[] = { { "%", 1.0 } };
const Unit noUnit[] = { { "", 1.0 } };

/** A finite number in the display unit: the number, then nothing or one of the units
    (in any case). The reading does not depend on the C locale. */
template <size_t N>
std::optional<double> readNumber (const std::string& text, const Unit (&units)[N])
{
    const auto t = trimmed (text);
    const char* begin = t.data();
    const char* const end = t.data() + t.size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') // from_chars takes no plus sign
        ++begin;
    double number = 0.0;
    const auto [rest, error] = std::from_chars (begin, end, number);
    if (error != std::errc() || ! std::isfinite (number))
        return std::nullopt;
    const auto unit = lowerCase (trimmed (std::string (rest, end)));
    if (unit.empty())
        return number;
    for (const auto& u : units)
        if (unit == u.name)
            return number * u.factor;
    return std::nullopt;
}

float clampedToRange (double value) { return static_cast<float> (std::clamp (value, 0.0, 1.0)); }

/** The value whose display (display = scale v + offset) is the number typed. */
template <size_t N>
std::optional<float> linearValue (const std::string& text, const Unit (&units)[N], double scale, double offset)
{
    const auto shown = readNumber (text, units);
    if (! shown)
        return std::nullopt;
    return clampedToRange ((*shown - offset) / scale);
}

/** Whole-number texts truncate, and the float nearest an exact number may print one
    below it: step a few floats towards `direction` until the text shows the number. */
template <typename Shown>
float nudgedUntilShown (float value, double wanted, float direction, Shown shown)
{
    const double target = std::trunc (wanted);
    for (int step = 0; step < 16 && value > 0.0f && value < 1.0f && std::trunc (shown (value)) < target; ++step)
        value = std::nextafter (value, direction);
    return value;
}

std::optional<float> wholeValue (const std::string& text, float scale, float offset)
{
    const auto shown = readNumber (text, hertz);
    if (! shown)
        return std::nullopt;
    const float value = clampedToRange ((*shown - offset) / scale);
    return nudgedUntilShown (value, *shown, 2.0f, [=] (float v) { return scale * v + offset; });
}

std::optional<float> gateThresholdValue (const std::string& text)
{
    // "inf" is how the closed gate's minus infinity reads
    auto key = lowerCase (trimmed (text));
    if (key.size() > 2 && key.compare (key.size() - 2, 2, "db") == 0)
        key = trimmed (key.substr (0, key.size() - 2));
    if (key == "inf" || key == "-inf")
        return 0.0f;
    const auto decibel = readNumber (text, decibels);
    if (! decibel)
        return std::nullopt;
    // the display is 20 log10 (v^3)
    return clampedToRange (std::pow (10.0, *decibel / 60.0));
}

struct PercentPair
{
    std::optional<double> first, second; // first shows 100 (1 - v) or the cap; second 100 v or the edge
};

/** "First: x%, Second: y%", either part alone, or a plain number for the second part. */
std::optional<PercentPair> readPercentPair (const std::string& text, const char* firstLabel, const char* secondLabel)
{
    PercentPair pair;
    const bool labelled = text.find (':') != std::string::npos;
    size_t start = 0;
    for (;;)
    {
        const auto comma = text.find (',', start);
        const auto part = text.substr (start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto colon = part.find (':');
        if (! labelled)
        {
            if (comma != std::string::npos)
                return std::nullopt;
            pair.second = readNumber (part, percent);
        }
        else
        {
            if (colon == std::string::npos)
                return std::nullopt;
            const auto label = nameKey (part.substr (0, colon));
            const auto number = readNumber (part.substr (colon + 1), percent);
            if (! number)
                return std::nullopt;
            if (label == firstLabel)
                pair.first = number;
            else if (label == secondLabel)
                pair.second = number;
            else
                return std::nullopt;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (! pair.first && ! pair.second)
        return std::nullopt;
    return pair;
}

/** Balance texts: the first part shows whole(100 (1 - v)), the second whole(100 v). */
std::optional<float> balanceValue (const std::string& text, const char* firstLabel, const char* secondLabel)
{
    const auto pair = readPercentPair (text, firstLabel, secondLabel);
    if (! pair)
        return std::nullopt;
    if (pair->second)
    {
        // both parts truncated and summing to 99: the value lies between two whole percents
        const bool between = pair->first && *pair->first + *pair->second == 99.0;
        const double percentOfValue = *pair->second + (between ? 0.5 : 0.0);
        return nudgedUntilShown (clampedToRange (percentOfValue / 100.0), percentOfValue, 2.0f,
                                 [] (float v) { return 100.0f * v; });
    }
    return nudgedUntilShown (clampedToRange (1.0 - *pair->first / 100.0), *pair->first, -1.0f,
                             [] (float v) { return 100.0f * (1.0f - v); });
}

/** The axis text shows the edge share e = whole(100 |2v - 1|) and the cap 100 - e, the
    same on both sides of the centre: the side of the current value is kept. */
std::optional<float> axisValue (const std::string& text, float currentValue)
{
    const auto pair = readPercentPair (text, "cap", "edge");
    if (! pair)
        return std::nullopt;
    double edge = pair->second ? *pair->second : 100.0 - *pair->first;
    // the whole text of a value: the edge lies somewhere in the percent it shows
    if (pair->first && pair->second && *pair->first + *pair->second == 100.0 && edge > 0.0 && edge < 100.0)
        edge += 0.5;
    const bool upper = currentValue >= 0.5f;
    const double offset = std::clamp (edge, 0.0, 100.0) / 200.0;
    const float value = clampedToRange (upper ? 0.5 + offset : 0.5 - offset);
    return nudgedUntilShown (value, edge, upper ? 2.0f : -1.0f,
                             [] (float v) { return 100.0f * std::fabs (2.0f * v - 1.0f); });
}

struct Names
{
    const char* const* texts;
    int count;
};

template <size_t N>
Names namesOf (const char* const (&texts)[N])
{
    return { texts, static_cast<int> (N) };
}

const char* const offOnTexts[] = { "Off", "On" };
const char* const cabinetModeTexts[] = { "Mono", "Stereo" };
const char* const angleTexts[] = { "Straight", "Angled" };

Names stepNames (int index)
{
    switch (index)
    {
        case inChannel: return namesOf (inputModeTexts);
        case ampType: return namesOf (ampTypeTexts);
        case cabTypeA:
        case cabTypeB: return namesOf (cabinetTexts);
        case micTypeA:
        case micTypeB: return namesOf (microphoneTexts);
        case cabIrType: return namesOf (cabinetModeTexts);
        case micAngleA:
        case micAngleB: return namesOf (angleTexts);
        default: return namesOf (offOnTexts);
    }
}

/** A step by its name in any case, spacing and punctuation, or by the start of a name
    that no other step shares ("classic" for "Classic USA (8 x 10)"). */
std::optional<int> stepForName (const std::string& text, Names names)
{
    const auto key = nameKey (text);
    if (key.empty())
        return std::nullopt;
    std::optional<int> prefixMatch;
    int prefixMatches = 0;
    for (int k = 0; k < names.count; ++k)
    {
        const auto name = nameKey (names.texts[k]);
        if (name == key)
            return k;
        if (name.compare (0, key.size(), key) == 0)
        {
            prefixMatch = k;
            ++prefixMatches;
        }
    }
    return prefixMatches == 1 ? prefixMatch : std::nullopt;
}
} // namespace

std::optional<float> parameterValueForText (int index, const std::string& text, float currentValue)
{
    if (! isValidParameterIndex (index))
        return std::nullopt;

    const auto& info = table[static_cast<size_t> (index)];
    if (info.kind != ParameterKind::continuous)
    {
        const int last = parameterStepCount (index) - 1;
        if (const auto step = stepForName (text, stepNames (index)))
            return static_cast<float> (*step) / static_cast<float> (last);
        // a switch also takes a number, read as the processor reads it: on above 0
        if (info.kind == ParameterKind::switchOnOff)
            if (const auto number = readNumber (text, noUnit))
                return *number > 0.0 ? 1.0f : 0.0f;
        return std::nullopt;
    }

    if (index >= geqLevel62 && index <= geqLevel4K) // the equaliser bands
        return linearValue (text, decibels, 30.0, -15.0);
    switch (index)
    {
        case gateThr: return gateThresholdValue (text);
        case gateAtt: return linearValue (text, milliseconds, 99.0, 1.0);
        case gateDec: return linearValue (text, milliseconds, 999.0, 1.0);
        case ampLow:
        case ampMidLow:
        case ampMidHigh:
        case ampHigh: return linearValue (text, decibels, 20.0, -10.0);
        case ampMidLowFreq: return wholeValue (text, 900.0f, 100.0f);
        case ampMidHighFreq: return wholeValue (text, 4500.0f, 500.0f);
        case micAxisA:
        case micAxisB: return axisValue (text, currentValue);
        case micPanA:
        case micPanB: return balanceValue (text, "l", "r");
        case micRatio: return balanceValue (text, "a", "b");
        case dryWet: return balanceValue (text, "dry", "wet");
        // the 0-10 knobs; the preamp gain shows its name, yet reads a number on the same scale
        default: return linearValue (text, noUnit, 10.0, 0.0);
    }
}

} // namespace halvorin
