// The reader of the "dafrm" frame description, the stand-in engine's text format for animations
// made of image files (layout in client/docs/art-formats.md).
//
// Glossary
//   DafrmFrame        one frame: its image file (relative to the description's folder) and its
//                     shift from the previous frame
//   DafrmDescription  the whole description: duration, the draw offset of every frame, frames
//                     per direction (0 to 5; a direction without frames takes direction 0's)
//   ReadDafrm         false with "line N: reason" when the text is not a valid description
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DafrmFrame {
    std::string image;
    int16_t nextX = 0;
    int16_t nextY = 0;
};

struct DafrmDescription {
    static constexpr int kDirections = 6;
    uint32_t durationMs = 0;  // 0: 100 ms per frame
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    std::vector<DafrmFrame> frames[kDirections];

    // The frames of `dir`, or of direction 0 when `dir` has none.
    const std::vector<DafrmFrame>& FramesOf(int dir) const;
};

bool ReadDafrm(std::string_view text, DafrmDescription& out, std::string& error);
