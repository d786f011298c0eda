// The PNG decoder on the PNG conformance images of libpng's source package, fetched into the
// build tree with libpng's own decode of each (png_reference.c) as the reference, and on
// damaged forms of them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/images/image_decoders.h"
#include "image_fixtures.h"

namespace {

const std::string kSuite = PNG_SUITE_DIR;

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Reference {
    bool decoded;
    std::string path;  // in the suite's folder
    std::string Name() const { return path.substr(path.rfind('/') + 1); }
};

std::vector<Reference> Manifest()
{
    std::vector<Reference> references;
    std::ifstream in(kSuite + "/reference/manifest.txt");
    std::string verdict, path;
    while (in >> verdict >> path)
        references.push_back({verdict == "decoded", path});
    return references;
}

struct Decoded {
    ImagePixels pixels;
    uint32_t bytes = 0, width = 0, height = 0;
};

Decoded Decode(const Bytes& file)
{
    Decoded d;
    d.pixels =
        DecodePng(file.data(), static_cast<uint32_t>(file.size()), d.bytes, d.width, d.height);
    return d;
}

// The first difference from libpng's RGBA bytes, or "" when there is none.
std::string CompareWithReference(const Decoded& d, const Bytes& reference)
{
    auto le32 = [&](size_t at) {
        return reference[at] | (reference[at + 1] << 8) | (reference[at + 2] << 16) |
               (uint32_t(reference[at + 3]) << 24);
    };
    if (reference.size() < 8 || le32(0) != d.width || le32(4) != d.height ||
        reference.size() != 8 + size_t(d.width) * d.height * 4)
        return "size " + std::to_string(d.width) + " x " + std::to_string(d.height) +
               " differs from the reference";
    for (size_t i = 0; i < size_t(d.width) * d.height; i++) {
        const uint8_t* p = reference.data() + 8 + i * 4;
        const uint32_t want = (uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
        if (d.pixels[i] != want) {
            std::ostringstream s;
            s << "pixel " << i << " is " << std::hex << d.pixels[i] << ", libpng gives " << want;
            return s.str();
        }
    }
    return "";
}

}  // namespace

TEST(PngSuite, DecodesEveryImageAsLibpngDoesAndRefusesWhatItRefuses)
{
    const std::vector<Reference> references = Manifest();
    ASSERT_FALSE(references.empty()) << "no reference decode in " << kSuite;
    for (const Reference& r : references) {
        const Bytes file = ReadFile(kSuite + "/" + r.path);
        ASSERT_FALSE(file.empty()) << r.path;
        Decoded d = Decode(file);
        // The damaged files ("crashers") may be refused even where libpng drops the damage:
        // spng refuses a file with an empty eXIf chunk, for one.
        if (!d.pixels && r.path.find("/crashers/") != std::string::npos) {
            EXPECT_STRNE(ImageDecodeFailure(), "") << r.path;
            continue;
        }
        if (!r.decoded) {
            EXPECT_FALSE(d.pixels) << r.path << " decodes; libpng refuses it";
            EXPECT_STRNE(ImageDecodeFailure(), "") << r.path;
            continue;
        }
        ASSERT_TRUE(d.pixels) << r.path << ": " << ImageDecodeFailure();
        EXPECT_EQ(d.bytes, d.width * d.height * 4) << r.path;
        EXPECT_EQ(CompareWithReference(d, ReadFile(kSuite + "/reference/" + r.Name() + ".rgba")),
                  "")
            << r.path;
    }
}

TEST(PngSuite, DamagedFilesAreRefusedWithAReason)
{
    // The suite's own: one IDAT with a wrong CRC, one with a wrong zlib checksum.
    for (const char* name : {"badcrc.png", "badadler.png"}) {
        EXPECT_FALSE(Decode(ReadFile(kSuite + "/testpngs/crashers/" + name)).pixels) << name;
        EXPECT_STRNE(ImageDecodeFailure(), "") << name;
    }

    // Valid images of several kinds, damaged here: every chunk's CRC in turn (the last image
    // data chunk's and those after the pixels included), the zlib checksum, and the file cut
    // at every chunk's start and in the middle of its data.
    const char* const images[] = {"pngsuite/basn0g01.png",        "pngsuite/basn3p08.png",
                                  "pngsuite/ftbbn0g01.png",       "pngsuite/ibasn6a16.png",
                                  "testpngs/rgb-8-sRGB-tRNS.png", "testpngs/gray-16-1.8.png"};
    for (const char* name : images) {
        const Bytes good = ReadFile(kSuite + "/" + name);
        ASSERT_TRUE(Decode(good).pixels) << name << ": " << ImageDecodeFailure();
        const std::vector<PngChunk> chunks = PngChunks(good);
        ASSERT_EQ(chunks.back().type, "IEND") << name;
        auto refused = [&](const Bytes& file, const std::string& damage) {
            EXPECT_FALSE(Decode(file).pixels) << name << ", " << damage;
            EXPECT_STRNE(ImageDecodeFailure(), "") << name << ", " << damage;
        };
        for (const PngChunk& c : chunks) {
            Bytes b = good;
            b[c.CrcAt() + 3] ^= 0x40;
            refused(b, "wrong CRC of " + c.type);
            refused(Bytes(good.begin(), good.begin() + c.at), "cut before " + c.type);
            refused(Bytes(good.begin(), good.begin() + c.DataAt() + c.length / 2),
                    "cut inside " + c.type);
        }
        // The zlib stream's last four bytes are its checksum.
        const PngChunk& lastIdat =
            *std::find_if(chunks.rbegin(), chunks.rend(),
                          [](const PngChunk& c) { return c.type == "IDAT" && c.length >= 4; });
        Bytes b = good;
        b[lastIdat.CrcAt() - 1] ^= 0x01;
        SetPngCrcs(b);
        refused(b, "wrong zlib checksum");
    }
}
