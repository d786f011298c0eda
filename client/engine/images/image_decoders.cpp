#include "images/image_decoders.h"

#include <climits>
#include <cstring>

#include <stb_image.h>

namespace {

thread_local const char* lastFailure = "";

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const uint8_t* data, uint32_t size)
{
    return size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, 8) == 0;
}

// stb_image reads a TGA that ends early as if zeros followed; the file must hold every pixel.
bool TgaHoldsItsPixels(const uint8_t* data, uint32_t size)
{
    if (size < 18)
        return false;
    const uint32_t type = data[2];
    const uint32_t colorMapBytes =
        (data[1] ? uint32_t(data[5] | (data[6] << 8)) : 0) * ((data[7] + 7u) / 8u);
    const uint32_t w = data[12] | (data[13] << 8);
    const uint32_t h = data[14] | (data[15] << 8);
    const uint32_t pixelBytes = (data[16] + 7u) / 8u;
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || pixelBytes == 0)
        return false;
    // All terms are below 2^27, so the sums cannot wrap.
    const uint64_t start = 18u + data[0] + uint64_t(colorMapBytes);
    const uint64_t pixels = uint64_t(w) * h;
    if (start > size)
        return false;
    if (type < 8)
        return size - start >= pixels * pixelBytes;
    // Run-length packets: a count byte, then one pixel for a run or count pixels for a copy.
    uint64_t at = start, seen = 0;
    while (seen < pixels) {
        if (at >= size)
            return false;
        const uint32_t header = data[at++];
        const uint32_t count = (header & 0x7F) + 1u;
        at += (header & 0x80) ? pixelBytes : uint64_t(count) * pixelBytes;
        if (at > size)
            return false;
        seen += count;
    }
    return true;
}

ImagePixels Fail(const char* why)
{
    lastFailure = why;
    return nullptr;
}

// stb_image tells the format by content; the caller has already chosen it by extension.
ImagePixels Decode(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                   uint32_t& height)
{
    bytes = width = height = 0;
    if (size > static_cast<uint32_t>(INT_MAX))
        return Fail("file too large");
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4), stbi_image_free);
    if (!rgba)
        return Fail(stbi_failure_reason() ? stbi_failure_reason() : "not decodable");
    if (w <= 0 || h <= 0 || static_cast<uint32_t>(w) > kMaxImageSide ||
        static_cast<uint32_t>(h) > kMaxImageSide)
        return Fail("image too large");
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    ImagePixels pixels(new (std::nothrow) uint32_t[count]);
    if (!pixels)
        return Fail("out of memory");
    const stbi_uc* p = rgba.get();
    for (size_t i = 0; i < count; i++, p += 4)
        pixels[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    bytes = static_cast<uint32_t>(count * 4);
    lastFailure = "";
    return pixels;
}

}  // namespace

ImagePixels DecodePng(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                      uint32_t& height)
{
    bytes = width = height = 0;
    if (!data || !IsPng(data, size))
        return Fail("not a PNG file");
    return Decode(data, size, bytes, width, height);
}

ImagePixels DecodeTga(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                      uint32_t& height)
{
    bytes = width = height = 0;
    // TGA has no signature; refusing PNG data keeps a misnamed PNG from loading as TGA.
    if (!data || IsPng(data, size))
        return Fail("not a TGA file");
    if (!TgaHoldsItsPixels(data, size))
        return Fail("TGA file shorter than its pixels, or of a size not allowed");
    return Decode(data, size, bytes, width, height);
}

const char* ImageDecodeFailure()
{
    return lastFailure;
}
