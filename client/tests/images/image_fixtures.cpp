/*
 * Builds PNG, TGA and FRM files in memory, so that the tests need no files on disk. Pictures go
 * through Rgba to the stb writer, which hands its output to Append; MakeTga and MakeFrm instead
 * write each field at its byte offset, low byte first for TGA and high byte first for FRM.
 * SetPngCrcs and InsertPngChunk both find their places with PngChunks. Field values are hardly
 * checked, which lets a test describe a broken file on purpose.
 */
#include "image_fixtures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#include <zlib.h>

#include <cstring>

namespace {

// The stb write callback: `context` is the Bytes being filled, and since the writer may call
// several times, each piece goes at the end.
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// stb takes bytes in the order R, G, B, A: 0x12345678 becomes 34 56 78 12.
std::vector<uint8_t> Rgba(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels) {
        rgba.push_back(static_cast<uint8_t>(p >> 16));
        rgba.push_back(static_cast<uint8_t>(p >> 8));
        rgba.push_back(static_cast<uint8_t>(p));
        rgba.push_back(static_cast<uint8_t>(p >> 24));
    }
    return rgba;
}

// High byte first, over bytes that must already exist: neither this nor Put32 grows `out`.
void Put16(Bytes& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

void Put32(Bytes& out, size_t at, uint32_t v)
{
    Put16(out, at, static_cast<uint16_t>(v >> 16));
    Put16(out, at + 2, static_cast<uint16_t>(v));
}

}  // namespace

Bytes EncodePng(int w, int h, const std::vector<uint32_t>& pixels)
{
    Bytes out;
    std::vector<uint8_t> rgba = Rgba(pixels);
    stbi_write_png_to_func(Append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

Bytes EncodeTga(int w, int h, const std::vector<uint32_t>& pixels)
{
    Bytes out;
    std::vector<uint8_t> rgba = Rgba(pixels);
    // A global of stb_image_write. Off, pixels are stored plain, so a 3 x 2 file is 18 + 24 = 42
    // bytes and tests can cut it at a known place.
    stbi_write_tga_with_rle = 0;
    stbi_write_tga_to_func(Append, &out, w, h, 4, rgba.data());
    return out;
}

std::vector<PngChunk> PngChunks(const Bytes& png)
{
    std::vector<PngChunk> chunks;
    // Skips the signature. IHDR, with 13 bytes of data, is then at 8 and the next chunk at 8 + 12
    // + 13 = 33.
    size_t at = 8;
    while (png.size() >= at + 12) {
        const uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | png[at + 3];
        // The loop condition keeps this subtraction from wrapping, and a huge `length` is compared
        // without being added to anything.
        if (png.size() - at - 12 < length)
            break;
        chunks.push_back({at, length, std::string(png.begin() + at + 4, png.begin() + at + 8)});
        at += 12 + size_t(length);
    }
    return chunks;
}

void SetPngCrcs(Bytes& png)
{
    // The CRC covers type and data, hence the 4 in both start and length. The walk ends at a chunk
    // that overruns the file; from there on CRCs stay as they were.
    for (const PngChunk& c : PngChunks(png))
        Put32(png, c.CrcAt(), static_cast<uint32_t>(crc32(0, png.data() + c.at + 4, c.length + 4)));
}

Bytes InsertPngChunk(const Bytes& png, const std::string& type, const Bytes& data)
{
    Bytes chunk(8);
    Put32(chunk, 0, static_cast<uint32_t>(data.size()));
    // Reads four bytes whatever the length of `type`, so it must have at least four characters.
    std::memcpy(chunk.data() + 4, type.data(), 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.resize(chunk.size() + 4);
    Put32(chunk, chunk.size() - 4,
          static_cast<uint32_t>(crc32(0, chunk.data() + 4, data.size() + 4)));
    Bytes out = png;
    // Takes the first chunk for IHDR; at(0) throws if `png` holds no whole chunk.
    const size_t afterIhdr = PngChunks(png).at(0).CrcAt() + 4;
    out.insert(out.begin() + afterIhdr, chunk.begin(), chunk.end());
    return out;
}

Bytes MakeTga(const TgaFile& t)
{
    Bytes out(18, 0);
    auto le16 = [&](size_t at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // Rounds up to whole bytes, so 15 bits take 2. Without a map it is 0, which the count below
    // must not divide by.
    const int entryBytes = (t.mapEntryBits + 7) / 8;
    out[0] = static_cast<uint8_t>(t.id.size());
    out[1] = t.map.empty() ? 0 : 1;
    out[2] = t.type;
    le16(3, t.mapFirst);
    le16(5, static_cast<uint16_t>(entryBytes ? t.map.size() / entryBytes : 0));
    out[7] = t.mapEntryBits;
    le16(12, t.width);
    le16(14, t.height);
    out[16] = t.pixelBits;
    out[17] = t.descriptor;
    for (const Bytes* part : {&t.id, &t.map, &t.pixels})
        for (uint8_t b : *part)
            out.push_back(b);
    if (t.attributesType < 0)
        return out;
    // The extension area: its size first, the attributes type in its last byte.
    const size_t extension = out.size();
    out.resize(extension + 495, 0);
    le16(extension, 495);
    out[extension + 494] = static_cast<uint8_t>(t.attributesType);
    const size_t footer = out.size();
    out.resize(footer + 8, 0);
    // Only the low 16 bits of the offset are written, so the extension area must start below
    // 65536.
    out[footer] = static_cast<uint8_t>(extension);
    out[footer + 1] = static_cast<uint8_t>(extension >> 8);
    const char signature[] = "TRUEVISION-XFILE.";
    // sizeof counts the closing zero, which belongs to the signature: 18 bytes, and a footer of
    // 26.
    out.insert(out.end(), signature, signature + sizeof(signature));
    return out;
}

// x = 3, y = 2 and tag 0x40 give 0xFF030240. Past 255 the coordinates wrap.
std::vector<uint32_t> PlacePixels(int w, int h, uint8_t tag)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            pixels.push_back(0xFF000000u | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) |
                             tag);
    return pixels;
}

Bytes MakeFrm(uint16_t fps, const std::vector<FrmFrameSpec>& frames, int directions)
{
    // The frames of one direction, built once and repeated for each. A frame is 12 bytes of header
    // and one byte per pixel.
    Bytes dirBytes;
    for (const FrmFrameSpec& f : frames) {
        size_t at = dirBytes.size();
        dirBytes.resize(at + 12);
        Put16(dirBytes, at, f.width);
        Put16(dirBytes, at + 2, f.height);
        Put32(dirBytes, at + 4, uint32_t(f.width) * f.height);
        Put16(dirBytes, at + 8, static_cast<uint16_t>(f.nextX));
        Put16(dirBytes, at + 10, static_cast<uint16_t>(f.nextY));
        uint8_t index = f.firstIndex;
        for (uint32_t i = 0; i < uint32_t(f.width) * f.height; i++)
            dirBytes.push_back(index++);
    }
    Bytes out(62, 0);
    Put32(out, 0, 4);
    Put16(out, 4, fps);
    Put16(out, 8, static_cast<uint16_t>(frames.size()));
    // Each table has six entries (from 10, 22 and 34), so more directions would run into the next
    // table. Direction 3 stores 30, then -3 as 0xFFFD, then its offset counted from the end of the
    // 62-byte header.
    for (int d = 0; d < directions; d++) {
        Put16(out, 10 + 2 * d, static_cast<uint16_t>(d * 10));
        Put16(out, 22 + 2 * d, static_cast<uint16_t>(-d));
        Put32(out, 34 + 4 * d, static_cast<uint32_t>(d * dirBytes.size()));
    }
    Put32(out, 58, static_cast<uint32_t>(directions * dirBytes.size()));
    for (int d = 0; d < directions; d++)
        out.insert(out.end(), dirBytes.begin(), dirBytes.end());
    return out;
}

std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
