#pragma once

#include "widgets/ComboBoxCustom.h"
#include "widgets/TarselMicSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace halvorin
{

/** The window's side of one host parameter, with the gestures a host records: a drag
    is one gesture from mouse-down to mouse-up; a change outside a drag (a click, a menu
    choice, a key, a step of the wheel) is a short gesture of its own; a value that did
    not change is never sent. */
class ParameterEdit final
{
public:
    ParameterEdit (juce::AudioProcessorParameter& parameter, int index) noexcept;
    /** A window closed during a drag still ends its gesture. */
    ~ParameterEdit();

    void begin();
    void set (float value);
    void end();

    float get() const { return parameter.getValue(); }
    int getIndex() const noexcept { return index; }
    bool isInGesture() const noexcept { return inGesture; }

private:
    juce::AudioProcessorParameter& parameter;
    const int index;
    bool inGesture = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterEdit)
};

/** A control bound to one or two parameters: it sends what the user changes, with its
    gestures, and shows what the processor holds. */
class ControlEdit
{
public:
    virtual ~ControlEdit() = default;

    /** Shows the processor's values without sending anything back. */
    virtual void refresh() = 0;
    /** The value as the read-out shows it; empty for a control without read-out. */
    virtual juce::String readout() const { return {}; }
    virtual juce::Component& getControl() noexcept = 0;

    /** Called after a change of the user's reached the processor. */
    std::function<void()> onUserChange;

protected:
    void userChanged()
    {
        if (onUserChange != nullptr)
            onUserChange();
    }
};

/** A knob, fader, slider or lever: the framework slider's drag notifications bracket
    the gesture (its wheel and double click send their own). */
class SliderEdit final : public ControlEdit, private juce::Slider::Listener
{
public:
    SliderEdit (juce::Slider& slider, juce::AudioProcessorParameter& parameter, int index);
    ~SliderEdit() override;

    void refresh() override;
    juce::String readout() const override;
    juce::Component& getControl() noexcept override { return slider; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    ParameterEdit edit;
};

/** A latching switch: on sends 1, off sends 0. */
class ToggleEdit final : public ControlEdit, private juce::Button::Listener
{
public:
    ToggleEdit (juce::Button& button, juce::AudioProcessorParameter& parameter, int index);
    ~ToggleEdit() override;

    void refresh() override;
    juce::Component& getControl() noexcept override { return button; }

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterEdit edit;
};

/** A menu of n items: item ID k shows a value by ceiling(value x (n - 1)) + 1 and sends
    (k - 1) / (n - 1). */
class MenuEdit final : public ControlEdit, private ComboBoxCustom::Listener
{
public:
    MenuEdit (ComboBoxCustom& menu, juce::AudioProcessorParameter& parameter, int index);
    ~MenuEdit() override;

    /** One item back or on, wrapping round at both ends. */
    void step (int direction);

    void refresh() override;
    juce::Component& getControl() noexcept override { return menu; }

    /** Item ID a menu of n items shows for a value: 1 + ceiling(value x (n - 1)), in single precision. */
    static int itemIdFor (float value, int numItems) noexcept;
    /** The value a menu of n items sends for an item ID. */
    static float valueFor (int itemId, int numItems) noexcept;

private:
    void comboBoxChanged (ComboBoxCustom*) override;
    void send();

    ComboBoxCustom& menu;
    ParameterEdit edit;
};

/** A microphone: one drag moves two parameters, axis and distance, as one gesture each
    from the press on its head to the release. */
class MicrophoneEdit final : public ControlEdit
{
public:
    MicrophoneEdit (TarselMicSlider& microphone, juce::AudioProcessorParameter& axis, int axisIndex,
                    juce::AudioProcessorParameter& distance, int distanceIndex);
    ~MicrophoneEdit() override;

    void refresh() override;
    juce::String readout() const override;
    juce::Component& getControl() noexcept override { return microphone; }

private:
    TarselMicSlider& microphone;
    ParameterEdit axis, distance;
};

} // namespace halvorin
