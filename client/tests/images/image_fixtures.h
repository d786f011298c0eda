// Small image files made by the tests: PNG and TGA through stb_image_write, FRM by hand.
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
