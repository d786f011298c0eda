// The engine's frame set (an animation): per frame a sprite id and the shift of the frame from
// the one before, the frame count and the duration of one run through all frames.
//
// Glossary
//   AnyFrames          the frame set; it does not own its sprites, which stay registered with
//                      the sprite manager when the set is freed
//   AnyFrames::Create  the frame-set constructor: null for 0 frames or more than kMaxFrames
//   kMaxFrames         the most frames one set holds (its count is 16-bit)
//   kMaxAnimationFrames  budget: the most frames a loader makes one animation of
//   kMaxAnimationPixels  budget: the most decoded pixels the frames of one animation hold
//                      together, as many as one image of the largest size
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/images/image_decoders.h"

constexpr uint32_t kMaxAnimationFrames = 4096;
constexpr uint64_t kMaxAnimationPixels = uint64_t(kMaxImageSide) * kMaxImageSide;

class AnyFrames {
public:
    static constexpr uint32_t kMaxFrames = 0xFFFF;

    static std::unique_ptr<AnyFrames> Create(uint32_t frames, uint32_t ticks);

    uint16_t CntFrm = 0;
    uint32_t Ticks = 0;          // milliseconds for all frames
    std::vector<uint32_t> Ind;   // sprite id per frame, 0 until set
    std::vector<int16_t> NextX;  // shift of each frame from the previous one
    std::vector<int16_t> NextY;

    uint32_t GetSprId(uint32_t frame) const { return frame < Ind.size() ? Ind[frame] : 0; }

private:
    AnyFrames() = default;
};
