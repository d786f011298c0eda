// Drawing in interface pixels (UI mode) and real pixels (map mode).
//
// Glossary
//   SpriteManager::uiMode          true: positions and sizes are interface pixels
//   SpriteManager::SetUiMode       flushes what was queued in the old mode, then switches
//   SpriteManager::SetModeWithoutFlush  the switch itself: the mode and its projection, for a
//                                  caller whose queue is empty
//   SpriteManager::GetDrawWidth/Height  the interface size in UI mode, the real size otherwise
//   SpriteManager::ApplyProjection the projection over the current mode's draw size
//   MagnifiesWithoutSmoothing      whether the batch draw magnifies a batch with nearest filtering
// The members are the sprite manager's (engine/render/sprite_manager.h); the engine's batch draw
// (SpriteManager::Flush) asks MagnifiesWithoutSmoothing and sets the filters itself.
#pragma once

#include "engine/render/sprite_manager.h"

bool MagnifiesWithoutSmoothing(bool uiMode, const DipData& dip);
