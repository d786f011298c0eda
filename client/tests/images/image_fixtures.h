// Small image files made by the tests: PNG and TGA through stb_image_write, TGA of any kind
// and FRM by hand, and the chunks of PNG files to damage them with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// w x h pixels 0xAARRGGBB, rows top first.
Bytes EncodePng(int w, int h, const std::vector<uint32_t>& pixels);
Bytes EncodeTga(int w, int h, const std::vector<uint32_t>& pixels);
// A picture whose every pixel tells its place: red = x, green = y, blue = `tag`, opaque.
std::vector<uint32_t> PlacePixels(int w, int h, uint8_t tag);

// A chunk of a PNG file: `at` is the offset of its length field, its data follows the type.
struct PngChunk {
    size_t at;
    uint32_t length;
    std::string type;
    size_t DataAt() const { return at + 8; }
    size_t CrcAt() const { return at + 8 + length; }
};
// The chunks after the signature, as far as the file holds them whole.
std::vector<PngChunk> PngChunks(const Bytes& png);
// Gives every chunk the CRC of its type and data, after a test changed a chunk on purpose.
void SetPngCrcs(Bytes& png);
// `png` with a chunk of `type` and `data` after IHDR.
Bytes InsertPngChunk(const Bytes& png, const std::string& type, const Bytes& data);

// A TGA file by its fields. `pixels` are the image data bytes as stored (run-length packets for
// the run-length types); the colour map has map.size() / bytes-per-entry entries.
struct TgaFile {
    uint8_t type;
    uint8_t pixelBits;
    uint8_t descriptor;  // attribute bits 0-3, right to left 4, top first 5
    uint16_t width;
    uint16_t height;
    Bytes pixels;
    uint8_t mapEntryBits = 0;
    uint16_t mapFirst = 0;
    Bytes map;
    Bytes id;
    int attributesType = -1;  // >= 0: a TGA 2.0 extension area and footer with this type
};
Bytes MakeTga(const TgaFile& tga);

struct FrmFrameSpec {
    uint16_t width;
    uint16_t height;
    int16_t nextX;
    int16_t nextY;
    uint8_t firstIndex;  // palette index of the first pixel; each next pixel adds 1
};

// An FRM file: the given frames once (one direction), or once per direction when
// `directions` is 6, each direction's shift (dir * 10, -dir).
Bytes MakeFrm(uint16_t fps, const std::vector<FrmFrameSpec>& frames, int directions = 1);

std::string AsText(const Bytes& bytes);
