// A window of a chosen real size and UI scale, and pixel readers for render tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/sprite_manager.h"

// The font the client ships, in the build's data folder (host path).
constexpr const char* kShippedFont = DROSSMOOR_CLIENT_DATA "/fonts/DejaVuSans.ttf";

// The whole content of a file, empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Puts the shipped font loose into data/fonts of the current folder (a test's game folder),
// as a game folder's data holds it.
void CopyShippedFont();

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << "}";
}

struct Screen {
    int realWidth;
    int realHeight;
    int uiScale;
};

// Sets the options as LoadClientOptions leaves them for `screen` (interface size from the
// scale) and initialises SprMngr; TearDown releases it.
class RenderTest : public ::testing::Test {
protected:
    void Open(Screen screen, bool linearArt = false, bool fullScreen = false);
    void TearDown() override;

    // A w x h sprite of one colour, or of two colours in a one-pixel checkerboard.
    static uint32_t SolidSprite(int w, int h, uint32_t color);
    static uint32_t CheckerSprite(int w, int h, uint32_t a, uint32_t b);

    // The composed frame in rtMain, rows top first.
    std::vector<uint32_t> FramePixels();
    uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const;
    // Bounding box of the pixels equal to `color`; empty (R <= L) when none is.
    Rect Extent(const std::vector<uint32_t>& pixels, int width, uint32_t color) const;

    int frameWidth = 1;
};
