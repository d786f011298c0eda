// Image decoders, the FRM and dafrm readers and the frame-set constructor, on files the tests
// make.
#include <gtest/gtest.h>

#include <cstring>

#include <zlib.h>

#include "engine/images/dafrm_reader.h"
#include "engine/images/frame_set.h"
#include "engine/images/frm_reader.h"
#include "engine/images/image_decoders.h"
#include "image_fixtures.h"

namespace {

// What one decoder call gave: the pixels, or none, and the three sizes it reported.
struct Decoded {
    ImagePixels pixels;
    uint32_t bytes = 0, width = 0, height = 0;
    // `bytes` counts bytes while the pointer steps over 32-bit pixels, hence the division by 4.
    // After a refusal with `bytes` 0 the result is empty.
    std::vector<uint32_t> Vector() const
    {
        return std::vector<uint32_t>(pixels.get(), pixels.get() + bytes / 4);
    }
};

// The sizes start at 0, so after a refusal anything else in them was written by the decoder.
Decoded Decode(ImageDecoder decoder, const Bytes& file)
{
    Decoded d;
    d.pixels = decoder(file.data(), static_cast<uint32_t>(file.size()), d.bytes, d.width, d.height);
    return d;
}

// Colours that tell the channels apart, alpha included.
const std::vector<uint32_t> kSixPixels = {0xFF0000FF, 0xFE0000FF, 0x80FF0000,
                                          0xFF00FF00, 0x00000000, 0x12345678};

// High byte first, the order of PNG and FRM fields. The bytes must already exist, as these helpers
// change finished files in place and never lengthen them.
void PutBe16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// The first byte takes the top eight bits (shift 24), the last the lowest (shift 0): 0x40000000 is
// written as 40 00 00 00.
void PutBe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

TEST(ImageDecoders, PngAndTgaGivePixelsPackedArgbRowsTopFirst)
{
    // One picture through both formats must come back the same. kSixPixels has alphas of 0xFF,
    // 0xFE, 0x80, 0x12 and 0, so a decoder that swaps channels, flips rows or drops alpha gives a
    // different vector.
    for (ImageDecoder decoder : {DecodePng, DecodeTga}) {
        Bytes file =
            decoder == DecodePng ? EncodePng(3, 2, kSixPixels) : EncodeTga(3, 2, kSixPixels);
        Decoded d = Decode(decoder, file);
        ASSERT_TRUE(d.pixels) << ImageDecodeFailure();
        EXPECT_EQ(d.width, 3u);
        EXPECT_EQ(d.height, 2u);
        // 3 x 2 pixels of 4 bytes.
        EXPECT_EQ(d.bytes, 24u);
        EXPECT_EQ(d.Vector(), kSixPixels);
    }
}

TEST(ImageDecoders, BadFilesGiveNoneWithAReason)
{
    Bytes png = EncodePng(3, 2, kSixPixels);
    Bytes tga = EncodeTga(3, 2, kSixPixels);
    Bytes truncatedPng(png.begin(), png.begin() + png.size() / 2);
    // IHDR's width is the first field of the first chunk, at byte 16.
    Bytes hugePng = png;
    // 2^30 pixels a row at 4 bytes each is 2^32, which a 32-bit product would turn into 0. The
    // CRCs are made anew here and for widePng, so that the size is what the decoder has to object
    // to and not a checksum.
    PutBe32(hugePng, 16, 0x40000000);
    SetPngCrcs(hugePng);
    Bytes widePng = png;
    PutBe32(widePng, 16, kMaxImageSide + 1);
    SetPngCrcs(widePng);
    // TGA keeps width and height little-endian at bytes 12 and 14.
    Bytes hugeTga = tga;
    hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = 0xFF;
    // The 18-byte header and 12 of the 24 pixel bytes: the header is whole and sound, only the
    // pixels run out.
    Bytes truncatedTga(tga.begin(), tga.begin() + 30);
    Bytes withBadCrc = png;
    // Flips one bit of IHDR's checksum and leaves its data as it was.
    withBadCrc[PngChunks(png).at(0).CrcAt()] ^= 1;
    struct Case {
        const char* name;
        ImageDecoder decoder;
        Bytes file;
    };
    const Case cases[] = {
        {"empty PNG", DecodePng, {}},
        {"truncated PNG", DecodePng, truncatedPng},
        {"PNG with a width that overflows", DecodePng, hugePng},
        {"PNG one pixel wider than allowed", DecodePng, widePng},
        {"PNG with a bad CRC", DecodePng, withBadCrc},
        {"TGA given to the PNG decoder", DecodePng, tga},
        {"PNG given to the TGA decoder", DecodeTga, png},
        {"TGA of 65535 x 65535", DecodeTga, hugeTga},
        {"truncated TGA", DecodeTga, truncatedTga},
        {"empty TGA", DecodeTga, {}},
    };
    // A refusal must give no pixels, leave all sizes at 0 and have a reason. The reason is asked
    // for right after each decode, before another call can change it.
    for (const Case& c : cases) {
        Decoded d = Decode(c.decoder, c.file);
        EXPECT_FALSE(d.pixels) << c.name;
        EXPECT_EQ(d.bytes + d.width + d.height, 0u) << c.name;
        EXPECT_STRNE(ImageDecodeFailure(), "") << c.name;
    }
}

TEST(ImageDecoders, PngSizeLimitIsCheckedBeforeThePixels)
{
    // A valid header of one pixel more than allowed each way, with the pixels of a small image.
    for (size_t field : {16, 20}) {
        Bytes png = EncodePng(3, 2, kSixPixels);
        PutBe32(png, field, kMaxImageSide + 1);
        SetPngCrcs(png);
        EXPECT_FALSE(Decode(DecodePng, png).pixels);
        // The exact text matters: the file also has too few pixels for its claimed size, and only
        // the message shows that the limit stopped it first.
        EXPECT_STREQ(ImageDecodeFailure(), field == 16 ? "image width exceeds user limit"
                                                       : "image height exceeds user limit");
    }
}

TEST(ImageDecoders, PngTextThatInflatesPastItsBudgetIsRefused)
{
    // Builds a sound PNG with a compressed text chunk that inflates to `textBytes` letters. Equal
    // letters compress extremely well, which keeps the file small while the text is large.
    auto withText = [](size_t textBytes) {
        const std::string text(textBytes, 'a');
        Bytes deflated(compressBound(text.size()));
        // Goes into compress() as the room available and comes back as the length used, which the
        // resize below cuts the buffer to. compressBound gives room for the worst case.
        uLongf size = deflated.size();
        compress(deflated.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
        // Keyword, its terminator, compression method 0, the compressed text.
        const std::string keyword("Comment\0\0", 9);
        deflated.resize(size);
        deflated.insert(deflated.begin(), keyword.begin(), keyword.end());
        return InsertPngChunk(EncodePng(3, 2, kSixPixels), "zTXt", deflated);
    };
    // The control: the same chunk with little text decodes and leaves the picture alone, so the
    // refusal further down is due to the size of the text and not to how the chunk is built.
    Decoded small = Decode(DecodePng, withText(1000));
    ASSERT_TRUE(small.pixels) << ImageDecodeFailure();
    EXPECT_EQ(small.Vector(), kSixPixels);
    // 8 MiB of text in a file of about 8 KiB.
    const Bytes bomb = withText(size_t(8) << 20);
    // Makes sure the file itself is small, so that its own length can't be why it is refused.
    ASSERT_LT(bomb.size(), 20000u);
    EXPECT_FALSE(Decode(DecodePng, bomb).pixels);
    EXPECT_STRNE(ImageDecodeFailure(), "");
}

TEST(ImageDecoders, TgaKindsDecodeAsTheirHeaderDescribes)
{
    // Stored values: 16-bit pixels are little-endian A RRRRR GGGGG BBBBB, the rest blue first.
    const Bytes sixteen = {0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x80, 0x01, 0xC1};
    // Only the second pixel, 0x03E0, has its top bit clear, so it alone differs between this list
    // and the opaque one.
    const std::vector<uint32_t> sixteenWithAlpha = {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFF844208};
    const std::vector<uint32_t> sixteenOpaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF844208};
    const Bytes bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // b0 is the stored 1, 2, 3 read as blue, green, red and made opaque.
    const uint32_t b0 = 0xFF030201, b1 = 0xFF060504, b2 = 0xFF090807, b3 = 0xFF0C0B0A;
    // The colours of `bgr` with an alpha byte after each, so a0 to a3 differ from b0 to b3 in
    // alpha alone.
    const Bytes bgra = {1, 2, 3, 0x80, 4, 5, 6, 0xFF, 7, 8, 9, 0, 10, 11, 12, 0x10};
    const uint32_t a0 = 0x80030201, a1 = 0xFF060504, a2 = 0x00090807, a3 = 0x100C0B0A;
    struct Case {
        const char* name;
        // The braces below follow the member order of TgaFile: {2, 16, 0x21, 2, 2, sixteen} is
        // type 2, 16 bits a pixel, descriptor 0x21, 2 x 2.
        TgaFile file;
        // The expected picture, top row first and left to right however the file stores it. The
        // file that stores b0 b1, then b2 b3, bottom row first must give b2 b3 b0 b1; stored right
        // to left it must give b1 b0 b3 b2.
        std::vector<uint32_t> pixels;
    };
    // A packet byte with its top bit set repeats one pixel, otherwise plain pixels follow; the low
    // seven bits are the count less one. 0x83 is thus a run of four, which in a picture 3 wide
    // crosses into the second row, and 0x01 stands before two plain pixels. Where the map starts
    // at entry 2, index 3 means the second stored entry. Premultiplied colours are divided by
    // alpha: with alpha 0x80, blue 0x40 becomes 64 * 255 / 128, rounded to 0x80.
    const Case cases[] = {
        {"16-bit with an attribute bit: the top bit is alpha",
         {2, 16, 0x21, 2, 2, sixteen},
         sixteenWithAlpha},
        {"16-bit without attribute bits: opaque", {2, 16, 0x20, 2, 2, sixteen}, sixteenOpaque},
        {"15-bit: opaque", {2, 15, 0x21, 2, 2, sixteen}, sixteenOpaque},
        {"24-bit, bottom row first", {2, 24, 0x00, 2, 2, bgr}, {b2, b3, b0, b1}},
        {"24-bit, right to left, with an image id",
         {2, 24, 0x30, 2, 2, bgr, 0, 0, {}, {'i', 'd'}},
         {b1, b0, b3, b2}},
        {"32-bit with alpha", {2, 32, 0x28, 2, 2, bgra}, {a0, a1, a2, a3}},
        {"32-bit counting no attribute bits keeps its alpha",
         {2, 32, 0x20, 2, 2, bgra},
         {a0, a1, a2, a3}},
        {"run-length 32-bit, packets across rows",
         {10, 32, 0x28, 3, 2, {0x83, 1, 2, 3, 0x80, 0x01, 4, 5, 6, 0xFF, 7, 8, 9, 0}},
         {a0, a0, a0, a0, a1, a2}},
        {"run-length packet past the last pixel, cut off",
         {10, 24, 0x20, 2, 1, {0x82, 1, 2, 3}},
         {b0, b0}},
        {"run-length 16-bit with an attribute bit",
         {10, 16, 0x21, 2, 2, {0x83, 0xE0, 0x03}},
         {0x0000FF00, 0x0000FF00, 0x0000FF00, 0x0000FF00}},
        {"grey", {3, 8, 0x20, 2, 1, {0x00, 0x80}}, {0xFF000000, 0xFF808080}},
        {"grey with alpha", {3, 16, 0x28, 1, 1, {0x80, 0x40}}, {0x40808080}},
        {"run-length grey",
         {11, 8, 0x20, 3, 1, {0x82, 0x7F}},
         {0xFF7F7F7F, 0xFF7F7F7F, 0xFF7F7F7F}},
        {"colour-mapped, the map starting at entry 2",
         {1, 8, 0x20, 2, 1, {3, 2}, 24, 2, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00}},
         {0xFF0000FF, 0xFF302010}},
        {"colour-mapped with 16-bit indices and 32-bit entries",
         {1, 16, 0x28, 2, 1, {1, 0, 0, 0}, 32, 0, {1, 2, 3, 0x80, 4, 5, 6, 0xFF}},
         {a1, a0}},
        {"run-length colour-mapped, 16-bit entries with an attribute bit",
         {9, 8, 0x21, 3, 1, {0x81, 0, 0x00, 1}, 16, 0, {0x00, 0x7C, 0xE0, 0x83}},
         {0x00FF0000, 0x00FF0000, 0xFF00FF00}},
        {"extension area: the alpha bits hold no alpha",
         {2, 32, 0x28, 2, 2, bgra, 0, 0, {}, {}, 2},
         {b0, b1, b2, b3}},
        {"extension area: useful alpha",
         {2, 32, 0x28, 2, 2, bgra, 0, 0, {}, {}, 3},
         {a0, a1, a2, a3}},
        {"extension area: premultiplied alpha",
         {2, 32, 0x28, 1, 1, {0x40, 0x20, 0x10, 0x80}, 0, 0, {}, {}, 4},
         {0x80204080}},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(DecodeTga, MakeTga(c.file));
        // Has to hold before the pixels are compared, and stops the test at the first kind that is
        // refused.
        ASSERT_TRUE(d.pixels) << c.name << ": " << ImageDecodeFailure();
        EXPECT_EQ(d.width, c.file.width) << c.name;
        EXPECT_EQ(d.height, c.file.height) << c.name;
        EXPECT_EQ(d.Vector(), c.pixels) << c.name;
    }
}

TEST(ImageDecoders, TgaFilesOutsideTheFormatAreRefusedWithAReason)
{
    // A sound file to spoil: six map bytes at 3 per entry make two entries, numbered from 2, so 2
    // and 3 are the only valid indices. The cases with 1 and 4 miss by one on either side.
    const TgaFile mapped = {1, 8, 0x20, 2, 1, {3, 2}, 24, 2, {1, 2, 3, 4, 5, 6}};
    // Takes the file by value, so each case changes a copy of its own and the others still start
    // from the sound one.
    auto with = [](TgaFile t, auto change) {
        change(t);
        return MakeTga(t);
    };
    // MakeTga works out the map type and entry count from the map it is given, so a header that
    // contradicts the map has to be patched into the finished bytes.
    Bytes mapTypeTwo = MakeTga(mapped);
    mapTypeTwo[1] = 2;
    Bytes mapLonger = MakeTga(mapped);
    // The low byte of the entry count: 200 entries of 3 bytes would need 600, and the file has 6.
    mapLonger[5] = 200;
    struct Case {
        const char* name;
        Bytes file;
    };
    // Clearing the map makes MakeTga write map type 0 while the image type still asks for a map.
    // In the last two cases 0x01 announces two pixels, six bytes, but five follow; and 0x00 brings
    // one whole pixel, after which the data ends with the second still to come.
    const Case cases[] = {
        {"an index below the colour map", with(mapped,
                                               [](TgaFile& t) {
                                                   t.pixels = {1, 2};
                                               })},
        {"an index past the colour map", with(mapped,
                                              [](TgaFile& t) {
                                                  t.pixels = {4, 2};
                                              })},
        {"colour-mapped without a map", with(mapped, [](TgaFile& t) { t.map.clear(); })},
        {"colour map of 8-bit entries", with(mapped, [](TgaFile& t) { t.mapEntryBits = 8; })},
        {"colour map longer than the file", mapLonger},
        {"colour map type 2", mapTypeTwo},
        {"24-bit colour indices", with(mapped, [](TgaFile& t) { t.pixelBits = 24; })},
        {"8-bit true colour", MakeTga({2, 8, 0x20, 1, 1, {0}})},
        {"24-bit grey", MakeTga({3, 24, 0x20, 1, 1, {0, 0, 0}})},
        {"no image data", MakeTga({0, 8, 0x20, 1, 1, {0}})},
        {"an unknown image type", MakeTga({32, 8, 0x20, 1, 1, {0}})},
        {"interleaved rows", MakeTga({2, 24, 0x60, 1, 1, {0, 0, 0}})},
        {"width 0", MakeTga({2, 24, 0x20, 0, 1, {0, 0, 0}})},
        {"run-length packet cut short", MakeTga({10, 24, 0x20, 2, 1, {0x01, 1, 2, 3, 4, 5}})},
        {"run-length data ending between packets", MakeTga({10, 24, 0x20, 2, 1, {0x00, 1, 2, 3}})},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(DecodeTga, c.file);
        EXPECT_FALSE(d.pixels) << c.name;
        EXPECT_STRNE(ImageDecodeFailure(), "") << c.name;
    }
}

TEST(FrmReader, ReadsFramesThroughThePalette)
{
    // The first index counts up by pixel, so frame 0 holds indices 0 and 1 and frame 1 holds 216
    // and 217. The negative shifts show that the 16-bit fields are read as signed.
    Bytes file = MakeFrm(5, {{2, 1, 3, -4, 0}, {1, 2, -1, 7, 216}});
    FrmImage image;
    std::string error;
    ASSERT_TRUE(ReadFrm(file.data(), file.size(), 0, image, error)) << error;
    EXPECT_EQ(image.fps, 5);
    EXPECT_EQ(image.directions, 1);
    ASSERT_EQ(image.frames.size(), 2u);
    const FrmFrame& a = image.frames[0];
    EXPECT_EQ(a.width, 2u);
    EXPECT_EQ(a.height, 1u);
    EXPECT_EQ(a.nextX, 3);
    EXPECT_EQ(a.nextY, -4);
    // Index 0 is transparent, 1 opaque black, 216 the cube's white, 217 the darkest grey.
    EXPECT_EQ(a.pixels, (std::vector<uint32_t>{0x00000000, 0xFF000000}));
    EXPECT_EQ(image.frames[1].pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF060606}));
    EXPECT_EQ(image.frames[1].nextY, 7);
}

TEST(FrmReader, PicksTheDirectionOrTheOnlyOne)
{
    std::vector<FrmFrameSpec> frames = {{1, 1, 0, 0, 9}};
    Bytes six = MakeFrm(10, frames, 6);
    Bytes one = MakeFrm(10, frames, 1);
    FrmImage image;
    std::string error;
    // MakeFrm gives direction d the shift (d * 10, -d), so 30 and -3 prove that entry 3 of the
    // tables was read.
    ASSERT_TRUE(ReadFrm(six.data(), six.size(), 3, image, error)) << error;
    EXPECT_EQ(image.directions, 6);
    EXPECT_EQ(image.shiftX, 30);
    EXPECT_EQ(image.shiftY, -3);
    // Direction 4 isn't in this file, which must answer with its only one. `image` still holds the
    // last result, so these checks also show that a read replaces it: the shift goes back from 30
    // to 0, and there is one frame, not two.
    ASSERT_TRUE(ReadFrm(one.data(), one.size(), 4, image, error)) << error;
    EXPECT_EQ(image.directions, 1);
    EXPECT_EQ(image.shiftX, 0);
    ASSERT_EQ(image.frames.size(), 1u);
}

TEST(FrmReader, RefusesFilesThatDoNotHoldWhatTheyClaim)
{
    // 62 bytes of header and two frames of 12 + 4 bytes, at 62 and 78; the file ends at 94. The
    // offsets patched below rest on this layout.
    Bytes good = MakeFrm(10, {{2, 2, 0, 0, 1}, {2, 2, 0, 0, 1}});
    // Changes a copy, so each case has just its own damage.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        int dir;
        const char* error;
    };
    // Bytes 8 and 9 are the frame count, high byte first: 0x10, 0 is 4096, which is within the
    // budget and so fails only where frame 2 would start, at the end of the file; 0x10, 1 is one
    // too many and is refused before any frame is looked at. Byte 38 is the data offset of
    // direction 1, and 62 and 64 are the width and height of frame 0. Frames are counted from 0 in
    // the messages, so "frame 1 of 2" is the last.
    const Case cases[] = {
        {"shorter than the header", Bytes(good.begin(), good.begin() + 61), 0,
         "file shorter than its header"},
        {"no frames", with([](Bytes& b) { b[8] = b[9] = 0; }), 0, "no frames"},
        {"a frame count that lies", with([](Bytes& b) { b[9] = 3; }), 0,
         "frame 2 of 3 lies past the end of the file"},
        {"a frame count at the budget", with([](Bytes& b) { b[8] = 0x10, b[9] = 0; }), 0,
         "frame 2 of 4096 lies past the end of the file"},
        {"a frame count over the budget", with([](Bytes& b) { b[8] = 0x10, b[9] = 1; }), 0,
         "4097 frames, more than the budget of 4096"},
        {"last pixels cut off", Bytes(good.begin(), good.end() - 1), 0,
         "frame 1 of 2 lies past the end of the file"},
        {"a direction past the end", with([](Bytes& b) { PutBe32(b, 38, 0xFFFFFFF0); }), 1,
         "direction 1 starts past the end of the file"},
        {"a frame of width 0", with([](Bytes& b) { b[62] = b[63] = 0; }), 0,
         "frame 0 has the size 0 x 2"},
        {"a frame of 65535 x 65535", with([](Bytes& b) { b[62] = b[63] = b[64] = b[65] = 0xFF; }),
         0, "frame 0 has the size 65535 x 65535"},
    };
    for (const Case& c : cases) {
        FrmImage image;
        std::string error;
        EXPECT_FALSE(ReadFrm(c.file.data(), c.file.size(), c.dir, image, error)) << c.name;
        // The whole text is compared, so a case can't pass by being refused for some other reason.
        EXPECT_EQ(error, c.error) << c.name;
    }
}

// One byte per pixel in the file, four once read: the budget is checked before a frame is.
TEST(FrmReader, RefusesMorePixelsThanTheBudget)
{
    // Two frames of one pixel. The first is then enlarged to the greatest size allowed and must
    // still be accepted; the single pixel of the second is what goes over the budget.
    Bytes file = MakeFrm(10, {{1, 1, 0, 0, 1}, {1, 1, 0, 0, 1}});
    const uint16_t side = static_cast<uint16_t>(kMaxImageSide);
    PutBe16(file, 62, side);
    PutBe16(file, 64, side);
    // Puts the missing pixels behind frame 0's 12-byte header, at 74. One pixel is there already,
    // hence the -1; frame 1 moves back whole, so the file is complete and only the budget can
    // refuse it.
    file.insert(file.begin() + 62 + 12, size_t(side) * side - 1, 1);
    FrmImage image;
    std::string error;
    EXPECT_FALSE(ReadFrm(file.data(), file.size(), 0, image, error));
    EXPECT_EQ(error, "frame 1 passes the budget of 67108864 pixels per animation");
}

TEST(DafrmReader, ReadsDirectionsFramesAndShifts)
{
    // Covers the freedoms of the format too: a comment ahead of the header line, a line ending in
    // \r\n, a tab or several spaces between words, a comment after a frame, and a frame without a
    // shift.
    const char* text = "# a torch\r\n"
                       "dafrm 1\n"
                       "duration 400\n"
                       "offset -8 -30\n"
                       "frame torch_0.png\n"
                       "frame\ttorch_1.png  2 -1   # flickers right\n"
                       "dir 2\n"
                       "frame torch_side.png 0 0\n";
    DafrmDescription d;
    std::string error;
    ASSERT_TRUE(ReadDafrm(text, d, error)) << error;
    EXPECT_EQ(d.durationMs, 400u);
    EXPECT_EQ(d.offsetX, -8);
    EXPECT_EQ(d.offsetY, -30);
    ASSERT_EQ(d.frames[0].size(), 2u);
    EXPECT_EQ(d.frames[0][1].image, "torch_1.png");
    EXPECT_EQ(d.frames[0][1].nextX, 2);
    EXPECT_EQ(d.frames[0][1].nextY, -1);
    EXPECT_EQ(d.FramesOf(2).at(0).image, "torch_side.png");
    // Compares addresses: a direction without frames, like 1, or outside 0 to 5, like 9, must
    // return the list of direction 0 itself.
    EXPECT_EQ(&d.FramesOf(1), &d.frames[0]);
    EXPECT_EQ(&d.FramesOf(9), &d.frames[0]);
}

TEST(DafrmReader, RefusesBadDescriptionsNamingTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Lines count from 1, with blank and comment lines included. A fault that shows only at the
    // end, such as direction 0 without frames, is reported on the last line: 3 for a text of three
    // lines, 1 for an empty one. The numbers lie just outside their ranges (0, 32768, 6), or are
    // too long for 32 bits and must not wrap into range; "1x" shows that a number has to fill its
    // whole word.
    const Case cases[] = {
        {"", "line 1: the first line must be \"dafrm 1\""},
        {"# only a comment\n", "line 1: the first line must be \"dafrm 1\""},
        {"dafrm 2\nframe a.png\n", "line 1: the first line must be \"dafrm 1\""},
        {"dafrm 1\n", "line 1: direction 0 has no frames"},
        {"dafrm 1\ndir 1\nframe a.png\n", "line 3: direction 0 has no frames"},
        {"dafrm 1\nduration 0\n", "line 2: \"duration\" takes milliseconds from 1 to 3600000"},
        {"dafrm 1\nduration 99999999999\n",
         "line 2: \"duration\" takes milliseconds from 1 to 3600000"},
        {"dafrm 1\noffset 1\n", "line 2: \"offset\" takes two numbers from -32768 to 32767"},
        {"dafrm 1\noffset 1 32768\n", "line 2: \"offset\" takes two numbers from -32768 to 32767"},
        {"dafrm 1\ndir 6\n", "line 2: \"dir\" takes a direction from 0 to 5"},
        {"dafrm 1\ndir -\n", "line 2: \"dir\" takes a direction from 0 to 5"},
        {"dafrm 1\nframe a.png 1\n",
         "line 2: \"frame\" takes an image file and optionally a shift x y"},
        {"dafrm 1\nframe a.png 1 1x\n",
         "line 2: a frame's shift takes two numbers from -32768 to 32767"},
        {"dafrm 1\n\nframes a.png\n", "line 3: unknown keyword \"frames\""},
    };
    for (const Case& c : cases) {
        DafrmDescription d;
        std::string error;
        EXPECT_FALSE(ReadDafrm(c.text, d, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    // Two lines and 4096 frames fill direction 3 exactly, so the next line is 4099, the one named
    // in the error below.
    std::string many = "dafrm 1\ndir 3\n";
    for (uint32_t i = 0; i < kMaxAnimationFrames; i++)
        many += "frame a.png\n";
    DafrmDescription d;
    std::string error;
    // One frame more is accepted here because it goes to direction 0: the budget counts each
    // direction by itself, not the file.
    EXPECT_TRUE(ReadDafrm(many + "dir 0\nframe a.png\n", d, error)) << error;
    EXPECT_FALSE(ReadDafrm(many + "frame a.png\n", d, error));
    EXPECT_EQ(error, "line 4099: direction 3 has more than the budget of 4096 frames");
}

TEST(FrameSet, HoldsOneToKMaxFrames)
{
    EXPECT_FALSE(AnyFrames::Create(0, 100));
    // One over the limit is refused; the last line of the test shows that kMaxFrames itself is
    // allowed.
    EXPECT_FALSE(AnyFrames::Create(AnyFrames::kMaxFrames + 1, 100));
    auto set = AnyFrames::Create(3, 300);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->CntFrm, 3);
    EXPECT_EQ(set->Ticks, 300u);
    EXPECT_EQ(set->Ind.size(), 3u);
    EXPECT_EQ(set->NextX.size(), 3u);
    // The frames are 0 to 2, so this asks one past the last; in a new set the answer must be 0.
    EXPECT_EQ(set->GetSprId(3), 0u);
    EXPECT_TRUE(AnyFrames::Create(AnyFrames::kMaxFrames, 100));
}
