// Scaled interface art: at UI scales of 200, 300 and 400 an interface image may come as a file
// with @2x, @3x or @4x before its extension; it keeps its full-resolution texture and takes the
// logical size of the plain image.
//
// Glossary
//   SpriteManager::LoadSingleImage   one image file as a one-frame animation (the product's)
//   SpriteManager::spriteScales      per sprite id, the factor of its scaled art (0 or 1: none)
//   ScaledArtFactor                  the factor scaled art is looked for at: UiScale / 100 at
//                                    200, 300 and 400, else 0 (none looked for)
//   ScaledArtName                    "panel.png" at 2 gives "panel@2x.png"; false when the name
//                                    has no extension or is too long for the engine's buffer
//   ApplyColorKey                    opaque pure blue (exactly 0xFF0000FF) becomes transparent
//   ResetSpriteScale                 an id handed out again is not scaled until said so
//   ScaleSpritePixelPosition         a logical position inside a sprite to its texture position
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The engine's name buffers hold this many characters, the terminating zero included.
constexpr size_t kArtNameBuffer = 4096;
// Room kept after a stem for "@Nx." and the extension.
constexpr size_t kScaledSuffixRoom = 16;

int ScaledArtFactor();
bool ScaledArtName(const std::string& name, int factor, std::string& scaled);
void ApplyColorKey(uint32_t* pixels, size_t count);
void ResetSpriteScale(std::vector<uint8_t>& scales, uint32_t id);
uint8_t SpriteScaleOf(const std::vector<uint8_t>& scales, uint32_t id);
void ScaleSpritePixelPosition(const std::vector<uint8_t>& scales, uint32_t id, int& x, int& y);
