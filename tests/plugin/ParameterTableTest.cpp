#include "plugin/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

using namespace halvorin;

TEST (ParameterTable, HasFiftyNineUniqueIdsInHostOrder)
{
    const auto& table = parameterTable();
    std::set<std::string> ids;
    for (const auto& info : table)
        ids.insert (info.id);
    EXPECT_EQ (ids.size(), 59u);

    struct Case { int index; const char* id; };
    for (auto c : { Case { 0, "bypass" }, Case { 9, "ampType" }, Case { 10, "ampGain" }, Case { 23, "geqOn" },
                    Case { 30, "geqLevel4K" }, Case { 31, "cabIrType" }, Case { 42, "diCharacterA" },
                    Case { 43, "cabOnB" }, Case { 54, "micRatio" }, Case { 55, "limOn" }, Case { 58, "autoResample" } })
    {
        EXPECT_STREQ (table[static_cast<size_t> (c.index)].id, c.id);
        EXPECT_EQ (parameterIndexForId (c.id), c.index);
    }
    EXPECT_EQ (parameterIndexForId ("nonsense"), -1);
}

TEST (ParameterTable, DefaultsAreTheClassicJbassSettingsAsFloats)
{
    const auto& table = parameterTable();
    struct Case { int index; float value; };
    for (auto c : { Case { bypass, 1.0f }, Case { inputVol, 0.4688f }, Case { ampType, 0.5f }, Case { ampContour, 0.7813f },
                    Case { ampMidLowFreq, 0.8437f }, Case { geqLevel62, 0.313f }, Case { micAxisB, 0.85155f },
                    Case { micRatio, 0.60004f }, Case { outputVol, 0.5468f }, Case { autoResample, 0.0f } })
        EXPECT_EQ (table[static_cast<size_t> (c.index)].defaultValue, c.value) << table[static_cast<size_t> (c.index)].id;

    // 2/3 is the float nearest to two thirds, which reads as position 2 ("California (4 x 10)")
    EXPECT_EQ (table[cabTypeA].defaultValue, static_cast<float> (2.0 / 3.0));
    EXPECT_EQ (choicePositionCeil (table[cabTypeA].defaultValue, 3), 2);
}

TEST (ParameterTable, ValueTextsMatchTheDisplayFormats)
{
    struct Case { int index; float value; const char* text; };
    const Case cases[] = {
        { bypass, 1.0f, "On" },           { bypass, 0.0f, "Off" },           { gateOn, 0.001f, "On" },
        { inChannel, 0.0f, "Input L" },   { inChannel, 0.2f, "Input R" },    { inChannel, 0.34f, "Sum L + R" },
        { inChannel, 0.67f, "Stereo" },   { inChannel, 1.5f, "Stereo" },     { inputVol, 0.4688f, "4.69" },
        { inputVol, 1.5f, "15.00" },      { gateThr, 0.0f, "inf" },          { gateThr, 0.5f, "-18.0618" },
        { gateAtt, 0.0f, "1.00" },        { gateAtt, 1.0f, "100.00" },       { gateDec, 1.0f, "1000.00" },
        { ampType, 0.4f, "Valve" },       { ampType, 0.5f, "Fet" },          { ampType, 0.99f, "Fet" },
        { ampType, 1.0f, "Drive" },       { ampGain, 0.123f, "ampGain" },    { ampGain, 7.0f, "ampGain" },
        { ampLow, 0.6718f, "3.44" },      { ampLow, 0.475f, "-0.50" },       { ampMidLowFreq, 0.8437f, "859" },
        { ampMidHighFreq, 0.3437f, "2046" }, { ampHigh, 0.5f, "0.00" },     { geqLevel62, 0.5f, "0.00db" },
        { geqLevel62, 0.0f, "-15.00db" }, { geqLevel4K, 1.0f, "15.00db" },   { cabIrType, 0.0f, "Mono" },
        { cabIrType, 0.5f, "Stereo" },    { cabTypeA, 0.0f, "D.I." },        { cabTypeA, 0.3f, "German (1 x 12)" },
        { cabTypeB, 2.0f / 3.0f, "California (4 x 10)" }, { cabTypeB, 1.0f, "Classic USA (8 x 10)" },
        { micTypeA, 0.0f, "Dynamic 57" }, { micTypeA, 0.2f, "Dynamic 112" }, { micTypeA, 0.21f, "Dynamic 421" },
        { micTypeB, 0.6f, "Dynamic 441" }, { micTypeB, 0.8f, "Condenser" }, { micTypeB, 1.0f, "Ribbon" },
        { micAngleA, 0.0f, "Straight" },  { micAngleA, 0.01f, "Angled" },    { micAxisA, 0.1094f, "Cap: 22%, Edge: 78%" },
        { micAxisB, 0.5f, "Cap: 100%, Edge: 0%" }, { micPanA, 0.5f, "L: 50%, R: 50%" }, { micPanB, 0.0f, "L: 100%, R: 0%" },
        { micRatio, 0.60004f, "A: 39%, B: 60%" }, { dryWet, 1.0f, "Dry: 0%, Wet: 100%" }, { outputVol, 0.5468f, "5.47" },
        { micDistanceA, 0.2343f, "2.34" }, { autoResample, 0.0f, "Off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parameterValueText (c.index, c.value), c.text) << parameterTable()[static_cast<size_t> (c.index)].id << " at " << c.value;

    EXPECT_EQ (parameterValueText (-1, 0.5f), "");
    EXPECT_EQ (parameterValueText (59, 0.5f), "");
}

TEST (ParameterTable, TwoDecimalsRoundTheMagnitudeHalfUp)
{
    EXPECT_EQ (formatTwoDecimals (4.688f), "4.69");
    EXPECT_EQ (formatTwoDecimals (-0.5f), "-0.50");
    EXPECT_EQ (formatTwoDecimals (0.125f), "0.13");   // exactly half: up, not to even
    EXPECT_EQ (formatTwoDecimals (-0.125f), "-0.13"); // the magnitude rounds, then the sign
    EXPECT_EQ (formatTwoDecimals (-0.001f), "0.00");  // nothing left to be negative
}

// The window's read-out: the same formulas as the host's texts, in the units of the
// window's scales, so a knob reads as its dial does.
TEST (ParameterTable, ReadoutsCarryTheUnitsOfTheWindowsScales)
{
    struct Case { int index; float value; const char* text; };
    const Case cases[] {
        { ampGain, 0.47f, "4.7" },           { ampGain, 0.0f, "0.0" },             { inputVol, 0.4688f, "4.7" },
        { outputVol, 1.5f, "15.0" },         { micDistanceB, 0.2811f, "2.8" },     { ampLow, 0.6718f, "+3.4" },
        { ampHigh, 0.5f, "0.0" },            { ampMidLow, 0.2f, "-6.0" },          { geqLevel500, 0.3f, "-6.0 dB" },
        { geqLevel62, 1.0f, "+15.0 dB" },    { geqLevel2K, 0.5f, "0.0 dB" },       { ampMidLowFreq, 0.5f, "550 Hz" },
        { ampMidLowFreq, 0.8437f, "859 Hz" }, { ampMidLowFreq, 1.0f, "1.0 kHz" },  { ampMidHighFreq, 0.3437f, "2.05 kHz" },
        { ampMidHighFreq, 1.0f / 3.0f, "2.0 kHz" }, { ampMidHighFreq, 0.5f, "2.75 kHz" }, { gateThr, 0.0f, "-inf dB" },
        { gateThr, 0.5f, "-18.1 dB" },       { gateAtt, 0.1f, "10.9 ms" },         { gateDec, 0.1f, "101 ms" },
        { gateDec, 0.0f, "1.0 ms" },
        // where the host's text already reads as a musician would, it is the read-out
        { ampType, 1.0f, "Drive" },          { dryWet, 0.3f, "Dry: 70%, Wet: 30%" }, { micPanA, 0.5f, "L: 50%, R: 50%" },
        { micAxisA, 0.1094f, "Cap: 22%, Edge: 78%" }, { cabTypeA, 0.0f, "D.I." }, { limOn, 1.0f, "On" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parameterReadoutText (c.index, c.value), c.text) << parameterTable()[static_cast<size_t> (c.index)].id << " at " << c.value;

    EXPECT_EQ (parameterReadoutText (-1, 0.5f), "");
    EXPECT_EQ (formatFixed (-0.04f, 1), "0.0"); // nothing left to be negative
    EXPECT_EQ (formatFixed (2.5f, 0), "3");     // half up
}

TEST (ParameterTable, ChoiceRulesRoundUpExceptTheAmpModel)
{
    struct Case { float value; int divisions; int position; };
    for (auto c : { Case { 0.0f, 3, 0 }, Case { 0.001f, 3, 1 }, Case { 1.0f / 3.0f, 3, 1 }, Case { 0.34f, 3, 2 },
                    Case { 1.0f, 3, 3 }, Case { 0.2f, 5, 1 }, Case { 0.21f, 5, 2 }, Case { 1.0f, 5, 5 } })
        EXPECT_EQ (choicePositionCeil (c.value, c.divisions), c.position) << c.value << " of " << c.divisions;

    EXPECT_EQ (choicePositionFloor2 (0.4f), 0);
    EXPECT_EQ (choicePositionFloor2 (0.5f), 1);
    EXPECT_EQ (choicePositionFloor2 (0.99f), 1);
    EXPECT_EQ (choicePositionFloor2 (1.0f), 2);
    EXPECT_EQ (switchValue (0.001f), 1.0f);
    EXPECT_EQ (switchValue (0.0f), 0.0f);
}

// Hosts and restored states may hand over any float; positions and texts of values
// no integer can hold must come out defined (UBSan checks the conversions).
TEST (ParameterTable, ValuesBeyondAnyIntegerGiveSaturatedPositionsAndPrintableTexts)
{
    const float huge = 3.0e38f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (choicePositionCeil (huge, 3), 1000000000);
    EXPECT_EQ (choicePositionCeil (-huge, 5), -1000000000);
    EXPECT_EQ (choicePositionFloor2 (std::numeric_limits<float>::infinity()), 1000000000);
    EXPECT_EQ (choicePositionCeil (nan, 3), 0);
    EXPECT_EQ (choicePositionFloor2 (nan), 0);

    EXPECT_EQ (parameterValueText (inChannel, huge), "Stereo");
    EXPECT_EQ (parameterValueText (ampType, -huge), "Valve");
    EXPECT_EQ (formatTwoDecimals (huge), formatGeneral (static_cast<double> (huge)));
    EXPECT_EQ (parameterValueText (inputVol, 1.0e20f), "1e+21");
}

TEST (ParameterTable, SwitchesAndChoicesDeclareOneStepPerPosition)
{
    struct Case { int index; int steps; };
    for (auto c : { Case { bypass, 2 }, Case { inChannel, 4 }, Case { ampType, 3 }, Case { cabIrType, 2 },
                    Case { cabTypeA, 4 }, Case { micTypeB, 6 }, Case { micAngleA, 2 }, Case { autoResample, 2 },
                    Case { inputVol, 0 }, Case { ampGain, 0 }, Case { micAxisA, 0 }, Case { dryWet, 0 }, Case { -1, 0 } })
        EXPECT_EQ (parameterStepCount (c.index), c.steps) << c.index;

    // every step k / (steps - 1) reads as position k, by the processor's own rule
    for (int i = 0; i < numParameters; ++i)
    {
        const int steps = parameterStepCount (i);
        const auto kind = parameterTable()[static_cast<size_t> (i)].kind;
        for (int k = 0; k < steps && kind != ParameterKind::switchOnOff; ++k)
            EXPECT_EQ (choicePosition (i, static_cast<float> (k) / static_cast<float> (steps - 1)), k) << i;
    }
}

// An LV2 host reads the steps from the plug-in's description, where they are printed
// with six digits: 0.666667 lies above 2/3, and ceil (3 v) would make it position 3.
TEST (ParameterTable, HostValuesWithinRoundingOfAStepBecomeTheStep)
{
    struct Case { int index; float value; float expected; };
    const Case cases[] = {
        { cabTypeA, 0.666667f, 2.0f / 3.0f }, { cabTypeB, 0.333333f, 1.0f / 3.0f }, { inChannel, 0.666667f, 2.0f / 3.0f },
        { micTypeA, 0.600001f, 0.6f },        { ampType, 0.500001f, 0.5f },         { bypass, 0.999999f, 1.0f },
        // values away from a step, and continuous parameters, pass as they are
        { cabTypeA, 0.5f, 0.5f },             { cabTypeA, 0.34f, 0.34f },           { gateOn, 0.001f, 0.001f },
        { inputVol, 0.666667f, 0.666667f },   { micRatio, 0.60004f, 0.60004f },     { cabTypeA, 1.5f, 1.5f },
        { cabTypeA, 1.0e-6f, 1.0e-6f },       { gateOn, 1.0e-6f, 1.0e-6f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parameterHostValue (c.index, c.value), c.expected) << c.index << " " << c.value;
    EXPECT_EQ (choicePositionCeil (parameterHostValue (cabTypeA, 0.666667f), 3), 2);
    EXPECT_TRUE (std::isnan (parameterHostValue (cabTypeA, std::numeric_limits<float>::quiet_NaN())));
}

// A switch or a choice stores the step it plays: across the whole range each value's
// step reads as the same position (or switch state) as the value itself, and is one of
// the parameter's steps k / (steps - 1), the values a saved state restores.
TEST (ParameterTable, EveryValueOfASteppedParameterHasTheStepOfItsPosition)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto kind = parameterTable()[static_cast<size_t> (i)].kind;
        const int steps = parameterStepCount (i);
        for (int n = 0; n <= 4096; ++n)
        {
            // every 4096th of the range, and the floats on either side of each step
            for (const float value : { static_cast<float> (n) / 4096.0f, std::nextafter (static_cast<float> (n) / 4096.0f, 1.0f) })
            {
                const float step = parameterStepValue (i, std::min (value, 1.0f));
                if (kind == ParameterKind::continuous)
                {
                    ASSERT_EQ (step, std::min (value, 1.0f)) << i;
                    continue;
                }
                if (kind == ParameterKind::switchOnOff)
                {
                    ASSERT_EQ (step, value > 0.0f ? 1.0f : 0.0f) << i << " " << value;
                    continue;
                }
                const int position = choicePosition (i, std::min (value, 1.0f));
                ASSERT_EQ (choicePosition (i, step), position) << i << " " << value;
                ASSERT_EQ (step, static_cast<float> (position) / static_cast<float> (steps - 1)) << i << " " << value;
            }
        }
    }
}
