// The reader of the classic FRM format (layout in client/docs/art-formats.md): one direction's
// frames as pixels of the engine's palette.
//
// Glossary
//   FrmPaletteColor  the engine's palette: index 0 transparent, the rest opaque (0xAARRGGBB)
//   FrmFrame         one frame: size, shift from the previous frame, pixels rows top first
//   FrmImage         what ReadFrm gives: frames per second, the direction's draw shift and frames
//   ReadFrm          false with a reason when the data is not a whole FRM file; every size and
//                    offset is checked against the data before it is used
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kFrmDirections = 6;

uint32_t FrmPaletteColor(uint8_t index);

struct FrmFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    int16_t nextX = 0;
    int16_t nextY = 0;
    std::vector<uint32_t> pixels;
};

struct FrmImage {
    uint16_t fps = 0;
    int directions = 1;  // 1 or 6, as the file holds them
    int16_t shiftX = 0;  // of the direction read
    int16_t shiftY = 0;
    std::vector<FrmFrame> frames;
};

// `dir` 0 to 5; a file with one direction gives it for every dir.
bool ReadFrm(const uint8_t* data, size_t size, int dir, FrmImage& out, std::string& error);
