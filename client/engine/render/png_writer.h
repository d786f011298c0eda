// Writes 0xAARRGGBB pixels, rows top first, as an 8-bit RGBA PNG file (host path).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool SavePng(const std::string& hostPath, int width, int height,
             const std::vector<uint32_t>& pixels);
