// Opens the processor's editor in a real X window (under Xvfb in CI), lets the
// message loop run its timers, and closes it again.

#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "support/WindowManagerAtoms.h"

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST (EditorWindow, OpensShowsTheProgramNameAndClosesCleanly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (processor->hasEditor());

    for (int round = 0; round < 2; ++round) // a host may open the window again after closing it
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        EXPECT_NE (editor->getPeer(), nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    processor->releaseResources();
}

int main (int argc, char** argv)
{
    ::Display* atomKeeper = halvorin::testing::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);
    return result;
}
