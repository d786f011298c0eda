// Art modes: the remastered art, or in the classic mode the FRM file of the same name in place
// of a PNG or dafrm image that a "remaster_static" data pack serves; and, in either mode, a
// one-frame FRM interface image shown through its scaled PNG form at UI scales of 200 to 400.
//
// Glossary
//   LogGraphicsModeOnce           the first animation load of the run logs the mode
//   ClassicArt                    what the classic swap decided for a request
//   SwapForClassicArt             the classic swap; on Swapped, name and extension are the FRM's
//   ShowFrmThroughScaledArt       the hi-res replacement of a one-frame FRM interface image
//   FileManager::IsFileInPackNamed  the file is no loose file and the first pack holding it has
//                                 the word in its file name (ASCII case ignored)
// SpriteManager::LoadAnimation (engine/render/animation_loader.cpp) calls these.
#pragma once

#include <string>

#include "engine/images/frame_set.h"
#include "engine/render/sprite_manager.h"

enum class ClassicArt {
    Keep,     // load what was asked for
    Swapped,  // load the FRM file instead
    Nothing,  // critter art without its FRM: load nothing, not even the placeholder
};

void LogGraphicsModeOnce();
ClassicArt SwapForClassicArt(std::string& name, std::string& ext, int pathType);
void ShowFrmThroughScaledArt(SpriteManager& sprites, AnyFrames& anim, const std::string& name,
                             const std::string& ext, int pathType);
