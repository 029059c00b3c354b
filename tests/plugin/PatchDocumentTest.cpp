// The patch document on plain values: its tree, the value encodings, the reading
// rules for host state and presets, the comparison, and the refusal of input the
// XML parser cannot take safely.

#include "plugin/PatchDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace halvorin;

namespace
{
// Each of the 59 values takes its table default and the path to the impulse file stays
// default-constructed. The reading tests depend on this: a value that no block names keeps its
// default, such as inputVol at 0.4688.
ChannelSettings defaultChannel()
{
    ChannelSettings channel;
    for (int i = 0; i < numParameters; ++i)
        channel.values[static_cast<size_t> (i)] = parameterTable()[static_cast<size_t> (i)].defaultValue;
    return channel;
}

// Captures twelve default-constructed slots with slot 0 current. Each channel of a default slot
// carries the same preset path, which the host-state tree test expects for every channel but the
// one it changes.
HostState defaultHostState()
{
    const std::array<PresetSlot, programCount> slots;
    return captureHostState (slots, 0);
}

// Names come back in the element's attribute order, so comparing the result with a vector checks
// the order as well as the names.
std::vector<juce::String> attributeNames (const juce::XmlElement& element)
{
    std::vector<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));
    return names;
}

// Text elements are dropped, so whitespace or stray text between elements cannot shift the indices
// the tests use.
std::vector<const juce::XmlElement*> childElements (const juce::XmlElement& element)
{
    std::vector<const juce::XmlElement*> children;
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            children.push_back (child);
    return children;
}

/** A preset document as text, with the given "Properties" attributes and content. */
std::unique_ptr<juce::XmlElement> presetText (const juce::String& properties, const juce::String& content)
{
    // Builds a root, a device name and a Properties element around the caller's attributes and
    // content, then parses the text. The result can be null when the text is refused, so callers
    // assert on it before they use it.
    return parsePatchText ("<tarselPatch version=\"1.0\"><DeviceName>Halvorin Bass Amp</DeviceName><Properties "
                           + properties + ">" + content + "</Properties></tarselPatch>");
}

// The same three attributes that createPresetPatch writes, so a preset built with them is read as
// the plug-in's own product at the current preset version.
const juce::String ownProperties = "deviceProductID=\"com.tarsel.halvorinbassamp\" deviceVersion=\"1.0.8\" presetVersion=\"2.0\"";

juce::String valueElement (const char* property, const char* type, const char* text)
{
    // Nothing is escaped, so callers pass only plain names and texts.
    return juce::String ("<Value property=\"") + property + "\" type=\"" + type + "\">" + text + "</Value>";
}

// (built in a stream: appending to a String copies it each time)
juce::String nested (int depth)
{
    // A depth of n gives n nested elements. maximumPatchNesting is accepted and one level more is
    // refused.
    juce::MemoryOutputStream text;
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    return text.toString();
}
} // namespace

//==============================================================================
TEST (PatchDocument, PresetDocumentHasTheTreeTagsAndAttributeOrderOfTheFormat)
{
    // A path with separators and a dot shows that the Text element carries the path unchanged.
    auto channel = defaultChannel();
    channel.irPath = "/irs/room.wav";
    const auto document = createPresetPatch (channel);

    EXPECT_EQ (document->getTagName(), "tarselPatch");
    // The root has exactly one attribute; the document's content sits in its child elements.
    EXPECT_EQ (attributeNames (*document), std::vector<juce::String> { "version" });
    EXPECT_EQ (document->getStringAttribute ("version"), "1.0");

    const auto top = childElements (*document);
    ASSERT_EQ (top.size(), 2u);
    EXPECT_EQ (top[0]->getTagName(), "DeviceName");
    EXPECT_EQ (top[0]->getAllSubText(), "Halvorin Bass Amp");
    EXPECT_EQ (top[1]->getTagName(), "Properties");
    EXPECT_EQ (attributeNames (*top[1]), (std::vector<juce::String> { "deviceProductID", "deviceVersion", "presetVersion" }));
    EXPECT_EQ (top[1]->getStringAttribute ("deviceProductID"), "com.tarsel.halvorinbassamp");
    EXPECT_EQ (top[1]->getStringAttribute ("deviceVersion"), "1.0.8");
    EXPECT_EQ (top[1]->getStringAttribute ("presetVersion"), "2.0");

    const auto block = childElements (*top[1]);
    // 60 is one Value element for each of the 59 parameters, in table order, followed by one Text
    // element for the impulse path.
    ASSERT_EQ (block.size(), 60u);
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* value = block[static_cast<size_t> (i)];
        const auto& info = parameterTable()[static_cast<size_t> (i)];
        EXPECT_EQ (value->getTagName(), "Value");
        EXPECT_EQ (attributeNames (*value), (std::vector<juce::String> { "property", "type" }));
        EXPECT_EQ (value->getStringAttribute ("property"), info.id);
        // Switches are typed as booleans; choices and continuous values are typed as numbers.
        EXPECT_EQ (value->getStringAttribute ("type"), info.kind == ParameterKind::switchOnOff ? "boolean" : "number") << info.id;
    }
    // The path element is always last in the block, after every parameter.
    EXPECT_EQ (block[59]->getTagName(), "Text");
    EXPECT_EQ (attributeNames (*block[59]), (std::vector<juce::String> { "property", "type" }));
    EXPECT_EQ (block[59]->getStringAttribute ("property"), "irPath");
    EXPECT_EQ (block[59]->getStringAttribute ("type"), "text");
    EXPECT_EQ (block[59]->getAllSubText(), "/irs/room.wav");
}

TEST (PatchDocument, HostStateDocumentHoldsTheCurrentSlotAndTwelveSlotsOfTwoChannels)
{
    auto state = defaultHostState();
    // Slot 7 with channel B and the path of slot 3, channel B are the only changes, so the loop
    // below can pick out exactly those spots.
    state.activePreset = 7;
    state.slots[7].activeChannel = 1;
    state.slots[3].presetPath[1] = "Bass/Deep.zelp";
    const auto document = createHostStatePatch (state);

    const auto* properties = childElements (*document)[1];
    // The host document adds the current slot as a fourth attribute after the three a preset
    // carries.
    EXPECT_EQ (attributeNames (*properties),
               (std::vector<juce::String> { "deviceProductID", "deviceVersion", "presetVersion", "activePreset" }));
    EXPECT_EQ (properties->getStringAttribute ("activePreset"), "7");

    const auto presets = childElements (*properties);
    // All twelve slots are written, used or not, each with both channels.
    ASSERT_EQ (presets.size(), 12u);
    for (int s = 0; s < 12; ++s)
    {
        const auto* preset = presets[static_cast<size_t> (s)];
        EXPECT_EQ (preset->getTagName(), "Preset");
        EXPECT_EQ (attributeNames (*preset), (std::vector<juce::String> { "preset", "activeChannel" }));
        EXPECT_EQ (preset->getStringAttribute ("preset"), juce::String (s));
        EXPECT_EQ (preset->getStringAttribute ("activeChannel"), s == 7 ? "1" : "0");

        const auto channels = childElements (*preset);
        ASSERT_EQ (channels.size(), 2u);
        for (int c = 0; c < 2; ++c)
        {
            const auto* channel = channels[static_cast<size_t> (c)];
            EXPECT_EQ (channel->getTagName(), "Channel");
            EXPECT_EQ (attributeNames (*channel), (std::vector<juce::String> { "channel", "presetPath" }));
            EXPECT_EQ (channel->getStringAttribute ("channel"), juce::String (c));
            EXPECT_EQ (channel->getStringAttribute ("presetPath"), s == 3 && c == 1 ? "Bass/Deep.zelp" : "Classic Jbass.zelp");
            // Each channel holds a full preset block: the 59 values plus the path element.
            EXPECT_EQ (childElements (*channel).size(), 60u);
        }
    }
}

TEST (PatchDocument, ValuesAreWrittenAsBooleansPositionsAndFiveDecimals)
{
    struct Case { int index; float value; const char* text; };
    // Any positive switch value writes "true", while zero or a negative value writes "false".
    // Choices write their position; for example, micTypeA at 0.21 gives ceil (5 × 0.21) = 2.
    // ampType is the exception, since it takes the floor of 2 × v, so 0.99 gives 1. Continuous
    // values get five decimals, even outside 0 to 1.
    const Case cases[] = {
        { bypass, 1.0f, "true" },        { bypass, 0.001f, "true" },       { gateOn, 0.0f, "false" },
        { gateOn, -0.5f, "false" },      { inChannel, 0.0f, "0" },         { inChannel, 0.2f, "1" },
        { inChannel, 1.0f, "3" },        { cabTypeA, 2.0f / 3.0f, "2" },   { micTypeA, 0.2f, "1" },
        { micTypeA, 0.21f, "2" },        { micTypeB, 1.0f, "5" },          { ampType, 0.4f, "0" },
        { ampType, 0.5f, "1" },          { ampType, 0.99f, "1" },          { ampType, 1.0f, "2" },
        { inputVol, 0.4688f, "0.46880" }, { ampGain, 0.123456f, "0.12346" }, { micRatio, 0.60004f, "0.60004" },
        { micAxisB, 0.85155f, "0.85155" }, { inputVol, 1.5f, "1.50000" },   { outputVol, 0.0f, "0.00000" },
        { dryWet, 1.0f, "1.00000" },     { ampLow, -0.25f, "-0.25000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (encodePatchValue (c.index, c.value), c.text) << parameterTable()[static_cast<size_t> (c.index)].id << " " << c.value;
}

TEST (PatchDocument, TextsReadBackAsTheirValuesAndAnythingElseAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { int index; const char* text; float value; };
    // A choice's text is its position divided by the number of divisions. For example, inChannel
    // "1" gives 1/3 with three divisions, and micTypeA "4" gives 4/5 = 0.8. For ampType the
    // position is divided by 2. A boolean is true only for the exact text "true".
    const Case cases[] = {
        { bypass, "true", 1.0f },      { bypass, "false", 0.0f },     { bypass, "True", 0.0f }, // exactly "true"
        { bypass, "1", 0.0f },         { inChannel, "1", 1.0f / 3.0f }, { cabTypeB, "2", 2.0f / 3.0f },
        { micTypeA, "4", 0.8f },       { ampType, "2", 1.0f },        { ampType, "1", 0.5f },
        { inChannel, "7", 7.0f / 3.0f }, // a position past the last is not limited
        { ampGain, "0.12346", 0.12346f }, { ampGain, " 0.5", 0.5f },  { ampGain, "abc", 0.0f },
        { ampGain, "", 0.0f },         { outputVol, "1e30", 1.0e30f },
        // no finite float: would turn the whole chain into NaN
        { ampGain, "nan", 0.0f },      { ampGain, "-inf", 0.0f },     { ampGain, "1e39", 0.0f },
        { inChannel, "1e300", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (decodePatchValue (c.index, c.text), c.value) << parameterTable()[static_cast<size_t> (c.index)].id << " '" << c.text << "'";
    // NaN printed as text must still decode to a number rather than carry NaN into the chain.
    EXPECT_FALSE (std::isnan (decodePatchValue (ampGain, juce::String (nan))));
}

TEST (PatchDocument, EveryChoicePositionSurvivesTheRoundTripExactly)
{
    for (int index = 0; index < numParameters; ++index)
    {
        const auto& info = parameterTable()[static_cast<size_t> (index)];
        if (info.kind != ParameterKind::choiceCeil && info.kind != ParameterKind::choiceFloor2)
            continue;
        // ampType's floor rule has positions 0 to 2. Other choices run from 0 to their number of
        // divisions.
        const int last = info.kind == ParameterKind::choiceFloor2 ? 2 : info.choiceDivisions;
        for (int k = 0; k <= last; ++k)
        {
            const auto text = juce::String (k);
            const float value = decodePatchValue (index, text);
            // For example, cabTypeA "2" decodes to the float 2/3, and ceil (3 × 2/3) must give 2
            // again for the text to survive.
            EXPECT_EQ (encodePatchValue (index, value), text) << info.id << " position " << k;
            EXPECT_EQ (decodePatchValue (index, encodePatchValue (index, value)), value) << info.id;
        }
    }
}

//==============================================================================
TEST (PatchDocument, HostStateReadingTakesTagsInAnyCaseAttributesByPositionAndIgnoresExtras)
{
    // attributes renamed (only their position counts), tags in other cases, a 13th
    // Preset, a third Channel, an unknown property and an element of another tag
    juce::String text = "<TARSELPATCH version=\"1.0\"><properties a=\"x\" b=\"y\" c=\"2.0\" d=\"12\">";
    // Thirteen presets with three channels each, where slot s, channel c carries the ampGain text
    // "0.sc000". For example, slot 11, channel 1 gives "0.111000". Only slot 2 names channel B as
    // current.
    for (int s = 0; s < 13; ++s)
    {
        text << "<preset p=\"" << s << "\" q=\"" << (s == 2 ? 1 : 0) << "\">";
        for (int c = 0; c < 3; ++c)
            text << "<CHANNEL n=\"" << c << "\" m=\"ref-" << s << "-" << c << ".zelp\">"
                 << "<Whatever x=\"ampGain\" y=\"number\">0." << s << c << "000</Whatever>"
                 << "<Value property=\"noSuchThing\" type=\"number\">0.5</Value>"
                 << "</CHANNEL>";
        text << "</preset>";
    }
    // The unknown element at the end of Properties must be skipped, not taken for a slot.
    text << "<Extra/></properties></TARSELPATCH>";
    const auto document = parsePatchText (text);
    ASSERT_NE (document, nullptr);

    auto state = defaultHostState();
    // Set before reading so that the test can see the read replace it.
    state.activePreset = 5;
    ASSERT_TRUE (readHostStatePatch (*document, state));

    // Only the first twelve slots and their first two channels are read. The thirteenth slot and
    // the third channels change nothing.
    for (int s = 0; s < 12; ++s)
        for (int c = 0; c < 2; ++c)
        {
            const auto& channel = state.slots[static_cast<size_t> (s)].channels[static_cast<size_t> (c)];
            EXPECT_EQ (state.slots[static_cast<size_t> (s)].presetPath[static_cast<size_t> (c)], "ref-" + juce::String (s) + "-" + juce::String (c) + ".zelp");
            // The first attribute names the property whatever the tag or attribute is called, so
            // each Whatever element sets ampGain.
            EXPECT_EQ (channel.values[ampGain], juce::String ("0." + juce::String (s) + juce::String (c)).getFloatValue());
            EXPECT_EQ (channel.values[inputVol], 0.4688f); // absent from the block: kept
        }
    // "activePreset" 12 names no slot that was read: slot 0, channel A become current
    EXPECT_EQ (state.activePreset, 0);
    // Slot 0's second attribute was "0", so channel A is current there.
    EXPECT_EQ (state.slots[0].activeChannel, 0);
    // Only slot 2 was written with channel B current.
    EXPECT_EQ (state.slots[2].activeChannel, 1);
}

TEST (PatchDocument, HostStateReadingNotesTheNamedSlotAndChannelAndTurnsResampleOffForVersionOne)
{
    // Every channel has resampling switched on, so the second read below can show it turned off
    // everywhere.
    auto written = defaultHostState();
    for (auto& slot : written.slots)
        for (auto& channel : slot.channels)
            channel.values[autoResample] = 1.0f;
    written.activePreset = 9;
    written.slots[9].activeChannel = 1;
    const auto document = createHostStatePatch (written);

    auto state = defaultHostState();
    // As the document is written, the slot, the channel and the resampling switch all come back
    // unchanged.
    ASSERT_TRUE (readHostStatePatch (*document, state));
    EXPECT_EQ (state.activePreset, 9);
    EXPECT_EQ (state.slots[9].activeChannel, 1);
    EXPECT_EQ (state.slots[4].channels[1].values[autoResample], 1.0f);

    // Only the version text is changed. Reading the same state again now switches resampling off
    // in all 24 channels.
    document->getChildByName ("Properties")->setAttribute ("presetVersion", "1.0");
    ASSERT_TRUE (readHostStatePatch (*document, state));
    for (const auto& slot : state.slots)
        for (const auto& channel : slot.channels)
            EXPECT_EQ (channel.values[autoResample], 0.0f);
}

TEST (PatchDocument, HostStateWithoutItsRootOrPropertiesLeavesTheStateAlone)
{
    auto state = defaultHostState();
    state.activePreset = 4;
    state.slots[4].activeChannel = 1;
    // One root has another tag, and the other root has no Properties element. Both must return
    // false before any field is touched.
    for (const char* text : { "<somethingElse><Properties/></somethingElse>", "<tarselPatch version=\"1.0\"/>" })
    {
        const auto document = parsePatchText (text);
        ASSERT_NE (document, nullptr) << text;
        EXPECT_FALSE (readHostStatePatch (*document, state)) << text;
        EXPECT_EQ (state.activePreset, 4);
        EXPECT_EQ (state.slots[4].activeChannel, 1);
    }
}

TEST (PatchDocument, AnOutOfRangeActiveChannelReadsAsChannelA)
{
    // activeChannel 7 and -3 both lie outside 0 and 1. The second Preset has no Channel elements
    // at all and is still read.
    const auto document = parsePatchText (
        "<tarselPatch><Properties a=\"\" b=\"\" c=\"2.0\" d=\"0\"><Preset preset=\"0\" activeChannel=\"7\">"
        "<Channel channel=\"0\" presetPath=\"a.zelp\"/><Channel channel=\"1\" presetPath=\"b.zelp\"/></Preset>"
        "<Preset preset=\"1\" activeChannel=\"-3\"/></Properties></tarselPatch>");
    auto state = defaultHostState();
    // Set beforehand so that the read visibly replaces it with channel A.
    state.slots[1].activeChannel = 1;
    ASSERT_TRUE (readHostStatePatch (*document, state));
    EXPECT_EQ (state.slots[0].activeChannel, 0);
    EXPECT_EQ (state.slots[1].activeChannel, 0);
    EXPECT_EQ (state.activePreset, 0);
}

//==============================================================================
TEST (PatchDocument, PresetReadingReportsTheDesignedCodes)
{
    struct Case { const char* properties; PatchResult result; bool resampleOff; };
    // The product is taken from the first attribute and the version from the third, by position. A
    // version of "2" counts as 2.0, while 2.5 and 10 are newer. Only the exact text "1.0" switches
    // resampling off. A missing or different product yields no values at all.
    const Case cases[] = {
        { "deviceProductID=\"com.tarsel.halvorinbassamp\" deviceVersion=\"1.0.8\" presetVersion=\"2.0\"", patchLoaded, false },
        { "a=\"com.tarsel.halvorinbassamp\" b=\"\" c=\"2\"", patchLoaded, false },
        { "a=\"com.tarsel.halvorinbassamp\" b=\"\" c=\"2.5\"", patchFromNewerVersion, false },
        { "a=\"com.tarsel.halvorinbassamp\" b=\"\" c=\"10\"", patchFromNewerVersion, false },
        { "a=\"com.tarsel.halvorinbassamp\" b=\"\" c=\"1.0\"", patchLoaded, true },
        { "a=\"com.tarsel.halvorinbassamp\" b=\"\" c=\"1\"", patchLoaded, false }, // only the text "1.0" counts
        { "a=\"com.tarsel.halvorinbassamp\"", patchLoaded, false },               // no version: neither
        { "a=\"com.other.product\" b=\"\" c=\"2.0\"", patchFromOtherProduct, false },
        { "", patchFromOtherProduct, false },
    };
    for (const auto& c : cases)
    {
        const auto document = presetText (c.properties, valueElement ("ampGain", "number", "0.25000"));
        ASSERT_NE (document, nullptr) << c.properties;
        const auto changes = readPresetPatch (document.get());
        EXPECT_EQ (changes.result, c.result) << c.properties;
        EXPECT_EQ (changes.turnsResampleOff, c.resampleOff) << c.properties;
        EXPECT_EQ (changes.values.size(), c.result == patchFromOtherProduct ? 0u : 1u) << c.properties;
    }

    // A null document, another root, or a root without Properties each report that nothing was
    // loaded.
    EXPECT_EQ (readPresetPatch (nullptr).result, patchNotLoaded);
    EXPECT_EQ (readPresetPatch (parsePatchText ("<otherRoot><Properties/></otherRoot>").get()).result, patchNotLoaded);
    EXPECT_EQ (readPresetPatch (parsePatchText ("<tarselPatch><DeviceName/></tarselPatch>").get()).result, patchNotLoaded);
}

TEST (PatchDocument, PresetReadingKeepsDocumentOrderAndSkipsUnknownProperties)
{
    // The unknown property is skipped, and the path Text goes to irPath rather than to the values.
    // The boolean "true" for hiq becomes 1.0. The two values keep their document order.
    const auto document = presetText (ownProperties, valueElement ("micPanB", "number", "0.25000")
                                                         + valueElement ("mystery", "number", "0.5")
                                                         + "<Text property=\"irPath\" type=\"text\">/a.wav</Text>"
                                                         + valueElement ("hiq", "boolean", "true"));
    const auto changes = readPresetPatch (document.get());
    ASSERT_EQ (changes.values.size(), 2u);
    EXPECT_EQ (changes.values[0], std::make_pair (static_cast<int> (micPanB), 0.25f));
    EXPECT_EQ (changes.values[1], std::make_pair (static_cast<int> (hiq), 1.0f));
    ASSERT_TRUE (changes.irPath.has_value());
    EXPECT_EQ (*changes.irPath, "/a.wav");

    // Without a Text element, the path stays empty rather than becoming an empty string.
    EXPECT_FALSE (readPresetPatch (presetText (ownProperties, valueElement ("hiq", "boolean", "true")).get()).irPath.has_value());

    // text between the elements is no property, even when it reads like one
    const auto stray = presetText (ownProperties, "dryWet" + valueElement ("hiq", "boolean", "true") + "irPath");
    const auto strayChanges = readPresetPatch (stray.get());
    ASSERT_EQ (strayChanges.values.size(), 1u);
    EXPECT_EQ (strayChanges.values[0].first, static_cast<int> (hiq));
    EXPECT_FALSE (strayChanges.irPath.has_value());
    // A default-constructed channel with hiq and dryWet set. Only properties named by elements are
    // compared, so hiq is the only one compared here.
    ChannelSettings channel;
    channel.values[hiq] = 1.0f;
    channel.values[dryWet] = 1.0f;
    EXPECT_FALSE (presetPatchDiffers (*stray, channel));

    HostState state;
    state.slots[0].channels[0].values[ampGain] = 0.5f;
    // The Preset and Channel elements have no attributes, so they are taken by order as slot 0,
    // channel A. The Value element has no type attribute and is still read.
    const auto host = parsePatchText ("<tarselPatch><Properties a=\"\" b=\"\" c=\"2.0\" d=\"0\"><Preset><Channel>"
                                      "ampGain<Value property=\"hiq\">true</Value></Channel></Preset></Properties></tarselPatch>");
    ASSERT_TRUE (readHostStatePatch (*host, state));
    EXPECT_EQ (state.slots[0].channels[0].values[ampGain], 0.5f);
    EXPECT_EQ (state.slots[0].channels[0].values[hiq], 1.0f);
}

TEST (PatchDocument, DiffersComparesInTheEncodedFormWithinOneHundredThousandth)
{
    auto channel = defaultChannel();
    // Each call builds a fresh preset with the given content and compares it with the current
    // state of channel.
    const auto differs = [&] (const juce::String& content, const juce::String& properties = ownProperties) {
        return presetPatchDiffers (*presetText (properties, content), channel);
    };

    channel.values[ampGain] = 0.123456f;
    // 0.123456 encodes as "0.12346", which matches; "0.12347" lies one step past it.
    EXPECT_FALSE (differs (valueElement ("ampGain", "number", "0.12346")));
    EXPECT_TRUE (differs (valueElement ("ampGain", "number", "0.12347")));

    channel.values[gateOn] = 0.3f; // on, encoded as 1
    EXPECT_FALSE (differs (valueElement ("gateOn", "boolean", "true")));
    channel.values[gateOn] = -0.5f; // a negative switch value counts as itself
    EXPECT_TRUE (differs (valueElement ("gateOn", "boolean", "false")));

    channel.values[inChannel] = 0.2f; // position 1
    // 0.2 gives ceil (3 × 0.2) = 1, the same position as the text.
    EXPECT_FALSE (differs (valueElement ("inChannel", "number", "1")));
    EXPECT_TRUE (differs (valueElement ("inChannel", "number", "2")));

    channel.values[ampGain] = std::numeric_limits<float>::quiet_NaN();
    // A NaN value differs from any text, even though a NaN never compares equal to itself.
    EXPECT_TRUE (differs (valueElement ("ampGain", "number", "0.5")));
    channel.values[ampGain] = 0.5f;

    channel.irPath = "/a.wav";
    EXPECT_TRUE (differs ("<Text property=\"irPath\" type=\"text\">/b.wav</Text>"));
    EXPECT_FALSE (differs ("<Text property=\"irPath\" type=\"text\">/a.wav</Text>"));
    // Only properties named in the document are compared, and an unknown name compares nothing.
    EXPECT_FALSE (differs (valueElement ("nothingKnown", "number", "9")));

    // a version 1.0 preset would switch resampling off
    channel.values[autoResample] = 1.0f;
    const juce::String oldVersion = "a=\"com.tarsel.halvorinbassamp\" b=\"\" c=\"1.0\"";
    // With empty content, only the resampling switch can differ. An old version would turn it off,
    // so a channel with the switch on differs.
    EXPECT_TRUE (differs ("", oldVersion));
    channel.values[autoResample] = 0.0f;
    EXPECT_FALSE (differs ("", oldVersion));
    // and reads its own switch as off, as loading it would
    EXPECT_FALSE (differs (valueElement ("autoResample", "boolean", "true"), oldVersion));
    EXPECT_TRUE (differs (valueElement ("autoResample", "boolean", "true")));

    // A document with another root is not a preset, so nothing in it can differ.
    EXPECT_FALSE (presetPatchDiffers (*parsePatchText ("<other><Properties><Value property=\"ampGain\">0.9</Value></Properties></other>"), channel));
}

TEST (PatchDocument, ADocumentWrittenFromAChannelDiffersFromNothingWhenReadBack)
{
    auto channel = defaultChannel();
    // ampGain reads back as 0.98765, within one hundred thousandth. micTypeA 0.61 becomes position
    // 4, and gateOn 0.2 becomes true. Both match in encoded form, although they read back as 0.8
    // and 1.0.
    channel.values[ampGain] = 0.9876543f;
    channel.values[micTypeA] = 0.61f;
    channel.values[gateOn] = 0.2f;
    // Backslashes, an ampersand, quotes and angle brackets all have to be escaped by toString and
    // restored by the parser.
    channel.irPath = "C:\\Impulses\\Room & \"Hall\" <1>.wav";

    const auto text = createPresetPatch (channel)->toString();
    const auto readBack = parsePatchText (text);
    ASSERT_NE (readBack, nullptr);
    EXPECT_FALSE (presetPatchDiffers (*readBack, channel));

    const auto changes = readPresetPatch (readBack.get());
    ASSERT_TRUE (changes.irPath.has_value());
    EXPECT_EQ (*changes.irPath, channel.irPath);
}

//==============================================================================
TEST (PatchDocument, TheParserIsGivenOnlyPlainDocumentsOfLimitedDepth)
{
    // The host state as the plug-in writes it must pass the check.
    EXPECT_TRUE (isSafePatchText (createHostStatePatch (defaultHostState())->toString()));
    // A prolog, processing instructions, comments and CDATA that contain angle brackets, and
    // named, decimal and hex references are all plain and accepted.
    EXPECT_TRUE (isSafePatchText ("<?xml version=\"1.0\"?><?pi <c>?><!-- a < b --><a x='&lt;&#60;&#x3C;&amp;'><![CDATA[<b><b>]]>&gt;<!-- c --></a><?after?>"));
    EXPECT_TRUE (isSafePatchText (nested (maximumPatchNesting)));

    const char* refused[] = {
        "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", // recursive entity expansion
        "<a>&<b><b><b>;</a>",                          // an undeclared entity the parser would read as elements
        "<a>&unknown;</a>",
        "<a>&#xFFFFFFF;</a>",
        "<a <!-- /> -->></a>",                          // a comment inside a tag hides its end from a simple scan
        "<a b></a>",
        "<a b=c></a>",
        "<a b=\"<\"></a>",
        "<a b=\"unterminated></a>",
        "< a></a>",
        "<a></a></a>",
        "<a><!-- unterminated</a>",
        "<a></",
        "<a><?pi?>text</a>",                            // the parser would loop for ever here
    };
    for (const char* text : refused)
        EXPECT_FALSE (isSafePatchText (text)) << text;

    // One level past the limit is refused both by the check and by the parser entry point, which
    // returns null.
    EXPECT_FALSE (isSafePatchText (nested (maximumPatchNesting + 1)));
    EXPECT_EQ (parsePatchText (nested (maximumPatchNesting + 1)), nullptr);
}

TEST (PatchDocument, DeepNestingAndThousandsOfElementsNeitherCrashNorLoseTheDocument)
{
    // a hundred thousand levels would overflow the parser's stack
    EXPECT_EQ (parsePatchText (nested (100000)), nullptr);

    juce::MemoryOutputStream many;
    for (int i = 0; i < 20000; ++i)
        many << valueElement ("ampGain", "number", "0.25000");
    // The last of 20001 identical properties differs so the test can confirm that none are merged
    // or dropped and that document order holds.
    many << valueElement ("ampGain", "number", "0.75000");
    const auto changes = readPresetPatch (presetText (ownProperties, many.toString()).get());
    EXPECT_EQ (changes.result, patchLoaded);
    ASSERT_EQ (changes.values.size(), 20001u);
    EXPECT_EQ (changes.values.back().second, 0.75f);
}

TEST (PatchDocument, HostStateBytesAreReadFromTheFrameworksWrappingOnly)
{
    // A single line of text, so that the bytes wrapped below are exactly the text that is
    // compared.
    const auto text = createHostStatePatch (defaultHostState())->toString (juce::XmlElement::TextFormat().singleLine());
    // marker, length, UTF-8 text, terminating zero
    const auto wrap = [] (const std::string& xml, std::uint32_t marker, std::uint32_t length) {
        juce::MemoryOutputStream out;
        // Both header fields go through writeInt, so values above the signed range wrap to
        // negative ints and are written with the same bits.
        out.writeInt (static_cast<int> (marker));
        out.writeInt (static_cast<int> (length));
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto utf8 = text.toStdString();
    const auto length = static_cast<std::uint32_t> (utf8.size());

    const auto good = wrap (utf8, 0x21324356, length);
    const auto document = readHostStateBytes (good.getData(), good.getSize());
    ASSERT_NE (document, nullptr);
    // Reading from the bytes must give the same tree as parsing the text directly.
    EXPECT_TRUE (document->isEquivalentTo (parsePatchText (text).get(), false));

    // A marker one away from the accepted one is refused.
    const auto wrongMarker = wrap (utf8, 0x21324357, length);
    EXPECT_EQ (readHostStateBytes (wrongMarker.getData(), wrongMarker.getSize()), nullptr);
    const auto noLength = wrap (utf8, 0x21324356, 0);
    EXPECT_EQ (readHostStateBytes (noLength.getData(), noLength.getSize()), nullptr);
    // A length with the top bit set reads as negative and is refused rather than used as a size.
    const auto negativeLength = wrap (utf8, 0x21324356, 0x80000000u);
    EXPECT_EQ (readHostStateBytes (negativeLength.getData(), negativeLength.getSize()), nullptr);
    // Only the eight header bytes remain, so there is no text to read.
    EXPECT_EQ (readHostStateBytes (good.getData(), 8), nullptr);
    EXPECT_EQ (readHostStateBytes (nullptr, 100), nullptr);

    // a length beyond the block: the text is cut at the block's end, so the document is incomplete
    const auto cut = wrap (utf8, 0x21324356, length);
    EXPECT_EQ (readHostStateBytes (cut.getData(), cut.getSize() / 2), nullptr);

    // text that is no UTF-8: a sequence cut short before the end would make the
    // parser step past the text's end (ASan watches), a stray continuation byte
    for (const char* notUtf8 : { "<a>\xf0\x9f</a>", "<a>\xf0\x9f", "<a x='\x80'/>" })
    {
        // The length is taken from strlen, so the header matches each text exactly and only the
        // bytes themselves are at fault.
        const auto bad = wrap (notUtf8, 0x21324356, static_cast<std::uint32_t> (std::strlen (notUtf8)));
        EXPECT_EQ (readHostStateBytes (bad.getData(), bad.getSize()), nullptr) << notUtf8;
    }
    const std::string accentedText = "<a x='Caf\xc3\xa9'/>";
    // A complete two-byte sequence is valid UTF-8 and has to be accepted, so the check refuses
    // only malformed text.
    const auto accented = wrap (accentedText, 0x21324356, static_cast<std::uint32_t> (accentedText.size()));
    EXPECT_NE (readHostStateBytes (accented.getData(), accented.getSize()), nullptr);
}
