#include "image_fixtures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

void Append(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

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
    stbi_write_tga_with_rle = 0;
    stbi_write_tga_to_func(Append, &out, w, h, 4, rgba.data());
    return out;
}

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
