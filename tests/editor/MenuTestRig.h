#pragma once

// A scratch user for the menu tests (HOME and the XDG folders point into a temporary
// folder, so the preset library and the Documents folder are the test's own), and the
// editor-side parts the menu actions work on, built around a real processor.

#include "editor/menus/EditorMenuActions.h"
#include "plugin/HalvorinBassAmpAudioProcessor.h"
#include "plugin/MakerAddresses.h"
#include "plugin/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace halvorin::testing
{

inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_DOCUMENTS_DIR set to a fresh folder
    for the test's lifetime; the old values come back afterwards. */
class ScratchUser
{
public:
    ScratchUser()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("halvorin-menus-home", {}, false);
        home.createDirectory();
        documents = home.getChildFile ("Documents");
        documents.createDirectory();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" })
        {
            const char* old = std::getenv (name);
            saved.push_back ({ name, old != nullptr, old != nullptr ? juce::String (old) : juce::String() });
        }
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DOCUMENTS_DIR", documents.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchUser()
    {
        for (const auto& entry : saved)
        {
            if (entry.wasSet)
                setenv (entry.name, entry.value.toRawUTF8(), 1);
            else
                unsetenv (entry.name);
        }
        // Folders a test made read-only must be writable again to be removed (links
        // are not followed: a test may have linked a folder into itself).
        for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findDirectories,
                                                                juce::File::FollowSymlinks::no))
            entry.getFile().setReadOnly (false, false);
        home.deleteRecursively();
    }

    juce::File home, documents;

private:
    struct Saved
    {
        const char* name;
        bool wasSet;
        juce::String value;
    };
    std::vector<Saved> saved;
};

/** A file below a folder, with its parents created. */
inline juce::File makeFile (const juce::File& folder, const juce::String& relativePath, const juce::String& content = "x")
{
    auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
    return file;
}

/** The parts the editor would own, placed as in the window, with the menu actions
    working on them. */
struct MenuRig : public juce::Component
{
    MenuRig()
    {
        setSize (900, 600);
        presetMenu.setBounds (185, 6, 197, 19);
        irMenu.setBounds (194, 300, 412, 20);
        for (auto* c : std::initializer_list<juce::Component*> { &presetMenu, &irMenu })
            addAndMakeVisible (c);
        saveBrowser.setBounds (79, 53, 640, 480);
        irBrowser.setBounds (79, 53, 640, 480);
        overwrite.setTopLeftPosition (157, 130);
        alert.setTopLeftPosition (157, 130);
        for (auto* c : std::initializer_list<juce::Component*> { &saveBrowser, &irBrowser, &overwrite, &alert })
            addChildComponent (c);
        presetMenu.addListener (&forwarder);
        irMenu.addListener (&forwarder);
    }

    ~MenuRig() override
    {
        presetMenu.removeListener (&forwarder);
        irMenu.removeListener (&forwarder);
    }

    /** What the editor's labelTextChanged does with the two menus. */
    struct Forwarder : juce::Label::Listener
    {
        explicit Forwarder (MenuRig& r) : rig (r) {}
        void labelTextChanged (juce::Label* label) override
        {
            if (label == &rig.presetMenu)
                rig.actions.presetChosenFromMenu();
            else if (label == &rig.irMenu)
                rig.actions.irChosenFromMenu();
        }
        MenuRig& rig;
    };

    HalvorinBassAmpAudioProcessor processor;
    TarselHalvorinPresetMenu presetMenu;
    TarselIrMenu irMenu;
    TarselAlertComponent alert { "alert_" };
    TarselHalvorinOverwriteComponent overwrite { &processor, &presetMenu };
    TarselHalvorinPresetBrowser saveBrowser { processor, presetMenu, EditorMenuActions::presetRoot() };
    TarselHalvorinIrBrowser irBrowser { processor, irMenu, alert };
    bool skipRefresh = false;
    juce::StringArray opened;
    /** What the stand-in for the desktop answers: whether an application took it. */
    bool applicationAnswers = true;
    EditorMenuActions actions { { processor, presetMenu, irMenu, alert, overwrite, saveBrowser, irBrowser, skipRefresh,
                                  [this] (const juce::String& what, OpenVerdict verdict) {
                                      opened.add (what);
                                      verdict (applicationAnswers);
                                  } } };
    Forwarder forwarder { *this };
};

} // namespace halvorin::testing
