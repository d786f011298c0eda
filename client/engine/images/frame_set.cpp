/*
 * Builds a frame set with its three per-frame lists sized to the count and zeroed.
 */
#include "engine/images/frame_set.h"

std::unique_ptr<AnyFrames> AnyFrames::Create(uint32_t frames, uint32_t ticks)
{
    // CntFrm is 16-bit: 65536 frames would be stored as 0.
    if (frames == 0 || frames > kMaxFrames)
        return nullptr;
    std::unique_ptr<AnyFrames> set(new AnyFrames());
    set->CntFrm = static_cast<uint16_t>(frames);
    set->Ticks = ticks;
    set->Ind.assign(frames, 0);
    set->NextX.assign(frames, 0);
    set->NextY.assign(frames, 0);
    return set;
}
