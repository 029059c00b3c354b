// Draws the editor's picture set at build time and writes it as one pack the plug-in
// embeds (1x and 2x PNGs, see editor/PictureSet.h). Optionally writes every PNG into a
// folder and a contact sheet for review. The output depends only on this program and
// the two font files it is given: the same bytes on every run.
//
//   halvorin_generate_pictures --bold FONT.ttf --regular FONT.ttf --pack OUT.bin
//                              [--folder DIR] [--sheet SHEET.png]
//   halvorin_generate_pictures --bold FONT.ttf --regular FONT.ttf --preview WINDOW
//       draws only what the window shows and writes WINDOW-1x.png and WINDOW-2x.png

#include "PictureArt.h"

#include <cstdio>
#include <map>

namespace pics = halvorin::pictures;

namespace
{

// Draws every picture at 1x and 2x with pics::drawPicture, encodes each as PNG and writes one
// pack: for each entry, all 1x then all 2x, a pair of 32-bit words (offset, size), then the
// distinct PNG bytes. Entries whose encodings are byte-identical share one stored copy. Both fonts
// must load first, since every drawing takes the Lettering. windowPreview's placements drive both
// the preview mode and the contact sheet's window images, and drawFrame cuts one frame out of a
// picture's vertical strip of frames.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    // An unreadable or empty file gives nullptr, which main reports as a font failure instead of
    // handing empty data to the typeface factory.
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// The returned bytes are what main compares to find duplicate pictures, so two images share
// storage only when the encoder output matches exactly.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The cast only changes the type the stream accepts; the four bytes written are the word's own
// bits, so sizes and offsets are read back unchanged as unsigned.
void appendWord (juce::MemoryOutputStream& out, std::uint32_t word)
{
    out.writeInt (static_cast<int> (word)); // little-endian
}

/** Where the window places a picture, for the contact sheet's window preview. */
struct Placement
{
    pics::Picture picture;
    // x, y, w and h are in 800 x 600 window units at 1x; frame picks one frame of a multi-frame
    // strip, such as a knob position. The slider handle and the microphones ignore w and h and
    // draw at their own format size.
    int x, y, w, h, frame;
};

std::vector<Placement> windowPreview()
{
    using P = pics::Picture;
    // Entries are drawn in list order, so the cabinet comes first and each strip is listed before
    // the controls that sit on it.
    std::vector<Placement> v {
        { P::cabinet4x10, 0, pics::cabinetTop, 800, 600 - pics::cabinetTop, 0 },
        { P::inputStrip, 0, 0, 800, 30, 0 }, { P::smallKnob, 68, 3, 26, 26, 30 }, { P::smallKnob, 708, 2, 26, 26, 50 },
        { P::inputMeter, 98, 7, 46, 16, 6 }, { P::fileButton, 153, 6, 27, 18, 0 }, { P::arrowLeftSmall, 352, 7, 14, 16, 0 },
        { P::arrowRightSmall, 366, 7, 14, 16, 0 }, { P::abSwitch, 385, 5, 46, 20, 0 }, { P::copyAToB, 434, 5, 46, 20, 0 },
        { P::gateSwitch, 496, 14, 32, 12, 1 }, { P::gateKnob, 533, 14, 15, 15, 10 }, { P::gateKnob, 558, 14, 15, 15, 5 },
        { P::gateKnob, 582, 14, 15, 15, 5 }, { P::cabViewSwitch, 612, 5, 29, 19, 1 }, { P::highQualitySwitch, 646, 5, 29, 19, 0 },
        { P::powerSwitch, 769, 5, 20, 20, 0 },
        { P::ampGainKnob, 120, 113, 34, 34, 40 }, { P::ampCompKnob, 178, 113, 34, 34, 25 }, { P::ampContourKnob, 236, 113, 34, 34, 20 },
        { P::ampLowKnob, 307, 110, 34, 34, 60 }, { P::ampMidLowKnob, 357, 110, 34, 34, 50 }, { P::ampMidHighKnob, 407, 110, 34, 34, 45 },
        { P::ampHighKnob, 456, 110, 34, 34, 55 }, { P::ampMidLowFreqKnob, 352, 53, 34, 34, 50 }, { P::ampMidHighFreqKnob, 411, 53, 34, 34, 30 },
        { P::ampVolKnob, 692, 113, 34, 34, 50 }, { P::ampTypeSwitch, 62, 101, 29, 56, 0 }, { P::compSwitch, 185, 60, 23, 33, 1 },
        { P::lowBoostSwitch, 314, 61, 23, 33, 0 }, { P::highBoostSwitch, 463, 61, 23, 33, 1 }, { P::ampPowerSwitch, 695, 61, 23, 38, 1 },
        { P::geqFader62, 550, 62, 14, 88, 70 }, { P::geqFader125, 567, 62, 14, 88, 60 }, { P::geqFader250, 584, 62, 14, 88, 50 },
        { P::geqFader500, 600, 62, 14, 88, 40 }, { P::geqFader1K, 616, 62, 14, 88, 50 }, { P::geqFader2K, 633, 62, 14, 88, 60 },
        { P::geqFader4K, 650, 62, 14, 88, 55 }, { P::eqSwitch, 600, 36, 35, 23, 1 },
        { P::cabinetStrip, 0, 224, 800, 100, 0 }, { P::cabMicEmblem, 385, 238, 28, 35, 0 }, { P::pointerLeft, 375, 238, 6, 8, 0 }, { P::pointerRight, 418, 264, 6, 8, 0 },
        { P::cabOnSwitch, 56, 232, 20, 20, 1 }, { P::selectorField, 81, 232, 289, 20, 0 }, { P::arrowLeftSmall, 341, 234, 14, 16, 0 },
        { P::arrowRightSmall, 355, 234, 14, 16, 0 }, { P::cabOnSwitch, 723, 232, 20, 20, 1 }, { P::selectorField, 429, 232, 289, 20, 0 },
        { P::arrowLeftSmall, 429, 234, 14, 16, 0 }, { P::arrowRightSmall, 443, 234, 14, 16, 0 }, { P::phaseSwitch, 56, 258, 20, 20, 0 },
        { P::selectorField, 81, 258, 289, 20, 0 }, { P::arrowLeftSmall, 341, 260, 14, 16, 0 }, { P::arrowRightSmall, 355, 260, 14, 16, 0 },
        { P::phaseSwitch, 723, 258, 20, 20, 1 }, { P::diFieldRight, 429, 258, 289, 21, 0 }, { P::micAngleLeftSwitch, 56, 284, 20, 20, 0 },
        { P::micAngleRightSwitch, 723, 284, 20, 20, 1 }, { P::micMixTracks, 81, 284, 637, 21, 0 }, { P::monoStereoButton, 388, 304, 24, 20, 1 },
        { P::sliderHandle, 81 + 65, 284, 10, 8, 0 }, { P::sliderHandle, 231 + 65, 284, 10, 8, 0 }, { P::sliderHandle, 429 + 65, 284, 10, 8, 0 },
        { P::sliderHandle, 579 + 65, 284, 10, 8, 0 }, { P::sliderHandle, 429 + 150 + 30, 258, 10, 8, 0 }, { P::sliderHandle, 429 + 90, 258, 10, 8, 0 },
    };
    // microphones: a straight "Dynamic 57" on the left, a "Condenser 990" on the right, both centred
    v.push_back ({ pics::micPicture (1, false, true), 113 - 220, 362, 370, 254, 0 });
    v.push_back ({ pics::micPicture (5, false, false), 405 + 113, 330, 370, 270, 10 });
    // Appended after the microphones so the output strip paints over their lower edges: the left
    // one reaches y = 362 + 254 = 616 and the right one y = 600, both below the strip's top at
    // 570.
    for (const Placement& p : std::initializer_list<Placement> {
             { P::outputStrip, 0, 570, 800, 30, 0 }, { P::resampleButton, 105, 576, 27, 18, 1 }, { P::irLoadButton, 140, 575, 20, 20, 0 },
             { P::irUnloadButton, 160, 575, 20, 20, 0 }, { P::arrowLeftTall, 631, 575, 14, 20, 0 }, { P::arrowRightTall, 645, 575, 14, 20, 0 },
             { P::limiterButton, 667, 576, 27, 18, 1 }, { P::clipLamp, 707, 579, 12, 12, 0 }, { P::smallKnob, 728, 573, 26, 26, 25 },
             { P::logo, 10, 580, 80, 10, 0 } })
        v.push_back (p);
    return v;
}

void drawFrame (juce::Graphics& g, const juce::Image& picture, const pics::PictureFormat& s, int scale, int frame, juce::Rectangle<float> dest)
{
    // Frames are stacked vertically, fh pixels each at this scale. For example, a 34-pixel frame
    // at scale 2 with frame 40 is read from source y = 40 * 68 = 2720.
    const int fh = s.frameHeight() * scale;
    g.drawImage (picture, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), 0, frame * fh, s.width * scale, fh);
}

juce::Image drawWindowPreview (const std::vector<juce::Image>& pictures, int scale, const pics::Lettering& fonts)
{
    juce::Image window (juce::Image::ARGB, 800 * scale, 600 * scale, true);
    juce::Graphics g (window);
    // With the transform, every placement stays in 1x window units, and scale 2 fills the 1600 x
    // 1200 image from the same numbers.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    // Index 0 is drawn across the whole window as the background before any placement.
    g.drawImage (pictures[0], juce::Rectangle<float> (0, 0, 800, 600));
    for (const auto& p : windowPreview())
    {
        const auto& s = pics::pictureFormat (p.picture);
        // Pictures from firstMicrophone onward, and the slider handle, keep the size in their
        // format. All others are stretched to the placement's w and h.
        const bool ownSize = p.picture == pics::Picture::sliderHandle || static_cast<int> (p.picture) >= static_cast<int> (pics::Picture::firstMicrophone);
        const float w = ownSize ? static_cast<float> (s.width) : static_cast<float> (p.w);
        const float h = ownSize ? static_cast<float> (s.frameHeight()) : static_cast<float> (p.h);
        drawFrame (g, pictures[static_cast<size_t> (p.picture)], s, scale, p.frame, { static_cast<float> (p.x), static_cast<float> (p.y), w, h });
        // Sample text is drawn right after the input strip so that it sits on the strip but stays
        // under the controls drawn later.
        if (p.picture == pics::Picture::inputStrip)
        {
            g.setColour (juce::Colours::white);
            g.setFont (fonts.font (11.0f, false, 0.0f));
            g.drawText ("Stereo", juce::Rectangle<float> (7, 5, 52, 20), juce::Justification::centred);
            g.setFont (fonts.font (13.0f, false, 0.0f));
            g.drawText ("Fingerstyle Growl", juce::Rectangle<float> (185, 6, 167, 19), juce::Justification::centred);
        }
    }
    g.setColour (juce::Colours::white);
    g.setFont (fonts.font (12.0f, false, 0.0f));
    // The selector and load-field texts are drawn last, over every picture, as sample contents for
    // the empty fields.
    g.drawText ("California (4 x 10)", juce::Rectangle<float> (81, 232, 289, 20), juce::Justification::centred);
    g.drawText ("Classic USA (8x 10)", juce::Rectangle<float> (429, 232, 289, 20), juce::Justification::centred);
    g.drawText ("Dynamic 57", juce::Rectangle<float> (81, 258, 289, 20), juce::Justification::centred);
    g.setColour (juce::Colour (85, 85, 85));
    g.setFont (fonts.font (13.0f, false, 0.0f));
    g.drawText ("(Load Impulse Response...)", juce::Rectangle<float> (194, 575, 412, 20), juce::Justification::centred);
    return window;
}

/** Every picture with its name and size: strips show a few frames side by side. */
juce::Image drawContactSheet (const std::vector<juce::Image>& pictures, const std::vector<juce::Image>& doubled, const pics::Lettering& fonts)
{
    constexpr int sheetWidth = 2440, margin = 20, captionHeight = 16;
    struct Cell { int index; int w, h; std::vector<int> frames; float zoom; };
    std::vector<Cell> cells;
    // The loop starts at 1, leaving out index 0, which both window previews already show as the
    // background.
    for (int i = 1; i < pics::numPictures; ++i)
    {
        const auto& s = pics::pictureTable[static_cast<size_t> (i)];
        Cell cell { i, 0, 0, {}, 1.0f };
        // The 24 entries from firstMicrophone count as microphones. When one has more than ten
        // frames, frames 0, 16 and 32 are sampled. Other long strips show five evenly spaced
        // frames: with 101 frames, that is 0, 25, 50, 75 and 100.
        const bool mic = i >= static_cast<int> (pics::Picture::firstMicrophone) && i < static_cast<int> (pics::Picture::firstMicrophone) + 24;
        // fresh vectors rather than assignment from a list: GCC 12 warns falsely
        // (-Wnonnull) about the assigning copy at -O3
        if (s.frames == 1)
            cell.frames = std::vector<int> { 0 };
        else if (s.frames <= 10)
            for (int k = 0; k < s.frames; ++k)
                cell.frames.push_back (k);
        else if (mic)
            cell.frames = std::vector<int> { 0, 16, 32 };
        else
            cell.frames = std::vector<int> { 0, s.frames / 4, s.frames / 2, 3 * s.frames / 4, s.frames - 1 };
        // Microphones are shown at half size, and pictures 60 pixels wide or less at double size.
        cell.zoom = mic ? 0.5f : (s.width <= 60 ? 2.0f : 1.0f);
        // Each frame takes its width plus a 4-pixel gap, times zoom, with a 150-pixel minimum. For
        // example, a 34-wide knob with five frames at zoom 2 gives (170 + 20) * 2 = 380.
        cell.w = juce::jmax (150, static_cast<int> (static_cast<float> (s.width * static_cast<int> (cell.frames.size()) + 4 * static_cast<int> (cell.frames.size())) * cell.zoom));
        cell.h = static_cast<int> (static_cast<float> (s.frameHeight()) * cell.zoom) + captionHeight;
        cells.push_back (cell);
    }

    // lay the cells out in rows under the two window previews
    const int previewHeight = 1200;
    // The 2x window preview is 1200 pixels tall, so the first row of cells starts below it.
    int x = margin, y = margin + previewHeight + margin, rowHeight = 0;
    std::vector<juce::Point<int>> positions;
    for (const auto& cell : cells)
    {
        // A cell that would cross the right margin starts a new row, which sits below the tallest
        // cell of the row before it.
        if (x + cell.w > sheetWidth - margin)
        {
            x = margin;
            y += rowHeight + margin;
            rowHeight = 0;
        }
        positions.push_back ({ x, y });
        x += cell.w + margin;
        rowHeight = juce::jmax (rowHeight, cell.h);
    }
    const int sheetHeight = y + rowHeight + margin;

    juce::Image sheet (juce::Image::RGB, sheetWidth, sheetHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3d40));
    g.drawImageAt (drawWindowPreview (pictures, 1, fonts), margin, margin);
    // The 2x preview sits to the right of the 1x one: 20 + 800 + 20 + 1600 = 2440, the sheet's
    // full width.
    g.drawImageAt (drawWindowPreview (doubled, 2, fonts), margin + 800 + margin, margin);

    for (size_t c = 0; c < cells.size(); ++c)
    {
        const auto& cell = cells[c];
        const auto& s = pics::pictureTable[static_cast<size_t> (cell.index)];
        const auto pos = positions[c];
        g.setColour (juce::Colours::white);
        g.setFont (fonts.font (11.0f, false, 0.0f));
        // The caption box is 200 pixels wider than the cell, so a long name can run past a narrow
        // cell.
        g.drawText (juce::String (s.name) + "  " + juce::String (s.width) + " x " + juce::String (s.height)
                        + (s.frames > 1 ? "  (" + juce::String (s.frames) + " frames)" : juce::String()),
                    pos.x, pos.y, cell.w + 200, captionHeight - 2, juce::Justification::centredLeft);
        float fx = static_cast<float> (pos.x);
        for (int frame : cell.frames)
        {
            const juce::Rectangle<float> dest (fx, static_cast<float> (pos.y + captionHeight),
                                               static_cast<float> (s.width) * cell.zoom, static_cast<float> (s.frameHeight()) * cell.zoom);
            g.setColour (juce::Colour (0xff55595d));
            g.fillRect (dest);
            // Frames are always taken from the 2x images, so a zoom-2 cell shows the 2x pixels one
            // to one.
            drawFrame (g, doubled[static_cast<size_t> (cell.index)], s, 2, frame, dest);
            // The step matches the per-frame width used in cell.w, gap included.
            fx += (static_cast<float> (s.width) + 4.0f) * cell.zoom;
        }
    }
    return sheet;
}

int fail (const char* message)
{
    std::fprintf (stderr, "halvorin_generate_pictures: %s\n", message);
    return 1;
}

} // namespace

int main (int argc, char* argv[])
{
    std::map<juce::String, juce::String> options;
    // Options are read as flag-value pairs. An even argc means an odd number of arguments, so one
    // flag has no value and the check below rejects the call.
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = juce::String::fromUTF8 (argv[i + 1]);
    const bool previewOnly = options.count ("--preview") != 0;
    if (argc % 2 == 0 || options.count ("--bold") == 0 || options.count ("--regular") == 0 || (options.count ("--pack") == 0 && ! previewOnly))
        return fail ("usage: --bold FONT.ttf --regular FONT.ttf --pack OUT.bin [--folder DIR] [--sheet SHEET.png] | --preview WINDOW");

    const auto started = juce::Time::getMillisecondCounterHiRes();
    pics::Lettering fonts { loadTypeface (juce::File (options["--bold"])), loadTypeface (juce::File (options["--regular"])) };
    if (fonts.bold == nullptr || fonts.regular == nullptr)
        return fail ("cannot load the font files");

    if (previewOnly)
    {
        // a quick look at the window while working on the artwork
        std::vector<juce::Image> pictures (pics::numPictures), doubled (pics::numPictures);
        std::vector<pics::Picture> shown { pics::Picture::background };
        for (const auto& p : windowPreview())
            shown.push_back (p.picture);
        // A picture placed several times, such as the small arrows, is drawn only once per scale;
        // the isValid test skips pictures already drawn.
        for (auto p : shown)
            for (int scale : { 1, 2 })
                if (! (scale == 1 ? pictures : doubled)[static_cast<size_t> (p)].isValid())
                    (scale == 1 ? pictures : doubled)[static_cast<size_t> (p)] = pics::drawPicture (p, scale, fonts);
        for (int scale : { 1, 2 })
        {
            const auto png = encodePng (drawWindowPreview (scale == 1 ? pictures : doubled, scale, fonts));
            // Writes WINDOW-1x.png and WINDOW-2x.png; in this mode a failed write is not reported.
            juce::File (options["--preview"] + "-" + juce::String (scale) + "x.png").replaceWithData (png.getData(), png.getSize());
        }
        return 0;
    }

    std::vector<juce::Image> pictures, doubled;
    std::vector<juce::MemoryBlock> encoded;
    for (int scale : { 1, 2 })
        for (int i = 0; i < pics::numPictures; ++i)
        {
            // Pictures are drawn in index order, all 1x first. Encoded entry (scale - 1) *
            // numPictures + i is therefore picture i at that scale, which the folder output relies
            // on.
            auto image = pics::drawPicture (static_cast<pics::Picture> (i), scale, fonts);
            encoded.push_back (encodePng (image));
            (scale == 1 ? pictures : doubled).push_back (std::move (image));
        }

    // Pictures drawn alike (the amp knobs of one style, the equaliser faders) are stored
    // once: their entries point at the same bytes, which the window then also decodes once.
    juce::MemoryOutputStream pack;
    // Offsets start at pics::packHeaderBytes rather than zero and grow in the same order the
    // stored PNGs are appended below.
    std::uint32_t offset = static_cast<std::uint32_t> (pics::packHeaderBytes);
    std::vector<std::uint32_t> offsets;
    std::vector<size_t> stored;
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        // Each entry is compared with every encoding already stored. On a match, such as entry 9
        // equal to entry 5, it takes entry 5's offset and adds no bytes.
        size_t same = i;
        for (size_t j : stored)
            if (encoded[j] == encoded[i])
                same = j;
        if (same == i)
        {
            offsets.push_back (offset);
            stored.push_back (i);
            offset += static_cast<std::uint32_t> (encoded[i].getSize());
        }
        else
        {
            offsets.push_back (offsets[same]);
        }
        // Every entry writes an offset word and then a size word, including duplicates. The whole
        // header precedes the PNG data.
        appendWord (pack, offsets.back());
        appendWord (pack, static_cast<std::uint32_t> (encoded[i].getSize()));
    }
    for (size_t i : stored)
        pack.write (encoded[i].getData(), encoded[i].getSize());

    // write beside the target and rename, so an interrupted run leaves no half pack
    const juce::File packFile (options["--pack"]);
    const auto partial = packFile.getSiblingFile (packFile.getFileName() + ".partial");
    // Either failure, writing the partial file or moving it over the target, ends the run with an
    // error.
    if (! partial.replaceWithData (pack.getData(), pack.getDataSize()) || ! partial.moveFileTo (packFile))
        return fail ("cannot write the pack");

    if (options.count ("--folder") != 0)
    {
        const juce::File folder (options["--folder"]);
        folder.createDirectory();
        for (int i = 0; i < pics::numPictures; ++i)
            for (int scale : { 1, 2 })
            {
                const auto& png = encoded[static_cast<size_t> ((scale - 1) * pics::numPictures + i)];
                folder.getChildFile (juce::String (pics::pictureTable[static_cast<size_t> (i)].name) + (scale == 2 ? "@2x.png" : ".png"))
                    .replaceWithData (png.getData(), png.getSize());
            }
    }
    if (options.count ("--sheet") != 0)
    {
        const auto png = encodePng (drawContactSheet (pictures, doubled, fonts));
        if (! juce::File (options["--sheet"]).replaceWithData (png.getData(), png.getSize()))
            return fail ("cannot write the contact sheet");
    }

    // The size reported is the whole pack, header included, after duplicates were removed.
    std::printf ("halvorin_generate_pictures: %d pictures at 1x and 2x, %.1f MB, %.1f s\n", pics::numPictures,
                 static_cast<double> (pack.getDataSize()) / 1.0e6, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    return 0;
}
