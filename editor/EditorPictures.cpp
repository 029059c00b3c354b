/*
 * Finds PNG pictures in a data pack linked into the binary and decodes them. The pack opens with a
 * table of little-endian 32-bit offset and size pairs: all scale-1 entries first, then all scale-2
 * entries. embeddedBytes checks each pair against the pack's length before handing out a pointer.
 * loadPicture decodes those bytes through the framework's image cache, and MicrophonePictures
 * loads each microphone strip on its first request and keeps it.
 */
#include "EditorPictures.h"

// the pack, assembled in by EditorPictureData.S
extern "C" const unsigned char halvorinEditorPictures[];
extern "C" const unsigned char halvorinEditorPicturesEnd[];

namespace halvorin::pictures
{

namespace
{
    // Little-endian: the first byte is the lowest, so bytes 01 00 00 00 read as 1.
    std::uint32_t readWord (const unsigned char* p) noexcept
    {
        return static_cast<std::uint32_t> (p[0]) | static_cast<std::uint32_t> (p[1]) << 8
             | static_cast<std::uint32_t> (p[2]) << 16 | static_cast<std::uint32_t> (p[3]) << 24;
    }
}

EmbeddedBytes embeddedBytes (Picture picture, int scale)
{
    const auto index = static_cast<int> (picture);
    // Any index outside the picture list, or any scale other than 1 or 2, gets empty bytes.
    if (index < 0 || index >= numPictures || (scale != 1 && scale != 2))
        return {};
    const auto packSize = static_cast<std::size_t> (halvorinEditorPicturesEnd - halvorinEditorPictures);
    // A pack shorter than its own table cannot be read at all.
    if (packSize < packHeaderBytes)
        return {};
    // Each entry is 8 bytes, and the scale-2 entries follow all scale-1 entries. With N pictures,
    // picture 3 at scale 2 is entry N + 3, at byte (N + 3) × 8.
    const auto entry = static_cast<std::size_t> ((scale - 1) * numPictures + index) * 8;
    const std::size_t offset = readWord (halvorinEditorPictures + entry);
    const std::size_t size = readWord (halvorinEditorPictures + entry + 4);
    // The offset must lie past the table and inside the pack. The size is compared with the room
    // left after the offset rather than adding offset and size, so the sum cannot wrap around.
    if (offset < packHeaderBytes || offset > packSize || size > packSize - offset)
        return {};
    return { halvorinEditorPictures + offset, size };
}

juce::Image loadPicture (Picture picture, int scale)
{
    const auto bytes = embeddedBytes (picture, scale);
    if (bytes.data == nullptr)
        return {};
    // Bytes that do not decode give a null image from the cache.
    return juce::ImageCache::getFromMemory (bytes.data, static_cast<int> (bytes.size));
}

const juce::Image& MicrophonePictures::get (int index)
{
    static const juce::Image none;
    // Out-of-range indexes get one shared null image, so the returned reference always stays
    // valid.
    if (! juce::isPositiveAndBelow (index, static_cast<int> (strips.size())))
        return none;
    auto& strip = strips[static_cast<size_t> (index)];
    // A strip that failed to decode stays null and is tried again on the next request.
    if (! strip.isValid())
        strip = loadPicture (static_cast<Picture> (static_cast<int> (Picture::firstMicrophone) + index));
    return strip;
}

} // namespace halvorin::pictures
