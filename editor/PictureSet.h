#pragma once

// The editor's picture set: every picture's name, pixel size and frame count in one
// table. The generator in tools/pictures draws from it and the editor loads from it,
// so a size lives in one place. Plain C++: the generator includes it without the
// plug-in.

#include <array>
#include <cstddef>

namespace halvorin::pictures
{

struct PictureFormat
{
    const char* name;
    int width;
    int height;
    int frames;

    constexpr int frameHeight() const noexcept { return height / frames; }
};

enum class Picture : int
{
    // window and strips
    background, inputStrip, outputStrip,
    // knobs and faders
    smallKnob, gateKnob,
    ampGainKnob, ampCompKnob, ampContourKnob, ampLowKnob, ampMidLowKnob, ampMidHighKnob, ampHighKnob,
    ampMidLowFreqKnob, ampMidHighFreqKnob, ampVolKnob,
    geqFader62, geqFader125, geqFader250, geqFader500, geqFader1K, geqFader2K, geqFader4K,
    ampTypeSwitch,
    // buttons and switches
    fileButton, arrowLeftSmall, arrowRightSmall, abSwitch, copyAToB, copyBToA, gateSwitch, cabViewSwitch,
    highQualitySwitch, powerSwitch, compSwitch, lowBoostSwitch, highBoostSwitch, ampPowerSwitch, eqSwitch,
    cabOnSwitch, phaseSwitch, micAngleLeftSwitch, micAngleRightSwitch, monoStereoButton, resampleButton,
    limiterButton, irLoadButton, irUnloadButton, arrowLeftTall, arrowRightTall, logo,
    // indicators
    inputMeter, clipLamp,
    // cabinet strip
    cabMicEmblem, pointerLeft, pointerRight, selectorField, diFieldLeft, diFieldRight, micRatioTrack,
    micMixTracks, sliderHandle, cabinetStrip,
    // what stands under the head, one for each cabinet choice (the menu's order)
    cabinetDI, cabinet1x12, cabinet4x10, cabinet8x10,
    // microphones: type 1..6, straight then angled, left then right (see micPicture)
    firstMicrophone,
    // dialogs
    dialogBackground = firstMicrophone + 24, browserBackground, aboutBackground, closeButton,
    warningIcon, smileIcon, sadIcon, buttonOk, buttonCancel, buttonSave, buttonLoad, buttonNewFolder,
    titleSaveAs, titleLoad,
    // the tuner: its button in the output strip, the panel's switch and its face
    tunerButton, muteButton, tunerPanel,
    count
};

constexpr int numPictures = static_cast<int> (Picture::count);
constexpr int numMicrophoneTypes = 6;
constexpr int micFrames = 33;
constexpr int micPictureWidth = 370;

/** Frame heights of the microphone strips by type (1..6): straight, angled. */
constexpr std::array<std::array<int, 2>, numMicrophoneTypes> micFrameHeights { {
    { 254, 240 }, { 276, 286 }, { 274, 271 }, { 255, 240 }, { 270, 275 }, { 264, 264 } } };

constexpr const char* micTypeNames[numMicrophoneTypes] { "Dynamic 57", "Dynamic 112", "Dynamic 421",
                                                         "Dynamic 441", "Condenser 990", "Ribbon A" };

/** The strip for a microphone type (1..6), angle and side. */
constexpr Picture micPicture (int type, bool angled, bool left) noexcept
{
    return static_cast<Picture> (static_cast<int> (Picture::firstMicrophone)
                                 + (type - 1) * 4 + (angled ? 2 : 0) + (left ? 0 : 1));
}

/** Index 0..23 of a microphone strip among the 24, in the order of micPicture. */
constexpr int micIndex (int type, bool angled, bool left) noexcept
{
    return static_cast<int> (micPicture (type, angled, left)) - static_cast<int> (Picture::firstMicrophone);
}

namespace detail
{
    constexpr const char* micNames[24] {
        "mic57Left", "mic57Right", "mic57AngledLeft", "mic57AngledRight",
        "mic112Left", "mic112Right", "mic112AngledLeft", "mic112AngledRight",
        "mic421Left", "mic421Right", "mic421AngledLeft", "mic421AngledRight",
        "mic441Left", "mic441Right", "mic441AngledLeft", "mic441AngledRight",
        "mic990Left", "mic990Right", "mic990AngledLeft", "mic990AngledRight",
        "micRibbonLeft", "micRibbonRight", "micRibbonAngledLeft", "micRibbonAngledRight" };

    constexpr PictureFormat micFormat (int index) noexcept
    {
        return { micNames[index], micPictureWidth, micFrames * micFrameHeights[static_cast<size_t> (index / 4)][static_cast<size_t> ((index / 2) % 2)], micFrames };
    }
}

constexpr std::array<PictureFormat, numPictures> pictureTable { {
    { "background", 800, 600, 1 },
    { "inputStrip", 800, 30, 1 },
    { "outputStrip", 800, 30, 1 },
    { "smallKnob", 26, 1326, 51 },
    { "gateKnob", 15, 765, 51 },
    { "ampGainKnob", 34, 3434, 101 },
    { "ampCompKnob", 34, 3434, 101 },
    { "ampContourKnob", 34, 3434, 101 },
    { "ampLowKnob", 34, 3434, 101 },
    { "ampMidLowKnob", 34, 3434, 101 },
    { "ampMidHighKnob", 34, 3434, 101 },
    { "ampHighKnob", 34, 3434, 101 },
    { "ampMidLowFreqKnob", 34, 3434, 101 },
    { "ampMidHighFreqKnob", 34, 3434, 101 },
    { "ampVolKnob", 34, 3434, 101 },
    { "geqFader62", 14, 8888, 101 },
    { "geqFader125", 14, 8888, 101 },
    { "geqFader250", 14, 8888, 101 },
    { "geqFader500", 14, 8888, 101 },
    { "geqFader1K", 14, 8888, 101 },
    { "geqFader2K", 14, 8888, 101 },
    { "geqFader4K", 14, 8888, 101 },
    { "ampTypeSwitch", 29, 168, 3 },
    { "fileButton", 27, 40, 2 },
    { "arrowLeftSmall", 14, 32, 2 },
    { "arrowRightSmall", 14, 32, 2 },
    { "abSwitch", 47, 40, 2 },
    { "copyAToB", 47, 40, 2 },
    { "copyBToA", 47, 40, 2 },
    { "gateSwitch", 32, 24, 2 },
    { "cabViewSwitch", 29, 38, 2 },
    { "highQualitySwitch", 29, 38, 2 },
    { "powerSwitch", 21, 42, 2 },
    { "compSwitch", 23, 66, 2 },
    { "lowBoostSwitch", 23, 66, 2 },
    { "highBoostSwitch", 23, 66, 2 },
    { "ampPowerSwitch", 23, 76, 2 },
    { "eqSwitch", 35, 46, 2 },
    { "cabOnSwitch", 20, 40, 2 },
    { "phaseSwitch", 20, 40, 2 },
    { "micAngleLeftSwitch", 20, 40, 2 },
    { "micAngleRightSwitch", 20, 40, 2 },
    { "monoStereoButton", 24, 40, 2 },
    { "resampleButton", 27, 36, 2 },
    { "limiterButton", 27, 36, 2 },
    { "irLoadButton", 20, 40, 2 },
    { "irUnloadButton", 20, 40, 2 },
    { "arrowLeftTall", 14, 40, 2 },
    { "arrowRightTall", 14, 40, 2 },
    { "logo", 80, 20, 2 },
    { "inputMeter", 46, 160, 10 },
    { "clipLamp", 12, 24, 2 },
    { "cabMicEmblem", 28, 35, 1 },
    { "pointerLeft", 6, 8, 1 },
    { "pointerRight", 6, 8, 1 },
    { "selectorField", 289, 20, 1 },
    { "diFieldLeft", 289, 21, 1 },
    { "diFieldRight", 289, 21, 1 },
    { "micRatioTrack", 301, 20, 1 },
    { "micMixTracks", 637, 21, 1 },
    { "sliderHandle", 10, 8, 1 },
    { "cabinetStrip", 800, 100, 1 },
    { "cabinetDI", 800, 412, 1 },
    { "cabinet1x12", 800, 412, 1 },
    { "cabinet4x10", 800, 412, 1 },
    { "cabinet8x10", 800, 412, 1 },
    detail::micFormat (0), detail::micFormat (1), detail::micFormat (2), detail::micFormat (3),
    detail::micFormat (4), detail::micFormat (5), detail::micFormat (6), detail::micFormat (7),
    detail::micFormat (8), detail::micFormat (9), detail::micFormat (10), detail::micFormat (11),
    detail::micFormat (12), detail::micFormat (13), detail::micFormat (14), detail::micFormat (15),
    detail::micFormat (16), detail::micFormat (17), detail::micFormat (18), detail::micFormat (19),
    detail::micFormat (20), detail::micFormat (21), detail::micFormat (22), detail::micFormat (23),
    { "dialogBackground", 486, 200, 1 },
    { "browserBackground", 640, 480, 1 },
    { "aboutBackground", 460, 532, 1 },
    { "closeButton", 40, 96, 2 },
    { "warningIcon", 50, 50, 1 },
    { "smileIcon", 50, 50, 1 },
    { "sadIcon", 50, 50, 1 },
    { "buttonOk", 108, 60, 2 },
    { "buttonCancel", 108, 60, 2 },
    { "buttonSave", 108, 60, 2 },
    { "buttonLoad", 108, 60, 2 },
    { "buttonNewFolder", 108, 60, 2 },
    { "titleSaveAs", 100, 20, 1 },
    { "titleLoad", 100, 20, 1 },
    { "tunerButton", 14, 40, 2 },
    { "muteButton", 44, 36, 2 },
    { "tunerPanel", 400, 230, 1 },
} };

static_assert (numPictures == 107, "the editor uses 107 pictures");

/** Where the cabinet pictures stand in the window: below the head, to the bottom edge. */
constexpr int cabinetTop = 188;

/** The cabinet picture for a cabinet menu item (1 "D.I." to 4 "8 x 10"). */
constexpr Picture cabinetPicture (int cabinetItem) noexcept
{
    return static_cast<Picture> (static_cast<int> (Picture::cabinetDI) + (cabinetItem < 1 ? 0 : cabinetItem > 4 ? 3 : cabinetItem - 1));
}

constexpr const PictureFormat& pictureFormat (Picture p) noexcept { return pictureTable[static_cast<size_t> (p)]; }

/** The embedded pack: a little-endian header of numPictures * 2 (offset, size) pairs of
    32-bit words, the 1x pictures in table order then the 2x ones, followed by the PNG
    data the offsets point into (offsets count from the start of the pack). */
constexpr int packEntries = numPictures * 2;
constexpr std::size_t packHeaderBytes = static_cast<std::size_t> (packEntries) * 8;

} // namespace halvorin::pictures
