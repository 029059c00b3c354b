#pragma once

// Pictures of what a test shows a person (a message, a panel), written as PNG files
// into the folder HALVORIN_TEST_PICTURES names, for a reviewer to look at. Nothing is
// written unless it is set.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin::testing
{

inline void keepPictureForReview (juce::Component& shown, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALVORIN_TEST_PICTURES", {});
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return;
    const auto file = juce::File (folder).getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
    {
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat().writeImageToStream (shown.createComponentSnapshot (shown.getLocalBounds(), true, 1.0f), stream);
    }
}

} // namespace halvorin::testing
