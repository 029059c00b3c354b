#pragma once

#include "ControlEdits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace halvorin
{

/** The read-out: a small box naming a control and showing its value in its units
    ("Treble" over "+2.0"), beside the control while the pointer rests on it, while it
    is dragged and while the wheel turns it. It follows the value as it changes, from
    the user or from the host. */
class ValueReadouts final : private juce::MouseListener
{
public:
    /** The box lives in this component, above its children; anchors are in its coordinates. */
    explicit ValueReadouts (juce::Component& parent);
    ~ValueReadouts() override;

    /** A control whose value the read-out shows, with its name as the box's title. */
    void add (ControlEdit& edit, const juce::String& title);
    /** The values shown may have changed (the processor's values were shown again). */
    void refresh();

    /** The control the box shows now; null while it is hidden. */
    const juce::Component* getShownControl() const noexcept;
    juce::String getShownTitle() const { return box.title; }
    juce::String getShownValue() const { return box.value; }
    juce::Rectangle<int> getBoxBounds() const { return box.getBounds(); }

    /** Where the box goes for an anchor area: centred above it, below it where the top
        edge leaves no room, always inside the parent. */
    static juce::Rectangle<int> placeBox (juce::Point<int> size, juce::Rectangle<int> anchor, juce::Rectangle<int> parentArea);

private:
    struct Entry
    {
        ControlEdit* edit;
        juce::String title;
    };

    class Box final : public juce::Component
    {
    public:
        Box();
        void paint (juce::Graphics& g) override;
        juce::Point<int> sizeFor (const juce::String& title, const juce::String& value) const;
        juce::String title, value;
    };

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    Entry* entryFor (const juce::Component* control) noexcept;
    /** Whether a point of the control (its own coordinates) is where it can be grabbed:
        a microphone only on its head, any other control anywhere. */
    bool grabbableAt (const Entry& entry, juce::Point<int> point) const;
    void show (Entry& entry);
    void hide();

    juce::Component& parent;
    Box box;
    std::vector<Entry> entries;
    Entry* shown = nullptr;
    const juce::Component* pressed = nullptr;
};

} // namespace halvorin
