// The native forms of RHM's VU1 programs: a table of the 22 programs, each made of the shared
// steps of rhm_vu1_steps.h, and the batch routine they all run.
//
// Entry 0 (MSCAL 0) and the MSCNT after it take no batch; every later MSCNT draws the batch at
// TOP: its header (count | end << 15, primitive type), then its elements. Out of them comes one
// GIF packet in the output area after the input area: PRIM (the type) and PRMODE (the PRIM
// flags of 29 z), then a loop per element with the vertex template of 9.
//
// Kinds 0 and 4 make one vertex per element (ST, RGBAQ, XYZF2). A primitive with a vertex
// outside the view is held back (ADC on the vertex that completes it); the programs that cut
// (3, 9, 10, 11, 19) then send the part of each held-back triangle or line that lies inside as
// a fan or a line of its own after the batch's packet.
//
// Kinds 5 and 6 make one sprite per element (RGBAQ, then ST and XYZF2 of two corners). An
// element is a centre (x, y, z) with a half-size in w and a colour; kind 6 adds a texture
// rectangle (s0, t0, s1, t1), kind 5 maps the whole texture. The half-size is in world units,
// scaled to the screen at the centre's depth; a sprite whose centre lies outside the depth
// range is held back, one reaching out of the guard band is trimmed to it with its texture
// rectangle. Sprites carry no normal and keep their colour; fog applies as to vertices.
#include <algorithm>
#include <cmath>

#include "platform/dma/vu.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/qdx/rhm/rhm_vu1_steps.h"

namespace rhmvu1 {
namespace {

constexpr uint32_t kMaxElements = 128;  // more than any batch buffer holds
constexpr uint32_t kVertexQw = 3, kSpriteQw = 5;
constexpr uint32_t kPrimLine = 1, kPrimFan = 5, kPrimSprite = 6;
constexpr uint32_t kDepthPlanes = kNear | kFar;

// What each program does, by program number: where its normals come from, which depth its near
// and far planes test, whether it cuts, the planes it clips against, and its colour, texture and
// fog stages.
constexpr Program kPrograms[kRhmVu1Programs] = {
    /* 0 */ {Normals::kNone, false, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 1 */ {Normals::kNone, false, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 2 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadeDiffuse, MapElement, FogDepth},
    /* 3 */ {Normals::kNone, true, true, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 4 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadeGloss, MapElement, FogNone},
    /* 5 */ {Normals::kNone, false, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 6 */ {Normals::kLocalWorld, false, false, kAllPlanes, ShadeDiffuse, MapElement, FogNone},
    /* 7 */ {Normals::kNone, false, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 8 */ {Normals::kNone, false, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 9 */ {Normals::kNone, true, true, kAllPlanes, ShadeUnlit, MapElement, FogDepth},
    // The sky: cut at the near plane and the sides, never at the far plane.
    /* 10 */ {Normals::kNone, true, true, kNoFar, ShadeUnlit, MapElement, FogNone},
    /* 11 */ {Normals::kNone, true, true, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 12 */ {Normals::kNone, true, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 13 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadeDiffuse, MapElement, FogNone},
    /* 14 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadePaint, MapElement, FogNone},
    /* 15 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadeCourse, MapElement, FogDepth},
    /* 16 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadeUnlit, MapReflection, FogNone},
    /* 17 */ {Normals::kNone, false, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 18 */ {Normals::kNone, true, false, kAllPlanes, ShadeUnlit, MapElement, FogNone},
    /* 19 */ {Normals::kNone, true, true, kAllPlanes, ShadeUnlit, MapElement, FogDepth},
    /* 20 */ {Normals::kLocalWorld, false, false, kAllPlanes, ShadeGlow, MapElement, FogNone},
    /* 21 */ {Normals::kNormalMatrix, false, false, kAllPlanes, ShadeDiffuse, MapElement, FogNone},
};

// The elements that make the primitive completed by element i (of type `type`), or 0 when i
// completes none.
uint32_t Members(uint32_t type, uint32_t i, uint32_t out[3]) {
  switch (type) {
    case 0: out[0] = i; return 1;
    case 1: case 6:
      if (i % 2 == 0) return 0;
      out[0] = i - 1, out[1] = i;
      return 2;
    case 2:
      if (i < 1) return 0;
      out[0] = i - 1, out[1] = i;
      return 2;
    case 3:
      if (i % 3 != 2) return 0;
      out[0] = i - 2, out[1] = i - 1, out[2] = i;
      return 3;
    case 4:
      if (i < 2) return 0;
      out[0] = i - 2, out[1] = i - 1, out[2] = i;
      return 3;
    case 5:
      if (i < 2) return 0;
      out[0] = 0, out[1] = i - 1, out[2] = i;
      return 3;
    default: return 0;
  }
}

// The part inside the view of a held-back triangle or line, as a group of its own.
void SendCut(GifOut& g, const Map& m, const Program& p, const Vertex* v, const uint32_t* members,
             uint32_t k) {
  Vertex poly[3 + kPlanes];
  for (uint32_t j = 0; j < k; ++j) poly[j] = v[members[j]];
  uint32_t n = 0, type = kPrimFan;
  if (k == 3) {
    n = CutPolygon(m, p.planes, poly, 3);
    if (n < 3) return;
  } else {
    if (!CutLine(m, p.planes, &poly[0], &poly[1])) return;
    n = 2, type = kPrimLine;
  }
  if (!g.Open(type, n, kVertexQw)) return;
  for (uint32_t j = 0; j < n; ++j) PutVertex(g, m, p, poly[j], false);
}

void DrawVertices(const Map& m, const Program& p) {
  const uint32_t n = std::min({m.count, (m.input - 2) / m.elemQw,
                               (m.output - 4) / kVertexQw, kMaxElements});
  if (n == 0) return;
  Vertex v[kMaxElements];
  uint32_t code[kMaxElements];
  for (uint32_t i = 0; i < n; ++i) {
    v[i] = MakeVertex(m, p, Fetch(m, i));
    code[i] = Outcode(m, p.planes, v[i]);
  }
  GifOut g(m);
  if (!g.Open(m.type, n, kVertexQw)) return;
  uint32_t cut[kMaxElements];
  uint32_t cuts = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t members[3];
    const uint32_t k = Members(m.type, i, members);
    uint32_t any = 0, all = kAllPlanes;
    for (uint32_t j = 0; j < k; ++j) {
      any |= code[members[j]];
      all &= code[members[j]];
    }
    const bool held = any != 0;
    const bool cuttable = k == 3 || (k == 2 && m.type != kPrimSprite);
    if (held && p.cut && cuttable && all == 0) cut[cuts++] = i;
    PutVertex(g, m, p, v[i], held);
  }
  g.Kick();
  for (uint32_t c = 0; c < cuts; ++c) {
    uint32_t members[3];
    const uint32_t k = Members(m.type, cut[c], members);
    SendCut(g, m, p, v, members, k);
  }
  g.Kick();
}

// Trims the span a..b (with its texture span sa..sb) to lo..hi; false when nothing is left.
bool Trim(float& a, float& b, float& sa, float& sb, float lo, float hi) {
  if (!(b >= lo) || !(a <= hi)) return false;
  const float len = b - a;
  if (a < lo) {
    sa += (sb - sa) * (lo - a) / len;
    a = lo;
  }
  if (b > hi) {
    sb -= (sb - sa) * (b - hi) / (b - a);
    b = hi;
  }
  return true;
}

// Pixels per world unit at depth 1 along screen x (column 0) or y (column 1) of the
// world-screen matrix, measured from the projection centre that column 3 (w) carries.
float ScreenScale(const Map& m, int column) {
  V4 d{0, 0, 0, 0};
  float* c = &d.x;
  for (uint32_t r = 0; r < 3; ++r) {
    const float* row = m.u->Floats(kRhmVu1WorldScreen + r);
    c[r] = row[column] - 2048.0f * row[3];
  }
  return std::sqrt(Dot3(d, d));
}

// The guard band's half-width for a clip factor.
float Band(float clip, float half) {
  return clip > 0.0f && half > 0.0f ? std::min(half / clip, 2047.0f) : 2047.0f;
}

void DrawSprites(const Map& m, const Program& p) {
  const uint32_t n = std::min({m.count, (m.input - 2) / m.elemQw, (m.output - 4) / kSpriteQw});
  if (n == 0) return;
  const float sx = ScreenScale(m, 0), sy = ScreenScale(m, 1);
  const float bx = Band(m.clip.x, m.clip.w), by = Band(m.clip.y, m.clip.w);
  GifOut g(m);
  if (!g.Open(m.type, n, kSpriteQw)) return;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = m.top + 2 + i * m.elemQw;
    const V4 centre = Load(m, e);
    const V4 rect = m.kind == 6 ? Load(m, e + 2) : V4{0, 0, 1, 1};
    const V4 world = MulMatrix(m, V4{centre.x, centre.y, centre.z, 1.0f}, kRhmVu1LocalWorld);
    Vertex v{};
    v.pos = MulMatrix(m, world, kRhmVu1WorldScreen);
    v.depth = p.viewDepth ? MulMatrix(m, world, kRhmVu1WorldView).z : v.pos.w;
    bool held = Outcode(m, p.planes & kDepthPlanes, v) != 0;
    const float q = v.pos.w != 0.0f ? 1.0f / v.pos.w : 0.0f;
    const float x = v.pos.x * q, y = v.pos.y * q, z = v.pos.z * q;
    const float hx = std::fabs(centre.w) * sx * q, hy = std::fabs(centre.w) * sy * q;
    float x0 = x - hx, x1 = x + hx, y0 = y - hy, y1 = y + hy;
    float s0 = rect.x, t0 = rect.y, s1 = rect.z, t1 = rect.w;
    if (!held && (p.planes & (kLeft | kRight))) held = !Trim(x0, x1, s0, s1, 2048 - bx, 2048 + bx);
    if (!held && (p.planes & (kTop | kBottom))) held = !Trim(y0, y1, t0, t1, 2048 - by, 2048 + by);
    const uint32_t fog = p.fog(m, z);
    PutColour(g, Load(m, e + 1));
    g.Put(Bits(s0), Bits(t0), Bits(1.0f), 0);
    PutXyzf(g, x0, y0, z, fog, false);
    g.Put(Bits(s1), Bits(t1), Bits(1.0f), 0);
    PutXyzf(g, x1, y1, z, fog, held);
  }
  g.Kick();
}

void DrawBatch(int32_t program, vu::Vu& u) {
  Map m{};
  if (!ReadMap(u, &m)) return;
  const Program& p = kPrograms[program];
  if (m.kind == 5 || m.kind == 6) {
    DrawSprites(m, p);
  } else {
    DrawVertices(m, p);
  }
}

}  // namespace
}  // namespace rhmvu1

void RhmVu1_Run(int32_t program, void* vu1, uint32_t entry) {
  auto& u = *static_cast<vu::Vu*>(vu1);
  if (program < 0 || program >= kRhmVu1Programs) return;
  switch (entry) {
    case 0: u.SetContinue(1); return;  // start: the object's constants are in place
    case 1: u.SetContinue(2); return;  // the call after the start: no batch yet
    default:
      rhmvu1::DrawBatch(program, u);
      u.SetContinue(2);
      return;
  }
}
