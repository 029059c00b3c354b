// What a host does with a value typed into its parameter field: it hands the text
// to the parameter object and writes back the value it gets.

#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace halvorin;

namespace
{
std::unique_ptr<HalvorinBassAmpAudioProcessor> makeProcessor()
{
    return std::unique_ptr<HalvorinBassAmpAudioProcessor> (dynamic_cast<HalvorinBassAmpAudioProcessor*> (createPluginFilter()));
}

/** How far apart two values may lie that show the same text: half a step of the last
    printed digit for rounded texts, a whole step for truncated ones. 0 for stepped
    parameters (their steps read back exactly) and for the preamp gain, whose fixed
    text reads back as the value it stands for. */
std::map<int, float> displayResolution()
{
    std::map<int, float> resolution;
    auto set = [&] (std::initializer_list<int> indices, float value) {
        for (const int i : indices)
            resolution[i] = value;
    };
    set ({ bypass, inChannel, gateOn, hiq, ampOn, ampType, ampCompOn, ampLowBoostOn, ampHighBoostOn, geqOn, cabIrType,
           cabOnA, cabTypeA, micTypeA, micPhaseOnA, micAngleA, cabOnB, cabTypeB, micTypeB, micPhaseOnB, micAngleB,
           limOn, autoResample, ampGain },
         0.0f);
    // 10 v with two decimals
    set ({ inputVol, ampComp, ampContour, ampVol, micDistanceA, micVolA, diToneA, diCharacterA, micDistanceB, micVolB,
           diToneB, diCharacterB, outputVol },
         0.005f / 10.0f);
    set ({ gateAtt }, 0.005f / 99.0f);
    set ({ gateDec }, 0.005f / 999.0f);
    set ({ ampLow, ampMidLow, ampMidHigh, ampHigh }, 0.005f / 20.0f);
    set ({ geqLevel62, geqLevel125, geqLevel250, geqLevel500, geqLevel1K, geqLevel2K, geqLevel4K }, 0.005f / 30.0f);
    set ({ ampMidLowFreq }, 1.0f / 900.0f);
    set ({ ampMidHighFreq }, 1.0f / 4500.0f);
    set ({ micPanA, micPanB, micRatio, dryWet }, 0.01f);
    set ({ micAxisA, micAxisB }, 0.005f); // whole percents of |2v - 1|
    // six significant digits of 20 log10 (v^3) dB: far below 1e-4 of the value down to v = 0.0007 (-189 dB)
    set ({ gateThr }, 1.0e-4f);
    return resolution;
}

std::vector<float> valuesAcross (int index)
{
    const int steps = parameterStepCount (index);
    std::vector<float> values;
    if (steps > 0)
    {
        for (int k = 0; k < steps; ++k)
            values.push_back (static_cast<float> (k) / static_cast<float> (steps - 1));
        return values;
    }
    return { 0.0f, 0.0007f, 0.013f, 0.1094f, 0.25f, 1.0f / 3.0f, 0.4999f, 0.5f, 0.60004f, 0.777f, 0.85155f, 0.9999f, 1.0f };
}
} // namespace

TEST (TypedValues, EveryParameterReadsBackItsOwnTextsAcrossTheRange)
{
    auto processor = makeProcessor();
    ASSERT_NE (processor, nullptr);
    const auto resolution = displayResolution();
    ASSERT_EQ (resolution.size(), static_cast<size_t> (numParameters)) << "every parameter needs its display resolution";

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = processor->getParameters()[i];
        const char* id = parameterTable()[static_cast<size_t> (i)].id;
        for (const float v : valuesAcross (i))
        {
            parameter->setValue (v);
            const auto text = parameter->getText (v, 1024);
            const float back = parameter->getValueForText (text);
            // the threshold's resolution is relative; float rounding adds 1e-6 elsewhere
            const float allowed = i == gateThr ? resolution.at (i) * v + 1.0e-7f : resolution.at (i) + 1.0e-6f;
            EXPECT_NEAR (back, v, allowed) << id << " at " << v << " shows \"" << text << "\"";
            EXPECT_EQ (parameter->getText (back, 1024), text) << id << " at " << v;
        }
    }
}

TEST (TypedValues, PlainNumbersAndUnitsReadInTheDisplayUnit)
{
    auto processor = makeProcessor();
    struct Case { int index; const char* text; float value; };
    const Case cases[] = {
        { inputVol, "5", 0.5f },             { inputVol, " 4.69 ", 0.469f },       { inputVol, "+2.5", 0.25f },
        { inputVol, "15", 1.0f },            { inputVol, "-1", 0.0f },             { ampGain, "5", 0.5f },
        // the gate threshold shows 20 log10 (v^3): -20 dB is v = 10^(-1/3)
        { gateThr, "-20", 0.46415888f },     { gateThr, "-20 dB", 0.46415888f },   { gateThr, "-20dB", 0.46415888f },
        { gateThr, "-60 db", 0.1f },         { gateThr, "inf", 0.0f },             { gateThr, "-INF", 0.0f },
        { gateThr, "6", 1.0f },              { gateAtt, "50.5", 0.5f },            { gateAtt, "0.0505 s", 0.5f },
        { gateDec, "500.5 ms", 0.5f },       { ampLow, "-10", 0.0f },              { ampHigh, "5 dB", 0.75f },
        { ampMidLowFreq, "550", 0.5f },      { ampMidHighFreq, "4.2 kHz", 3700.0f / 4500.0f },
        { ampMidHighFreq, "2750 Hz", 0.5f }, { geqLevel62, "0db", 0.5f },          { geqLevel1K, "7.5 dB", 0.75f },
        { geqLevel4K, "-15.00db", 0.0f },    { micPanA, "L: 25%, R: 75%", 0.75f }, { micPanB, "R: 75%", 0.75f },
        { micPanA, "l: 25", 0.75f },         { micPanB, "75", 0.75f },             { micRatio, "B: 40%", 0.4f },
        { dryWet, "Wet: 30%", 0.3f },        { dryWet, "dry: 100%", 0.0f },        { outputVol, "10", 1.0f },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor->getParameters()[c.index];
        parameter->setValue (0.37f);
        EXPECT_NEAR (parameter->getValueForText (c.text), c.value, 2.0e-6f)
            << parameterTable()[static_cast<size_t> (c.index)].id << " \"" << c.text << "\"";
    }

    // a typed frequency shows as typed, though the truncating text would print the float below it as 4199
    auto* frequency = processor->getParameters()[ampMidHighFreq];
    EXPECT_EQ (frequency->getText (frequency->getValueForText ("4.2 kHz"), 1024), "4200");
}

TEST (TypedValues, ChoiceAndSwitchNamesReadInAnyCase)
{
    auto processor = makeProcessor();
    struct Case { int index; const char* text; float value; };
    const Case cases[] = {
        { cabTypeA, "classic usa (8 x 10)", 1.0f }, { cabTypeB, "CALIFORNIA (4 X 10)", 2.0f / 3.0f },
        { cabTypeA, "di", 0.0f },                   { cabTypeB, "german", 1.0f / 3.0f },
        { micTypeA, "RIBBON", 1.0f },               { micTypeB, "dynamic 421", 0.4f },
        { micTypeA, "Dynamic57", 0.0f },            { micTypeB, "condenser", 0.8f },
        { inChannel, "sum l+r", 2.0f / 3.0f },      { inChannel, "input r", 1.0f / 3.0f },
        { inChannel, "STEREO", 1.0f },              { ampType, "drive", 1.0f },
        { ampType, "FET", 0.5f },                   { ampType, "valve", 0.0f },
        { bypass, "off", 0.0f },                    { gateOn, "ON", 1.0f },
        { cabIrType, "stereo", 1.0f },              { cabIrType, "MONO", 0.0f },
        { micAngleA, "angled", 1.0f },              { micAngleB, "straight", 0.0f },
        { limOn, "0", 0.0f },                       { hiq, "1", 1.0f },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor->getParameters()[c.index];
        parameter->setValue (c.value == 0.0f ? 1.0f : 0.0f);
        EXPECT_EQ (parameter->getValueForText (c.text), c.value)
            << parameterTable()[static_cast<size_t> (c.index)].id << " \"" << c.text << "\"";
    }
}

TEST (TypedValues, TheMicrophoneAxisKeepsTheSideOfTheCentreItIsOn)
{
    auto processor = makeProcessor();
    auto* axis = processor->getParameters()[micAxisA];
    axis->setValue (0.2f);
    EXPECT_NEAR (axis->getValueForText ("Edge: 40%"), 0.3f, 1e-6f);
    EXPECT_NEAR (axis->getValueForText ("cap: 60"), 0.3f, 1e-6f);
    axis->setValue (0.8f);
    EXPECT_NEAR (axis->getValueForText ("Edge: 40%"), 0.7f, 1e-6f);
    EXPECT_NEAR (axis->getValueForText ("40"), 0.7f, 1e-6f);
}

// a host writes back whatever getValueForText answers: the current value means "no change"
TEST (TypedValues, TextsThatCannotBeReadLeaveTheValueUnchanged)
{
    auto processor = makeProcessor();
    struct Case { int index; const char* text; };
    const Case cases[] = {
        { inputVol, "loud" },     { inputVol, "" },           { inputVol, "5 parsecs" }, { inputVol, "nan" },
        { inputVol, "inf" },      { inputVol, "1e999" },      { gateThr, "-20 Hz" },     { gateThr, "infinite" },
        { ampMidLowFreq, "5 dB" }, { micPanA, "X: 20%" },     { micPanA, "L: 20%, 30" }, { dryWet, "Wet: lots" },
        { micTypeA, "Dynamic" },   { micTypeA, "7" },          { cabTypeA, "Marshall" },  { bypass, "maybe" },
        { ampType, "" },           { ampGain, "ampGain" },     { micAxisB, "Edge" },      { geqLevel62, "+-5" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor->getParameters()[c.index];
        parameter->setValue (0.37f);
        // a switch or a choice holds the step 0.37 plays, a continuous value 0.37 itself
        const float current = parameter->getValue();
        EXPECT_EQ (current, parameterStepValue (c.index, 0.37f));
        EXPECT_EQ (parameter->getValueForText (c.text), current)
            << parameterTable()[static_cast<size_t> (c.index)].id << " \"" << c.text << "\"";
    }
}
