// The engine's image decoders: PNG (through libspng) and TGA files to pixels packed 0xAARRGGBB,
// rows top first. A refusal always leaves a reason in ImageDecodeFailure.
//
// Glossary
//   ImageDecoder   the decoders' shared shape: the file's bytes and their count in; the pixel
//                  array out (null when the data cannot be decoded), with the pixel count * 4,
//                  the width and the height as out-values
//   kMaxImageSide  the largest width or height an image may have; every size read from a file
//                  is checked against it before any arithmetic, so sizes never wrap in the
//                  32-bit build
#pragma once

#include <cstdint>
#include <memory>

constexpr uint32_t kMaxImageSide = 8192;

using ImagePixels = std::unique_ptr<uint32_t[]>;
using ImageDecoder = ImagePixels (*)(const uint8_t* data, uint32_t size, uint32_t& bytes,
                                     uint32_t& width, uint32_t& height);

ImagePixels DecodePng(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                      uint32_t& height);
ImagePixels DecodeTga(const uint8_t* data, uint32_t size, uint32_t& bytes, uint32_t& width,
                      uint32_t& height);

// Why the last decode on this thread failed ("" after a success).
const char* ImageDecodeFailure();
