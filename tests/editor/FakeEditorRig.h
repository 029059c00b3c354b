/*
 * Gives the editor window a minimal processor and EditorInterface so its tests can record what the
 * window reports to the host. FakeEditorInterface owns the RefreshFlags and a FakeProcessor, which
 * creates one FakeParameter for each index below numParameters; each parameter reads its id and
 * default from parameterTable() at that index. A parameter raises parametersChanged only when its
 * value actually changes. FakeRig listens to every parameter of that processor and appends a
 * HostEvent to heard for each value change and each gesture start or end, in arrival order. A test
 * may call set before open, so the window first sees those values, then finds children with child.
 */
#pragma once

// The window on a stand-in processor: 59 plain parameters that record what the window
// tells the host (gestures and values, in order), behind a small EditorInterface. The
// window's tests of gestures and notifications need nothing of the real processor.

#include "EditorTestSupport.h"

#include "plugin/EditorInterface.h"
#include "plugin/Parameters.h"

#include <string>
#include <vector>

namespace halvorin::testing
{

/** What the host heard from the window, in order. */
struct HostEvent
{
    // begin and end mark a gesture's start and finish; value is a value change reported for the
    // parameter at index.
    enum Kind { begin, value, end };
    Kind kind;
    int index;
    float newValue;

    bool operator== (const HostEvent& other) const
    {
        // Begin and end events are recorded with newValue 0, so their values are ignored here and
        // only value events must match exactly, e.g. {value, 3, 0.5} differs from {value, 3,
        // 0.25}.
        return kind == other.kind && index == other.index && (kind != value || newValue == other.newValue);
    }
};

// Lets gtest print a mismatched event as e.g. "value <id> = 0.5", naming the parameter by its
// table id rather than its index.
inline std::ostream& operator<< (std::ostream& out, const HostEvent& e)
{
    const char* names[] { "begin", "value", "end" };
    out << names[e.kind] << " " << parameterTable()[static_cast<size_t> (e.index)].id;
    if (e.kind == HostEvent::value)
        out << " = " << e.newValue;
    return out;
}

/** A parameter holding its value as it is given; a change raises the window's request,
    an unchanged value does not. */
class FakeParameter final : public juce::AudioProcessorParameter
{
public:
    // Starts at the table's default for its index, so a new rig holds every default until a test
    // calls set.
    FakeParameter (int indexInTable, RefreshFlags& refreshFlags)
        : index (indexInTable), flags (refreshFlags), value (parameterTable()[static_cast<size_t> (indexInTable)].defaultValue)
    {
    }

    float getValue() const override { return value; }
    // An equal value returns early, so setting a parameter to what it already holds leaves
    // parametersChanged untouched.
    void setValue (float newValue) override
    {
        if (newValue == value)
            return;
        value = newValue;
        flags.parametersChanged.store (true);
    }
    float getDefaultValue() const override { return parameterTable()[static_cast<size_t> (index)].defaultValue; }
    juce::String getName (int maximumLength) const override
    {
        return juce::String (parameterTable()[static_cast<size_t> (index)].id).substring (0, maximumLength);
    }
    juce::String getLabel() const override { return {}; }
    juce::String getText (float v, int maximumLength) const override
    {
        return juce::String (parameterValueText (index, v)).substring (0, maximumLength);
    }
    // Ignores the text and returns the current value.
    float getValueForText (const juce::String&) const override { return value; }

private:
    const int index;
    RefreshFlags& flags;
    float value;
};

/** A bare processor that owns the parameters (gestures need a processor to belong to). */
class FakeProcessor final : public juce::AudioProcessor
{
public:
    // addParameter gives ownership of each parameter to the processor, and the loop order makes
    // each parameter's processor index equal to its table index.
    explicit FakeProcessor (RefreshFlags& flags)
    {
        for (int i = 0; i < numParameters; ++i)
            addParameter (new FakeParameter (i, flags));
    }

    const juce::String getName() const override { return "fake"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The processor's side of the window, as plain fields. */
class FakeEditorInterface final : public EditorInterface
{
public:
    FakeEditorInterface() = default;

    // Indexes the processor's parameter array directly, with no range check.
    juce::AudioProcessorParameter& getParameterObject (int index) override { return *host.getParameters()[index]; }
    RefreshFlags& getRefreshFlags() noexcept override { return flags; }
    float getInputLevel() const noexcept override { return inputLevel; }
    float getClipIndicator() const noexcept override { return 0.0f; }
    int getActiveChannel() const noexcept override { return channel; }
    void selectChannel (int c) override { channel = c; }
    void copyChannel (int, int) override {}
    juce::String getPresetPath() const override { return presetPath; }
    void setPresetPath (const juce::String& reference) override { presetPath = reference; }
    int loadPreset (std::unique_ptr<juce::XmlElement>) override { return 0; }
    std::unique_ptr<juce::XmlElement> createPreset() const override { return nullptr; }
    bool differsFromPreset (std::unique_ptr<juce::XmlElement>) const override { return false; }
    juce::String getIrPath() const override { return {}; }
    void setIrPath (const juce::String&) override {}
    ResponseState getResponseState() const override { return {}; }
    int getEditorScalePercent() const noexcept override { return scalePercent; }
    void setEditorScalePercent (int percent) noexcept override { scalePercent = percent; }
    bool isCabinetViewOpen() const noexcept override { return cabinetView; }
    void setCabinetViewOpen (bool open) noexcept override { cabinetView = open; }
    void setTunerShown (bool shown) noexcept override { tunerShown = shown; }
    bool isTunerShown() const noexcept override { return tunerShown; }
    // While the tuner is hidden the reading is a default-constructed PitchReading, whatever
    // reading holds.
    PitchReading getTunerReading() const noexcept override { return tunerShown ? reading : PitchReading {}; }
    double getTunerReferenceHz() const noexcept override { return referenceHz; }
    // Clamps to 415–466 Hz: 400 is stored as 415 and 500 as 466.
    void setTunerReferenceHz (double hz) noexcept override { referenceHz = juce::jlimit (415.0, 466.0, hz); }
    bool isMutedWhileTuning() const noexcept override { return muteWhileTuning; }
    void setMutedWhileTuning (bool mute) noexcept override { muteWhileTuning = mute; }

    // Declared before host, so the flags are constructed before the processor hands them to each
    // parameter.
    RefreshFlags flags;
    FakeProcessor host { flags };
    float inputLevel = 0.0f;
    int channel = 0;
    juce::String presetPath;
    int scalePercent = 100;
    // The cabinet view starts open.
    bool cabinetView = true;
    bool tunerShown = false;
    /** What the tuner shows while shown: set by a test as a note played. */
    PitchReading reading;
    double referenceHz = 440.0;
    bool muteWhileTuning = false;
};

/** The window on the fake, with a recorder on every parameter. */
struct FakeRig final : private juce::AudioProcessorParameter::Listener
{
    FakeEditorInterface rig;
    std::vector<HostEvent> heard;
    std::unique_ptr<HalvorinBassAmpAudioProcessorEditor> editor;

    // Registers on every parameter, so changes made through set before open are not heard
    // (setValue does not notify listeners) while the window's own reports are.
    FakeRig()
    {
        for (auto* parameter : rig.host.getParameters())
            parameter->addListener (this);
    }

    ~FakeRig() override
    {
        // The editor goes first, so anything it reports while closing is still recorded before the
        // listeners are removed.
        editor.reset();
        for (auto* parameter : rig.host.getParameters())
            parameter->removeListener (this);
    }

    /** Sets a value as a host would before the window opens. */
    void set (int index, float value) { rig.getParameterObject (index).setValue (value); }
    float valueOf (int index) { return rig.getParameterObject (index).getValue(); }

    HalvorinBassAmpAudioProcessorEditor& open()
    {
        // The processor argument is the one owning the parameters, which gestures need; the
        // interface is the whole rig.
        editor = std::make_unique<HalvorinBassAmpAudioProcessorEditor> (rig.host, rig);
        return *editor;
    }

    template <typename Type = juce::Component>
    Type& child (const juce::String& name)
    {
        // A missing child gives nullptr to dynamic_cast, so one error covers both a missing name
        // and a child of another class.
        auto* typed = dynamic_cast<Type*> (findNamed (editor->getContent(), name));
        if (typed == nullptr)
            throw std::runtime_error (("no child of that class: " + name).toStdString());
        return *typed;
    }

private:
    // Each value change the window reports is stored with the value it carried.
    void parameterValueChanged (int index, float newValue) override { heard.push_back ({ HostEvent::value, index, newValue }); }
    void parameterGestureChanged (int index, bool starting) override
    {
        // Gestures carry no value; 0 is stored and operator== ignores it.
        heard.push_back ({ starting ? HostEvent::begin : HostEvent::end, index, 0.0f });
    }
};

} // namespace halvorin::testing
