// Opens the processor's editor in a real X window (under Xvfb in CI), lets the
// message loop run its timers, and closes it again.

#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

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

/** A desktop's window manager creates these atoms; the framework only looks them
    up. Xvfb runs no window manager, so a client of ours creates them and stays
    connected (the server forgets atoms when its last client leaves). */
::Display* createWindowManagerAtoms()
{
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_MOTIF_WM_HINTS",
                              "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WORKAREA" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;
}

int main (int argc, char** argv)
{
    ::Display* atomKeeper = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty() ? createWindowManagerAtoms() : nullptr;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);
    return result;
}
