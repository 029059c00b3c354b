/*
 * Binds window controls to host parameters and keeps each control in step with its parameter.
 * ParameterEdit wraps one parameter and remembers whether a change gesture is open, so the many
 * changes of a drag go out inside one begin/end pair. A change made outside a drag gets a short
 * begin/end pair of its own. SliderEdit, ToggleEdit, MenuEdit and MicrophoneEdit each hold
 * ParameterEdits and hook into their widget through a listener or callbacks. A user change flows
 * widget → set → userChanged, while refresh flows the other way, from parameter to widget, and
 * never sends anything.
 */
#include "ControlEdits.h"

#include "plugin/Parameters.h"

#include <cmath>

namespace halvorin
{

ParameterEdit::ParameterEdit (juce::AudioProcessorParameter& p, int parameterIndex) noexcept
    : parameter (p), index (parameterIndex)
{
}

// end() does nothing when no gesture is open, so destroying an idle binding sends nothing to the
// host.
ParameterEdit::~ParameterEdit() { end(); }

void ParameterEdit::begin()
{
    // A second begin while a gesture is open is ignored, so the host never sees two nested
    // gestures for one parameter.
    if (inGesture)
        return;
    inGesture = true;
    parameter.beginChangeGesture();
}

void ParameterEdit::end()
{
    if (! inGesture)
        return;
    inGesture = false;
    parameter.endChangeGesture();
}

void ParameterEdit::set (float value)
{
    // This is an exact comparison with the parameter's normalised value. An equal value sends
    // nothing, not even a gesture.
    if (parameter.getValue() == value)
        return;
    if (inGesture)
    {
        parameter.setValueNotifyingHost (value);
        return;
    }
    // Outside a drag (a click, a menu pick, a wheel step), the single change is wrapped in its own
    // gesture, so the host still records it as a gesture.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

//==============================================================================
SliderEdit::SliderEdit (juce::Slider& s, juce::AudioProcessorParameter& parameter, int index)
    : slider (s), edit (parameter, index)
{
    // The parameter's value is shown before listening starts, and without notification, so
    // building the binding never sends a change back.
    refresh();
    slider.addListener (this);
}

SliderEdit::~SliderEdit() { slider.removeListener (this); }

// dontSendNotification keeps sliderValueChanged from running, so showing the processor's value
// never echoes it to the host.
void SliderEdit::refresh() { slider.setValue (edit.get(), juce::dontSendNotification); }

juce::String SliderEdit::readout() const
{
    // The read-out formats the value the slider currently shows, using the text rules of the
    // parameter at this index.
    return parameterReadoutText (edit.getIndex(), static_cast<float> (slider.getValue()));
}

void SliderEdit::sliderValueChanged (juce::Slider*)
{
    // The slider's value goes to the host unchanged as the parameter's normalised 0..1 value.
    // refresh copies it back the same way, so slider and parameter share one scale.
    edit.set (static_cast<float> (slider.getValue()));
    userChanged();
}

// Every value change between drag start and drag end goes out inside this one gesture.
void SliderEdit::sliderDragStarted (juce::Slider*) { edit.begin(); }

void SliderEdit::sliderDragEnded (juce::Slider*) { edit.end(); }

//==============================================================================
ToggleEdit::ToggleEdit (juce::Button& b, juce::AudioProcessorParameter& parameter, int index)
    : button (b), edit (parameter, index)
{
    refresh();
    button.addListener (this);
}

ToggleEdit::~ToggleEdit() { button.removeListener (this); }

// Any value other than exactly 0 shows as on; for example, 0.5 lights the switch.
void ToggleEdit::refresh() { button.setToggleState (edit.get() != 0.0f, juce::dontSendNotification); }

void ToggleEdit::buttonClicked (juce::Button*)
{
    edit.set (button.getToggleState() ? 1.0f : 0.0f);
    userChanged();
}

//==============================================================================
MenuEdit::MenuEdit (ComboBoxCustom& m, juce::AudioProcessorParameter& parameter, int index)
    : menu (m), edit (parameter, index)
{
    refresh();
    menu.addListener (this);
}

MenuEdit::~MenuEdit() { menu.removeListener (this); }

// The menu shows the item this value rounds up to. With 3 items: 0 → id 1, 0.4 → ceil(0.8) + 1 =
// 2, 0.5 → 2, 1 → 3. A one-item menu always shows id 1.
int MenuEdit::itemIdFor (float value, int numItems) noexcept
{
    return 1 + static_cast<int> (std::ceil (value * static_cast<float> (numItems - 1)));
}

float MenuEdit::valueFor (int itemId, int numItems) noexcept
{
    // With 3 items, id 2 sends 1/2 = 0.5. A menu of one item or none sends 0 instead of dividing
    // by zero.
    return numItems > 1 ? static_cast<float> (itemId - 1) / static_cast<float> (numItems - 1) : 0.0f;
}

void MenuEdit::refresh()
{
    menu.setSelectedId (itemIdFor (edit.get(), menu.getNumItems()), juce::dontSendNotification);
}

void MenuEdit::step (int direction)
{
    const int n = menu.getNumItems();
    // The id wraps at both ends. With 6 items, id 6 stepped on becomes 1, and id 1 stepped back
    // becomes 6. With nothing selected (id 0), a step on gives 1 and a step back gives the last
    // item.
    int id = menu.getSelectedId() + direction;
    if (id < 1)
        id = n;
    else if (id > n)
        id = 1;
    // The id is set without notification, so comboBoxChanged does not fire. The value is then sent
    // exactly once, by the send call below.
    menu.setSelectedId (id, juce::dontSendNotification);
    send();
}

void MenuEdit::comboBoxChanged (ComboBoxCustom*) { send(); }

void MenuEdit::send()
{
    edit.set (valueFor (menu.getSelectedId(), menu.getNumItems()));
    userChanged();
}

//==============================================================================
MicrophoneEdit::MicrophoneEdit (TarselMicSlider& mic, juce::AudioProcessorParameter& axisParameter, int axisIndex,
                                juce::AudioProcessorParameter& distanceParameter, int distanceIndex)
    : microphone (mic), axis (axisParameter, axisIndex), distance (distanceParameter, distanceIndex)
{
    refresh();
    // Both parameters open their gestures together, so a drag that moves only one of them still
    // brackets both.
    microphone.onDragStart = [this]
    {
        axis.begin();
        distance.begin();
    };
    microphone.onDragEnd = [this]
    {
        axis.end();
        distance.end();
    };
    // Both values are offered on every change. set drops the one that did not move, so a move
    // along one direction sends one parameter only.
    microphone.onValueChange = [this]
    {
        axis.set (microphone.getAxis());
        distance.set (microphone.getDistance());
        userChanged();
    };
}

MicrophoneEdit::~MicrophoneEdit()
{
    // The callbacks capture this, so they are cleared before the binding goes. The ParameterEdit
    // members are destroyed afterwards and end any open gesture.
    microphone.onDragStart = nullptr;
    microphone.onDragEnd = nullptr;
    microphone.onValueChange = nullptr;
}

void MicrophoneEdit::refresh()
{
    microphone.setAxis (axis.get());
    microphone.setDistance (distance.get());
}

juce::String MicrophoneEdit::readout() const
{
    // The read-out joins the two parameters' texts, axis first, as "<axis text>, Distance:
    // <distance text>".
    return juce::String (parameterReadoutText (axis.getIndex(), microphone.getAxis())) + ", Distance: "
         + juce::String (parameterReadoutText (distance.getIndex(), microphone.getDistance()));
}

} // namespace halvorin
