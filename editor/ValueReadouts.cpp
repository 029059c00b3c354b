/*
 * Shows one shared floating box holding a control's title and current value beside whichever
 * registered control the pointer rests on, drags or turns with the wheel. add records a
 * ControlEdit, listens to its control's mouse events and sets its onUserChange so the box follows
 * user edits, while refresh re-shows the current entry for changes made elsewhere. shown points at
 * the entry on display and pressed at the control held down; while pressed is set, hover events
 * neither move nor hide the box. show measures the box, places it by the control's anchor inside
 * the parent, and hides it when the control is not showing.
 */
#include "ValueReadouts.h"

#include "WindowPalette.h"
#include "widgets/WindowLook.h"

namespace halvorin
{

ValueReadouts::Box::Box()
{
    // The box takes no clicks, so the pointer keeps reaching the controls under it.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

juce::Point<int> ValueReadouts::Box::sizeFor (const juce::String& titleText, const juce::String& valueText) const
{
    const float widest = juce::jmax (WindowLook::smallFont().getStringWidthFloat (titleText),
                                     WindowLook::textFont().getStringWidthFloat (valueText));
    // Width is the wider of the title in the small font and the value in the text font, rounded
    // up, plus padding each side; height is both font heights plus one padding, which paint splits
    // as half above and half below.
    return { juce::roundToInt (std::ceil (widest)) + 2 * WindowLook::textPadding,
             juce::roundToInt (WindowLook::smallFont().getHeight() + WindowLook::textFont().getHeight()) + WindowLook::textPadding };
}

void ValueReadouts::Box::paint (juce::Graphics& g)
{
    WindowLook::drawBox (g, getLocalBounds().toFloat());
    auto area = getLocalBounds().reduced (WindowLook::textPadding, WindowLook::textPadding / 2);
    g.setColour (juce::Colour (palette::creamDim));
    g.setFont (WindowLook::smallFont());
    g.drawText (title, area.removeFromTop (juce::roundToInt (WindowLook::smallFont().getHeight())), juce::Justification::centred, false);
    g.setColour (juce::Colour (palette::cream));
    g.setFont (WindowLook::textFont());
    g.drawText (value, area, juce::Justification::centred, false);
}

//==============================================================================
ValueReadouts::ValueReadouts (juce::Component& p) : parent (p)
{
    // Added hidden; show makes it visible.
    parent.addChildComponent (box);
}

ValueReadouts::~ValueReadouts()
{
    // Each control stops sending events here before this listener is gone.
    for (auto& entry : entries)
        entry.edit->getControl().removeMouseListener (this);
    parent.removeChildComponent (&box);
}

void ValueReadouts::add (ControlEdit& edit, const juce::String& title)
{
    entries.push_back ({ &edit, title });
    edit.getControl().addMouseListener (this, false);
    // Assigning replaces any earlier onUserChange on this edit; the box is redrawn only while it
    // shows this same edit.
    edit.onUserChange = [this, &edit]
    {
        if (shown != nullptr && shown->edit == &edit)
            show (*shown);
    };
}

void ValueReadouts::refresh()
{
    if (shown != nullptr)
        show (*shown);
}

const juce::Component* ValueReadouts::getShownControl() const noexcept
{
    return shown != nullptr ? &shown->edit->getControl() : nullptr;
}

juce::Rectangle<int> ValueReadouts::placeBox (juce::Point<int> size, juce::Rectangle<int> anchor, juce::Rectangle<int> parentArea)
{
    constexpr int gap = 3;
    // The upper limit is kept at least the parent's left edge, so a box wider than the parent pins
    // to that edge. Example: size 60×30, anchor (100, 50, 40, 20) in a 400×300 parent gives x =
    // 120 − 30 = 90 and y = 50 − 3 − 30 = 17.
    const int x = juce::jlimit (parentArea.getX(), juce::jmax (parentArea.getX(), parentArea.getRight() - size.x),
                                anchor.getCentreX() - size.x / 2);
    int y = anchor.getY() - gap - size.y;
    // With the anchor at y = 10 the box would start at −23, so it goes below instead: 10 + 20 + 3
    // = 33.
    if (y < parentArea.getY())
        y = anchor.getBottom() + gap;
    y = juce::jlimit (parentArea.getY(), juce::jmax (parentArea.getY(), parentArea.getBottom() - size.y), y);
    return { x, y, size.x, size.y };
}

ValueReadouts::Entry* ValueReadouts::entryFor (const juce::Component* control) noexcept
{
    for (auto& entry : entries)
        if (&entry.edit->getControl() == control)
            return &entry;
    return nullptr;
}

bool ValueReadouts::grabbableAt (const Entry& entry, juce::Point<int> point) const
{
    if (auto* microphone = dynamic_cast<const TarselMicSlider*> (&entry.edit->getControl()))
        return microphone->getHeadArea().contains (point);
    return true;
}

void ValueReadouts::show (Entry& entry)
{
    auto& control = entry.edit->getControl();
    // A control that is not on screen hides the box instead of placing it.
    if (! control.isShowing())
    {
        hide();
        return;
    }
    auto anchor = control.getLocalBounds();
    if (auto* microphone = dynamic_cast<TarselMicSlider*> (&control))
        anchor = microphone->getHeadArea();
    // The anchor, the microphone's head or the whole control, is converted into the parent's
    // coordinates that placeBox works in.
    anchor = parent.getLocalArea (&control, anchor);

    const auto value = entry.edit->readout();
    const auto size = box.sizeFor (entry.title, value);
    const auto bounds = placeBox (size, anchor, parent.getLocalBounds());
    // Skipping here avoids a repaint and a reorder when the same value would be shown in the same
    // place.
    if (shown == &entry && box.isVisible() && box.value == value && box.getBounds() == bounds)
        return; // nothing to draw again
    shown = &entry;
    box.title = entry.title;
    box.value = value;
    box.setBounds (bounds);
    box.repaint();
    box.setVisible (true);
    // Keeps the box above the parent's other children without taking keyboard focus.
    box.toFront (false);
}

void ValueReadouts::hide()
{
    shown = nullptr;
    box.setVisible (false);
}

//==============================================================================
void ValueReadouts::mouseEnter (const juce::MouseEvent& e)
{
    // Hover is ignored while a control is held, so the box stays with the dragged control.
    if (auto* entry = entryFor (e.eventComponent); entry != nullptr && pressed == nullptr && grabbableAt (*entry, e.getPosition()))
        show (*entry);
}

void ValueReadouts::mouseMove (const juce::MouseEvent& e)
{
    auto* entry = entryFor (e.eventComponent);
    if (entry == nullptr || pressed != nullptr)
        return;
    // On a microphone, moving off its head hides the box only if the box shows that microphone.
    if (grabbableAt (*entry, e.getPosition()))
        show (*entry);
    else if (shown == entry)
        hide();
}

void ValueReadouts::mouseExit (const juce::MouseEvent& e)
{
    // During a drag the pointer leaving the control does not hide the box; mouseUp settles it.
    if (pressed == nullptr && shown != nullptr && &shown->edit->getControl() == e.eventComponent)
        hide();
}

void ValueReadouts::mouseDown (const juce::MouseEvent& e)
{
    auto* entry = entryFor (e.eventComponent);
    if (entry == nullptr || ! grabbableAt (*entry, e.getPosition()))
        return;
    pressed = e.eventComponent;
    show (*entry);
}

void ValueReadouts::mouseUp (const juce::MouseEvent& e)
{
    // A release from a control other than the one pressed is ignored.
    if (pressed != e.eventComponent)
        return;
    pressed = nullptr;
    // the pointer may have left the control during the drag
    auto* entry = entryFor (e.eventComponent);
    if (entry != nullptr && e.eventComponent->getLocalBounds().contains (e.getPosition()) && grabbableAt (*entry, e.getPosition()))
        show (*entry);
    else
        hide();
}

void ValueReadouts::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    // The wheel shows the box whatever the grab area or press state.
    if (auto* entry = entryFor (e.eventComponent))
        show (*entry);
}

} // namespace halvorin
