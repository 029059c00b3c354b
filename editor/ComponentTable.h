/*
 * Holds the window's layout as compile-time data. Id values are indexes into the components array,
 * and small constexpr builders in detail fill each Component from a few arguments. Rows are
 * written in Id order and every parent comes before its children, which two static_asserts check
 * at build time. component relies on row i having Id i, and windowBounds relies on each parent
 * chain ending at Id::window. Bounds are stored relative to the parent, so moving a container
 * moves everything under it.
 */
#pragma once

// Every child of the plug-in window as one row of data: its component name, class,
// parent, bounds, picture, binding, visibility at opening, double-click value and
// tooltip. The window builds itself from this table in one loop, the layout tests
// check it, and the picture generator assembles its preview of the window from it,
// so a place or a size lives here and nowhere else. Plain C++ without GUI types: the
// picture generator includes it without the plug-in.

#include "PictureSet.h"
#include "plugin/Parameters.h"

#include <array>
#include <cstddef>

namespace halvorin::layout
{

/** One row per child, in the order the window creates them (later rows lie above
    earlier ones of the same parent). */
enum class Id : int
{
    // input strip
    inContainer, inChannelMenu, inputKnob, dryWetKnob, inputMeter, fileButton, presetMenu, presetDecButton,
    // presetIncButton, like presetDecButton, lies inside presetMenu's span of x 185 to 382 in the
    // same parent (366 to 380). Being a later row, it is drawn above the menu's right end.
    presetIncButton, presetABSwitch, presetCopyButton, gateSwitch, gateThrKnob, gateAttKnob, gateDecKnob,
    // cabViewSwitch is bound to the cabinet view rather than to a parameter, so its row uses
    // Bound::cabinetView with parameter -1; highSwitch and bypassSwitch are plain parameter
    // toggles.
    cabViewSwitch, highSwitch, bypassSwitch,
    // amplifier panel
    ampGainKnob, ampCompKnob, ampContourKnob, ampLowKnob, ampMidLowKnob, ampMidHighKnob, ampHighKnob,
    // ampMidLowFreqKnob and ampMidHighFreqKnob get Kinds of their own and sit at y 53, above the
    // level knobs at y 110. ampTypeRadio is the one row built as a lever.
    ampMidLowFreqKnob, ampMidHighFreqKnob, ampVolKnob, ampTypeRadio, ampCompOnSwitch, ampLowBoostOnSwitch,
    // The seven equaliser faders are each 14 by 88 at y 62, spaced 16 or 17 pixels apart from x
    // 550 to 650, and a double-click returns each of them to 0.5.
    ampHighBoostOnSwitch, ampOnSwitch, geqLevel62Knob, geqLevel125Knob, geqLevel250Knob, geqLevel500Knob,
    // geqOnSwitch sits at y 36, above the faders that start at y 62, spanning x 600 to 635 over
    // the middle of their row.
    geqLevel1KKnob, geqLevel2KKnob, geqLevel4KKnob, geqOnSwitch,
    // cabinet strip
    cabContainer, cabMicName, cabLeftPointer, micLeftPointer, cabRightPointer, micRightPointer, cabLeftSwitch,
    // Each selector field is a still picture that parents its menu, which fills it at { 0, 0, 289,
    // 20 }, and its two arrows. Channel A's arrows sit at the field's right end (260 and 274),
    // channel B's at its left end (0 and 14), mirroring the strip.
    cabTypeLeftBG, cabTypeLeft, cabLeftDec, cabLeftInc, cabRightSwitch, cabTypeRightBG, cabTypeRight, cabRightDec,
    // micTypeLeftBG and diSliderLeftBG share x 81, y 34 in cabContainer and both start hidden, so
    // which of them appears is left to the window; the same holds for their channel B counterparts
    // at x 429.
    cabRightInc, phaseLeftSwitch, micTypeLeftBG, micTypeLeft, micLeftDec, micLeftInc, phaseRightSwitch,
    // The D.I. sliders are 139 wide with 150 between their starts, so two of them fill a 289-wide
    // field. Channel B swaps them: tone at 150 and character at 0.
    micTypeRightBG, micTypeRight, micRightDec, micRightInc, diSliderLeftBG, diToneLeft, diCharacterLeft,
    // The angle switches start hidden at y 60, the height of the mixer tracks. The mono track
    // spans x 249 to 550, centred near the strip's x 400, while the stereo track spans 81 to 718.
    diSliderRightBG, diToneRight, diCharacterRight, micAngleLeftSwitch, micAngleRightSwitch, cabMicMonoSliderBG,
    // On the stereo track the four sliders start at 0, 150, 348 and 498, so each channel's pair
    // keeps the 150 spacing of the D.I. fields. For example, 498 = 637 - 139, and 348 = 498 - 150.
    monoSlider, cabMicStereoSliderBG, cabLeftVolume, cabLeftPanning, cabRightPanning, cabRightVolume,
    // monoStereoButton is bound to cabIrType. It sits at y 80 of the 100-high strip, spanning x
    // 388 to 412 directly under cabMicName at 385 to 413.
    monoStereoButton,
    // the microphones in front of the speakers: above the cabinet, below the output strip
    micLeft, micRight,
    // output strip
    outputContainer, autoResamplerButton, irMenu, irLoadButton, irUnloadButton, irDecButton, irIncButton,
    // tunerButton spans x 613 to 627, which fits between irMenu's end at 606 and irDecButton at
    // 631, even though its Id comes last in the strip.
    limButton, clipLed, outputKnob, tarselLogoButton, tunerButton,
    // the tuner panel over the cabinet, below the dialogs
    tunerPanel, tunerMuteSwitch, tunerReferenceDown, tunerReferenceUp,
    // dialogs, above everything else
    aboutBox, savePresetBrowser, overwritePresetComponent, alert, irBrowser,
    // Equals the number of rows because the enumerators run from 0 without gaps. A new Id needs a
    // row at the same place in components: a missing row would be zero-initialised with id
    // inContainer, which rowsInIdOrder rejects.
    count,
    // As -1 it lies below every index, so top-level rows pass parentsComeFirst, and windowBounds
    // stops climbing when it reaches it. It is never a row of its own.
    window = -1 // the parent of the top-level rows: the window's 800 x 600 content
};

// Size of components and the bound of the loops in the compile-time checks.
constexpr int numComponents = static_cast<int> (Id::count);

/** What a row is built as. */
enum class Kind
{
    container,        // a plain component holding others, no picture
    picture,          // a still picture (a strip, a field, a decoration)
    knob,             // a film-strip knob turned by vertical drags
    midLowFreqKnob,   // the knob of the low-mid sweep
    midHighFreqKnob,  // the knob of the high-mid sweep
    fader,            // a film-strip knob dragged as a vertical fader (the equaliser)
    slider,           // a horizontal fader drawing only its handle over its parent's track
    lever,            // the three-position amplifier model switch
    toggle,           // a latching two-state button
    kick,             // a momentary button
    menu,             // a choice shown as text over its field
    indicator,        // a film strip showing a level (meter, lamp)
    // Its one row has no picture and Bound::nothing, so the table attaches no parameter to it; the
    // same holds for irMenu.
    presetMenu,
    irMenu,
    microphone,       // dragged across the speaker (axis) and away from it (distance)
    // Each dialog Kind from here through irBrowser has exactly one row, built by detail::still
    // with no picture and hidden at opening.
    aboutBox,
    presetBrowser,
    overwriteQuestion,
    alert,
    irBrowser,
    // Unlike the dialogs, its row carries a picture, and it is the parent of tunerMuteSwitch and
    // the two reference arrows.
    tunerPanel,       // the tuner's note, needle and frequency over its face
};

/** What a row shows and changes. */
enum class Bound
{
    nothing,         // decoration, a container, or a button whose click the window handles
    parameter,       // one host parameter
    // detail::microphone stores the axis in Component::parameter and the distance in
    // secondParameter.
    microphone,      // two host parameters: axis, then distance
    // Only presetABSwitch uses it, with parameter -1.
    activeChannel,   // the A/B channel of the current slot
    cabinetView,     // whether the cabinet strip is shown
    // inputLevel and clipIndicator rows are built as Kind::indicator with parameter -1: they show
    // a level rather than change a setting.
    inputLevel,      // the input meter
    clipIndicator,   // the clip lamp
    // Only tunerButton uses it; tunerMute is used only by tunerMuteSwitch on the tuner panel.
    tunerShown,      // whether the tuner panel is open (and the tuner listens)
    tunerMute,       // whether the output is muted while the tuner is open
};

/** The items of a menu, in item-ID order (IDs from 1). */
enum class Items { none, inputChannels, cabinets, microphones };

// Item IDs start at 1, so for inChannelMenu ID 1 is Input L and ID 4 is Stereo.
constexpr const char* inputChannelItems[] { "Input L", "Input R", "Sum L+R", "Stereo" };
// Shared by both cabinet menus, so ID 1 is D.I. on either channel.
constexpr const char* cabinetItems[] { "D.I.", "German (1 x 12)", "California (4 x 10)", "Classic USA (8x 10)" };
// the microphone items are pictures::micTypeNames, named beside their pictures

constexpr pictures::Picture noPicture = pictures::Picture::count;
// The double-click values in the table run from 0.0 to 1.0, so -1 cannot be mistaken for one of
// them.
constexpr double noDoubleClickValue = -1.0;

// Whole pixels relative to the parent; windowBounds adds up the offsets along the parent chain to
// get window coordinates.
struct Bounds
{
    int x, y, width, height;
};

// One table row. Its field order is the order of detail::row's aggregate initialiser, which
// rearranges that builder's arguments to fit.
struct Component
{
    // Must equal the row's index in components, as rowsInIdOrder checks.
    Id id;
    const char* name;          // the component's name, as tests and tools look it up
    Kind kind;
    // Id::window for top-level rows; otherwise an earlier row, as parentsComeFirst checks.
    Id parent;
    Bounds bounds;             // relative to the parent
    pictures::Picture picture; // noPicture for none
    Bound bound;
    int parameter;             // for Bound::parameter and Bound::microphone (its axis); -1 otherwise
    int secondParameter;       // the microphone's distance; -1 otherwise
    // Items::none except in the rows made by detail::menu.
    Items items;
    bool shown;                // visible at opening; hidden rows are shown by the window when their settings ask
    double doubleClickValue;   // noDoubleClickValue for none
    const char* tooltip;       // what the control does; empty for decorations and containers

    /** Frames of its picture (1 for a still picture, 0 without picture). */
    constexpr int frames() const noexcept
    {
        // noPicture is Picture::count, so it is tested first and never reaches pictureFormat.
        return picture == noPicture ? 0 : pictures::pictureFormat (picture).frames;
    }
    constexpr bool hasPicture() const noexcept { return picture != noPicture; }
};

namespace detail
{
    using P = pictures::Picture;
    using K = Kind;
    using B = Bound;
    // A short name inside detail for noDoubleClickValue.
    constexpr double none = noDoubleClickValue;

    // The full builder that every other builder calls. By default a row is shown, has no menu
    // items and no second parameter, so most rows leave the last three arguments out.
    constexpr Component row (Id id, const char* name, Kind kind, Id parent, Bounds bounds, P picture, Bound bound,
                             int parameter, double doubleClick, const char* tooltip, bool shown = true,
                             Items items = Items::none, int secondParameter = -1)
    {
        // The arguments arrive as parameter, doubleClick, tooltip, shown, items, secondParameter;
        // the braces put them back into Component's order, with secondParameter right after
        // parameter and doubleClickValue after shown.
        return { id, name, kind, parent, bounds, picture, bound, parameter, secondParameter, items, shown, doubleClick, tooltip };
    }

    // For knobs, faders and sliders: binds one parameter and takes the value a double-click
    // restores, for example 0.5 for the bass knob and 0.1 for the gate's attack.
    constexpr Component continuous (Id id, const char* name, Kind kind, Id parent, Bounds bounds, P picture, int parameter,
                              double doubleClick, const char* tooltip)
    {
        return row (id, name, kind, parent, bounds, picture, B::parameter, parameter, doubleClick, tooltip);
    }

    // For switches and the lever: binds one parameter without a double-click value and can start
    // hidden, as the microphone angle switches do.
    constexpr Component control (Id id, const char* name, Kind kind, Id parent, Bounds bounds, P picture, int parameter,
                                 const char* tooltip, bool shown = true)
    {
        return row (id, name, kind, parent, bounds, picture, B::parameter, parameter, none, tooltip, shown);
    }

    // A momentary button with no binding and parameter -1; the window handles what its click does.
    constexpr Component button (Id id, const char* name, Id parent, Bounds bounds, P picture, const char* tooltip)
    {
        return row (id, name, K::kick, parent, bounds, picture, B::nothing, -1, none, tooltip);
    }

    // A menu shows its choice as text over the field beneath it, so it gets no picture; items
    // chooses which list it shows.
    constexpr Component menu (Id id, const char* name, Id parent, Bounds bounds, int parameter, Items items, const char* tooltip)
    {
        return row (id, name, K::menu, parent, bounds, noPicture, B::parameter, parameter, none, tooltip, true, items);
    }

    // For decorations, containers and dialogs: no binding, an empty tooltip, and optionally hidden
    // at opening.
    constexpr Component still (Id id, const char* name, Kind kind, Id parent, Bounds bounds, P picture, bool shown = true)
    {
        return row (id, name, kind, parent, bounds, picture, B::nothing, -1, none, "", shown);
    }

    // Both parameters are bound through Bound::microphone. The zero bounds at the window origin
    // leave its place to the window.
    constexpr Component microphone (Id id, const char* name, int axis, int distance, const char* tooltip)
    {
        // the window places it for its type and angle
        return row (id, name, K::microphone, Id::window, { 0, 0, 0, 0 }, noPicture, B::microphone, axis, none, tooltip,
                    true, Items::none, distance);
    }
}

// Indexed by Id, so each row's position in the braces must match its Id. That order is also the
// order of creation, so a later row lies above earlier rows of the same parent.
constexpr std::array<Component, numComponents> components { {
    // input strip
    detail::still (Id::inContainer, "inContainer_", Kind::picture, Id::window, { 0, 0, 800, 30 }, detail::P::inputStrip),
    detail::menu (Id::inChannelMenu, "inChannelMenu_", Id::inContainer, { 7, 5, 52, 20 }, inChannel, Items::inputChannels,
                  "Input channel: left, right, both summed, or stereo"),
    detail::continuous (Id::inputKnob, "inputKnob_", Kind::knob, Id::inContainer, { 68, 3, 26, 26 }, detail::P::smallKnob, inputVol, 0.5,
                  "Input gain"),
    detail::continuous (Id::dryWetKnob, "dryWetKnob_", Kind::knob, Id::inContainer, { 708, 2, 26, 26 }, detail::P::smallKnob, dryWet, 1.0,
                  "Mix: the dry input against the whole rig"),
    detail::row (Id::inputMeter, "inputMeter_", Kind::indicator, Id::inContainer, { 98, 7, 46, 16 }, detail::P::inputMeter,
                 Bound::inputLevel, -1, detail::none, "Input level"),
    detail::button (Id::fileButton, "fileButton_", Id::inContainer, { 153, 6, 27, 18 }, detail::P::fileButton,
                    "File: save the preset, the user manual, the website"),
    detail::row (Id::presetMenu, "presetMenu_", Kind::presetMenu, Id::inContainer, { 185, 6, 197, 19 }, noPicture,
                 Bound::nothing, -1, detail::none, "Preset: choose one from the preset library"),
    detail::button (Id::presetDecButton, "presetDecButton_", Id::inContainer, { 352, 7, 14, 16 }, detail::P::arrowLeftSmall,
                    "Previous preset"),
    detail::button (Id::presetIncButton, "presetIncButton_", Id::inContainer, { 366, 7, 14, 16 }, detail::P::arrowRightSmall,
                    "Next preset"),
    detail::row (Id::presetABSwitch, "presetABSwitch_", Kind::toggle, Id::inContainer, { 385, 5, 46, 20 }, detail::P::abSwitch,
                 Bound::activeChannel, -1, detail::none, "A/B: switch between the two settings of this preset slot"),
    detail::button (Id::presetCopyButton, "presetCopyButton_", Id::inContainer, { 434, 5, 46, 20 }, detail::P::copyAToB,
                    "Copy the shown settings over the other channel"),
    detail::control (Id::gateSwitch, "gateSwitch_", Kind::toggle, Id::inContainer, { 496, 14, 32, 12 }, detail::P::gateSwitch,
                     gateOn, "Noise gate on or off"),
    detail::continuous (Id::gateThrKnob, "gateThrKnob_", Kind::knob, Id::inContainer, { 533, 14, 15, 15 }, detail::P::gateKnob, gateThr, 0.0,
                  "Noise gate threshold"),
    detail::continuous (Id::gateAttKnob, "gateAttKnob_", Kind::knob, Id::inContainer, { 558, 14, 15, 15 }, detail::P::gateKnob, gateAtt, 0.1,
                  "Noise gate attack"),
    detail::continuous (Id::gateDecKnob, "gateDecKnob_", Kind::knob, Id::inContainer, { 582, 14, 15, 15 }, detail::P::gateKnob, gateDec, 0.1,
                  "Noise gate decay"),
    detail::row (Id::cabViewSwitch, "cabViewSwitch_", Kind::toggle, Id::inContainer, { 612, 5, 29, 19 }, detail::P::cabViewSwitch,
                 Bound::cabinetView, -1, detail::none, "Show the cabinet and microphone controls"),
    detail::control (Id::highSwitch, "highSwitch_", Kind::toggle, Id::inContainer, { 646, 5, 29, 19 }, detail::P::highQualitySwitch,
                     hiq, "High quality: the amplifier runs at twice the sample rate"),
    detail::control (Id::bypassSwitch, "bypassSwitch_", Kind::toggle, Id::inContainer, { 769, 5, 20, 20 }, detail::P::powerSwitch,
                     bypass, "Power: the whole rig on, or the input passed through untouched"),

    // amplifier panel
    detail::continuous (Id::ampGainKnob, "ampGainKnob_", Kind::knob, Id::window, { 120, 113, 34, 34 }, detail::P::ampGainKnob, ampGain, 0.4,
                  "Preamp gain"),
    detail::continuous (Id::ampCompKnob, "ampCompKnob_", Kind::knob, Id::window, { 178, 113, 34, 34 }, detail::P::ampCompKnob, ampComp, 0.0,
                  "Compression"),
    detail::continuous (Id::ampContourKnob, "ampContourKnob_", Kind::knob, Id::window, { 236, 113, 34, 34 }, detail::P::ampContourKnob,
                  ampContour, 0.2, "Contour"),
    detail::continuous (Id::ampLowKnob, "ampLowKnob_", Kind::knob, Id::window, { 307, 110, 34, 34 }, detail::P::ampLowKnob, ampLow, 0.5,
                  "Bass"),
    detail::continuous (Id::ampMidLowKnob, "ampMidLowKnob_", Kind::knob, Id::window, { 357, 110, 34, 34 }, detail::P::ampMidLowKnob,
                  ampMidLow, 0.5, "Low-mid level"),
    detail::continuous (Id::ampMidHighKnob, "ampMidHighKnob_", Kind::knob, Id::window, { 407, 110, 34, 34 }, detail::P::ampMidHighKnob,
                  ampMidHigh, 0.5, "High-mid level"),
    detail::continuous (Id::ampHighKnob, "ampHighKnob_", Kind::knob, Id::window, { 456, 110, 34, 34 }, detail::P::ampHighKnob, ampHigh, 0.5,
                  "Treble"),
    detail::continuous (Id::ampMidLowFreqKnob, "ampMidLowFreqKnob_", Kind::midLowFreqKnob, Id::window, { 352, 53, 34, 34 },
                  detail::P::ampMidLowFreqKnob, ampMidLowFreq, 0.5, "Low-mid frequency"),
    detail::continuous (Id::ampMidHighFreqKnob, "ampMidHighFreqKnob_", Kind::midHighFreqKnob, Id::window, { 411, 53, 34, 34 },
                  detail::P::ampMidHighFreqKnob, ampMidHighFreq, 0.5, "High-mid frequency"),
    detail::continuous (Id::ampVolKnob, "ampVolKnob_", Kind::knob, Id::window, { 692, 113, 34, 34 }, detail::P::ampVolKnob, ampVol, 0.5,
                  "Amplifier volume"),
    detail::control (Id::ampTypeRadio, "ampTypeRadio_", Kind::lever, Id::window, { 62, 101, 29, 56 }, detail::P::ampTypeSwitch,
                     ampType, "Amplifier model: Valve, Fet or Drive"),
    detail::control (Id::ampCompOnSwitch, "ampCompOnSwitch_", Kind::toggle, Id::window, { 185, 60, 23, 33 }, detail::P::compSwitch,
                     ampCompOn, "Compressor on or off"),
    detail::control (Id::ampLowBoostOnSwitch, "ampLowBoostOnSwitch_", Kind::toggle, Id::window, { 314, 61, 23, 33 },
                     detail::P::lowBoostSwitch, ampLowBoostOn, "Low boost"),
    detail::control (Id::ampHighBoostOnSwitch, "ampHighBoostOnSwitch_", Kind::toggle, Id::window, { 463, 61, 23, 33 },
                     detail::P::highBoostSwitch, ampHighBoostOn, "High boost"),
    detail::control (Id::ampOnSwitch, "ampOnSwitch_", Kind::toggle, Id::window, { 695, 61, 23, 38 }, detail::P::ampPowerSwitch,
                     ampOn, "Amplifier on, or the amplifier left out"),
    detail::continuous (Id::geqLevel62Knob, "geqLevel62Knob_", Kind::fader, Id::window, { 550, 62, 14, 88 }, detail::P::geqFader62,
                  geqLevel62, 0.5, "Graphic equaliser: 62 Hz"),
    detail::continuous (Id::geqLevel125Knob, "geqLevel125Knob_", Kind::fader, Id::window, { 567, 62, 14, 88 }, detail::P::geqFader125,
                  geqLevel125, 0.5, "Graphic equaliser: 125 Hz"),
    detail::continuous (Id::geqLevel250Knob, "geqLevel250Knob_", Kind::fader, Id::window, { 584, 62, 14, 88 }, detail::P::geqFader250,
                  geqLevel250, 0.5, "Graphic equaliser: 250 Hz"),
    detail::continuous (Id::geqLevel500Knob, "geqLevel500Knob_", Kind::fader, Id::window, { 600, 62, 14, 88 }, detail::P::geqFader500,
                  geqLevel500, 0.5, "Graphic equaliser: 500 Hz"),
    detail::continuous (Id::geqLevel1KKnob, "geqLevel1KKnob_", Kind::fader, Id::window, { 616, 62, 14, 88 }, detail::P::geqFader1K,
                  geqLevel1K, 0.5, "Graphic equaliser: 1 kHz"),
    detail::continuous (Id::geqLevel2KKnob, "geqLevel2KKnob", Kind::fader, Id::window, { 633, 62, 14, 88 }, detail::P::geqFader2K,
                  geqLevel2K, 0.5, "Graphic equaliser: 2 kHz"),
    detail::continuous (Id::geqLevel4KKnob, "geqLevel4KKnob", Kind::fader, Id::window, { 650, 62, 14, 88 }, detail::P::geqFader4K,
                  geqLevel4K, 0.5, "Graphic equaliser: 4 kHz"),
    detail::control (Id::geqOnSwitch, "geqOnSwitch_", Kind::toggle, Id::window, { 600, 36, 35, 23 }, detail::P::eqSwitch, geqOn,
                     "Graphic equaliser on or off"),

    // cabinet strip: the left half serves microphone channel A, the right half channel B, as mirror images
    // its plate and legends are its own picture, so they hide with its controls
    detail::still (Id::cabContainer, "cabContainer_", Kind::picture, Id::window, { 0, 224, 800, 100 }, detail::P::cabinetStrip),
    detail::still (Id::cabMicName, "cabMicName_", Kind::picture, Id::cabContainer, { 385, 14, 28, 35 }, detail::P::cabMicEmblem),
    detail::still (Id::cabLeftPointer, "cabLeftPointer_", Kind::picture, Id::cabContainer, { 375, 14, 6, 8 }, detail::P::pointerLeft, false),
    detail::still (Id::micLeftPointer, "micLeftPointer_", Kind::picture, Id::cabContainer, { 375, 40, 6, 8 }, detail::P::pointerLeft, false),
    detail::still (Id::cabRightPointer, "cabRightPointer_", Kind::picture, Id::cabContainer, { 418, 14, 6, 8 }, detail::P::pointerRight, false),
    detail::still (Id::micRightPointer, "micRightPointer_", Kind::picture, Id::cabContainer, { 418, 40, 6, 8 }, detail::P::pointerRight, false),
    detail::control (Id::cabLeftSwitch, "cabLeftSwitch_", Kind::toggle, Id::cabContainer, { 56, 8, 20, 20 }, detail::P::cabOnSwitch,
                     cabOnA, "Microphone channel A on or off"),
    detail::still (Id::cabTypeLeftBG, "cabTypeLeftBG_", Kind::picture, Id::cabContainer, { 81, 8, 289, 20 }, detail::P::selectorField),
    detail::menu (Id::cabTypeLeft, "cabTypeLeft_", Id::cabTypeLeftBG, { 0, 0, 289, 20 }, cabTypeA, Items::cabinets,
                  "Cabinet of channel A"),
    detail::button (Id::cabLeftDec, "cabLeftDec_", Id::cabTypeLeftBG, { 260, 2, 14, 16 }, detail::P::arrowLeftSmall,
                    "Previous cabinet, channel A"),
    detail::button (Id::cabLeftInc, "cabLeftInc_", Id::cabTypeLeftBG, { 274, 2, 14, 16 }, detail::P::arrowRightSmall,
                    "Next cabinet, channel A"),
    detail::control (Id::cabRightSwitch, "cabRightSwitch_", Kind::toggle, Id::cabContainer, { 723, 8, 20, 20 }, detail::P::cabOnSwitch,
                     cabOnB, "Microphone channel B on or off"),
    detail::still (Id::cabTypeRightBG, "cabTypeRightBG_", Kind::picture, Id::cabContainer, { 429, 8, 289, 20 }, detail::P::selectorField),
    detail::menu (Id::cabTypeRight, "cabTypeRight_", Id::cabTypeRightBG, { 0, 0, 289, 20 }, cabTypeB, Items::cabinets,
                  "Cabinet of channel B"),
    detail::button (Id::cabRightDec, "cabRightDec_", Id::cabTypeRightBG, { 0, 2, 14, 16 }, detail::P::arrowLeftSmall,
                    "Previous cabinet, channel B"),
    detail::button (Id::cabRightInc, "cabRightInc_", Id::cabTypeRightBG, { 14, 2, 14, 16 }, detail::P::arrowRightSmall,
                    "Next cabinet, channel B"),
    detail::control (Id::phaseLeftSwitch, "phaseLeftSwitch_", Kind::toggle, Id::cabContainer, { 56, 34, 20, 20 }, detail::P::phaseSwitch,
                     micPhaseOnA, "Phase of channel A inverted"),
    detail::still (Id::micTypeLeftBG, "micTypeLeftBG_", Kind::picture, Id::cabContainer, { 81, 34, 289, 20 }, detail::P::selectorField, false),
    detail::menu (Id::micTypeLeft, "micTypeLeft_", Id::micTypeLeftBG, { 0, 0, 289, 20 }, micTypeA, Items::microphones,
                  "Microphone of channel A"),
    detail::button (Id::micLeftDec, "micLeftDec_", Id::micTypeLeftBG, { 260, 2, 14, 16 }, detail::P::arrowLeftSmall,
                    "Previous microphone, channel A"),
    detail::button (Id::micLeftInc, "micLeftInc_", Id::micTypeLeftBG, { 274, 2, 14, 16 }, detail::P::arrowRightSmall,
                    "Next microphone, channel A"),
    detail::control (Id::phaseRightSwitch, "phaseRightSwitch_", Kind::toggle, Id::cabContainer, { 723, 34, 20, 20 },
                     detail::P::phaseSwitch, micPhaseOnB, "Phase of channel B inverted"),
    detail::still (Id::micTypeRightBG, "micTypeRightBG_", Kind::picture, Id::cabContainer, { 429, 34, 289, 20 }, detail::P::selectorField, false),
    detail::menu (Id::micTypeRight, "micTypeRight_", Id::micTypeRightBG, { 0, 0, 289, 20 }, micTypeB, Items::microphones,
                  "Microphone of channel B"),
    detail::button (Id::micRightDec, "micRightDec_", Id::micTypeRightBG, { 0, 2, 14, 16 }, detail::P::arrowLeftSmall,
                    "Previous microphone, channel B"),
    detail::button (Id::micRightInc, "micRightInc_", Id::micTypeRightBG, { 14, 2, 14, 16 }, detail::P::arrowRightSmall,
                    "Next microphone, channel B"),
    detail::still (Id::diSliderLeftBG, "diSliderLeftBG_", Kind::picture, Id::cabContainer, { 81, 34, 289, 21 }, detail::P::diFieldLeft, false),
    detail::continuous (Id::diToneLeft, "diToneLeft_", Kind::slider, Id::diSliderLeftBG, { 0, 0, 139, 9 }, detail::P::sliderHandle, diToneA,
                  0.0, "D.I. tone, channel A"),
    detail::continuous (Id::diCharacterLeft, "diCharacterLeft_", Kind::slider, Id::diSliderLeftBG, { 150, 0, 139, 9 }, detail::P::sliderHandle,
                  diCharacterA, 0.0, "D.I. character, channel A"),
    detail::still (Id::diSliderRightBG, "diSliderRightBG_", Kind::picture, Id::cabContainer, { 429, 34, 289, 21 }, detail::P::diFieldRight, false),
    detail::continuous (Id::diToneRight, "diToneRight_", Kind::slider, Id::diSliderRightBG, { 150, 0, 139, 9 }, detail::P::sliderHandle, diToneB,
                  0.0, "D.I. tone, channel B"),
    detail::continuous (Id::diCharacterRight, "diCharacterRight_", Kind::slider, Id::diSliderRightBG, { 0, 0, 139, 9 },
                  detail::P::sliderHandle, diCharacterB, 0.0, "D.I. character, channel B"),
    detail::control (Id::micAngleLeftSwitch, "micAngleLeftSwitch_", Kind::toggle, Id::cabContainer, { 56, 60, 20, 20 },
                     detail::P::micAngleLeftSwitch, micAngleA, "Microphone A straight or angled", false),
    detail::control (Id::micAngleRightSwitch, "micAngleRightSwitch_", Kind::toggle, Id::cabContainer, { 723, 60, 20, 20 },
                     detail::P::micAngleRightSwitch, micAngleB, "Microphone B straight or angled", false),
    detail::still (Id::cabMicMonoSliderBG, "cabMicMonoSliderBG_", Kind::picture, Id::cabContainer, { 249, 60, 301, 20 },
                   detail::P::micRatioTrack, false),
    detail::continuous (Id::monoSlider, "monoSlider_", Kind::slider, Id::cabMicMonoSliderBG, { 0, 0, 301, 9 }, detail::P::sliderHandle,
                  micRatio, 0.5, "Microphone ratio: channel A against channel B"),
    detail::still (Id::cabMicStereoSliderBG, "cabMicStereoSliderBG_", Kind::picture, Id::cabContainer, { 81, 60, 637, 21 },
                   detail::P::micMixTracks, false),
    detail::continuous (Id::cabLeftVolume, "cabLeftVolume_", Kind::slider, Id::cabMicStereoSliderBG, { 0, 0, 139, 9 }, detail::P::sliderHandle,
                  micVolA, 0.5, "Level of channel A"),
    detail::continuous (Id::cabLeftPanning, "cabLeftPanning_", Kind::slider, Id::cabMicStereoSliderBG, { 150, 0, 139, 9 },
                  detail::P::sliderHandle, micPanA, 0.5, "Pan of channel A"),
    detail::continuous (Id::cabRightPanning, "cabRightPanning_", Kind::slider, Id::cabMicStereoSliderBG, { 348, 0, 139, 9 },
                  detail::P::sliderHandle, micPanB, 0.5, "Pan of channel B"),
    detail::continuous (Id::cabRightVolume, "cabRightVolume_", Kind::slider, Id::cabMicStereoSliderBG, { 498, 0, 139, 9 },
                  detail::P::sliderHandle, micVolB, 0.5, "Level of channel B"),
    detail::control (Id::monoStereoButton, "monoStereoButton_", Kind::toggle, Id::cabContainer, { 388, 80, 24, 20 },
                     detail::P::monoStereoButton, cabIrType, "Mono: the two microphones mixed by the ratio; stereo: panned apart"),

    detail::microphone (Id::micLeft, "micLeft_", micAxisA, micDistanceA, "Microphone A: drag it across the speaker and away from it"),
    detail::microphone (Id::micRight, "micRight_", micAxisB, micDistanceB, "Microphone B: drag it across the speaker and away from it"),

    // output strip
    detail::still (Id::outputContainer, "outputContainer_", Kind::picture, Id::window, { 0, 570, 800, 30 }, detail::P::outputStrip),
    detail::control (Id::autoResamplerButton, "autoResamplerButton_", Kind::toggle, Id::outputContainer, { 105, 6, 27, 18 },
                     detail::P::resampleButton, autoResample, "IR Auto Resample"),
    detail::row (Id::irMenu, "irMenu_", Kind::irMenu, Id::outputContainer, { 194, 5, 412, 20 }, noPicture, Bound::nothing, -1,
                 detail::none, "Impulse response: a WAV file played after the cabinet"),
    detail::button (Id::irLoadButton, "irLoadButton_", Id::outputContainer, { 140, 5, 20, 20 }, detail::P::irLoadButton,
                    "Load an impulse response"),
    detail::button (Id::irUnloadButton, "irUnloadButton_", Id::outputContainer, { 160, 5, 20, 20 }, detail::P::irUnloadButton,
                    "Remove the impulse response"),
    detail::button (Id::irDecButton, "irDecButton_", Id::outputContainer, { 631, 5, 14, 20 }, detail::P::arrowLeftTall,
                    "Previous impulse response in its folder"),
    detail::button (Id::irIncButton, "irIncButton_", Id::outputContainer, { 645, 5, 14, 20 }, detail::P::arrowRightTall,
                    "Next impulse response in its folder"),
    detail::control (Id::limButton, "limButton_", Kind::toggle, Id::outputContainer, { 667, 6, 27, 18 }, detail::P::limiterButton,
                     limOn, "Output limiter on or off"),
    detail::row (Id::clipLed, "clipLed_", Kind::indicator, Id::outputContainer, { 707, 9, 12, 12 }, detail::P::clipLamp,
                 Bound::clipIndicator, -1, detail::none, "Lights when the output clips"),
    detail::continuous (Id::outputKnob, "outputKnob_", Kind::knob, Id::outputContainer, { 728, 3, 26, 26 }, detail::P::smallKnob, outputVol,
                  0.5, "Output level"),
    detail::button (Id::tarselLogoButton, "tarselLogoButton_", Id::outputContainer, { 10, 10, 80, 10 }, detail::P::logo,
                    "About Halvorin Bass Amp"),
    // between the response field and its arrows
    detail::row (Id::tunerButton, "tunerButton_", Kind::toggle, Id::outputContainer, { 613, 5, 14, 20 }, detail::P::tunerButton,
                 Bound::tunerShown, -1, detail::none, "Tuner: open or close the tuner panel"),

    // the tuner panel, hidden until its button opens it; its switch and arrows stand on its face
    detail::still (Id::tunerPanel, "tunerPanel_", Kind::tunerPanel, Id::window, { 200, 332, 400, 230 }, detail::P::tunerPanel, false),
    detail::row (Id::tunerMuteSwitch, "tunerMuteSwitch_", Kind::toggle, Id::tunerPanel, { 30, 184, 44, 18 }, detail::P::muteButton,
                 Bound::tunerMute, -1, detail::none, "Mute the output while the tuner is open"),
    detail::button (Id::tunerReferenceDown, "tunerReferenceDown_", Id::tunerPanel, { 270, 183, 14, 20 }, detail::P::arrowLeftTall,
                    "Reference pitch of A4 one hertz lower"),
    detail::button (Id::tunerReferenceUp, "tunerReferenceUp_", Id::tunerPanel, { 358, 183, 14, 20 }, detail::P::arrowRightTall,
                    "Reference pitch of A4 one hertz higher"),

    // dialogs, hidden until asked for
    detail::still (Id::aboutBox, "aboutBox_", Kind::aboutBox, Id::window, { 170, 34, 460, 532 }, noPicture, false),
    detail::still (Id::savePresetBrowser, "savePresetBrowser_", Kind::presetBrowser, Id::window, { 79, 53, 640, 480 }, noPicture, false),
    detail::still (Id::overwritePresetComponent, "overwritePresetComponent_", Kind::overwriteQuestion, Id::window,
                   { 157, 130, 486, 200 }, noPicture, false),
    detail::still (Id::alert, "alert_", Kind::alert, Id::window, { 157, 130, 486, 200 }, noPicture, false),
    detail::still (Id::irBrowser, "irBrowser_", Kind::irBrowser, Id::window, { 79, 53, 640, 480 }, noPicture, false),
} };

// Constant-time lookup that depends on rowsInIdOrder; Id::window and Id::count are not rows and
// must not be passed.
constexpr const Component& component (Id id) noexcept { return components[static_cast<std::size_t> (id)]; }

/** Where a row lies in the window's 800 x 600 coordinates: its bounds moved by those of
    every parent. */
constexpr Bounds windowBounds (Id id) noexcept
{
    // Example: cabLeftDec at { 260, 2 } in cabTypeLeftBG at { 81, 8 }, inside cabContainer at { 0,
    // 224 }, lies at { 341, 234 } in the window.
    auto bounds = component (id).bounds;
    // The climb ends because every parent comes before its child and each chain reaches
    // Id::window. Only x and y move; width and height stay the row's own.
    for (auto parent = component (id).parent; parent != Id::window; parent = component (parent).parent)
    {
        bounds.x += component (parent).bounds.x;
        bounds.y += component (parent).bounds.y;
    }
    return bounds;
}

namespace detail
{
    // Requires each row's id to equal its index, so component can index the array directly.
    constexpr bool rowsInIdOrder() noexcept
    {
        for (int i = 0; i < numComponents; ++i)
            if (static_cast<int> (components[static_cast<std::size_t> (i)].id) != i)
                return false;
        return true;
    }

    // A parent's Id must be below the row's own index, and Id::window at -1 always passes. This
    // rules out cycles in the parent chain, which windowBounds needs in order to stop.
    constexpr bool parentsComeFirst() noexcept
    {
        for (int i = 0; i < numComponents; ++i)
            if (static_cast<int> (components[static_cast<std::size_t> (i)].parent) >= i)
                return false;
        return true;
    }
}

// Both checks run at compile time, so a misplaced row or parent stops the build.
static_assert (detail::rowsInIdOrder(), "every row sits at the index of its Id");
static_assert (detail::parentsComeFirst(), "a parent is created before its children");

} // namespace halvorin::layout
