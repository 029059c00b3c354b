// The embedded picture set: every picture at its table size and frame layout, at 1x and
// 2x, decodable, with frames that really differ; and the processor's microphone strips.

#include "editor/EditorPictures.h"
#include "plugin/HalvorinBassAmpAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace halvorin::pictures
{
namespace
{

/** Width and height from a PNG's header chunk, without decoding the picture. */
juce::Point<int> pngSize (const EmbeddedBytes& bytes)
{
    // Returns a zero point when there are fewer than the 24 bytes needed, when the PNG signature
    // is missing, or when the first chunk is not IHDR. A broken picture then fails the size
    // comparison below instead of being read past its end.
    const auto* p = static_cast<const unsigned char*> (bytes.data);
    if (bytes.size < 24 || std::memcmp (p, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return {};
    // Reads a big-endian 32-bit word. In a PNG, the IHDR width sits at offset 16 and the height at
    // 20, after the 8-byte signature and the chunk's 4-byte length and 4-byte type.
    const auto word = [p] (int at) { return static_cast<int> (p[at] << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3]); };
    return { word (16), word (20) };
}

TEST (PictureSet, EveryPictureHasItsTableSizeAtOneAndTwoTimes)
{
    // Asserted first, so a table that has grown or shrunk stops the test before the loop walks a
    // different count of pictures.
    ASSERT_EQ (numPictures, 107);
    for (int i = 0; i < numPictures; ++i)
    {
        const auto picture = static_cast<Picture> (i);
        const auto& s = pictureFormat (picture);
        // Frames are stacked vertically in one strip, so the height must split evenly. For
        // example, a strip of 51 frames needs a height divisible by 51, or frameHeight would
        // truncate.
        EXPECT_EQ (s.height % s.frames, 0) << s.name << ": frames of equal height";
        for (int scale : { 1, 2 })
        {
            const auto bytes = embeddedBytes (picture, scale);
            ASSERT_NE (bytes.data, nullptr) << s.name;
            // The embedded bytes at each scale must match the table size multiplied by that scale.
            // For example, the 800-wide background must be 1600 wide in its 2x bytes.
            EXPECT_EQ (pngSize (bytes), juce::Point<int> (s.width * scale, s.height * scale)) << s.name << " at " << scale << "x";
        }
    }
    // the sizes the widgets and the window depend on
    EXPECT_EQ (pictureFormat (Picture::background).width, 800);
    EXPECT_EQ (pictureFormat (Picture::ampGainKnob).frameHeight(), 34);
    EXPECT_EQ (pictureFormat (Picture::geqFader4K).frameHeight(), 88);
    EXPECT_EQ (pictureFormat (Picture::smallKnob).frames, 51);
    EXPECT_EQ (pictureFormat (Picture::inputMeter).frames, 10);
    EXPECT_EQ (pictureFormat (micPicture (1, false, true)).height, 8382);
    EXPECT_EQ (pictureFormat (micPicture (2, true, false)).height, 9438);
    EXPECT_EQ (pictureFormat (micPicture (6, true, true)).frameHeight(), 264);
    // No bytes exist for the count value past the last picture, nor for the logo at scale 3.
    EXPECT_EQ (embeddedBytes (Picture::count, 1).data, nullptr);
    EXPECT_EQ (embeddedBytes (Picture::logo, 3).data, nullptr);
}

TEST (PictureSet, StripsDecodeAndTheirEndFramesDiffer)
{
    for (int i = 0; i < numPictures; ++i)
    {
        const auto picture = static_cast<Picture> (i);
        // Leaves the microphone strips, from firstMicrophone on, to the shared-strip test below.
        if (i >= static_cast<int> (Picture::firstMicrophone) && i < static_cast<int> (Picture::firstMicrophone) + 24)
            continue; // seconds to decode; the processor's test below decodes some
        const auto& s = pictureFormat (picture);
        const auto bytes = embeddedBytes (picture, 1);
        const auto image = juce::ImageFileFormat::loadFrom (bytes.data, bytes.size);
        ASSERT_TRUE (image.isValid()) << s.name;
        if (s.frames < 2)
            continue;
        // Compares the first frame (rows 0 to fh - 1) with the last frame, which starts at row
        // (frames - 1) * fh. For 51 frames that is row 50 * fh. One differing pixel is enough to
        // pass.
        const int fh = s.frameHeight();
        int differing = 0;
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < s.width; ++x)
                differing += image.getPixelAt (x, y) != image.getPixelAt (x, (s.frames - 1) * fh + y) ? 1 : 0;
        EXPECT_GT (differing, 0) << s.name << ": first and last frame are the same picture";
    }
}

TEST (PictureSet, WindowsShareEachMicrophoneStripDecodedOnce)
{
    // Two SharedResourcePointers of one type refer to a single object while either lives, as two
    // open windows would.
    juce::SharedResourcePointer<MicrophonePictures> first, second;
    auto& a = *first;
    auto& b = *second;
    // a few strips: decoding all 24 takes seconds, and their sizes are checked above
    for (const auto& [type, angled, left] : { std::tuple<int, bool, bool> { 1, false, true }, { 2, true, false }, { 6, true, true } })
    {
        const int index = micIndex (type, angled, left);
        const auto& s = pictureFormat (micPicture (type, angled, left));
        const auto& image = a.get (index);
        ASSERT_TRUE (image.isValid()) << s.name;
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, micPictureWidth, s.height)) << s.name;
        // juce::Image equality holds when both images share the same pixel data, so these checks
        // show the strip is decoded once and handed out again.
        EXPECT_TRUE (a.get (index) == image) << s.name << ": kept, not decoded again";
        EXPECT_TRUE (b.get (index) == image) << s.name << ": one decoded picture for both windows";
    }
    // Indices just past either end of the strip range give an invalid image.
    EXPECT_FALSE (a.get (24).isValid());
    EXPECT_FALSE (a.get (-1).isValid());
}

} // namespace
} // namespace halvorin::pictures
