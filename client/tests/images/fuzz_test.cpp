// The FRM and dafrm readers and the image decoders on mutated files: none may crash or read
// out of bounds (the native build runs this under the address checker), and what they accept
// must be whole.
#include <gtest/gtest.h>

#include <random>

#include "engine/images/dafrm_reader.h"
#include "engine/images/frm_reader.h"
#include "engine/images/image_decoders.h"
#include "image_fixtures.h"

namespace {

// The FRM and dafrm tests run this many mutations each; the decoder test runs a quarter, 1000, for
// each of its four seeds.
constexpr int kIterations = 4000;

// Returns a copy of `seed` with one to four random edits, so the result may be empty or longer
// than the seed. Every call advances the caller's generator; as the tests start theirs from
// constants, a failing iteration depends on all the calls before it and can't be replayed alone.
Bytes Mutate(const Bytes& seed, std::mt19937& random)
{
    Bytes b = seed;
    // An index below `n`, or 0 for `n` 0, where the modulo would divide by zero. Callers pass
    // size() + 1 where the end is a valid position too.
    auto pick = [&](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; e++) {
        switch (random() % 5) {
        case 0:  // one bit
            if (!b.empty())
                b[pick(b.size())] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1: {  // a value that sits on an edge
            static const uint8_t edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
            if (!b.empty())
                b[pick(b.size())] = edges[random() % 6];
            break;
        }
        case 2:  // cut the tail
            // With size() + 1 the new length runs from 0 to the old size, so the cut may take
            // everything or nothing.
            b.resize(pick(b.size() + 1));
            break;
        case 3: {  // repeat a run
            size_t from = pick(b.size()), len = pick(std::min<size_t>(b.size() - from, 64) + 1);
            b.insert(b.begin() + pick(b.size() + 1), b.begin() + from, b.begin() + from + len);
            break;
        }
        default:  // a few random bytes
            // One to eight bytes, each at a place of its own; the end counts as a place, so a file
            // cut to nothing can grow again.
            for (int i = 0, n = 1 + random() % 8; i < n; i++)
                b.insert(b.begin() + pick(b.size() + 1), static_cast<uint8_t>(random()));
        }
    }
    return b;
}

// Both outcomes have a rule: an accepted file has frames with sides in range and exactly width x
// height pixels, a refused one has a reason.
void CheckFrm(const Bytes& file)
{
    // The first and last of the six directions a header has room for.
    for (int dir : {0, 5}) {
        FrmImage image;
        std::string error;
        if (ReadFrm(file.data(), file.size(), dir, image, error)) {
            ASSERT_FALSE(image.frames.empty());
            for (const FrmFrame& f : image.frames) {
                ASSERT_TRUE(f.width >= 1 && f.width <= kMaxImageSide);
                ASSERT_TRUE(f.height >= 1 && f.height <= kMaxImageSide);
                ASSERT_EQ(f.pixels.size(), size_t(f.width) * f.height);
            }
        } else {
            ASSERT_FALSE(error.empty());
        }
    }
}

}  // namespace

TEST(Fuzz, FrmReaderSurvivesMutatedFiles)
{
    // Both start sound: two frames in one direction, and one frame in six, so that the direction
    // tables are mutated as well.
    const Bytes seeds[] = {
        MakeFrm(10, {{3, 2, 1, -1, 5}, {2, 3, 0, 2, 40}}),
        MakeFrm(8, {{4, 4, 0, 0, 1}}, 6),
    };
    std::mt19937 random(20261226);
    for (int i = 0; i < kIterations; i++) {
        Bytes file = Mutate(seeds[i % 2], random);
        SCOPED_TRACE("iteration " + std::to_string(i));
        CheckFrm(file);
        // A failed ASSERT in CheckFrm returns only from CheckFrm, so the loop has to stop itself.
        if (HasFatalFailure())
            return;
    }
}

TEST(Fuzz, DafrmReaderSurvivesMutatedDescriptions)
{
    const std::string seed = "dafrm 1\nduration 300\noffset -4 -20\nframe a.png\nframe b.png 1 -1\n"
                             "dir 3\nframe c.png 0 0\n";
    // Whole words as well as bytes, so mutations reach past the header check.
    static const char* const words[] = {"dafrm 1\n", "dir ",      "frame x.png ",
                                        "offset ",   "duration ", "-32768 ",
                                        "32767 ",    "65536 ",    "4294967296 ",
                                        "-",         "\n",        "\r\n",
                                        "#",         "\t",        "5 "};
    std::mt19937 random(1226);
    for (int i = 0; i < kIterations; i++) {
        Bytes text(seed.begin(), seed.end());
        text = Mutate(text, random);
        // Up to three words, put in anywhere, even inside another word. Their numbers sit on the
        // ends of the shift range (-32768, 32767) or on 2^16 and 2^32.
        for (int w = 0, n = random() % 4; w < n; w++) {
            std::string word = words[random() % (sizeof(words) / sizeof(words[0]))];
            text.insert(text.begin() + random() % (text.size() + 1), word.begin(), word.end());
        }
        DafrmDescription d;
        std::string error;
        if (ReadDafrm(AsText(text), d, error)) {
            // Direction 0 must have frames, since directions without their own fall back to it.
            ASSERT_FALSE(d.frames[0].empty()) << i;
            for (const auto& dir : d.frames)
                for (const DafrmFrame& f : dir)
                    ASSERT_FALSE(f.image.empty()) << i;
        } else {
            // rfind from position 0 can match only at the start, so 0 means the error begins with
            // "line ".
            ASSERT_EQ(error.rfind("line ", 0), 0u) << i << ": " << error;
        }
    }
}

TEST(Fuzz, DecodersSurviveEveryTruncationAndMutatedFiles)
{
    std::vector<uint32_t> pixels = PlacePixels(7, 5, 0x40);
    const Bytes png = EncodePng(7, 5, pixels);
    const Bytes tga = EncodeTga(7, 5, pixels);
    // Run-length packets over a 16-bit colour map, and 16-bit pixels with an attribute bit.
    TgaFile mapped = {
        9, 8, 0x21, 4, 3, {0x83, 1, 0x02, 0, 1, 0, 0x84, 1}, 16, 0, {0, 0x7C, 0xE0, 0x83}};
    // 0x82 repeats 0x03E0 three times, 0x02 is followed by three pixels as they are: the six of 3
    // x 2.
    TgaFile sixteen = {10, 16, 0x01, 3, 2, {0x82, 0xE0, 0x03, 0x02, 0x00, 0xFC, 0x1F, 0x80, 1, 2}};
    std::mt19937 random(7);
    for (const auto& [decoder, seed] :
         {std::pair{DecodePng, png}, std::pair{DecodeTga, tga},
          std::pair{DecodeTga, MakeTga(mapped)}, std::pair{DecodeTga, MakeTga(sixteen)}}) {
        // The init-capture is needed because C++17 lambdas can't capture a structured binding by
        // name. A failed ASSERT inside ends only this call.
        auto check = [&, decoder = decoder](const Bytes& file) {
            uint32_t bytes = 0, w = 0, h = 0;
            ImagePixels out = decoder(file.data(), static_cast<uint32_t>(file.size()), bytes, w, h);
            if (out)
                ASSERT_EQ(bytes, w * h * 4);
            else
                ASSERT_EQ(bytes, 0u);
        };
        // The untouched seed must decode, or the runs below would exercise nothing but refusals.
        uint32_t bytes = 0, w = 0, h = 0;
        ASSERT_TRUE(decoder(seed.data(), static_cast<uint32_t>(seed.size()), bytes, w, h))
            << ImageDecodeFailure();
        // Every length from 0 to one byte short; `check` accepts either outcome as long as the
        // byte count agrees with it.
        for (size_t cut = 0; cut < seed.size(); cut++)
            check(Bytes(seed.begin(), seed.begin() + cut));
        for (int i = 0; i < kIterations / 4; i++)
            check(Mutate(seed, random));
    }
}
