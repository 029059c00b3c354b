/*
 * Adds preset-library behaviour to the option menu tree. It resolves preset names against the root
 * folder, loads and saves through PresetLibrary, and keeps an edited flag whose mark is appended
 * to the shown text. Choosing an item, selecting one, or setting a current file that is found in
 * the listing clears the flag. A file missing from the listing, or a file that differs from the
 * settings, sets it. handleMenuResult takes a snapshot first, so a listener that calls
 * refuseChoice gets the old text and flag back. Painting fits the name to the part of the label
 * not covered by later siblings.
 */
#include "TarselHalvorinPresetMenu.h"

#include "plugin/EditorInterface.h"
#include "plugin/PatchDocument.h"
#include "plugin/PresetLibrary.h"

#include <utility>

namespace halvorin
{

TarselHalvorinPresetMenu::TarselHalvorinPresetMenu (const juce::String& name, FolderListing::Limits limits)
    : TarselOptionMenuTree (name, limits)
{
    // Only preset files are listed.
    setFilePattern (PresetLibrary::presetFilePattern);
}

void TarselHalvorinPresetMenu::markEdited()
{
    // The flag stops a second mark being appended on repeated edits.
    if (edited)
        return;
    showText (getText() + editedMark);
    edited = true;
}

juce::File TarselHalvorinPresetMenu::resolve (const juce::String& presetName) const
{
    // Separators are normalised first, so the root test below matches whichever separator the
    // reference used.
    const auto name = toPlatformSeparators (presetName);
    const auto root = getRootFolder();
    // A name that already contains the root's path is taken as a full path. If it is not absolute,
    // an empty file is returned, which loadFile and savePreset treat as unresolvable.
    if (root.isNotEmpty() && name.contains (root))
        return juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File();
    if (! juce::File::isAbsolutePath (root))
        return {};
    return juce::File (root).getChildFile (name);
}

void TarselHalvorinPresetMenu::compareWithFile (EditorInterface& processor)
{
    const auto path = getCurrentFilePath();
    // With no current file, or a relative one, the flag is left as it is.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    if (PresetLibrary::differsFromPreset (processor, juce::File (path)))
        markEdited();
}

PresetLibrary::LoadResult TarselHalvorinPresetMenu::loadFile (EditorInterface& processor, const juce::String& presetName)
{
    const auto file = resolve (presetName);
    // An empty file means resolve could not place the name, and this is reported as patchNotLoaded
    // with a reason.
    if (file == juce::File())
        return { patchNotLoaded, "the preset library cannot be found" };
    return PresetLibrary::loadPresetExplained (processor, file);
}

TarselHalvorinPresetMenu::SaveResult TarselHalvorinPresetMenu::savePreset (EditorInterface& processor, const juce::String& path)
{
    const auto file = resolve (path);
    // Fails early for an unresolvable name, an existing folder at the target, or a root that is
    // not absolute.
    if (file == juce::File() || file.isDirectory() || ! juce::File::isAbsolutePath (getRootFolder()))
        return SaveResult::failed;

    // the real locations are compared, so neither "..", nor a full path, nor a link
    // inside the library that leads elsewhere makes the write land outside it
    const juce::File root (getRootFolder());
    if (! PresetLibrary::liesWithin (file, root))
        return SaveResult::outsideLibrary;

    if (! PresetLibrary::savePreset (processor, file))
        return SaveResult::failed;

    // The menu is pointed at the saved file by its path relative to the root, for example
    // "Rock/Lead" plus the extension for a file in the root's Rock folder.
    setCurrentFile (file.getRelativePathFrom (root));
    return SaveResult::saved;
}

void TarselHalvorinPresetMenu::setCurrentFile (const juce::String& relativePath)
{
    TarselOptionMenuTree::setCurrentFile (relativePath);
    // A file found in the listing shows its item name. Item ids count from 1 while names are
    // indexed from 0, hence the minus one.
    if (wasCurrentFileFound())
    {
        showText (getItemName (getCurrentItemId() - 1));
        edited = false;
    }
    else
    {
        // A file missing from the listing shows its bare name with the mark and counts as edited.
        showText (juce::File::createFileWithoutCheckingPath (getCurrentFile()).getFileNameWithoutExtension() + editedMark);
        edited = true;
    }
}

void TarselHalvorinPresetMenu::selectItem (int itemId)
{
    // Out-of-range ids are ignored, and so is any id when the first item has no path, so the flag
    // is only cleared for a real selection.
    if (itemId < 1 || itemId > getNextItemId() - 1 || getItemPath (0).isEmpty())
        return;
    TarselOptionMenuTree::selectItem (itemId);
    edited = false;
}

void TarselHalvorinPresetMenu::handleMenuResult (int itemId)
{
    if (itemId < 1 || itemId > getNextItemId() - 1)
        return;
    // The snapshot is taken before the base class runs the listeners, since they may call
    // refuseChoice.
    const auto before = getShownPreset();
    choiceRefused = false;
    TarselOptionMenuTree::handleMenuResult (itemId);
    // std::exchange reads the refusal and clears it in one step, so it never carries over to the
    // next choice.
    if (std::exchange (choiceRefused, false))
        restoreShownPreset (before);
    else
        edited = false;
}

void TarselHalvorinPresetMenu::restoreShownPreset (const ShownPreset& before)
{
    restoreShown (before.shown);
    edited = before.edited;
}

//==============================================================================
juce::String TarselHalvorinPresetMenu::fitName (const juce::String& text, const juce::Font& font, float width)
{
    // Text that fits is returned unchanged, mark included.
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // U+2026, the single-character ellipsis.
    const juce::String ellipsis = juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));
    // The mark is split off so only the name is shortened and the mark stays at the end.
    const auto mark = text.endsWith (editedMark) ? juce::String (editedMark) : juce::String();
    const auto name = text.dropLastCharacters (mark.length());
    // the longest beginning that fits with the ellipsis and the mark
    int low = 0, high = name.length();
    // A binary search for the longest prefix that fits. mid rounds up, so low = mid always
    // advances. For example, with a 10-character name, low 0 and high 10 give mid 5: if that fits,
    // low becomes 5, else high becomes 4. If no prefix fits, low ends at 0 and only the ellipsis
    // and mark remain.
    while (low < high)
    {
        const auto mid = (low + high + 1) / 2;
        // Trailing spaces are trimmed before the ellipsis, both when measuring and in the returned
        // text.
        if (font.getStringWidthFloat (name.substring (0, mid).trimEnd() + ellipsis + mark) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return name.substring (0, low).trimEnd() + ellipsis + mark;
}

juce::Rectangle<int> TarselHalvorinPresetMenu::getNameArea() const
{
    // Starts from the label's inner area; siblings that overlap it trim it below.
    auto area = getBorderSize().subtractedFrom (getLocalBounds());
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return area;

    // only what is drawn over the label hides part of it
    const auto ownIndex = parent->getIndexOfChildComponent (this);
    for (int i = ownIndex + 1; i < parent->getNumChildComponents(); ++i)
    {
        const auto* sibling = parent->getChildComponent (i);
        if (! sibling->isVisible() || ! sibling->getBounds().intersects (getBounds()))
            continue;
        // The overlap is moved into this label's coordinates. An overlap centred right of the
        // area's centre pulls the right edge back to its left side; otherwise it pushes the left
        // edge past its right side. The clamps let the area shrink to zero width but never invert.
        const auto covered = sibling->getBounds().getIntersection (getBounds()) - getPosition();
        if (covered.getCentreX() >= area.getCentreX())
            area.setRight (juce::jmax (area.getX(), juce::jmin (area.getRight(), covered.getX())));
        else
            area.setLeft (juce::jmin (area.getRight(), juce::jmax (area.getX(), covered.getRight())));
    }
    return area;
}

void TarselHalvorinPresetMenu::paint (juce::Graphics& g)
{
    // The label is painted here rather than by Label so that the fitted name and the trimmed area
    // are used.
    g.fillAll (findColour (juce::Label::backgroundColourId));
    const auto area = getNameArea();
    const auto nameFont = getLookAndFeel().getLabelFont (*this);
    // The text is drawn at half alpha while disabled.
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (nameFont);
    // a little room, as the drawn glyphs may be a fraction wider than measured
    constexpr float measuringSlack = 1.0f;
    g.drawText (fitName (getText(), nameFont, static_cast<float> (area.getWidth()) - measuringSlack), area,
                getJustificationType(), false);
}

} // namespace halvorin
