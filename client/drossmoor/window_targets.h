// The window, the viewport, the screen-sized render targets and the 3D model renderer at the
// real size; the interface reaches them through the UI-mode projection (drossmoor/sprite_modes.h).
//
// Glossary
//   RenderTargetSize                a render target's size: 0 stands for the window's real size
//   SwitchToMapModeForWholeTarget   a target drawn without a destination has a real-pixel size:
//                                   in UI mode, switches to map mode and says so
//   SwitchBackFromWholeTarget       back to UI mode after that draw
//   SetModelScreenToRealSize        the 3D model renderer's screen at the real size
// The engine's sprite manager creates the window and the viewport at `RealScreenWidth` x
// `RealScreenHeight` (drossmoor/options.h) and calls these from CreateRenderTarget,
// DrawRenderTarget, Init and Render3dSprite.
#pragma once

#include "engine/render/sprite_manager.h"

void RenderTargetSize(int& width, int& height);
bool SwitchToMapModeForWholeTarget(SpriteManager& sprites, const Rect* regionTo);
void SwitchBackFromWholeTarget(SpriteManager& sprites);
bool SetModelScreenToRealSize();
