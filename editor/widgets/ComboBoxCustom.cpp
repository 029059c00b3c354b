/*
 * Implements a combo box as a component that owns a label, which passes clicks through, and a flat
 * list of entries in which an empty text marks a separator and the heading flag marks a section
 * heading. Popup results, arrow keys, the wheel and direct calls all reach setSelectedId.
 * setSelectedId updates the label, then reports the change through selectionChanged, either at
 * once or later through the Notifier's async update. The popup is rebuilt from the entries each
 * time it opens, and popupActive stops a second popup from opening until the first one's result
 * arrives.
 */
#include "ComboBoxCustom.h"

#include "MenuCleanup.h"

namespace halvorin
{

ComboBoxCustom::ComboBoxCustom (const juce::String& name)
    : juce::Component (name)
{
    // Keyboard focus lets keyPressed step the selection and open the popup; setEditableText turns
    // focus off while the label takes typing.
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    label.setJustificationType (juce::Justification::centredLeft);
    // The label lets clicks through, so mouseDown here opens the popup.
    label.setInterceptsMouseClicks (false, false);
    label.setBorderSize ({ 1, 1, 1, 1 });
    addAndMakeVisible (label);
    // Copies the box's colours onto the label once at the start.
    colourChanged();
}

ComboBoxCustom::~ComboBoxCustom()
{
    // Drops any queued async notification, so listeners are not called for a box that is being
    // destroyed.
    notifier.cancelPendingUpdate();
    // Closes a popup that is still open.
    if (popupActive)
        juce::PopupMenu::dismissAllActiveMenus();
}

void ComboBoxCustom::addItem (const juce::String& text, int itemId)
{
    // an item needs text and an ID other than 0, which stands for "nothing selected"
    jassert (text.isNotEmpty() && itemId != 0);
    // In release builds an invalid item is skipped without notice.
    if (text.isNotEmpty() && itemId != 0)
        entries.push_back ({ text, itemId, true, false });
}

void ComboBoxCustom::addItemList (const juce::StringArray& texts, int firstItemId)
{
    for (int i = 0; i < texts.size(); ++i)
        addItem (texts[i], firstItemId + i);
}

void ComboBoxCustom::addSeparator()
{
    // An entry with empty text is a separator: isItem is false, and createPopupMenu draws it as a
    // separator line.
    entries.push_back ({});
}

void ComboBoxCustom::addSectionHeading (const juce::String& heading)
{
    // Headings have ID 0 and are never counted as items.
    if (heading.isNotEmpty())
        entries.push_back ({ heading, 0, true, true });
}

void ComboBoxCustom::setItemEnabled (int itemId, bool enabled)
{
    for (auto& entry : entries)
        if (entry.isItem() && entry.id == itemId)
            entry.enabled = enabled;
}

void ComboBoxCustom::clear (juce::NotificationType notification)
{
    entries.clear();
    // Listeners hear of the clearing only when something was selected.
    if (selectedId != 0)
    {
        selectedId = 0;
        selectionChanged (notification);
    }
    label.setText ({}, juce::dontSendNotification);
    repaint();
}

const ComboBoxCustom::Entry* ComboBoxCustom::itemAt (int index) const noexcept
{
    // The index counts items only, so separators and headings are skipped; a negative or too-large
    // index returns null.
    for (const auto& entry : entries)
        if (entry.isItem() && index-- == 0)
            return &entry;
    return nullptr;
}

int ComboBoxCustom::getNumItems() const noexcept
{
    int n = 0;
    for (const auto& entry : entries)
        n += entry.isItem() ? 1 : 0;
    return n;
}

juce::String ComboBoxCustom::getItemText (int index) const
{
    const auto* item = itemAt (index);
    return item != nullptr ? item->text : juce::String();
}

int ComboBoxCustom::getItemId (int index) const noexcept
{
    const auto* item = itemAt (index);
    return item != nullptr ? item->id : 0;
}

int ComboBoxCustom::getSelectedItemIndex() const noexcept
{
    int index = 0;
    for (const auto& entry : entries)
        if (entry.isItem())
        {
            // A selectedId of 0 means nothing is selected, which gives -1.
            if (entry.id == selectedId && selectedId != 0)
                return index;
            ++index;
        }
    return -1;
}

void ComboBoxCustom::setSelectedId (int itemId, juce::NotificationType notification)
{
    juce::String text;
    // When IDs are duplicated, the last matching entry's text wins, because the loop does not stop
    // at the first match.
    for (const auto& entry : entries)
        if (entry.isItem() && entry.id == itemId)
            text = entry.text;
    // An unknown ID becomes 0, which clears the selection.
    if (text.isEmpty())
        itemId = 0;

    // The text is compared too, so a label whose text was typed over is put back even when the ID
    // has not changed.
    if (itemId == selectedId && label.getText() == text)
        return;
    selectedId = itemId;
    label.setText (text, juce::dontSendNotification);
    repaint();
    selectionChanged (notification);
}

void ComboBoxCustom::setSelectedItemIndex (int index, juce::NotificationType notification)
{
    setSelectedId (getItemId (index), notification);
}

void ComboBoxCustom::selectionChanged (juce::NotificationType notification)
{
    // Any sending type other than sync or none is delivered later through the Notifier's async
    // update.
    if (notification == juce::sendNotificationSync)
        callListeners();
    else if (notification != juce::dontSendNotification)
        notifier.triggerAsyncUpdate();
}

void ComboBoxCustom::callListeners()
{
    // The checker ends the loop if a listener deletes the box.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.comboBoxChanged (this); });
}

void ComboBoxCustom::setEditableText (bool isEditable)
{
    label.setEditable (isEditable, isEditable, false);
    // When the text is editable, the label takes clicks and focus, and mouseDown here no longer
    // opens the popup.
    label.setInterceptsMouseClicks (isEditable, isEditable);
    setWantsKeyboardFocus (! isEditable);
}

void ComboBoxCustom::setJustificationType (juce::Justification justification)
{
    label.setJustificationType (justification);
}

void ComboBoxCustom::setTextWhenNothingSelected (const juce::String& text)
{
    nothingSelectedText = text;
    repaint();
}

void ComboBoxCustom::nudgeSelection (int delta)
{
    // Walks from the selected index in the step's direction, skipping disabled items, and stops at
    // either end without wrapping. With nothing selected (index -1), a step of +1 starts at item
    // 0, while a step of -1 finds nothing.
    for (int i = getSelectedItemIndex() + delta; juce::isPositiveAndBelow (i, getNumItems()); i += delta)
        if (itemAt (i)->enabled)
        {
            setSelectedItemIndex (i);
            return;
        }
}

juce::PopupMenu ComboBoxCustom::createPopupMenu() const
{
    juce::PopupMenu menu;
    bool anyEntry = false;
    for (const auto& entry : entries)
    {
        // A separator at the top is dropped, because nothing has been added before it.
        if (entry.text.isEmpty())
        {
            if (anyEntry)
                menu.addSeparator();
            continue;
        }
        anyEntry = true;
        if (entry.heading)
            menu.addSectionHeader (entry.text);
        else
            menu.addItem (juce::PopupMenu::Item (entry.text).setID (entry.id).setEnabled (entry.enabled).setTicked (entry.id == selectedId));
    }
    // An empty box still shows one disabled entry rather than an empty popup.
    if (entries.empty())
        menu.addItem (juce::PopupMenu::Item ("(no choices)").setID (1).setEnabled (false));
    return menu;
}

void ComboBoxCustom::showPopup()
{
    if (popupActive)
        return;
    // The flag is cleared in the result callback, which runs both for a choice and for a
    // dismissal.
    popupActive = true;
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (this)
                       .withItemThatMustBeVisible (selectedId)
                       .withInitiallySelectedItem (selectedId)
                       .withMinimumWidth (getWidth())
                       .withMaximumNumColumns (1)
                       .withStandardItemHeight (juce::jlimit (12, 24, getHeight()));
    juce::Component::SafePointer<ComboBoxCustom> safe (this);
    createPopupMenu().showMenuAsync (options, redrawingWhereTheMenuLay (*this, [safe] (int result)
    {
        if (auto* box = safe.getComponent())
        {
            box->popupActive = false;
            // A result of 0 means the popup was dismissed, so the selection stays as it is.
            if (result != 0)
                box->setSelectedId (result);
        }
    }));
}

void ComboBoxCustom::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillRect (getLocalBounds());
    g.setColour (findColour (outlineColourId));
    g.drawRect (getLocalBounds(), 1);
    // The nothing-selected text is drawn at half alpha, only while the label is empty and is not
    // being typed into; the line count is the label's height over the font height, at least 1.
    if (label.getText().isEmpty() && ! label.isBeingEdited() && nothingSelectedText.isNotEmpty())
    {
        g.setColour (findColour (textColourId).withMultipliedAlpha (0.5f));
        g.setFont (label.getFont());
        g.drawFittedText (nothingSelectedText, label.getBounds().reduced (2, 1), label.getJustificationType(),
                          juce::jmax (1, static_cast<int> (static_cast<float> (label.getHeight()) / label.getFont().getHeight())));
    }
}

void ComboBoxCustom::resized()
{
    label.setBounds (getLocalBounds());
    // Without a fixed font, the size is 85% of the height, capped at 16: a 14-pixel box gets 11.9,
    // a 24-pixel box gets 16.
    label.setFont (fixedFont.has_value() ? *fixedFont : juce::Font (juce::jmin (16.0f, static_cast<float> (getHeight()) * 0.85f)));
}

void ComboBoxCustom::setFont (const juce::Font& font)
{
    fixedFont = font;
    label.setFont (font);
}

bool ComboBoxCustom::keyPressed (const juce::KeyPress& key)
{
    // Up and left step toward the first item, down and right toward the last; the key is consumed
    // even at an end.
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        nudgeSelection (-1);
        return true;
    }
    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        nudgeSelection (1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        showPopup();
        return true;
    }
    return false;
}

void ComboBoxCustom::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled() && ! label.isEditable())
        showPopup();
}

void ComboBoxCustom::mouseUp (const juce::MouseEvent&) { repaint(); }
void ComboBoxCustom::mouseEnter (const juce::MouseEvent&) { repaint(); }
void ComboBoxCustom::mouseExit (const juce::MouseEvent&) { repaint(); }

void ComboBoxCustom::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wheelStepping || ! isEnabled())
    {
        // Passing the event to Component lets it reach the parent instead of being swallowed.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    // the selection moves by the change of the accumulator's integer part
    wheelAccumulator += wheel.deltaY * 5.0f;
    while (wheelAccumulator > 1.0f)
    {
        wheelAccumulator -= 1.0f;
        nudgeSelection (-1);
    }
    while (wheelAccumulator < -1.0f)
    {
        wheelAccumulator += 1.0f;
        nudgeSelection (1);
    }
}

void ComboBoxCustom::colourChanged()
{
    // The label's own background and outline are made transparent, so only paint draws the box.
    label.setColour (juce::Label::textColourId, findColour (textColourId));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    repaint();
}

void ComboBoxCustom::enablementChanged()
{
    // Keeps the label's enablement in step with the box's, then repaints.
    label.setEnabled (isEnabled());
    repaint();
}

} // namespace halvorin
