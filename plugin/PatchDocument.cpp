#include "PatchDocument.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <limits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvorin
{

namespace
{
constexpr const char* rootTag = "tarselPatch";
constexpr const char* propertiesTag = "Properties";
constexpr const char* irPathProperty = "irPath";

/** The marker the framework's copyXmlToBinary puts in front of the document. */
constexpr std::uint32_t wrappedXmlMarker = 0x21324356;

// Tags are compared without regard to letter case, as older writers spelt them
// differently; the framework's own tag test asserts on such documents, so compare here.
bool hasTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

const juce::XmlElement* firstChildWithTag (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (hasTag (*child, tag))
            return child;
    return nullptr;
}

/** Attributes are read by position, not by name; a missing one reads as empty. */
juce::String attributeAt (const juce::XmlElement& element, int position)
{
    return element.getAttributeValue (position);
}

/** The property an element names by its first attribute. Text between elements
    names none: the framework keeps such text as the first attribute of a node
    without a tag, which would otherwise read as a property of that name. */
juce::String propertyOf (const juce::XmlElement& item)
{
    return item.isTextElement() ? juce::String() : attributeAt (item, 0);
}

/** Only channel B is 1; anything else an old or damaged document holds means A,
    so the stored channel can always index the two channels. */
int channelFromText (const juce::String& text)
{
    return text.getIntValue() == PresetSlot::channelB ? PresetSlot::channelB : PresetSlot::channelA;
}

float finiteFloatOrZero (double number)
{
    // a double beyond the float range has no float to convert to
    if (! std::isfinite (number) || std::fabs (number) > static_cast<double> (FLT_MAX))
        return 0.0f;
    return static_cast<float> (number);
}

/** What reading stores for a value's text: nothing when the text holds no finite
    float (the value already there stays), else the decoded value limited to 0..1,
    the range every module is designed for. */
std::optional<float> storedPatchValue (int index, const juce::String& text)
{
    if (parameterTable()[static_cast<size_t> (index)].kind != ParameterKind::switchOnOff)
    {
        const double number = text.getDoubleValue();
        if (! std::isfinite (number) || std::fabs (number) > static_cast<double> (FLT_MAX))
            return std::nullopt;
    }
    return std::clamp (decodePatchValue (index, text), 0.0f, 1.0f);
}

void addSettingsBlock (juce::XmlElement& parent, const ChannelSettings& channel)
{
    for (int index = 0; index < numParameters; ++index)
    {
        const auto& info = parameterTable()[static_cast<size_t> (index)];
        auto* value = parent.createNewChildElement ("Value");
        value->setAttribute ("property", info.id);
        value->setAttribute ("type", info.kind == ParameterKind::switchOnOff ? "boolean" : "number");
        value->addTextElement (encodePatchValue (index, channel.values[static_cast<size_t> (index)]));
    }

    auto* text = parent.createNewChildElement ("Text");
    text->setAttribute ("property", irPathProperty);
    text->setAttribute ("type", "text");
    if (channel.irPath.isNotEmpty())
        text->addTextElement (channel.irPath);
}

/** Every child, whatever its tag, is looked up by its first attribute. */
void readSettingsBlock (const juce::XmlElement& block, ChannelSettings& channel)
{
    for (auto* item : block.getChildIterator())
    {
        const auto property = propertyOf (*item);
        if (property == irPathProperty)
            channel.irPath = item->getAllSubText();
        else if (const int index = parameterIndexForId (property.toStdString()); index >= 0)
        {
            if (const auto value = storedPatchValue (index, item->getAllSubText()))
                channel.values[static_cast<size_t> (index)] = *value;
        }
    }
}

std::unique_ptr<juce::XmlElement> createDocument (juce::XmlElement*& properties)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("version", "1.0");
    root->createNewChildElement ("DeviceName")->addTextElement (patchDeviceName);
    properties = root->createNewChildElement (propertiesTag);
    properties->setAttribute ("deviceProductID", patchProductId);
    properties->setAttribute ("deviceVersion", patchDeviceVersion);
    properties->setAttribute ("presetVersion", patchPresetVersion);
    return root;
}

//==============================================================================
/** Decides whether the framework's XML parser may see a text. That parser
    recurses once per nesting level (a few thousand levels overflow the stack of a
    host's thread), expands entities declared in a DOCTYPE recursively without a
    limit, and turns an undeclared entity whose name starts with '<' into parsed
    elements, and it loops for ever on a processing instruction followed by text
    inside an element. None of that occurs in a document we write, so instead of mirroring
    the parser's recovery from malformed input, this scan accepts only the plain
    subset our writer produces (plus comments, CDATA, and processing instructions
    outside the root element)
    and counts the nesting exactly as the parser will. Anything else is refused. */
class PatchTextScan final
{
public:
    explicit PatchTextScan (const juce::String& text) : p (text.getCharPointer()) {}

    bool isSafe()
    {
        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return true;
            if (c == '&')
            {
                if (! skipReference())
                    return false;
            }
            else if (c != '<')
            {
                ++p;
            }
            else if (! skipMarkup())
            {
                return false;
            }
        }
    }

private:
    static bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // the parser's name characters, limited to ASCII: a name it would read further is refused here
    static bool isNameChar (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* literal) const noexcept
    {
        const auto length = static_cast<int> (std::strlen (literal));
        return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (literal), length) == 0;
    }

    /** Skips the opening literal and everything up to and including the closing one. */
    bool skipSection (int openingLength, const char* closing) noexcept
    {
        p += openingLength;
        const int found = p.indexOf (juce::CharPointer_ASCII (closing));
        if (found < 0)
            return false;
        p += found + static_cast<int> (std::strlen (closing));
        return true;
    }

    void skipSpace() noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    /** The five predefined entities and numeric references to Unicode code points. */
    bool skipReference() noexcept
    {
        ++p;
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), static_cast<int> (std::strlen (name))) == 0)
                return skipSection (0, ";");

        if (*p != '#')
            return false;
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;

        std::uint32_t code = 0;
        int digits = 0;
        for (; *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                  : (*p >= '0' && *p <= '9' ? static_cast<int> (*p - '0') : -1);
            if (digit < 0 || digits >= 7)
                return false;
            code = code * (hex ? 16u : 10u) + static_cast<std::uint32_t> (digit);
        }
        ++p;
        return digits > 0 && code <= 0x10ffff;
    }

    bool skipMarkup()
    {
        if (startsWith ("<!--"))
            return skipSection (4, "-->");
        if (startsWith ("<![CDATA["))
            return skipSection (9, "]]>");
        // inside an element, the parser skips a processing instruction and then
        // rolls back over it when text follows, and never gets past it again
        if (startsWith ("<?"))
            return depth == 0 && skipSection (2, "?>");

        if (p[1] == '/')
        {
            // the parser closes the innermost element at any end tag, whatever its name
            if (depth == 0)
                return false;
            --depth;
            return skipSection (2, ">");
        }

        ++p;
        if (! isNameChar (*p))
            return false; // a DOCTYPE, "<!" of another kind or a malformed tag
        while (isNameChar (*p))
            ++p;
        return skipAttributesAndTagEnd();
    }

    bool skipAttributesAndTagEnd()
    {
        for (;;)
        {
            skipSpace();
            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                return true;
            }
            if (*p == '>')
            {
                ++p;
                return ++depth <= maximumPatchNesting;
            }
            if (! isNameChar (*p))
                return false;

            while (isNameChar (*p))
                ++p;
            skipSpace();
            if (*p != '=')
                return false;
            ++p;
            skipSpace();

            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;
            while (*p != quote)
            {
                if (*p == 0 || *p == '<')
                    return false;
                if (*p == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            ++p;
        }
    }

    juce::String::CharPointerType p;
    int depth = 0;
};
} // namespace

//==============================================================================
ChannelSettings captureChannel (const ChannelState& channel)
{
    ChannelSettings settings;
    for (int i = 0; i < numParameters; ++i)
        settings.values[static_cast<size_t> (i)] = channel.get (i);
    settings.irPath = channel.irPath;
    return settings;
}

HostState captureHostState (const std::array<PresetSlot, programCount>& slots, int activePreset)
{
    HostState state;
    state.activePreset = activePreset;
    for (size_t s = 0; s < slots.size(); ++s)
    {
        auto& slot = state.slots[s];
        slot.activeChannel = slots[s].activeChannel.load (std::memory_order_relaxed);
        for (size_t c = 0; c < 2; ++c)
        {
            slot.presetPath[c] = slots[s].presetPath[c];
            slot.channels[c] = captureChannel (slots[s].channels[c]);
        }
    }
    return state;
}

void restoreSlots (const HostState& state, std::array<PresetSlot, programCount>& slots)
{
    for (size_t s = 0; s < slots.size(); ++s)
    {
        const auto& from = state.slots[s];
        slots[s].activeChannel.store (from.activeChannel, std::memory_order_relaxed);
        for (size_t c = 0; c < 2; ++c)
        {
            slots[s].presetPath[c] = from.presetPath[c];
            for (int i = 0; i < numParameters; ++i)
                slots[s].channels[c].set (i, from.channels[c].values[static_cast<size_t> (i)]);
            slots[s].channels[c].irPath = from.channels[c].irPath;
        }
    }
}

//==============================================================================
juce::String encodePatchValue (int index, float value)
{
    const auto& info = parameterTable()[static_cast<size_t> (index)];
    switch (info.kind)
    {
        case ParameterKind::switchOnOff: return value > 0.0f ? "true" : "false";
        case ParameterKind::choiceCeil:
        case ParameterKind::choiceFloor2: return juce::String (choicePosition (index, value));
        case ParameterKind::continuous: break;
    }

    // to_chars is exact and ignores the locale a host may have set
    char text[64];
    const auto written = std::to_chars (text, text + sizeof (text), static_cast<double> (value), std::chars_format::fixed, 5);
    return juce::String (text, static_cast<size_t> (written.ptr - text));
}

float decodePatchValue (int index, const juce::String& text)
{
    const auto& info = parameterTable()[static_cast<size_t> (index)];
    switch (info.kind)
    {
        case ParameterKind::switchOnOff: return text == "true" ? 1.0f : 0.0f;
        case ParameterKind::choiceCeil: return finiteFloatOrZero (text.getDoubleValue() / info.choiceDivisions);
        case ParameterKind::choiceFloor2: return finiteFloatOrZero (text.getDoubleValue() * 0.5);
        case ParameterKind::continuous: break;
    }
    return finiteFloatOrZero (text.getDoubleValue());
}

double encodedPatchNumber (int index, float value)
{
    switch (parameterTable()[static_cast<size_t> (index)].kind)
    {
        case ParameterKind::switchOnOff: return value > 0.0f ? 1.0 : static_cast<double> (value);
        case ParameterKind::choiceCeil:
        case ParameterKind::choiceFloor2: return static_cast<double> (choicePosition (index, value));
        case ParameterKind::continuous: break;
    }
    return static_cast<double> (value);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> createHostStatePatch (const HostState& state)
{
    juce::XmlElement* properties = nullptr;
    auto document = createDocument (properties);
    properties->setAttribute ("activePreset", state.activePreset);

    for (int s = 0; s < programCount; ++s)
    {
        const auto& slot = state.slots[static_cast<size_t> (s)];
        auto* preset = properties->createNewChildElement ("Preset");
        preset->setAttribute ("preset", s);
        preset->setAttribute ("activeChannel", slot.activeChannel);
        for (int c = 0; c < 2; ++c)
        {
            auto* channel = preset->createNewChildElement ("Channel");
            channel->setAttribute ("channel", c);
            channel->setAttribute ("presetPath", slot.presetPath[static_cast<size_t> (c)]);
            addSettingsBlock (*channel, slot.channels[static_cast<size_t> (c)]);
        }
    }
    return document;
}

std::unique_ptr<juce::XmlElement> createPresetPatch (const ChannelSettings& channel)
{
    juce::XmlElement* properties = nullptr;
    auto document = createDocument (properties);
    addSettingsBlock (*properties, channel);
    return document;
}

bool readHostStatePatch (const juce::XmlElement& document, HostState& state)
{
    if (! hasTag (document, rootTag))
        return false;
    const auto* properties = firstChildWithTag (document, propertiesTag);
    if (properties == nullptr)
        return false;

    const auto presetVersion = attributeAt (*properties, 2);
    const int wantedSlot = attributeAt (*properties, 3).getIntValue();
    int currentSlot = 0;
    int currentChannel = PresetSlot::channelA;

    int s = 0;
    for (auto* preset : properties->getChildIterator())
    {
        if (! hasTag (*preset, "Preset"))
            continue;
        if (s == programCount)
            break;

        auto& slot = state.slots[static_cast<size_t> (s)];
        slot.activeChannel = channelFromText (attributeAt (*preset, 1));

        int c = 0;
        for (auto* channel : preset->getChildIterator())
        {
            if (! hasTag (*channel, "Channel"))
                continue;
            if (c == 2)
                break;

            slot.presetPath[static_cast<size_t> (c)] = attributeAt (*channel, 1);
            auto& settings = slot.channels[static_cast<size_t> (c)];
            readSettingsBlock (*channel, settings);
            if (presetVersion == "1.0")
                settings.values[autoResample] = 0.0f; // that version had no such parameter

            if (s == wantedSlot && c == slot.activeChannel)
            {
                currentSlot = s;
                currentChannel = c;
            }
            ++c;
        }
        ++s;
    }

    state.activePreset = currentSlot;
    state.slots[static_cast<size_t> (currentSlot)].activeChannel = currentChannel;
    return true;
}

PresetChanges readPresetPatch (const juce::XmlElement* document)
{
    PresetChanges changes;
    if (document == nullptr || ! hasTag (*document, rootTag))
        return changes;
    const auto* properties = firstChildWithTag (*document, propertiesTag);
    if (properties == nullptr)
        return changes;

    if (attributeAt (*properties, 0) != patchProductId)
    {
        changes.result = patchFromOtherProduct;
        return changes;
    }

    for (auto* item : properties->getChildIterator())
    {
        const auto property = propertyOf (*item);
        if (property == irPathProperty)
            changes.irPath = item->getAllSubText();
        else if (const int index = parameterIndexForId (property.toStdString()); index >= 0)
        {
            if (const auto value = storedPatchValue (index, item->getAllSubText()))
                changes.values.emplace_back (index, *value);
        }
    }

    const auto presetVersion = attributeAt (*properties, 2);
    const double versionNumber = presetVersion.getDoubleValue();
    if (versionNumber == 2.0)
    {
        changes.result = patchLoaded;
        return changes;
    }
    changes.turnsResampleOff = presetVersion == "1.0";
    changes.result = versionNumber > 2.0 ? patchFromNewerVersion : patchLoaded;
    return changes;
}

bool presetPatchDiffers (const juce::XmlElement& document, const ChannelSettings& current)
{
    if (! hasTag (document, rootTag))
        return false;
    const auto* first = firstChildWithTag (document, propertiesTag);
    const bool versionOne = first != nullptr && attributeAt (*first, 2) == "1.0";

    for (auto* properties : document.getChildIterator())
    {
        if (! hasTag (*properties, propertiesTag))
            continue;

        for (auto* item : properties->getChildIterator())
        {
            const auto property = propertyOf (*item);
            if (property == irPathProperty)
            {
                if (item->getAllSubText() != current.irPath)
                    return true;
            }
            else if (const int index = parameterIndexForId (property.toStdString()); index >= 0)
            {
                // both sides in the encoded form: what loading would store, against what is stored
                // (loading a version 1.0 preset turns resampling off, whatever its block says)
                const auto stored = storedPatchValue (index, item->getAllSubText());
                if (! stored.has_value())
                    continue; // loading would keep the value there
                const float loaded = versionOne && index == autoResample ? 0.0f : *stored;
                const double inDocument = encodedPatchNumber (index, loaded);
                const double inChannel = encodedPatchNumber (index, current.values[static_cast<size_t> (index)]);
                if (! (std::fabs (inDocument - inChannel) < 1.0e-5)) // a NaN stored value differs too
                    return true;
            }
        }
    }

    return versionOne && current.values[autoResample] > 0.0f;
}

//==============================================================================
bool isSafePatchText (const juce::String& text)
{
    return PatchTextScan (text).isSafe();
}

std::unique_ptr<juce::XmlElement> parsePatchText (const juce::String& text)
{
    if (! isSafePatchText (text))
        return nullptr;
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readHostStateBytes (const void* data, std::size_t size)
{
    // the framework's layout: marker, text length, UTF-8 text, terminating zero
    constexpr std::size_t headerBytes = 8;
    if (data == nullptr || size <= headerBytes || size > maximumHostStateBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != wrappedXmlMarker)
        return nullptr;
    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength == 0 || declaredLength > static_cast<std::uint32_t> (std::numeric_limits<int>::max()))
        return nullptr;

    // The framework's own reader hands the bytes to the parser unchecked, and the
    // string's character stepping trusts a lead byte: after a multi-byte sequence
    // cut short it steps over the terminating zero and reads on past the text.
    // A state we wrote is valid UTF-8 (plain ASCII in fact), so anything else is refused.
    const auto* text = bytes + headerBytes;
    const auto textBytes = std::min (size - headerBytes, static_cast<std::size_t> (declaredLength));
    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (textBytes)))
        return nullptr;
    return parsePatchText (juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + textBytes)));
}

std::unique_ptr<juce::XmlElement> parsePatchBytes (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0 || size > maximumPresetFileBytes)
        return nullptr;
    // honours byte-order marks and turns text that is no valid UTF-8 into
    // Windows-1252 characters, so the parser never sees a malformed sequence
    return parsePatchText (juce::String::createStringFromData (data, static_cast<int> (size)));
}

} // namespace halvorin
