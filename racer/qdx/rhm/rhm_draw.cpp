#include "racer/qdx/rhm/rhm_draw.h"

#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_tex.h"

namespace {

constexpr uint64_t kPrimSprite = 0x156;     // SPRITE, TME, ABE, FST
constexpr uint64_t kPrimRect = 0x46;        // SPRITE, ABE
constexpr uint64_t kPrimQuadTex = 0x15C;    // TRIANGLE_STRIP, IIP, TME, ABE, FST
constexpr uint64_t kPrimQuadFlat = 0x14C;   // the same without TME

// trunc(16 v) + origin, computed without undefined conversions for any float.
uint32_t Convert(float v, int32_t size) {
  float f = v * 16.0f;
  if (!(f == f)) f = 0.0f;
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
  const RhmQw regs[6] = {
      RhmGif_Reg(kPrimSprite, kRhmRegPrim),
      RhmGif_Reg(RhmGif_Rgbaq(rgba), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Uv(RhmGif_Texel(t->u), RhmGif_Texel(t->v)), kRhmRegUv),
      RhmGif_Reg(RhmGif_Xyz(RhmDraw_ScreenX(x), RhmDraw_ScreenY(y), kRhmDrawDepth), kRhmRegXyz2),
      RhmGif_Reg(RhmGif_Uv(RhmGif_Texel(t->u + t->width), RhmGif_Texel(t->v + t->height)),
                 kRhmRegUv),
      RhmGif_Reg(RhmGif_Xyz(RhmDraw_ScreenX(x + width), RhmDraw_ScreenY(y + height),
                            kRhmDrawDepth),
                 kRhmRegXyz2),
  };
  return RhmGif_Send(regs, 6);
}

int32_t RhmDraw_Rect(const uint8_t rgba[4], float x, float y, float width, float height) {
  if (!rgba) return QDX_ERR_BAD_ARG;
  const RhmQw regs[4] = {
      RhmGif_Reg(kPrimRect, kRhmRegPrim),
      RhmGif_Reg(RhmGif_Rgbaq(rgba), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Xyz(RhmDraw_ScreenX(x), RhmDraw_ScreenY(y), kRhmDrawDepth), kRhmRegXyz2),
      RhmGif_Reg(RhmGif_Xyz(RhmDraw_ScreenX(x + width), RhmDraw_ScreenY(y + height),
                            kRhmDrawDepth),
                 kRhmRegXyz2),
  };
  return RhmGif_Send(regs, 4);
}

int32_t RhmDraw_RectDouble(const uint8_t rgba[4], float x, float y, float width, float height) {
  if (!rgba) return QDX_ERR_BAD_ARG;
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
  const RhmQw regs[13] = {
      RhmGif_Reg(RhmTexBound.texture ? kPrimQuadTex : kPrimQuadFlat, kRhmRegPrim),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[0]), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Uv(u0, v0), kRhmRegUv),
      RhmGif_Reg(RhmGif_Xyz(x0, y0, kRhmDrawDepth), kRhmRegXyz2),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[1]), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Uv(u0, v1), kRhmRegUv),
      RhmGif_Reg(RhmGif_Xyz(x0, y1, kRhmDrawDepth), kRhmRegXyz2),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[2]), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Uv(u1, v0), kRhmRegUv),
      RhmGif_Reg(RhmGif_Xyz(x1, y0, kRhmDrawDepth), kRhmRegXyz2),
      RhmGif_Reg(RhmGif_Rgbaq(rgba[3]), kRhmRegRgbaq),
      RhmGif_Reg(RhmGif_Uv(u1, v1), kRhmRegUv),
      RhmGif_Reg(RhmGif_Xyz(x1, y1, kRhmDrawDepth), kRhmRegXyz2),
  };
  return RhmGif_Send(regs, 13);
}
