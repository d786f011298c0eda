// The engine's 3D model renderer, reduced to what the sprite manager's 3D sprites need: one
// screen size shared by all models, and a box model with coloured faces drawn with a depth test
// into the current render target.
//
// Glossary
//   Animation3d::SetScreenSize  the pixel size the renderer projects onto; false for sizes <= 0
//   Animation3d::CreateBox      a box of `size` pixels per side; null when GL is not ready
//   Animation3d::Draw           the model in its direction, centred at (x, y) of the screen size
#pragma once

#include <memory>

class Animation3d {
public:
    static bool SetScreenSize(int width, int height);
    static int GetScreenWidth();
    static int GetScreenHeight();
    // The renderer's timing, from "Animation3dFPS" and "Animation3dSmoothTime".
    static void SetTiming(unsigned fps, unsigned smoothTimeMs);
    static std::unique_ptr<Animation3d> CreateBox(float size);
    // Releases the renderer's GL objects; the next CreateBox makes them again.
    static void Finish();

    // Directions 0 to 5, 60 degrees apart, as the hex map's.
    void SetDir(int dir) { direction = dir; }
    int GetDir() const { return direction; }
    float GetSize() const { return size; }
    bool Draw(int x, int y);

private:
    explicit Animation3d(float s) : size(s) {}
    float size;
    int direction = 0;
};
