// Drawing in interface pixels (UI mode) and real pixels (map mode).
//
// Glossary
//   SpriteManager::uiMode          true: positions and sizes are interface pixels
//   SpriteManager::SetUiMode       flushes what was queued in the old mode, then switches
//   SpriteManager::GetDrawWidth/Height  the interface size in UI mode, the real size otherwise
//   SpriteManager::ApplyProjection the projection over the current mode's draw size
//   MagnifiesWithoutSmoothing      whether the batch draw magnifies a batch with nearest filtering
//   SetNearestFilters              keeps the bound 2D texture's filters and sets both to nearest
//   RestoreFilters                 binds the batch's texture again and gives it its own filters
// The members are the sprite manager's (render/sprite_manager.h); the engine's batch draw
// (SpriteManager::Flush) and text measures call them.
#pragma once

#include <GL/glew.h>

#include "engine/render/sprite_manager.h"

struct SavedFilters {
    GLint mag = 0;
    GLint min = 0;
};

bool MagnifiesWithoutSmoothing(bool uiMode, const DipData& dip);
SavedFilters SetNearestFilters();
void RestoreFilters(const DipData& dip, const SavedFilters& saved);
