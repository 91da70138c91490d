/*
 * Writes 2D sprites and quads as finished GIF packets into a buffer and later chains them to the
 * frame by reference. RhmPkt_SetTexture opens a group, the Add functions append packets to it, and
 * RhmPkt_Flush walks the groups, binding each non-empty one's texture before its packets. PRIM
 * bits, depth and screen origin are fixed when a packet is added, so texture, blend state and draw
 * target must be set before the Add call. A group's length is known only once the next group opens
 * or the list is flushed.
 */
#include "racer/qdx/rhm/rhm_pkt.h"

#include <cmath>
#include <cstring>

#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "racer/qdx/qdx_math.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_state.h"

namespace {

// One GIF tag plus its A+D writes: 1 + 6, and below 1 + 13 and 1 + 10. These must match the counts
// given to RhmGif_AdTag, or the GS would read past or short of the packet.
constexpr int32_t kSpriteQw = 7;
constexpr int32_t kQuadQw = 14;
constexpr int32_t kRotQw = 11;
// Turns radians into steps of a table with 1024 entries per turn.
constexpr float kAngleSteps = 162.97466f;  // 1024 / (2 pi)

// Drops 12 fraction bits to go from 16.16 to 12.4: 10.5 is 0xA8000 and becomes 0xA8, or 168
// sixteenths. The int16_t cast restores the sign, so -1.0 gives -16; positions outside -2048 to
// just under 2048 wrap.
uint32_t Fix(int32_t v) { return uint32_t(int32_t(int16_t(uint32_t(v) >> 12))); }

uint32_t TexAddr(const RhmTexture* t) { return t ? ee::AddrOf(t) : 0; }
RhmTexture* HeaderTexture(const RhmQw& h) {
  const uint32_t addr = uint32_t(h.lo);
  return addr ? ee::HostPtr<RhmTexture>(addr) : nullptr;
}
uint32_t HeaderLength(const RhmQw& h) { return uint32_t(h.lo >> 32); }
void SetHeader(RhmQw* h, uint32_t texAddr, uint32_t length) {
  h->lo = uint64_t(texAddr) | uint64_t(length) << 32;
  h->hi = 0;
}

// The PRIM of a sprite or four-colour quad (UV coordinates) by the group's texture and the
// alpha-blend switch, with the list's extra flags from FGE up; `gouraud` for the quad.
uint64_t Prim(const RhmPktList* l, uint32_t primitive, bool gouraud = false) {
  const bool textured = HeaderTexture(*l->currentGroup) != nullptr;
  return gs::MakePrim(primitive, gouraud, textured, false, RhmState.alphaBlend != 0, false, true,
                      false) |
         uint64_t(l->extraPrim) << 5;
}

// The comparison is strict, so one quadword stays unused: a sprite in a fresh list needs a
// capacity of 9, for 1 header, 7 packet quadwords and the spare.
bool Fits(const RhmPktList* l, int32_t qwords) { return l->used + qwords < l->capacity; }

// A whole step reads a single entry. For negative angles i and fraction are both at or below zero,
// and the formula extends the line from table(i) backwards: -2.25 gives 1.25 * table(-2) - 0.25 *
// table(-1).
float Interpolated(float (*table)(int32_t), int32_t i, float fraction) {
  if (fraction == 0.0f) return table(i);
  return (1.0f - fraction) * table(i) + fraction * table(i + 1);
}

// trunc(65536 v) with the float kept inside the 32-bit range.
int32_t ToFix(float v) {
  // Converting NaN or an out-of-range float to int32_t is undefined. NaN becomes 0, and 2147483520
  // is the largest float below 2^31.
  float f = v * 65536.0f;
  if (!(f == f)) return 0;
  if (f > 2147483520.0f) f = 2147483520.0f;
  if (f < -2147483520.0f) f = -2147483520.0f;
  return int32_t(f);
}

}  // namespace

uint32_t RhmPkt_ScreenX(int32_t x) {
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);
  return Fix(x) + uint32_t(RhmGif_Origin(w));
}

uint32_t RhmPkt_ScreenY(int32_t y) {
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);
  return Fix(y) + uint32_t(RhmGif_Origin(h));
}

int32_t RhmPkt_Create(RhmPktList** out, int32_t capacity) {
  if (!out || capacity < 1) return QDX_ERR_BAD_ARG;
  auto* l = static_cast<RhmPktList*>(ee::Calloc(1, sizeof(RhmPktList)));
  if (!l) return QDX_ERR_NO_MEMORY;
  const size_t bytes = size_t(capacity) * sizeof(RhmQw);
  for (int i = 0; i < 2; ++i) {
    l->buffers[i] = static_cast<RhmQw*>(ee::Memalign(128, bytes));
    if (!l->buffers[i]) {
      // Only the second round has an earlier buffer to give back.
      if (i == 1) ee::Free(l->buffers[0]);
      ee::Free(l);
      return QDX_ERR_NO_MEMORY;
    }
    std::memset(l->buffers[i], 0, bytes);
  }
  l->depth = kRhmDrawDepth;
  l->bufferIndex = 0;
  l->current = l->buffers[0];
  l->capacity = capacity;
  // Writes the first header of buffer 0 only; buffer 1 gets its own when a flush swaps to it.
  RhmPkt_Reset(l);
  *out = l;
  return QDX_OK;
}

// Flushed packets are referenced, not copied, so the frame's chain must be done with both buffers
// before this call.
int32_t RhmPkt_Free(RhmPktList* l) {
  if (!l) return QDX_ERR_BAD_ARG;
  ee::Free(l->buffers[0]);
  ee::Free(l->buffers[1]);
  ee::Free(l);
  return QDX_OK;
}

// Starts over with one untextured group of length 1, its header. The texture choice is lost too,
// so callers set it again after a reset or a swapping flush.
int32_t RhmPkt_Reset(RhmPktList* l) {
  if (!l) return QDX_ERR_BAD_ARG;
  SetHeader(&l->current[0], 0, 1);
  l->currentGroup = &l->current[0];
  l->groupStart = 0;
  l->used = 1;
  l->groupCount = 1;
  return QDX_OK;
}

int32_t RhmPkt_SetTexture(RhmPktList* l, RhmTexture* texture) {
  if (!l) return QDX_ERR_BAD_ARG;
  if (HeaderTexture(*l->currentGroup) == texture) return QDX_OK;
  if (!Fits(l, 1)) return QDX_ERR_PACKET_FULL;
  // Closes the old group before opening the next. With one sprite in the first group, used is 8:
  // its length becomes 8, the new header goes to index 8 and used becomes 9.
  SetHeader(l->currentGroup, uint32_t(l->currentGroup->lo), uint32_t(l->used - l->groupStart));
  RhmQw* h = &l->current[l->used];
  // Length 0 marks the group as still open.
  SetHeader(h, TexAddr(texture), 0);
  l->currentGroup = h;
  l->groupStart = l->used;
  l->used += 1;
  l->groupCount += 1;
  return QDX_OK;
}

int32_t RhmPkt_AddSprite(RhmPktList* l, RhmFix2 p, int32_t width, int32_t height,
                         const uint8_t rgba[4], const RhmTexRect* t) {
  if (!l || !rgba || !t) return QDX_ERR_BAD_ARG;
  if (!Fits(l, kSpriteQw)) return QDX_ERR_PACKET_FULL;
  // Whole pixels are shifted to 16.16. Unsigned arithmetic makes an overflow wrap instead of being
  // undefined.
  const int32_t ex = int32_t(uint32_t(p.x) + (uint32_t(width) << 16));
  const int32_t ey = int32_t(uint32_t(p.y) + (uint32_t(height) << 16));
  RhmQw* q = &l->current[l->used];
  q[0] = RhmGif_AdTag(6);
  q[1] = RhmGif_Reg(Prim(l, gs::kSprite), gs::kPRIM);
  q[2] = RhmGif_Reg(RhmGif_Rgbaq(rgba), gs::kRGBAQ);
  q[3] = RhmGif_Reg(gs::MakeUv(RhmGif_Texel(t->u), RhmGif_Texel(t->v)), gs::kUV);
  // UV comes before XYZ2 because writing XYZ2 hands the vertex, with the current UV and colour, to
  // the GS.
  q[4] = RhmGif_Reg(gs::MakeXyz(RhmPkt_ScreenX(p.x), RhmPkt_ScreenY(p.y), l->depth), gs::kXYZ2);
  q[5] = RhmGif_Reg(gs::MakeUv(RhmGif_Texel(t->u + t->width), RhmGif_Texel(t->v + t->height)),
                    gs::kUV);
  q[6] = RhmGif_Reg(gs::MakeXyz(RhmPkt_ScreenX(ex), RhmPkt_ScreenY(ey), l->depth), gs::kXYZ2);
  l->used += kSpriteQw;
  return QDX_OK;
}

int32_t RhmPkt_AddGradQuad(RhmPktList* l, RhmFix2 p, RhmSize2 size, const uint8_t rgba[4][4],
                           const RhmTexRect* t) {
  if (!l || !rgba || !t) return QDX_ERR_BAD_ARG;
  if (!Fits(l, kQuadQw)) return QDX_ERR_PACKET_FULL;
  const uint32_t x0 = RhmPkt_ScreenX(p.x);
  const uint32_t x1 = RhmPkt_ScreenX(int32_t(uint32_t(p.x) + (uint32_t(size.width) << 16)));
  const uint32_t y0 = RhmPkt_ScreenY(p.y);
  // The height is halved here while the width is not: a height of 64 covers 32 lines.
  // RhmPkt_AddSprite uses its height as given.
  const uint32_t y1 = RhmPkt_ScreenY(int32_t(uint32_t(p.y) + (uint32_t(size.height >> 1) << 16)));
  const int32_t u0 = RhmGif_Texel(t->u), u1 = RhmGif_Texel(t->u + t->width);
  const int32_t v0 = RhmGif_Texel(t->v), v1 = RhmGif_Texel(t->v + t->height);
  const uint32_t z = l->depth;
  RhmQw* q = &l->current[l->used];
  q[0] = RhmGif_AdTag(13);
  q[1] = RhmGif_Reg(Prim(l, gs::kTriangleStrip, true), gs::kPRIM);
  // Top left, bottom left, top right, bottom right: the zigzag a triangle strip needs to cover the
  // quad with two triangles. The caller's four colours follow this order.
  const struct {
    int c;
    int32_t u, v;
    uint32_t x, y;
  } corners[4] = {{0, u0, v0, x0, y0}, {1, u0, v1, x0, y1}, {2, u1, v0, x1, y0}, {3, u1, v1, x1, y1}};
  for (int i = 0; i < 4; ++i) {
    q[2 + 3 * i] = RhmGif_Reg(RhmGif_Rgbaq(rgba[corners[i].c]), gs::kRGBAQ);
    q[3 + 3 * i] = RhmGif_Reg(gs::MakeUv(corners[i].u, corners[i].v), gs::kUV);
    q[4 + 3 * i] = RhmGif_Reg(gs::MakeXyz(corners[i].x, corners[i].y, z), gs::kXYZ2);
  }
  l->used += kQuadQw;
  return QDX_OK;
}

int32_t RhmPkt_AddRotSprite(RhmPktList* l, RhmFix2 p, RhmFix2 pivot, const uint8_t rgba[4],
                            const RhmTexRect* t, float angle, float scale) {
  if (!l || !rgba || !t) return QDX_ERR_BAD_ARG;
  if (!Fits(l, kRotQw)) return QDX_ERR_PACKET_FULL;
  float f = angle * kAngleSteps;
  if (!std::isfinite(f)) f = 0.0f;
  const float wrapped = std::fmod(f, 1024.0f);  // same table step, index kept in range
  const int32_t i = int32_t(wrapped);
  const float fraction = wrapped - float(i);
  const float cv = Interpolated(QdxMath_Cos, i, fraction);
  const float sv = Interpolated(QdxMath_Sin, i, fraction);
  const float sw = float(t->width) * scale, sh = float(t->height) * scale;
  const float px = float(pivot.x) / 65536.0f, py = float(pivot.y) / 65536.0f;
  // Corners relative to the pivot, running around the outline as a fan requires. A 32 by 32 sprite
  // with scale 1 and pivot (16, 16) spans -16 to 16 both ways, so p is where the pivot lands.
  const struct {
    float lx, ly;
    int32_t u, v;
  } corners[4] = {{-px, -py, t->u, t->v},
                  {sw - px, -py, t->u + t->width, t->v},
                  {sw - px, sh - py, t->u + t->width, t->v + t->height},
                  {-px, sh - py, t->u, t->v + t->height}};
  RhmQw* q = &l->current[l->used];
  q[0] = RhmGif_AdTag(10);
  // A textured, blended fan in UV coordinates.
  q[1] = RhmGif_Reg(gs::MakePrim(gs::kTriangleFan, false, true, false, true, false, true, false) |
                        uint64_t(l->extraPrim) << 5,
                    gs::kPRIM);
  q[2] = RhmGif_Reg(RhmGif_Rgbaq(rgba), gs::kRGBAQ);
  for (int k = 0; k < 4; ++k) {
    const float xr = cv * corners[k].lx - sv * corners[k].ly;
    // Halved after the rotation, so the shape turns in square units and is then squeezed
    // vertically.
    const float yr = (sv * corners[k].lx + cv * corners[k].ly) / 2.0f;
    const int32_t sx = int32_t(uint32_t(p.x) + uint32_t(ToFix(xr)));
    const int32_t sy = int32_t(uint32_t(p.y) + uint32_t(ToFix(yr)));
    q[3 + 2 * k] =
        RhmGif_Reg(gs::MakeUv(RhmGif_Texel(corners[k].u), RhmGif_Texel(corners[k].v)), gs::kUV);
    q[4 + 2 * k] = RhmGif_Reg(gs::MakeXyz(RhmPkt_ScreenX(sx), RhmPkt_ScreenY(sy), l->depth),
                              gs::kXYZ2);
  }
  l->used += kRotQw;
  return QDX_OK;
}

// Without swap the packets stay and a later flush sends them again. On a DMA failure the groups
// already appended remain in the chain and no swap takes place.
int32_t RhmPkt_Flush(RhmPktList* l, int32_t swap) {
  if (!l) return QDX_ERR_BAD_ARG;
  SetHeader(l->currentGroup, uint32_t(l->currentGroup->lo), uint32_t(l->used - l->groupStart));
  int32_t at = 0;
  for (int32_t g = 0; g < l->groupCount; ++g) {
    const RhmQw& h = l->current[at];
    const uint32_t length = HeaderLength(h);
    // Length 0 would keep the walk in place forever, and a length past used would send stale data.
    if (length == 0 || at + int32_t(length) > l->used) break;  // a damaged header ends the walk
    // A length of 1 is a bare header, left when the texture changed before anything was added; its
    // texture is not bound.
    if (length >= 2) {
      RhmTex_Bind(HeaderTexture(h), 1);
      if (dav::AppendGifRef(&l->current[at + 1], length - 1) != 0) return QDX_ERR_DMA;
    }
    at += int32_t(length);
  }
  if (swap) {
    // The buffer just sent is left alone until the next swap, so a second swapping flush must wait
    // until the chain has read it.
    l->bufferIndex ^= 1;
    l->current = l->buffers[l->bufferIndex];
    RhmPkt_Reset(l);
  }
  return QDX_OK;
}
