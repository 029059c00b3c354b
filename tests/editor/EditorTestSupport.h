#pragma once

// Shared by the editor window's tests: a processor with its editor, and lookups of
// the editor's children by component name.

#include "editor/HalvorinBassAmpAudioProcessorEditor.h"
#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace halvorin::testing
{

/** The child of that name nearest to the root (dialogs hold children with the
    editor's own names deeper down). */
inline juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    juce::Array<juce::Component*> level { &root };
    while (! level.isEmpty())
    {
        juce::Array<juce::Component*> next;
        for (auto* c : level)
        {
            if (c->getName() == name)
                return c;
            next.addArray (c->getChildren());
        }
        level = next;
    }
    return nullptr;
}

/** A processor, and an editor opened on it when asked (so parameters can be set first). */
struct EditorRig
{
    HalvorinBassAmpAudioProcessor processor;
    std::unique_ptr<HalvorinBassAmpAudioProcessorEditor> editor;

    EditorRig() { processor.prepareToPlay (48000.0, 256); }
    ~EditorRig()
    {
        editor.reset();
        processor.releaseResources();
    }

    HalvorinBassAmpAudioProcessorEditor& open()
    {
        editor = std::make_unique<HalvorinBassAmpAudioProcessorEditor> (processor, processor);
        return *editor;
    }

    template <typename Type = juce::Component>
    Type& child (const juce::String& name)
    {
        auto* found = findNamed (editor->getContent(), name);
        if (found == nullptr)
            throw std::runtime_error (("no child " + name).toStdString());
        auto* typed = dynamic_cast<Type*> (found);
        if (typed == nullptr)
            throw std::runtime_error (("child of another class: " + name).toStdString());
        return *typed;
    }

    /** A click as the editor hears it: a latching switch changes state first. */
    void press (const juce::String& name)
    {
        auto& button = child<juce::Button> (name);
        if (button.getClickingTogglesState())
            button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
        else
            editor->buttonClicked (&button);
    }

    /** Where a child lies in the editor's own (window) coordinates. */
    juce::Rectangle<int> windowBounds (const juce::String& name)
    {
        auto& c = child (name);
        return editor->getLocalArea (&c, c.getLocalBounds());
    }
};

inline bool haveDisplayForWindows()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

/** A component put on the desktop for the test's lifetime. */
struct OnDesktop
{
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
    ~OnDesktop() { component.removeFromDesktop(); }
    juce::Component& component;
};

/** Mouse events through a window's peer, in window pixels, as the user's own reach it. */
struct WindowMouse
{
    juce::Component& window;
    juce::int64 clock = juce::Time::currentTimeMillis();

    void send (juce::Point<float> p, juce::ModifierKeys buttons, int millisecondsLater = 700) // 700: never a double click
    {
        clock += millisecondsLater;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, clock);
    }
    void moveTo (juce::Point<float> p) { send (p, {}); }
    void press (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> p) { send (p, {}); }
    void click (juce::Point<float> p)
    {
        moveTo (p);
        press (p);
        release (p);
    }
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        moveTo (from);
        press (from);
        for (int step = 1; step <= 4; ++step)
            send (from + (to - from) * (static_cast<float> (step) / 4.0f), juce::ModifierKeys::leftButtonModifier);
        release (to);
    }
    void doubleClick (juce::Point<float> p)
    {
        moveTo (p);
        for (int i = 0; i < 2; ++i)
        {
            send (p, juce::ModifierKeys::leftButtonModifier, i == 0 ? 700 : 40);
            send (p, {}, 40);
        }
    }
    void wheel (juce::Point<float> p, float deltaY)
    {
        moveTo (p);
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        clock += 100;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, clock, details);
    }
};

} // namespace halvorin::testing
