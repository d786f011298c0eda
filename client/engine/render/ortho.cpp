/*
 * Builds orthographic projections with the translation at the end of each row, and transposes
 * matrices for use in the other layout.
 */
#include "engine/render/sprite_manager.h"

void gluStuffOrtho(float* matrix, float left, float right, float bottom, float top, float zNear,
                   float zFar)
{
    // With left 0 and right 200, tx is -1 and the scale 0.01, so x 50 maps to -0.5.
    float tx = -(right + left) / (right - left);
    float ty = -(top + bottom) / (top - bottom);
    float tz = -(zFar + zNear) / (zFar - zNear);
    // clang-format off
    float values[16] = {
        2.0f / (right - left), 0.0f, 0.0f, tx,
        0.0f, 2.0f / (top - bottom), 0.0f, ty,
        0.0f, 0.0f, -2.0f / (zFar - zNear), tz,
        0.0f, 0.0f, 0.0f, 1.0f,
    };
    // clang-format on
    for (int i = 0; i < 16; i++)
        matrix[i] = values[i];
}

Matrix Transpose(const Matrix& source)
{
    Matrix result;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            result.m[r][c] = source.m[c][r];
    return result;
}
