#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace halvorin
{

/** The framework combo box's behaviour (items with IDs, separators and headings, a label
    showing the selection, arrow keys to step, return or a press to open, asynchronous
    listener calls) with its own look: no box and no arrow, only the text over whatever
    lies behind it, and a popup built straight from the items. The scroll wheel steps
    the selection only when switched on; otherwise wheel events pass to the parent. */
class ComboBoxCustom : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (ComboBoxCustom* comboBoxThatHasChanged) = 0;
    };

    /** The framework combo box's colour IDs, so a look-and-feel's colours carry over. */
    enum ColourIds
    {
        backgroundColourId = juce::ComboBox::backgroundColourId,
        textColourId = juce::ComboBox::textColourId,
        outlineColourId = juce::ComboBox::outlineColourId
    };

    explicit ComboBoxCustom (const juce::String& componentName);
    ~ComboBoxCustom() override;

    void addItem (const juce::String& text, int itemId);
    void addItemList (const juce::StringArray& texts, int firstItemId);
    void addSeparator();
    void addSectionHeading (const juce::String& heading);
    void setItemEnabled (int itemId, bool enabled);
    void clear (juce::NotificationType notification = juce::sendNotificationAsync);

    /** Items only: separators and headings are not counted. */
    int getNumItems() const noexcept;
    juce::String getItemText (int index) const;
    int getItemId (int index) const noexcept;

    int getSelectedId() const noexcept { return selectedId; }
    int getSelectedItemIndex() const noexcept;
    void setSelectedId (int itemId, juce::NotificationType notification = juce::sendNotificationAsync);
    void setSelectedItemIndex (int index, juce::NotificationType notification = juce::sendNotificationAsync);
    juce::String getText() const { return label.getText(); }

    void setEditableText (bool isEditable);
    bool isTextEditable() const noexcept { return label.isEditable(); }
    void setJustificationType (juce::Justification justification);
    void setTextWhenNothingSelected (const juce::String& text);
    void setScrollWheelEnabled (bool enabled) noexcept { wheelStepping = enabled; }

    /** A fixed font for the shown text; without one the text follows the box's height. */
    void setFont (const juce::Font& font);
    juce::Font getFont() const { return label.getFont(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Opens the popup under the box; ignored while it is already open. */
    virtual void showPopup();
    bool isPopupActive() const noexcept { return popupActive; }

    /** The popup's menu as it would open now. */
    juce::PopupMenu createPopupMenu() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void colourChanged() override;
    void enablementChanged() override;

private:
    struct Entry
    {
        juce::String text;
        int id = 0;
        bool enabled = true;
        bool heading = false;
        bool isItem() const noexcept { return text.isNotEmpty() && ! heading; }
    };

    class Notifier final : public juce::AsyncUpdater
    {
    public:
        explicit Notifier (ComboBoxCustom& box) : owner (box) {}
        void handleAsyncUpdate() override { owner.callListeners(); }

    private:
        ComboBoxCustom& owner;
    };

    const Entry* itemAt (int index) const noexcept;
    void nudgeSelection (int delta);
    void selectionChanged (juce::NotificationType notification);
    void callListeners();

    std::vector<Entry> entries;
    int selectedId = 0;
    juce::Label label;
    juce::String nothingSelectedText;
    bool popupActive = false;
    bool wheelStepping = false;
    std::optional<juce::Font> fixedFont;
    float wheelAccumulator = 0.0f;
    juce::ListenerList<Listener> listeners;
    Notifier notifier { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxCustom)
};

} // namespace halvorin
