/*
 * Decodes one direction of a binary animation file into 32-bit colours. ReadFrm takes the
 * big-endian header, settles which direction to read, then walks that direction's frames in file
 * order, mapping each pixel byte through FrmPaletteColor. The read position moves only after a
 * check against the bytes left, so it never passes the end of the data. After a failure out may
 * still hold header values and the frames finished so far.
 */
#include "engine/images/frm_reader.h"

#include "engine/images/frame_set.h"
#include "engine/images/image_decoders.h"

namespace {

constexpr size_t kHeaderSize = 62;
constexpr size_t kFrameHeaderSize = 12;

uint16_t Be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t Be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

uint32_t FrmPaletteColor(uint8_t index)
{
    // 1 to 216: a 6 x 6 x 6 colour cube; 217 to 255: greys from dark to white.
    if (index == 0)
        return 0;
    if (index <= 216) {
        // The base-6 digits of i are red, green and blue, each step worth 51: index 44 gives i =
        // 43, digits 1, 1, 1, so 0xFF333333.
        uint32_t i = index - 1u;
        uint32_t r = (i / 36) * 51, g = (i / 6 % 6) * 51, b = (i % 6) * 51;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    // Index 217 gives 255 / 39 = 6 and index 255 gives 255, so the greys run from 0xFF060606 to
    // 0xFFFFFFFF.
    uint32_t v = (index - 216u) * 255u / 39u;
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

bool ReadFrm(const uint8_t* data, size_t size, int dir, FrmImage& out, std::string& error)
{
    out = FrmImage();
    // The fixed-position header reads below, and the subtraction that gives body, rely on this
    // minimum size.
    if (!data || size < kHeaderSize) {
        error = "file shorter than its header";
        return false;
    }
    if (dir < 0 || dir >= kFrmDirections)
        dir = 0;
    const uint16_t frames = Be16(data + 8);
    if (frames == 0) {
        error = "no frames";
        return false;
    }
    uint32_t offsets[kFrmDirections];
    bool manyDirections = false;
    for (int d = 0; d < kFrmDirections; d++) {
        offsets[d] = Be32(data + 34 + 4 * d);
        manyDirections = manyDirections || (d > 0 && offsets[d] != 0);
    }
    // With no offset set for directions 1 to 5 the file holds one direction, so dir must become 0
    // before it picks the shifts and the offset.
    if (!manyDirections)
        dir = 0;
    out.fps = Be16(data + 4);
    out.directions = manyDirections ? kFrmDirections : 1;
    out.shiftX = static_cast<int16_t>(Be16(data + 10 + 2 * dir));
    out.shiftY = static_cast<int16_t>(Be16(data + 22 + 2 * dir));

    // Offsets count from the end of the header; compare against what is left, never add.
    const size_t body = size - kHeaderSize;
    // An offset equal to body passes here and fails at the first frame's header check.
    if (offsets[dir] > body) {
        error = "direction " + std::to_string(dir) + " starts past the end of the file";
        return false;
    }
    // Stands before the reserve, so a large count in a short file cannot claim memory for up to
    // 65535 frames.
    if (frames > kMaxAnimationFrames) {
        error = std::to_string(frames) + " frames, more than the budget of " +
                std::to_string(kMaxAnimationFrames);
        return false;
    }
    size_t at = kHeaderSize + offsets[dir];
    uint64_t pixelsLeft = kMaxAnimationPixels;
    out.frames.reserve(frames);
    for (uint32_t f = 0; f < frames; f++) {
        // at never exceeds size, so this subtraction cannot wrap.
        if (size - at < kFrameHeaderSize) {
            error = "frame " + std::to_string(f) + " of " + std::to_string(frames) +
                    " lies past the end of the file";
            return false;
        }
        const uint8_t* p = data + at;
        FrmFrame frame;
        frame.width = Be16(p);
        frame.height = Be16(p + 2);
        frame.nextX = static_cast<int16_t>(Be16(p + 8));
        frame.nextY = static_cast<int16_t>(Be16(p + 10));
        if (frame.width == 0 || frame.height == 0 || frame.width > kMaxImageSide ||
            frame.height > kMaxImageSide) {
            error = "frame " + std::to_string(f) + " has the size " + std::to_string(frame.width) +
                    " x " + std::to_string(frame.height);
            return false;
        }
        at += kFrameHeaderSize;
        // Both sides are at most kMaxImageSide, so the product fits in 32 bits.
        const size_t count = static_cast<size_t>(frame.width * frame.height);
        if (size - at < count) {
            error = "frame " + std::to_string(f) + " of " + std::to_string(frames) +
                    " lies past the end of the file";
            return false;
        }
        // Tested before the resize, because each stored pixel takes four bytes for one in the
        // file.
        if (count > pixelsLeft) {
            error = "frame " + std::to_string(f) + " passes the budget of " +
                    std::to_string(kMaxAnimationPixels) + " pixels per animation";
            return false;
        }
        pixelsLeft -= count;
        frame.pixels.resize(count);
        for (size_t i = 0; i < count; i++)
            frame.pixels[i] = FrmPaletteColor(data[at + i]);
        at += count;
        out.frames.push_back(std::move(frame));
    }
    return true;
}
