// Immediate 2D draws: each builds one GIF packet and copies it into the open frame chain. The
// bound texture, ALPHA_1 and TEST_1 in force are those set before. Positions are pixels from
// the top-left corner of the current render target, or of the screen without one.
#pragma once

#include <cstdint>

constexpr uint32_t kRhmDrawDepth = 0xFFFF28;

// A texel rectangle of the bound texture.
struct RhmTexRect {
  int32_t u, v, width, height;
};

// Each returns 0, or 11 when the packet cannot be queued.
int32_t RhmDraw_Sprite(const RhmTexRect* texels, const uint8_t rgba[4], float x, float y,
                       float width, float height);
int32_t RhmDraw_Rect(const uint8_t rgba[4], float x, float y, float width, float height);
// RhmDraw_Rect with R, G and B doubled in 8 bits.
int32_t RhmDraw_RectDouble(const uint8_t rgba[4], float x, float y, float width, float height);
// Colours top-left, bottom-left, top-right, bottom-right; textured when a texture is bound.
int32_t RhmDraw_GradQuad(const uint8_t rgba[4][4], const RhmTexRect* texels, float x, float y,
                         float width, float height);

// The GS 12.4 coordinates of a position, as the draws compute them.
uint32_t RhmDraw_ScreenX(float x);
uint32_t RhmDraw_ScreenY(float y);
