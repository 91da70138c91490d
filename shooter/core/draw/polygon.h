// The 2D shaded polygon: one flat-screen triangle strip with a colour at every vertex, shaded
// smoothly between them, untextured and opaque, in the 640 x 448 frame.
#pragma once

#include <cstdint>

// The caller's vertex (16 bytes).
struct ShadedVertex {
  float x, y;       // frame pixels, 0..640 and 0..448
  float z;          // depth (a positive distance)
  uint32_t colour;  // red bits 0-7, green 8-15, blue 16-23, alpha 24-31
};
static_assert(sizeof(ShadedVertex) == 16);

constexpr int kShadedPolygonMax = 256;
// GS primitive bits of the strip: triangle strip (4) with Gouraud shading (8).
constexpr uint32_t kShadedPolygonPrim = 12;

// Draws `count` vertices as a strip in the order given: 0, 1, 2 make the first triangle, each
// further vertex one more with the two before it. Context 0 is set to no texture, no alpha or
// depth test and a source-over-destination blend word; the alpha byte a of each colour is sent as
// 128 x a / 255 (blending stays off, so the colours draw opaquely whatever their alpha). A count
// outside 1..256 draws nothing (counts above 256 print a message).
void DrawShadedPolygon(int count, const ShadedVertex* vertices);
