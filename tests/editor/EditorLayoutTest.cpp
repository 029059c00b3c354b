// The editor window's construction: where its children land in the window, which
// picture each draws, what is hidden, the microphone geometry and the window's scaling.

#include "EditorTestSupport.h"

#include "editor/EditorPictures.h"
#include "editor/widgets/FilmStrip.h"
#include "plugin/Parameters.h"

#include <map>
#include <set>
#include <typeinfo>

namespace halvorin
{
namespace
{

using testing::EditorRig;
using pictures::Picture;

//==============================================================================
// The window is built from its component table: every row becomes a child of that name
// and class, in its parent, at its place.

bool isBuiltAs (layout::Kind kind, juce::Component& c)
{
    using K = layout::Kind;
    // Container, knob, fader and alert rows need the exact class, so a subclass fails them. The
    // other kinds go through dynamic_cast and also accept subclasses. Knob and fader rows share
    // one class and differ only in slider style: rotary for a knob, LinearVertical for a fader.
    switch (kind)
    {
        case K::container: return typeid (c) == typeid (juce::Component);
        case K::picture: return dynamic_cast<juce::ImageComponent*> (&c) != nullptr;
        case K::knob: return typeid (c) == typeid (TarselKnob) && dynamic_cast<juce::Slider&> (c).isRotary();
        case K::midLowFreqKnob: return dynamic_cast<TarselMidLowFreqKnob*> (&c) != nullptr;
        case K::midHighFreqKnob: return dynamic_cast<TarselMidHighFreqKnob*> (&c) != nullptr;
        case K::fader: return typeid (c) == typeid (TarselKnob) && dynamic_cast<juce::Slider&> (c).getSliderStyle() == juce::Slider::LinearVertical;
        case K::slider: return dynamic_cast<TarselHorizontalSlider*> (&c) != nullptr;
        case K::lever: return dynamic_cast<TarselVerticalSwitch*> (&c) != nullptr;
        case K::toggle: return dynamic_cast<Tarsel2StateButton*> (&c) != nullptr;
        case K::kick: return dynamic_cast<Tarsel2StateKickButton*> (&c) != nullptr;
        case K::menu: return dynamic_cast<ComboBoxCustom*> (&c) != nullptr;
        case K::indicator: return dynamic_cast<TarselImage*> (&c) != nullptr;
        case K::presetMenu: return dynamic_cast<TarselHalvorinPresetMenu*> (&c) != nullptr;
        case K::irMenu: return dynamic_cast<TarselIrMenu*> (&c) != nullptr;
        case K::microphone: return dynamic_cast<TarselMicSlider*> (&c) != nullptr;
        case K::aboutBox: return dynamic_cast<TarselSplashScreen*> (&c) != nullptr;
        case K::presetBrowser: return dynamic_cast<TarselHalvorinPresetBrowser*> (&c) != nullptr;
        case K::overwriteQuestion: return dynamic_cast<TarselHalvorinOverwriteComponent*> (&c) != nullptr;
        case K::alert: return typeid (c) == typeid (TarselAlertComponent);
        case K::irBrowser: return dynamic_cast<TarselHalvorinIrBrowser*> (&c) != nullptr;
        case K::tunerPanel: return dynamic_cast<TunerPanel*> (&c) != nullptr;
    }
    // Reached only for a kind value that matches none of the cases above, so such a row counts as
    // wrongly built.
    return false;
}

// Each table row is checked from both sides: the part found by id must be the same object as the
// child found by name.
TEST (EditorLayout, EveryRowOfTheTableIsBuiltWithItsNameClassParentAndPlace)
{
    EditorRig rig;
    rig.open();
    for (const auto& row : layout::components)
    {
        // SCOPED_TRACE adds the row's name to every failure reported in this iteration of the
        // loop.
        SCOPED_TRACE (row.name);
        auto& built = rig.editor->getPart (row.id);
        EXPECT_EQ (&rig.child (row.name), &built);
        EXPECT_TRUE (isBuiltAs (row.kind, built));
        // Rows whose parent is the window belong to the editor's content component, not to the
        // editor itself.
        auto* expectedParent = row.parent == layout::Id::window ? &rig.editor->getContent() : &rig.editor->getPart (row.parent);
        EXPECT_EQ (built.getParentComponent(), expectedParent);
        if (row.kind == layout::Kind::microphone)
            continue; // placed for its type and angle
        // The table's rectangle is rebuilt as a juce::Rectangle so that it compares directly with
        // the bounds the rig measures in the window.
        const auto b = layout::windowBounds (row.id);
        EXPECT_EQ (rig.windowBounds (row.name), juce::Rectangle<int> (b.x, b.y, b.width, b.height));
    }
    // At opening the window has its 800 x 600 design size, which means scale 1.
    EXPECT_EQ (rig.editor->getWidth(), 800);
    EXPECT_EQ (rig.editor->getHeight(), 600);
}

// The places the window's design names, written down here on their own: a slip in the
// table's numbers cannot pass as its own expectation.
TEST (EditorLayout, NestedChildrenLandAtTheirWindowPositions)
{
    EditorRig rig;
    rig.open();
    // Each case pairs a child's name with its window rectangle, written as literal numbers.
    struct Case { const char* name; juce::Rectangle<int> expected; };
    const Case cases[] {
        { "cabLeftDec_", { 341, 234, 14, 16 } },      // 81 + 260, 224 + 8 + 2
        { "cabRightDec_", { 429, 234, 14, 16 } },     // mirrored: the arrows at the field's left end
        { "diToneRight_", { 579, 258, 139, 9 } },     // mirrored: the tone slider on the right
        { "cabRightPanning_", { 429, 284, 139, 9 } }, // 81 + 348
        { "limButton_", { 667, 576, 27, 18 } },
        { "tarselLogoButton_", { 10, 580, 80, 10 } },
    };
    // The name is streamed into the failure message so that a mismatch shows which child moved.
    for (const auto& c : cases)
        EXPECT_EQ (rig.windowBounds (c.name), c.expected) << c.name;
}

// Only the static table is read here; no editor is built.
TEST (EditorLayout, TheTableBindsEveryParameterOnceAndEveryChildFitsItsParent)
{
    // One counter per parameter index: after the loop, 0 means no control drives the parameter and
    // 2 means two controls do.
    std::vector<int> controlsOf (numParameters, 0);
    std::set<std::string> names;
    for (const auto& row : layout::components)
    {
        SCOPED_TRACE (row.name);
        // std::set::insert returns false in .second when the name is already present, so a
        // duplicate name fails here.
        EXPECT_TRUE (names.insert (row.name).second) << "a second child of that name";
        // A microphone row drives two parameters, its parameter and its secondParameter, so it
        // counts once for each.
        if (row.bound == layout::Bound::parameter || row.bound == layout::Bound::microphone)
            ++controlsOf[static_cast<size_t> (row.parameter)];
        if (row.bound == layout::Bound::microphone)
            ++controlsOf[static_cast<size_t> (row.secondParameter)];
        // Kick buttons and the preset and IR menus act without a bound parameter, so they count as
        // controls too. A row needs a tooltip exactly when it acts.
        const bool acts = row.bound != layout::Bound::nothing || row.kind == layout::Kind::kick
                       || row.kind == layout::Kind::presetMenu || row.kind == layout::Kind::irMenu;
        EXPECT_EQ (std::string (row.tooltip).empty(), ! acts) << "every control says what it does; decorations say nothing";
        // Rows with no double-click value carry the sentinel. Any other value must be a normalised
        // position from 0 to 1.
        if (row.doubleClickValue != layout::noDoubleClickValue)
        {
            EXPECT_GE (row.doubleClickValue, 0.0);
            EXPECT_LE (row.doubleClickValue, 1.0);
        }
        if (row.kind == layout::Kind::microphone)
            continue;
        const auto& b = row.bounds;
        // Window rows must fit inside 800 x 600. Nested rows are checked only against their
        // parent's width and height, so their x and y are measured from the parent's own origin.
        const auto parent = row.parent == layout::Id::window ? layout::Bounds { 0, 0, 800, 600 } : layout::component (row.parent).bounds;
        EXPECT_TRUE (b.x >= 0 && b.y >= 0 && b.x + b.width <= parent.width && b.y + b.height <= parent.height)
            << "lies outside its parent";
    }
    // Every parameter must be driven by exactly one control.
    for (int index = 0; index < numParameters; ++index)
        EXPECT_EQ (controlsOf[static_cast<size_t> (index)], 1) << parameterTable()[static_cast<size_t> (index)].id;
}

//==============================================================================
// Pictures: a control shows the frame of its own strip for its value, taken pixel for pixel.

/** How many pixels of a drawn area differ from a frame of a strip by more than a rounding
    step; -1 when the sizes differ or too few of the frame's pixels are opaque to tell. */
int differingPixels (const juce::Image& drawn, juce::Rectangle<int> area, const juce::Image& strip, int frame, int frames)
{
    // The strip holds its frames stacked vertically, so one frame is the strip's height divided by
    // the frame count, in integer division.
    const int frameHeight = strip.getHeight() / frames;
    // The area must match one frame exactly. Otherwise no pixel-by-pixel comparison is possible.
    if (area.getWidth() != strip.getWidth() || area.getHeight() != frameHeight)
        return -1;
    int differing = 0, compared = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto a = drawn.getPixelAt (area.getX() + x, area.getY() + y);
            const auto b = strip.getPixelAt (x, frame * frameHeight + y);
            if (b.getAlpha() < 255)
                continue; // an edge blended over the background
            // Only fully opaque strip pixels are counted as compared.
            ++compared;
            // A pixel counts as differing when any colour channel is off by more than 2, which
            // allows for rounding in the drawing.
            if (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
                || std::abs (a.getBlue() - b.getBlue()) > 2)
                ++differing;
        }
    // At least one pixel in twenty must be compared. For a 34 x 34 area that is 1156 / 20, rounded
    // up to 58 opaque pixels; with fewer, the result is -1.
    return compared * 20 >= area.getWidth() * area.getHeight() ? differing : -1;
}

// Every film-strip slider is drawn at one value and compared with the frame of its strip for that
// value.
TEST (EditorLayout, EachControlDrawsItsOwnOrItsSharedPicture)
{
    EditorRig rig;
    rig.open();

    int knobs = 0;
    std::map<Picture, int> users;
    for (const auto& row : layout::components)
    {
        // Only knobs, faders and the two mid-frequency knobs draw from film strips; all other rows
        // are skipped.
        if (row.kind != layout::Kind::knob && row.kind != layout::Kind::fader && row.kind != layout::Kind::midLowFreqKnob
            && row.kind != layout::Kind::midHighFreqKnob)
            continue;
        ++knobs;
        // Counts how many rows draw each picture, to check the sharing rule after the loop.
        ++users[row.picture];
        auto& knob = rig.child<juce::Slider> (row.name);
        // dontSendNotification moves the knob without calling its listeners, so only the drawing
        // changes.
        knob.setValue (0.7, juce::dontSendNotification);
        const auto strip = pictures::loadPicture (row.picture);
        const int frames = row.frames();
        // Snapshots the knob alone, with its children, at scale 1. The image is therefore exactly
        // the knob's size, as differingPixels requires.
        const auto drawn = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (differingPixels (drawn, drawn.getBounds(), strip, FilmStrip::frameFor (0.7, frames), frames), 0) << row.name;
        // A second comparison, against the frame for 0.1, must find differences. Without it, a
        // strip whose frames were all alike would pass the first check trivially.
        EXPECT_GT (differingPixels (drawn, drawn.getBounds(), strip, FilmStrip::frameFor (0.1, frames), frames), 0)
            << row.name << ": the frames of the strip should differ";
    }
    EXPECT_EQ (knobs, 23); // 6 small, 10 amplifier knobs, 7 equaliser faders
    // the three small knobs share one picture, the three gate knobs another, the rest have their own
    for (const auto& [picture, count] : users)
        EXPECT_EQ (count, picture == Picture::smallKnob || picture == Picture::gateKnob ? 3 : 1) << pictures::pictureFormat (picture).name;
}

//==============================================================================
// What shows at opening depends on the cabinet settings; the rest of the hidden
// children stay hidden until their row is asked for.
TEST (EditorLayout, HiddenChildrenShowOnlyForTheirCabinetSettings)
{
    // The cabinet parameters are set before open() so that the visibility at opening comes from
    // them.
    EditorRig rig;
    rig.processor.setParameter (cabTypeA, 0.0f);       // left: direct input
    rig.processor.setParameter (cabTypeB, 1.0f / 3.0f); // right: a cabinet...
    rig.processor.setParameter (cabOnB, 0.0f);          // ...switched off
    rig.processor.setParameter (cabIrType, 0.0f);       // mono
    rig.open();

    struct Case { const char* name; bool visible; };
    const Case cases[] {
        { "micTypeLeftBG_", false }, { "cabLeftPointer_", false }, { "micLeftPointer_", false },
        { "micAngleLeftSwitch_", false }, { "micLeft_", false }, { "diSliderLeftBG_", true },
        { "micTypeRightBG_", true }, { "cabRightPointer_", true }, { "micRightPointer_", true },
        { "micAngleRightSwitch_", true }, { "micRight_", false }, { "diSliderRightBG_", false },
        { "cabMicMonoSliderBG_", true }, { "cabMicStereoSliderBG_", false },
        { "cabTypeLeftBG_", true }, { "cabMicName_", true },
    };
    // Each child's visibility at opening must match its case.
    for (const auto& c : cases)
        EXPECT_EQ (rig.child (c.name).isVisible(), c.visible) << c.name;
}

TEST (EditorLayout, PresetStepButtonsLieOnTheRightEndOfThePresetMenu)
{
    EditorRig rig;
    rig.open();
    // The preset menu and its step buttons must all be children of this strip.
    auto& strip = rig.child ("inContainer_");
    auto& menu = rig.child<TarselHalvorinPresetMenu> ("presetMenu_");
    EXPECT_EQ (menu.getParentComponent(), &strip);
    EXPECT_EQ (rig.windowBounds ("presetMenu_"), juce::Rectangle<int> (185, 6, 197, 19));
    for (const char* name : { "presetDecButton_", "presetIncButton_" })
    {
        auto& button = rig.child (name);
        // A child with a higher index paints later, so the buttons are drawn over the menu.
        // getIndexOfChildComponent returns -1 for a child of another parent, so this also fails if
        // a button is not in the strip.
        EXPECT_GT (strip.getIndexOfChildComponent (&button), strip.getIndexOfChildComponent (&menu)) << name;
        // Both rectangles are in the strip's coordinates, which the index check above makes the
        // shared parent.
        EXPECT_TRUE (menu.getBounds().contains (button.getBounds())) << name;
    }
    EXPECT_EQ (rig.windowBounds ("irMenu_"), juce::Rectangle<int> (194, 575, 412, 20));
    // The IR menu is read through juce::Label for its justification and font.
    EXPECT_EQ (rig.child<juce::Label> ("irMenu_").getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (rig.child<juce::Label> ("irMenu_").getFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (menu.getFont().getHeight(), 13.0f);
}

TEST (EditorLayout, OutputStripLiesAboveTheMicrophonesAndTheMenusAreSetUp)
{
    EditorRig rig;
    rig.open();
    auto& content = rig.editor->getContent();
    // Children with a higher index paint over those with a lower one. The output strip must paint
    // over both microphones where they overlap.
    const int outputIndex = content.getIndexOfChildComponent (&rig.child ("outputContainer_"));
    EXPECT_GT (outputIndex, content.getIndexOfChildComponent (&rig.child ("micLeft_")));
    EXPECT_GT (outputIndex, content.getIndexOfChildComponent (&rig.child ("micRight_")));

    auto& channel = rig.child<ComboBoxCustom> ("inChannelMenu_");
    // Item indices are zero-based, so index 3 is the last of the four items.
    EXPECT_EQ (channel.getNumItems(), 4);
    EXPECT_EQ (channel.getItemText (3), "Stereo");
    EXPECT_EQ (rig.child<ComboBoxCustom> ("cabTypeRight_").getItemText (3), "Classic USA (8x 10)");
    EXPECT_EQ (rig.child<ComboBoxCustom> ("micTypeLeft_").getItemText (4), "Condenser 990");
    EXPECT_FALSE (channel.isTextEditable());
    EXPECT_EQ (channel.findColour (ComboBoxCustom::textColourId), juce::Colours::white);
    EXPECT_EQ (rig.child<juce::Button> ("autoResamplerButton_").getTooltip(), "IR Auto Resample");
    // Double-clicking a knob returns it to the normalised value given here.
    EXPECT_DOUBLE_EQ (rig.child<juce::Slider> ("ampGainKnob_").getDoubleClickReturnValue(), 0.4);
    EXPECT_DOUBLE_EQ (rig.child<juce::Slider> ("dryWetKnob_").getDoubleClickReturnValue(), 1.0);
}

// A menu's text is drawn over a small painted field: an item wider than its box would be
// cut off or run over the neighbouring legend ("Input L" in the 52-pixel channel field).
TEST (EditorLayout, EveryMenuItemFitsItsField)
{
    EditorRig rig;
    rig.open();
    // All five menus are drawn in narrow painted fields.
    for (const char* name : { "inChannelMenu_", "cabTypeLeft_", "cabTypeRight_", "micTypeLeft_", "micTypeRight_" })
    {
        auto& menu = rig.child<ComboBoxCustom> (name);
        const auto font = menu.getFont();
        // The font must fit the box's height, as well as each item fitting its width.
        EXPECT_LE (font.getHeight(), static_cast<float> (menu.getHeight())) << name;
        for (int index = 0; index < menu.getNumItems(); ++index)
            EXPECT_LE (font.getStringWidthFloat (menu.getItemText (index)), static_cast<float> (menu.getWidth() - 2)) // the label's 1-pixel border
                << name << " \"" << menu.getItemText (index) << "\"";
    }
}

TEST (EditorLayout, DialogsLieHiddenAboveEverythingAndTheLogoOpensTheAboutBox)
{
    EditorRig rig;
    rig.open();
    auto& content = rig.editor->getContent();
    // The output strip's index is the reference: each dialog must paint above it.
    const int outputIndex = content.getIndexOfChildComponent (&rig.child ("outputContainer_"));

    struct Case { const char* name; juce::Rectangle<int> bounds; };
    const Case cases[] { { "aboutBox_", { 170, 34, 460, 532 } }, { "savePresetBrowser_", { 79, 53, 640, 480 } },
                         { "overwritePresetComponent_", { 157, 130, 486, 200 } }, { "alert_", { 157, 130, 486, 200 } },
                         { "irBrowser_", { 79, 53, 640, 480 } } };
    for (const auto& c : cases)
    {
        auto& dialog = rig.child<TarselModalPanel> (c.name);
        EXPECT_FALSE (dialog.isVisible()) << c.name;
        // Each dialog must report false from getSuspendParent.
        EXPECT_FALSE (dialog.getSuspendParent()) << c.name;
        EXPECT_EQ (rig.windowBounds (c.name), c.bounds) << c.name;
        // A larger index than the output strip puts the dialog above the microphones as well, as
        // the test above shows.
        EXPECT_GT (content.getIndexOfChildComponent (&dialog), outputIndex) << c.name;
    }

    // A press on the logo button must make the about box visible.
    rig.press ("tarselLogoButton_");
    auto& about = rig.child<TarselSplashScreen> ("aboutBox_");
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getVersionText(), "1.0.8 (64bit)");
    // close() must hide the box again.
    about.close();
    EXPECT_FALSE (about.isVisible());
}

TEST (EditorLayout, ThePowerLampIsLitWhileThePlugInRunsAndDarkWhileBypassed)
{
    // lit red pixels of the top-right power button as drawn in the window
    const auto litPixels = [] (float bypassValue)
    {
        // Each call builds its own rig and editor, so the two measurements share no state.
        EditorRig rig;
        rig.processor.setParameter (bypass, bypassValue);
        auto& editor = rig.open();
        // One timer tick lets the editor draw the lamp from the bypass parameter, which was set
        // before opening.
        editor.timerCallback();
        // Only the switch's window area is captured.
        const auto shown = editor.createComponentSnapshot (rig.windowBounds ("bypassSwitch_"), true, 1.0f);
        int lit = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto p = shown.getPixelAt (x, y);
                // A pixel counts as lit red when red is above 150 and beats green and blue by more
                // than 60. For example, (200, 100, 100) counts, while (200, 150, 100) does not,
                // because 200 is not above 210.
                lit += p.getRed() > 150 && p.getRed() > p.getGreen() + 60 && p.getRed() > p.getBlue() + 60 ? 1 : 0;
            }
        return lit;
    };
    // "bypass" on (1) means the chain processes
    EXPECT_GT (litPixels (1.0f), 20) << "running: the lamp glows";
    EXPECT_EQ (litPixels (0.0f), 0) << "bypassed: no red at all";
}

/** The cabinet picture as the window should show it in a window area, mirrored or not. */
juce::Image expectedCabinet (Picture picture, bool mirrored, juce::Rectangle<int> windowArea)
{
    // The scale-1 picture is loaded once and read pixel by pixel.
    const auto whole = pictures::loadPicture (picture, 1);
    // The image starts cleared, which allows the areas that the loop below does not reach.
    juce::Image expected (juce::Image::ARGB, windowArea.getWidth(), windowArea.getHeight(), true);
    for (int y = 0; y < windowArea.getHeight(); ++y)
        for (int x = 0; x < windowArea.getWidth(); ++x)
        {
            const int wx = windowArea.getX() + x;
            // The picture's rows start at cabinetTop in the window, so window y is shifted up by
            // that amount. A mirrored picture is read from its right end; for a picture 800 pixels
            // wide, window x 378 reads column 421.
            expected.setPixelAt (x, y, whole.getPixelAt (mirrored ? whole.getWidth() - 1 - wx : wx, windowArea.getY() + y - pictures::cabinetTop));
        }
    return expected;
}

TEST (EditorLayout, TheCabinetOnScreenIsChannelAsCabinetOrBsWhileAIsOff)
{
    // between the two microphone controls (they end at x 375 and start at x 425), below the strip
    const juce::Rectangle<int> gap { 378, 332, 44, 230 };
    // onA and onB switch the cabinets; itemA and itemB are 1-based items of the four-item cabinet
    // menus. The cases show that while A is on, A's picture is shown whatever B is set to.
    struct Case { float onA; int itemA; float onB; int itemB; Picture shown; bool mirrored; };
    const Case cases[] {
        { 1.0f, 1, 1.0f, 4, Picture::cabinetDI, false },
        { 1.0f, 2, 1.0f, 1, Picture::cabinet1x12, false },
        { 1.0f, 3, 0.0f, 2, Picture::cabinet4x10, false },
        { 1.0f, 4, 1.0f, 3, Picture::cabinet8x10, false },
        { 0.0f, 1, 1.0f, 3, Picture::cabinet4x10, false }, // A off: B's
        { 0.0f, 4, 1.0f, 2, Picture::cabinet1x12, true },  // B's one speaker under B's microphone
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        rig.processor.setParameter (cabOnA, c.onA);
        // MenuEdit::valueFor turns a menu item into the parameter value that selects it.
        rig.processor.setParameter (cabTypeA, MenuEdit::valueFor (c.itemA, 4));
        rig.processor.setParameter (cabOnB, c.onB);
        rig.processor.setParameter (cabTypeB, MenuEdit::valueFor (c.itemB, 4));
        auto& editor = rig.open();
        // One timer tick carries the parameter values to the shown picture.
        editor.timerCallback();
        EXPECT_EQ (editor.getShownCabinet(), c.shown) << c.itemA << " " << c.itemB;
        EXPECT_EQ (editor.isCabinetMirrored(), c.mirrored) << c.itemA << " " << c.itemB;
        const auto shown = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        // The expected image is passed as a strip with a single frame, so frame 0 is the whole
        // image.
        EXPECT_EQ (differingPixels (shown, gap, expectedCabinet (c.shown, c.mirrored, gap), 0, 1), 0) << c.itemA << " " << c.itemB;
    }

    // the four pictures really differ where the microphones stand
    for (auto a : { Picture::cabinetDI, Picture::cabinet1x12, Picture::cabinet4x10 })
        for (auto b : { Picture::cabinet1x12, Picture::cabinet4x10, Picture::cabinet8x10 })
        {
            // The test a < b skips pairing a picture with itself and checks each remaining pair in
            // one order only.
            if (a < b)
            {
                // The pictures must differ in more than a quarter of an 800 x 240 band, that is
                // 48000 pixels.
                EXPECT_GT (differingPixels (expectedCabinet (a, false, { 0, 330, 800, 240 }), { 0, 0, 800, 240 },
                                            expectedCabinet (b, false, { 0, 330, 800, 240 }), 0, 1), 800 * 240 / 4);
            }
        }

    // a change of cabinet reaches the picture with the processor's request
    EditorRig rig;
    rig.processor.setParameter (cabOnA, 1.0f);
    rig.processor.setParameter (cabTypeA, MenuEdit::valueFor (3, 4));
    auto& editor = rig.open();
    editor.timerCallback();
    ASSERT_EQ (editor.getShownCabinet(), Picture::cabinet4x10);
    rig.processor.setParameter (cabTypeA, MenuEdit::valueFor (1, 4));
    editor.timerCallback();
    EXPECT_EQ (editor.getShownCabinet(), Picture::cabinetDI);
}

TEST (EditorLayout, HidingTheCabinetStripHidesItsLegendsToo)
{
    EditorRig rig;
    // The cabinet view is opened before open(), so the legends are drawn at the first tick.
    rig.processor.setCabinetViewOpen (true);
    auto& editor = rig.open();
    editor.timerCallback();
    // the left "CAB" row name and the "MIC A" heading, in window coordinates
    const juce::Rectangle<int> legends[] { { 18, 232, 36, 20 }, { 84, 306, 60, 16 } };
    const auto cabinet = editor.getShownCabinet();

    const auto open = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // With the strip open, each legend area must differ from the bare cabinet picture by more than
    // 20 pixels, which means text was drawn over it.
    for (const auto& area : legends)
        EXPECT_GT (differingPixels (open, area, expectedCabinet (cabinet, false, area), 0, 1), 20) << "shown: " << area.toString();

    // The switch closes the view, which must hide the cabinet container.
    rig.press ("cabViewSwitch_");
    ASSERT_FALSE (rig.child ("cabContainer_").isVisible());
    const auto closed = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    for (const auto& area : legends)
        EXPECT_EQ (differingPixels (closed, area, expectedCabinet (cabinet, false, area), 0, 1), 0) << "hidden: " << area.toString();
}

//==============================================================================
// Microphone places: every control reaches the bottom edge; angled ones reach 15 pixels
// past the side edge; the straight right one ends at the right edge.
TEST (EditorLayout, MicrophoneGeometryKeepsToTheWindowEdges)
{
    // Microphone types are numbered from 1 up to and including numMicrophoneTypes.
    for (int type = 1; type <= pictures::numMicrophoneTypes; ++type)
    {
        const auto straight = HalvorinBassAmpAudioProcessorEditor::micGeometry (type, false);
        const auto angled = HalvorinBassAmpAudioProcessorEditor::micGeometry (type, true);
        // Checks the edges for straight and angled geometry of each type: bottom at 600, right end
        // at 800 or 815, left start at 0 or -15.
        EXPECT_EQ (straight.y + straight.height, 600) << type;
        EXPECT_EQ (straight.rightX + straight.width, 800) << type;
        EXPECT_EQ (angled.rightX + angled.width, 815) << type;
        EXPECT_EQ (straight.leftX, 0) << type;
        EXPECT_EQ (angled.leftX, -15) << type;
    }
    // Spot checks of single values for particular types.
    EXPECT_EQ (HalvorinBassAmpAudioProcessorEditor::micGeometry (5, false).leftOffset, 20);
    EXPECT_EQ (HalvorinBassAmpAudioProcessorEditor::micGeometry (2, true).rightX, 430);
    EXPECT_EQ (HalvorinBassAmpAudioProcessorEditor::micGeometry (1, false).y, 362);
}

//==============================================================================
// Scaling: every position stays in 800 x 600 design coordinates inside one scaled component.
std::vector<std::pair<juce::String, juce::Rectangle<int>>> allChildWindowBounds (HalvorinBassAmpAudioProcessorEditor& editor)
{
    // Collects the window rectangle of each child whose name ends in "_" or "Knob". getLocalArea
    // maps the child's own bounds into editor coordinates.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> result;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (child->getName().endsWith ("_") || child->getName().endsWith ("Knob"))
                result.emplace_back (child->getName(), editor.getLocalArea (child, child->getLocalBounds()));
            // Recursion walks into every child, named or not, so nested controls are reached. The
            // depth-first order repeats between calls, which lets two lists be compared by index.
            walk (*child);
        }
    };
    walk (editor.getContent());
    return result;
}

TEST (EditorScaling, AtTwiceTheSizeEveryChildLiesAtTwiceItsPlace)
{
    EditorRig rig;
    auto& editor = rig.open();
    const auto atOne = allChildWindowBounds (editor);
    // More than 90 entries means the walk reached the table's children.
    ASSERT_GT (atOne.size(), 90u);

    // Scale 2 doubles the design size, to 1600 x 1200.
    editor.setScale (2.0);
    EXPECT_EQ (editor.getWidth(), 1600);
    EXPECT_EQ (editor.getHeight(), 1200);
    const auto atTwo = allChildWindowBounds (editor);
    ASSERT_EQ (atTwo.size(), atOne.size());
    for (size_t i = 0; i < atOne.size(); ++i)
    {
        const auto& [name, bounds] = atOne[i];
        // The expected rectangle is the scale-1 rectangle doubled and rounded. For example, (120,
        // 113, 34, 34) becomes (240, 226, 68, 68).
        EXPECT_EQ (atTwo[i].second, (bounds.toFloat() * 2.0f).toNearestInt()) << name;
    }
    // The scale is kept in the processor as a whole percentage.
    EXPECT_EQ (rig.processor.getEditorScalePercent(), 200);
}

TEST (EditorScaling, AboveFullSizeTheDoubleSizePicturesAreDrawn)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& knob = rig.child<juce::Slider> ("ampGainKnob_");
    knob.setValue (0.5, juce::dontSendNotification);
    const int frames = pictures::pictureFormat (Picture::ampGainKnob).frames;
    const int frame = FilmStrip::frameFor (0.5, frames);

    // Snapshot scale 1.0 gives one image pixel per editor pixel, so the image is as large as the
    // editor's current size.
    const auto single = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // At scale 1 the gain knob's area must show the knob's frame from the single-size strip.
    EXPECT_EQ (differingPixels (single, { 120, 113, 34, 34 }, pictures::loadPicture (Picture::ampGainKnob, 1), frame, frames), 0);

    editor.setScale (2.0);
    const auto doubled = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_EQ (doubled.getWidth(), 1600);
    const auto sharp = pictures::loadPicture (Picture::ampGainKnob, 2);
    ASSERT_EQ (sharp.getWidth(), 68);
    // At scale 2 the doubled area must show the same frame taken from the double-size strip, not a
    // stretched single-size one.
    EXPECT_EQ (differingPixels (doubled, { 240, 226, 68, 68 }, sharp, frame, frames), 0);
    // the right microphone: its frame of the 2x strip, above the output strip
    auto& mic = rig.child<TarselMicSlider> ("micRight_");
    const auto micStrip = pictures::loadPicture (pictures::micPicture (rig.child<ComboBoxCustom> ("micTypeRight_").getSelectedId(), false, false), 2);
    ASSERT_TRUE (micStrip.isValid());
    // The strip's height is divided evenly among the slider's frameCount frames.
    const int micFrameHeight = micStrip.getHeight() / TarselMicSlider::frameCount;
    // The microphone draws its frame offset by getDrawingX inside its own bounds. Doubling that
    // design position gives its place in the 1600-wide snapshot.
    const juce::Rectangle<int> drawn { 2 * (mic.getX() + mic.getDrawingX()), 2 * mic.getY(), micStrip.getWidth(), micFrameHeight };
    // The output strip paints over the microphone, so only rows above y 1140 (570 at design size)
    // are compared.
    const auto shown = drawn.getIntersection ({ 0, 0, 1600, 1140 });
    ASSERT_GT (shown.getHeight(), 200);
    // The x offset accounts for any part of the frame that lies left of the window. The row offset
    // selects the current frame of the strip.
    const auto expected = micStrip.getClippedImage ({ shown.getX() - drawn.getX(), mic.getCurrentFrame() * micFrameHeight,
                                                     shown.getWidth(), shown.getHeight() });
    EXPECT_EQ (differingPixels (doubled, shown, expected, 0, 1), 0);

    // the background too, between the amplifier and the cabinet where no control lies
    const juce::Rectangle<int> gap { 800, 330, 100, 40 };
    // In the doubled window, x 800 and y 330 correspond to design position 400, 165.
    const auto background = pictures::loadPicture (Picture::background, 2).getClippedImage (gap);
    EXPECT_EQ (differingPixels (doubled, gap, background, 0, 1), 0);
}

TEST (EditorScaling, TheCornerSnapsToTheOfferedSizesWithinTheRange)
{
    // checkBounds is called as if the bottom-right corner were dragged: top and left stay fixed
    // while bottom and right stretch.
    editorscale::ScaleConstrainer constrainer;
    struct Case { int askedWidth; int width; };
    // Widths snap to the nearest offered size: 600, 800, 1000, 1200 or 1600. For example, 880 is
    // 80 from 800 but 120 from 1000, so it snaps to 800; 920 snaps to 1000, and 1450 snaps to
    // 1600, since 1600 is 150 away and 1200 is 250. Sizes outside the range go to 600 or 1600.
    const Case cases[] { { 800, 800 }, { 880, 800 }, { 920, 1000 }, { 1150, 1200 }, { 1450, 1600 },
                         { 3000, 1600 }, { 300, 600 }, { 640, 600 } };
    for (const auto& c : cases)
    {
        // The asked height keeps the 4:3 ratio of the asked width.
        juce::Rectangle<int> bounds { 10, 20, c.askedWidth, c.askedWidth * 3 / 4 };
        constrainer.checkBounds (bounds, { 10, 20, 800, 600 }, { 0, 0, 4000, 4000 }, false, false, true, true);
        EXPECT_EQ (bounds, juce::Rectangle<int> (10, 20, c.width, c.width * 3 / 4)) << c.askedWidth;
    }
    // A percentage of zero or less becomes 100. Other values are clamped to the range 75 to 200,
    // and values within it are kept unchanged.
    EXPECT_EQ (editorscale::limitPercent (0), 100);
    EXPECT_EQ (editorscale::limitPercent (-5), 100);
    EXPECT_EQ (editorscale::limitPercent (20), 75);
    EXPECT_EQ (editorscale::limitPercent (900), 200);
    EXPECT_EQ (editorscale::limitPercent (114), 114);
}

TEST (EditorScaling, AHostSizeBetweenTheStepsIsDrawnAtThatScale)
{
    EditorRig rig;
    auto& editor = rig.open();
    EXPECT_TRUE (editor.isResizable());
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 800.0 / 600.0);
    // 880 x 660 keeps the 4:3 ratio but is not an offered step. It is kept as scale 1.1 rather
    // than snapped.
    editor.setSize (880, 660); // what a host hands over, unsnapped
    EXPECT_DOUBLE_EQ (editor.getScale(), 1.1);
    // The gain knob at (120, 113, 34, 34) scales to (132, 124.3, 37.4, 37.4). The smallest integer
    // rectangle that contains it is (132, 124, 38, 38).
    EXPECT_EQ (rig.windowBounds ("ampGainKnob_"), (juce::Rectangle<float> (120, 113, 34, 34) * 1.1f).getSmallestIntegerContainer());
    EXPECT_EQ (rig.processor.getEditorScalePercent(), 110);
}

TEST (EditorScaling, TheLargestSizeOfferedIsTheLargestThatFitsTheScreen)
{
    struct Case { juce::Rectangle<int> usable; juce::BorderSize<int> frame; int percent; };
    // BorderSize is ordered top, left, bottom, right. In the second case the height left is 1170 -
    // 68 = 1102, and 1102 / 600 gives 183 %. The width allows 1912 / 800, about 239 %, so the
    // smaller result wins.
    const Case cases[] {
        { { 0, 0, 2560, 1440 }, {}, 200 },                 // room to spare: the range's top
        { { 0, 0, 1920, 1170 }, { 64, 4, 4, 4 }, 183 },    // 1920 x 1200 less a panel, an application's bars
        { { 0, 30, 1920, 1170 }, { 0, 0, 0, 0 }, 195 },    // the height decides: 1170 / 600
        { { 0, 0, 1600, 1200 }, {}, 200 },                 // exactly 200 %
        { { 0, 0, 1599, 1200 }, {}, 199 },                 // a pixel short: rounded down, never up
        { { 0, 0, 1366, 728 }, { 30, 0, 0, 0 }, 116 },     // a small laptop
        { { 0, 0, 560, 420 }, {}, 75 },                    // too small even for 75 %: 75 % all the same
    };
    // The laptop case leaves 698 pixels of height, which gives 116 %. Any result below 75 is
    // raised to 75.
    for (const auto& c : cases)
        EXPECT_EQ (editorscale::largestFittingPercent (c.usable, c.frame), c.percent) << c.usable.toString();

    // The fixed steps below the largest fitting percentage are kept, and that percentage takes the
    // place of 200. So for 110 the 125 step is dropped.
    EXPECT_EQ (editorscale::offeredPercents (183), (std::vector<int> { 75, 100, 125, 150, 183 }));
    EXPECT_EQ (editorscale::offeredPercents (200), (std::vector<int> { 75, 100, 125, 150, 200 }));
    EXPECT_EQ (editorscale::offeredPercents (110), (std::vector<int> { 75, 100, 110 }));

    // the corner offers the largest that fits in place of 200 %
    editorscale::ScaleConstrainer constrainer;
    // With 183 % as the top, the largest width is 800 * 183 / 100 = 1464. An asked width of 1400
    // snaps up to 1464, which is 64 away rather than 200; 1300 snaps to 1200, which is 100 away
    // rather than 164.
    constrainer.setLargestPercent (183);
    for (const auto& [asked, width] : { std::pair<int, int> { 3000, 1464 }, { 1600, 1464 }, { 1400, 1464 }, { 1300, 1200 } })
    {
        juce::Rectangle<int> bounds { 0, 0, asked, asked * 3 / 4 };
        constrainer.checkBounds (bounds, { 0, 0, 800, 600 }, { 0, 0, 4000, 4000 }, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), width) << asked;
    }
}

TEST (EditorScaling, ARememberedSizeTooLargeForTheScreenOpensAtTheLargestThatFits)
{
    // The test needs a real display, so without DISPLAY it is skipped rather than failed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (screen, nullptr);
    ASSERT_GE (screen->userArea.getHeight(), 1200) << "the test needs a screen with room for 200 %";

    // a window whose own bars take all but 1100 pixels of the screen's height, as an
    // application's menu and option bars would on a smaller screen
    const int bars = screen->userArea.getHeight() - 1100;
    const int expected = editorscale::largestFittingPercent (screen->userArea, { bars, 0, 0, 0 });
    ASSERT_LT (expected, 200);

    EditorRig rig;
    rig.processor.setEditorScalePercent (200);
    auto& editor = rig.open();
    // Before the editor is on screen, it opens at the remembered 200 %.
    EXPECT_EQ (editor.getWidth(), 1600) << "off screen, the remembered size";

    // like the application's window, it follows the editor's size
    struct Window final : juce::Component
    {
        int bars = 0;
        // Like a host window, it resizes itself to the editor's size plus the bars on top.
        void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight() + bars); }
    } window;
    window.bars = bars;
    window.setTopLeftPosition (screen->userArea.getPosition());
    window.addAndMakeVisible (editor);
    editor.setTopLeftPosition (0, bars);
    EXPECT_EQ (window.getHeight(), 1200 + bars);
    window.addToDesktop (0);
    window.setVisible (true);
    // Runs the message loop for up to 30 ms, so that messages posted once the window is on the
    // desktop are handled before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    // On screen, the editor must have shrunk to the largest percentage that fits the space below
    // the bars.
    EXPECT_EQ (editor.getWidth(), editorscale::designWidth * expected / 100);
    EXPECT_EQ (editor.getHeight(), editorscale::designHeight * expected / 100);
    ASSERT_NE (editor.getConstrainer(), nullptr);
    EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), editorscale::designWidth * expected / 100);
    // A later request for 200 % must still be clamped by the screen.
    editor.setScale (2.0); // asked for again: still no larger than the screen allows
    EXPECT_EQ (editor.getWidth(), editorscale::designWidth * expected / 100);
    // The stored percentage follows the width actually shown, rounded to a whole percent.
    EXPECT_EQ (rig.processor.getEditorScalePercent(), juce::roundToInt (100.0 * editor.getWidth() / editorscale::designWidth));

    // Detaches the editor from the local window and takes the window off the desktop before the
    // window goes out of scope.
    window.removeChildComponent (&editor);
    window.removeFromDesktop();
}

juce::MemoryBlock stateOf (HalvorinBassAmpAudioProcessor& processor)
{
    // Collects the processor's saved state into a fresh memory block.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

TEST (EditorScaling, TheScaleTravelsWithTheHostStateAndDefaultsToFullSize)
{
    juce::MemoryBlock saved;
    {
        EditorRig rig;
        // The first rig is destroyed at the end of this block, so only the saved block carries the
        // scale forward.
        rig.open().setScale (1.5);
        saved = stateOf (rig.processor);
    }
    {
        EditorRig rig;
        // State restored before open() makes the editor open at 150 %, which is 1200 x 900.
        rig.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_EQ (rig.processor.getEditorScalePercent(), 150);
        EXPECT_EQ (rig.open().getWidth(), 1200);
        EXPECT_EQ (rig.editor->getHeight(), 900);
    }

    // an older writer's state has no such attribute: full size, whatever was shown before
    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (document, nullptr);
    // The attribute must be present, so that removing it really produces a state without it.
    ASSERT_TRUE (document->hasAttribute ("editorScale"));
    document->removeAttribute ("editorScale");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*document, older);

    EditorRig rig;
    // Setting 200 first shows that the restore resets the scale to 100 rather than keeping the
    // previous value.
    rig.processor.setEditorScalePercent (200);
    rig.processor.setStateInformation (older.getData(), static_cast<int> (older.getSize()));
    EXPECT_EQ (rig.processor.getEditorScalePercent(), 100);
    EXPECT_EQ (rig.open().getWidth(), 800);

    // a restore while the window is open resizes it on the next tick
    rig.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // The open editor picks up the restored 150 % on its next timer tick.
    rig.editor->timerCallback();
    EXPECT_EQ (rig.editor->getWidth(), 1200);
}

} // namespace
} // namespace halvorin
