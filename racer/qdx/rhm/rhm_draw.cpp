/*
 * Turns pixel rectangles into GS sprite and triangle-strip packets. Corners go through
 * RhmDraw_ScreenX and RhmDraw_ScreenY, which look up the draw size on each call, then into a local
 * array of register writes that RhmGif_Send queues. The colour target must therefore be set before
 * the draw is called, since the corners are computed against it at once. A null colour or texel
 * pointer is refused before anything is queued.
 */
#include "racer/qdx/rhm/rhm_draw.h"

#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_tex.h"

namespace {

// PRIM: type, IIP, TME, FGE, ABE, AA1, FST, CTXT.
constexpr uint64_t kPrimSprite =
    gs::MakePrim(gs::kSprite, false, true, false, true, false, true, false);
constexpr uint64_t kPrimRect =
    gs::MakePrim(gs::kSprite, false, false, false, true, false, false, false);
// IIP is on so that the GS blends the corner colours across the strip.
constexpr uint64_t kPrimQuadTex =
    gs::MakePrim(gs::kTriangleStrip, true, true, false, true, false, true, false);
constexpr uint64_t kPrimQuadFlat =  // the same without TME
    gs::MakePrim(gs::kTriangleStrip, true, false, false, true, false, true, false);

// trunc(16 v) + origin, computed without undefined conversions for any float.
uint32_t Convert(float v, int32_t size) {
  // There are 16 units to a pixel. On a target 640 wide, v = 10.5 gives 168 and the origin is 16 *
  // (2048 - 320) = 27648, so the result is 27816.
  float f = v * 16.0f;
  // NaN is the one value unequal to itself; it becomes 0, which is the left or top edge.
  if (!(f == f)) f = 0.0f;
  // 2147483520 is the largest float below 2^31, so after both clamps the cast is defined even for
  // infinities.
  if (f > 2147483520.0f) f = 2147483520.0f;
  if (f < -2147483520.0f) f = -2147483520.0f;
  return uint32_t(int32_t(f)) + uint32_t(RhmGif_Origin(size));
}

}  // namespace

uint32_t RhmDraw_ScreenX(float x) {
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);
  return Convert(x, w);
}

uint32_t RhmDraw_ScreenY(float y) {
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);
  return Convert(y, h);
}

int32_t RhmDraw_Sprite(const RhmTexRect* t, const uint8_t rgba[4], float x, float y,
                       float width, float height) {
  if (!t || !rgba) return QDX_ERR_BAD_ARG;
  // A sprite takes two opposite corners. Each UV comes before its XYZ2, because the XYZ2 write
  // completes the vertex with the UV then in force. Texels with u 0 and width 32 run from 8 to
  // 520.
  const RhmQw regs[6] = {
      RhmGif_Reg(kPrimSprite, gs::kPRIM),
      RhmGif_Reg(RhmGif_Rgbaq(rgba), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeUv(RhmGif_Texel(t->u), RhmGif_Texel(t->v)), gs::kUV),
      RhmGif_Reg(gs::MakeXyz(RhmDraw_ScreenX(x), RhmDraw_ScreenY(y), kRhmDrawDepth), gs::kXYZ2),
      RhmGif_Reg(gs::MakeUv(RhmGif_Texel(t->u + t->width), RhmGif_Texel(t->v + t->height)),
                 gs::kUV),
      RhmGif_Reg(gs::MakeXyz(RhmDraw_ScreenX(x + width), RhmDraw_ScreenY(y + height),
                            kRhmDrawDepth),
                 gs::kXYZ2),
  };
  return RhmGif_Send(regs, 6);
}

int32_t RhmDraw_Rect(const uint8_t rgba[4], float x, float y, float width, float height) {
  if (!rgba) return QDX_ERR_BAD_ARG;
  const RhmQw regs[4] = {
      RhmGif_Reg(kPrimRect, gs::kPRIM),
      RhmGif_Reg(RhmGif_Rgbaq(rgba), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeXyz(RhmDraw_ScreenX(x), RhmDraw_ScreenY(y), kRhmDrawDepth), gs::kXYZ2),
      RhmGif_Reg(gs::MakeXyz(RhmDraw_ScreenX(x + width), RhmDraw_ScreenY(y + height),
                            kRhmDrawDepth),
                 gs::kXYZ2),
  };
  return RhmGif_Send(regs, 4);
}

int32_t RhmDraw_RectDouble(const uint8_t rgba[4], float x, float y, float width, float height) {
  if (!rgba) return QDX_ERR_BAD_ARG;
  // Each product keeps its low 8 bits: 100 becomes 200, while 200 becomes 400 - 256 = 144. Alpha
  // passes unchanged.
  const uint8_t doubled[4] = {uint8_t(rgba[0] * 2), uint8_t(rgba[1] * 2), uint8_t(rgba[2] * 2),
                              rgba[3]};
  return RhmDraw_Rect(doubled, x, y, width, height);
}

int32_t RhmDraw_GradQuad(const uint8_t rgba[4][4], const RhmTexRect* t, float x, float y,
                         float width, float height) {
  if (!rgba || !t) return QDX_ERR_BAD_ARG;
  const uint32_t x0 = RhmDraw_ScreenX(x), x1 = RhmDraw_ScreenX(x + width);
  const uint32_t y0 = RhmDraw_ScreenY(y), y1 = RhmDraw_ScreenY(y + height);
  const int32_t u0 = RhmGif_Texel(t->u), u1 = RhmGif_Texel(t->u + t->width);
  const int32_t v0 = RhmGif_Texel(t->v), v1 = RhmGif_Texel(t->v + t->height);
  // The zigzag corner order makes two triangles that share the edge from bottom-left to top-right.
  // One PRIM and three writes for each of four vertices make 13, within the 16 a packet may hold.
  const RhmQw regs[13] = {
      RhmGif_Reg(RhmTexBound.texture ? kPrimQuadTex : kPrimQuadFlat, gs::kPRIM),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[0]), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeUv(u0, v0), gs::kUV),
      RhmGif_Reg(gs::MakeXyz(x0, y0, kRhmDrawDepth), gs::kXYZ2),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[1]), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeUv(u0, v1), gs::kUV),
      RhmGif_Reg(gs::MakeXyz(x0, y1, kRhmDrawDepth), gs::kXYZ2),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[2]), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeUv(u1, v0), gs::kUV),
      RhmGif_Reg(gs::MakeXyz(x1, y0, kRhmDrawDepth), gs::kXYZ2),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[3]), gs::kRGBAQ),
      RhmGif_Reg(gs::MakeUv(u1, v1), gs::kUV),
      RhmGif_Reg(gs::MakeXyz(x1, y1, kRhmDrawDepth), gs::kXYZ2),
  };
  return RhmGif_Send(regs, 13);
}
