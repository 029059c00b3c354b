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

} // namespace halvorin::testing
