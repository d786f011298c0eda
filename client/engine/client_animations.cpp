/*
 * Keeps loaded animations in numbered slots of Animations; callers hold the slot number, and 0
 * stands for none.
 */
#include "engine/client.h"

#include "engine/resource_manager.h"

uint32_t DAClient::AnimLoad(uint32_t nameHash, int resType)
{
    AnyFrames* frames = ResMngr.GetAnim(nameHash, 0, resType);
    if (!frames)
        return 0;
    auto anim = std::make_unique<IfaceAnim>();
    anim->Frames = frames;
    anim->ResType = resType;
    // Slot 0 stays empty, since a return of 0 reports failure.
    if (Animations.empty())
        Animations.emplace_back();
    // Freed slots are reused first: with 2 freed among 1 to 3, the next load returns 2.
    for (size_t i = 1; i < Animations.size(); ++i)
        if (!Animations[i]) {
            Animations[i] = std::move(anim);
            return static_cast<uint32_t>(i);
        }
    Animations.push_back(std::move(anim));
    return static_cast<uint32_t>(Animations.size() - 1);
}

void DAClient::AnimFree(uint32_t index)
{
    // The slot is emptied, not erased, so the other indices stay valid.
    if (index < Animations.size())
        Animations[index].reset();
}

uint32_t DAClient::AnimGetCurSpr(uint32_t index) const
{
    if (index >= Animations.size() || !Animations[index])
        return 0;
    const IfaceAnim& anim = *Animations[index];
    return anim.Frames->GetSprId(anim.CurSpr);
}
