#include "engine/images/image_decoders.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <spng.h>

namespace {

thread_local const char* lastFailure = "";

// What a PNG may carry beside its pixels: one compressed chunk (text, colour profile) inflates
// to at most kMaxPngChunkBytes, and all the chunks spng keeps hold at most kMaxPngChunkCache.
constexpr size_t kMaxPngChunkBytes = size_t(4) << 20;
constexpr size_t kMaxPngChunkCache = size_t(16) << 20;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const uint8_t* data, uint32_t size)
{
    return size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, 8) == 0;
}

// IEND is always these 12 bytes: length 0, the type, its CRC.
constexpr uint8_t kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// spng stops at IEND's type; a file cut inside IEND's CRC lacks the whole chunk.
bool HoldsPngEnd(const uint8_t* data, uint32_t size)
{
    return std::find_end(data, data + size, kPngEnd, kPngEnd + sizeof(kPngEnd)) != data + size;
}

ImagePixels Fail(const char* why)
{
    lastFailure = why && *why ? why : "not decodable";
    return nullptr;
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Pixels decoded as bytes R, G, B, A become 0xAARRGGBB in place.
void RgbaBytesToArgb(uint32_t* pixels, size_t count)
{
    auto* p = reinterpret_cast<const uint8_t*>(pixels);
    for (size_t i = 0; i < count; i++, p += 4)
        pixels[i] = Argb(p[3], p[0], p[1], p[2]);
}

// --- TGA ------------------------------------------------------------------------------------

constexpr uint32_t kTgaHeaderBytes = 18;
constexpr uint32_t kTgaFooterBytes = 26;
constexpr uint32_t kTgaExtensionBytes = 495;
constexpr uint32_t kTgaAttributesTypeAt = 494;
constexpr char kTgaFooterSignature[18] = "TRUEVISION-XFILE.";

uint32_t Le16(const uint8_t* p)
{
    return p[0] | (uint32_t(p[1]) << 8);
}

uint32_t Le32(const uint8_t* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

uint32_t Widen5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}

// 16-bit pixels and colour-map entries: A RRRRR GGGGG BBBBB, little-endian.
uint32_t From16(const uint8_t* p, bool alphaBit)
{
    const uint32_t v = Le16(p);
    const uint32_t a = alphaBit ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
    return Argb(a, Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
}

// True-colour values of 15, 16, 24 or 32 bits, stored blue first.
uint32_t FromTrueColour(const uint8_t* p, uint32_t bits, bool alpha)
{
    if (bits <= 16)
        return From16(p, alpha && bits == 16);
    return Argb(bits == 32 && alpha ? p[3] : 0xFF, p[2], p[1], p[0]);
}

enum class TgaKind { ColourMapped, TrueColour, Grey };

struct TgaLayout {
    TgaKind kind;
    bool runLength;
    uint32_t width, height;
    uint32_t pixelBits, pixelBytes;
    bool alpha;  // the pixels (or the colour map's entries) carry alpha
    bool topFirst, rightFirst;
    uint32_t mapFirst, mapLength, mapEntryBits;
    uint64_t mapAt, pixelsAt;  // offsets in the file
};

// The attributes type of a TGA 2.0 extension area, or -1 without one.
int TgaAttributesType(const uint8_t* data, uint32_t size)
{
    if (size < kTgaHeaderBytes + kTgaFooterBytes)
        return -1;
    const uint8_t* footer = data + size - kTgaFooterBytes;
    if (std::memcmp(footer + 8, kTgaFooterSignature, sizeof(kTgaFooterSignature)) != 0)
        return -1;
    const uint32_t at = Le32(footer);
    if (at < kTgaHeaderBytes || at > size - kTgaFooterBytes ||
        size - kTgaFooterBytes - at < kTgaExtensionBytes || Le16(data + at) < kTgaExtensionBytes)
        return -1;
    return data[at + kTgaAttributesTypeAt];
}

const char* ReadTgaLayout(const uint8_t* data, uint32_t size, TgaLayout& t)
{
    if (size < kTgaHeaderBytes)
        return "TGA file shorter than its header";
    const uint32_t mapType = data[1], type = data[2], descriptor = data[17];
    switch (type & ~8u) {
    case 1: t.kind = TgaKind::ColourMapped; break;
    case 2: t.kind = TgaKind::TrueColour; break;
    case 3: t.kind = TgaKind::Grey; break;
    default: return "TGA image type not read: only colour-mapped, true-colour and grey images";
    }
    t.runLength = (type & 8) != 0;
    if (mapType > 1)
        return "TGA colour map type not read";
    if (descriptor & 0xC0)
        return "interleaved TGA not read";
    t.mapFirst = Le16(data + 3);
    t.mapLength = mapType ? Le16(data + 5) : 0;
    t.mapEntryBits = mapType ? data[7] : 0;
    t.width = Le16(data + 12);
    t.height = Le16(data + 14);
    t.pixelBits = data[16];
    t.pixelBytes = (t.pixelBits + 7) / 8;
    t.rightFirst = (descriptor & 0x10) != 0;
    t.topFirst = (descriptor & 0x20) != 0;
    if (t.width == 0 || t.height == 0 || t.width > kMaxImageSide || t.height > kMaxImageSide)
        return "image width or height 0 or larger than 8192";

    const uint32_t attributeBits = descriptor & 0x0F;
    switch (t.kind) {
    case TgaKind::ColourMapped:
        if (!mapType || t.mapLength == 0)
            return "colour-mapped TGA without a colour map";
        if (t.pixelBits != 8 && t.pixelBits != 16)
            return "colour-mapped TGA needs 8 or 16 bits per pixel";
        if (t.mapEntryBits != 15 && t.mapEntryBits != 16 && t.mapEntryBits != 24 &&
            t.mapEntryBits != 32)
            return "TGA colour map needs 15, 16, 24 or 32 bits per entry";
        // As with true-colour pixels: a 32-bit entry always has alpha, a 16-bit one when the
        // file counts an attribute bit.
        t.alpha = t.mapEntryBits == 32 || (t.mapEntryBits == 16 && attributeBits > 0);
        break;
    case TgaKind::TrueColour:
        if (t.pixelBits != 15 && t.pixelBits != 16 && t.pixelBits != 24 && t.pixelBits != 32)
            return "true-colour TGA needs 15, 16, 24 or 32 bits per pixel";
        // A 16-bit pixel's top bit is alpha only when the file counts an attribute bit: many
        // files leave it 0, which would make them invisible. 32-bit files often count none and
        // still mean their fourth byte as alpha.
        t.alpha = t.pixelBits == 32 || (t.pixelBits == 16 && attributeBits > 0);
        break;
    case TgaKind::Grey:
        if (t.pixelBits != 8 && t.pixelBits != 16)
            return "grey TGA needs 8 or 16 bits per pixel";
        t.alpha = t.pixelBits == 16 && attributeBits > 0;
        break;
    }
    // All terms are below 2^24, so the sums cannot wrap.
    t.mapAt = kTgaHeaderBytes + uint64_t(data[0]);
    t.pixelsAt = t.mapAt + uint64_t(t.mapLength) * ((t.mapEntryBits + 7) / 8);
    if (t.pixelsAt > size)
        return "TGA file ends before its pixels";
    return nullptr;
}

// Turns one stored pixel value into 0xAARRGGBB; false for a colour index outside the map.
class TgaPixels {
public:
    TgaPixels(const uint8_t* data, const TgaLayout& t) : t_(t)
    {
        if (t.kind != TgaKind::ColourMapped)
            return;
        const uint32_t entryBytes = (t.mapEntryBits + 7) / 8;
        map_.resize(t.mapLength);
        for (uint32_t i = 0; i < t.mapLength; i++)
            map_[i] = FromTrueColour(data + t.mapAt + i * entryBytes, t.mapEntryBits, t.alpha);
    }

    bool Convert(const uint8_t* p, uint32_t& out) const
    {
        switch (t_.kind) {
        case TgaKind::ColourMapped: {
            const uint32_t index = t_.pixelBytes == 1 ? p[0] : Le16(p);
            if (index < t_.mapFirst || index - t_.mapFirst >= t_.mapLength)
                return false;
            out = map_[index - t_.mapFirst];
            return true;
        }
        case TgaKind::TrueColour: out = FromTrueColour(p, t_.pixelBits, t_.alpha); return true;
        case TgaKind::Grey: out = Argb(t_.alpha ? p[1] : 0xFF, p[0], p[0], p[0]); return true;
        }
        return false;
    }

private:
    const TgaLayout& t_;
    std::vector<uint32_t> map_;
};

// Alpha as the extension area describes it: 0 to 2 say the alpha bits hold no alpha, 4 that
// the colours are premultiplied by it.
void ApplyTgaAttributesType(int type, uint32_t* pixels, size_t count)
{
    if (type >= 0 && type <= 2) {
        for (size_t i = 0; i < count; i++)
            pixels[i] |= 0xFF000000u;
    } else if (type == 4) {
        for (size_t i = 0; i < count; i++) {
            const uint32_t a = pixels[i] >> 24;
            if (a == 0 || a == 0xFF)
                continue;
            auto straight = [a](uint32_t c) { return c >= a ? 0xFFu : (c * 255 + a / 2) / a; };
            pixels[i] = Argb(a, straight((pixels[i] >> 16) & 0xFF),
                             straight((pixels[i] >> 8) & 0xFF), straight(pixels[i] & 0xFF));
        }
    }
}

}  // namespace

ImagePixels DecodePng(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                      uint32_t& height)
{
    bytes = width = height = 0;
    if (!data || !IsPng(data, size))
        return Fail("not a PNG file");
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx)
        return Fail("out of memory");
    // Every chunk's CRC and the image data's zlib checksum are checked: a damaged file is
    // refused instead of drawn as whatever the damage gives.
    if (spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR) ||
        spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide) ||
        spng_set_chunk_limits(ctx.get(), kMaxPngChunkBytes, kMaxPngChunkCache) ||
        spng_set_png_buffer(ctx.get(), data, size))
        return Fail("PNG decoder set-up failed");
    spng_ihdr ihdr{};
    size_t length = 0;
    int error = spng_get_ihdr(ctx.get(), &ihdr);
    if (!error)
        error = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length);
    if (error)
        return Fail(spng_strerror(error));
    // The limits hold both sides to kMaxImageSide, so the count fits the 32-bit build.
    const size_t count = size_t(ihdr.width) * ihdr.height;
    if (length != count * 4)
        return Fail("PNG decoder gave an unexpected image size");
    ImagePixels pixels(new (std::nothrow) uint32_t[count]);
    if (!pixels)
        return Fail("out of memory");
    error = spng_decode_image(ctx.get(), pixels.get(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    // The chunks after the pixels, up to IEND, are read too: the last image data chunk's CRC
    // is checked there, and a file cut short after its pixels is refused.
    if (!error)
        error = spng_decode_chunks(ctx.get());
    if (error)
        return Fail(spng_strerror(error));
    if (!HoldsPngEnd(data, size))
        return Fail("PNG file ends inside its IEND chunk");
    RgbaBytesToArgb(pixels.get(), count);
    width = ihdr.width;
    height = ihdr.height;
    bytes = static_cast<uint32_t>(count * 4);
    lastFailure = "";
    return pixels;
}

ImagePixels DecodeTga(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                      uint32_t& height)
{
    bytes = width = height = 0;
    // TGA has no signature; refusing PNG data keeps a misnamed PNG from loading as TGA.
    if (!data || IsPng(data, size))
        return Fail("not a TGA file");
    TgaLayout t{};
    if (const char* why = ReadTgaLayout(data, size, t))
        return Fail(why);
    const TgaPixels convert(data, t);
    const size_t count = size_t(t.width) * t.height;
    ImagePixels pixels(new (std::nothrow) uint32_t[count]);
    if (!pixels)
        return Fail("out of memory");

    // Pixels come in rows, bottom row first unless the descriptor says top first, each row
    // left to right unless it says right to left.
    size_t done = 0;
    auto put = [&](uint32_t argb) {
        const size_t row = done / t.width, column = done % t.width;
        const size_t y = t.topFirst ? row : t.height - 1 - row;
        const size_t x = t.rightFirst ? t.width - 1 - column : column;
        pixels[y * t.width + x] = argb;
        done++;
    };
    const uint64_t pixelBytes = t.pixelBytes;
    uint64_t at = t.pixelsAt;
    while (done < count) {
        uint32_t runs = 1, copies = 1;
        if (t.runLength) {
            if (at >= size)
                return Fail("TGA file ends before its last pixel");
            const uint32_t header = data[at++];
            // A packet past the last pixel is cut off, as readers commonly do.
            const uint32_t n = uint32_t(std::min<size_t>((header & 0x7F) + 1u, count - done));
            (header & 0x80 ? runs : copies) = n;
        }
        if (size - at < pixelBytes * copies)
            return Fail("TGA file ends before its last pixel");
        for (uint32_t c = 0; c < copies; c++, at += pixelBytes) {
            uint32_t argb = 0;
            if (!convert.Convert(data + at, argb))
                return Fail("TGA pixel outside its colour map");
            for (uint32_t r = 0; r < runs; r++)
                put(argb);
        }
    }
    if (t.alpha)
        ApplyTgaAttributesType(TgaAttributesType(data, size), pixels.get(), count);
    width = t.width;
    height = t.height;
    bytes = static_cast<uint32_t>(count * 4);
    lastFailure = "";
    return pixels;
}

const char* ImageDecodeFailure()
{
    return lastFailure;
}
