// The native forms of RHM's VU1 programs. All share one renderer: a batch header at TOP, then
// the elements; out of them one GIF packet at TOP + input size (register writes PRIM and PRMODE
// from the template at 8, then the vertices with the template at 9), kicked through PATH1.
//
// Entry 0 (MSCAL 0) and the MSCNT after it take no batch; every later MSCNT draws the batch at
// TOP. What differs by program is what it reads of the map:
// - every program: position x local-world x world-screen, divided by w, is the GS position
//   (12.4 x and y, integer z); a vertex whose w lies outside depth middle +- depth half-range
//   does not draw the primitive it completes;
// - the element colour (128 = full, as the GS modulates) is the vertex colour; lit programs
//   multiply it by ambient + the sum over the three lights of colour x max(0, -n.direction),
//   with n the element normal, through the normal matrix when the program reads it;
// - programs reading a material colour modulate by the first one they read;
// - programs reading 29 whole give fog F = 255 x (1 - (z - range start) / range), else 255;
// - program 16 maps the view-space normal to texture coordinates (reflection), scaled by the
//   parameter quadword's y and z;
// - kind 4 elements carry bone addresses in their fifth quadword: the first, when it names a
//   palette entry (44..137), moves position and normal by that entry's three rows first.
// Kinds 5 and 6 (the five-register template) are not drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dma/vu.h"
#include "racer/qdx/rhm/rhm_vu1.h"

namespace {

struct V4 {
  float x, y, z, w;
};

enum : uint32_t {
  kReadsLights = 1, kReadsNormal = 2, kReadsFog = 4, kReflect = 8,
  kMat0 = 16, kMat1 = 32,
};

constexpr uint32_t kTraits[kRhmVu1Programs] = {
    0,                                      // 0
    0,                                      // 1
    kReadsLights | kReadsNormal | kReadsFog,  // 2
    0,                                      // 3
    kReadsLights | kReadsNormal,            // 4
    0,                                      // 5
    kReadsLights,                           // 6
    0, 0,                                   // 7, 8
    kReadsFog,                              // 9
    0, 0, 0,                                // 10, 11, 12
    kReadsLights | kReadsNormal,            // 13
    kReadsLights | kReadsNormal | kMat1,    // 14
    kReadsLights | kReadsNormal | kReadsFog | kMat0,  // 15
    kReadsNormal | kReflect,                // 16
    0, 0,                                   // 17, 18
    kReadsFog,                              // 19
    kReadsLights | kMat0,                   // 20
    kReadsLights | kReadsNormal,            // 21
};

V4 Load(vu::Vu& u, uint32_t q) {
  const float* f = u.Floats(q);
  return V4{f[0], f[1], f[2], f[3]};
}

V4 Mul(const V4& v, vu::Vu& u, uint32_t m) {
  const V4 r0 = Load(u, m), r1 = Load(u, m + 1), r2 = Load(u, m + 2), r3 = Load(u, m + 3);
  return V4{v.x * r0.x + v.y * r1.x + v.z * r2.x + v.w * r3.x,
            v.x * r0.y + v.y * r1.y + v.z * r2.y + v.w * r3.y,
            v.x * r0.z + v.y * r1.z + v.z * r2.z + v.w * r3.z,
            v.x * r0.w + v.y * r1.w + v.z * r2.w + v.w * r3.w};
}

V4 Normalize(const V4& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len == 0.0f) return V4{0, 0, 0, 0};
  return V4{v.x / len, v.y / len, v.z / len, 0};
}

// A palette entry: rows (r0.xyz, tx), (r1.xyz, ty), (r2.xyz, tz) taken as columns of the
// bone's rotation with the translation in w.
V4 Bone(vu::Vu& u, uint32_t at, const V4& p, float w) {
  const V4 a = Load(u, at), b = Load(u, at + 1), c = Load(u, at + 2);
  return V4{p.x * a.x + p.y * b.x + p.z * c.x + w * a.w, p.x * a.y + p.y * b.y + p.z * c.y + w * b.w,
            p.x * a.z + p.y * b.z + p.z * c.z + w * c.w, p.w};
}

uint32_t Byte(float v) { return uint32_t(std::clamp(std::lround(v), 0l, 255l)); }

void PutQw(vu::Vu& u, uint32_t q, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t* w = u.Words(q);
  w[0] = a;
  w[1] = b;
  w[2] = c;
  w[3] = d;
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Whether the vertex at i (of n) completes a primitive, and the first vertex of that primitive
// set: indices of the vertices it uses.
int Members(uint32_t type, uint32_t i, uint32_t out[3]) {
  switch (type) {
    case 0: out[0] = i; return 1;
    case 1: case 6: if (i % 2 == 1) { out[0] = i - 1; out[1] = i; return 2; } return 0;
    case 2: if (i >= 1) { out[0] = i - 1; out[1] = i; return 2; } return 0;
    case 3: if (i % 3 == 2) { out[0] = i - 2; out[1] = i - 1; out[2] = i; return 3; } return 0;
    case 4: if (i >= 2) { out[0] = i - 2; out[1] = i - 1; out[2] = i; return 3; } return 0;
    case 5: if (i >= 2) { out[0] = 0; out[1] = i - 1; out[2] = i; return 3; } return 0;
    default: return 0;
  }
}

void DrawBatch(int32_t program, vu::Vu& u) {
  const uint32_t top = u.Top();
  const uint32_t* head = u.Words(top);
  const uint32_t count = head[0] & 0x7fff;
  const uint32_t end = (head[0] >> 15) & 1;
  const uint32_t type = head[1] & 7;
  const uint32_t input = u.Words(kRhmVu1InputSize)[0];
  const uint32_t* vtxTag = u.Words(kRhmVu1VtxTemplate);
  if (uint32_t(vtxTag[2] & 0xfffff) != 0x412) return;  // five-register kinds: not drawn
  const uint32_t elemQw = input == 197 ? 5 : 4;
  const bool kind4 = elemQw == 5;
  const uint32_t traits = kTraits[program];

  const float* depth = u.Floats(kRhmVu1Depth);
  const uint32_t flags = u.Words(kRhmVu1Depth)[2] & 0x7f8;
  const V4 clip = Load(u, kRhmVu1Clip);
  const V4 amb = Load(u, kRhmVu1Ambient);
  const V4 dx = Load(u, kRhmVu1Lights), dy = Load(u, kRhmVu1Lights + 1), dz = Load(u, kRhmVu1Lights + 2);
  const V4 param = Load(u, kRhmVu1Param);
  V4 material{1, 1, 1, 1};
  if (traits & kMat0) material = Load(u, kRhmVu1Materials);
  if (traits & kMat1) material = Load(u, kRhmVu1Materials + 1);

  const uint32_t out = top + input;
  // Register writes: PRIM (the type; attributes come from PRMODE) and PRMODE.
  const uint32_t* regTag = u.Words(kRhmVu1RegTemplate);
  PutQw(u, out, (regTag[0] & ~0x7fffu) | 1, regTag[1], regTag[2], regTag[3]);
  PutQw(u, out + 1, type, 0, 0x00, 0);
  PutQw(u, out + 2, flags, 0, 0x1b, 0);
  PutQw(u, out + 3, (vtxTag[0] & ~0xffffu) | count | end << 15, vtxTag[1], vtxTag[2], vtxTag[3]);

  bool visible[512] = {};
  const uint32_t n = std::min<uint32_t>(count, 512);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = top + 2 + i * elemQw;
    V4 p = Load(u, e);
    p.w = 1.0f;
    V4 nrm = Load(u, e + 1);
    nrm.w = 0.0f;
    const V4 st = Load(u, e + 2);
    V4 c = Load(u, e + 3);
    if (kind4) {
      const uint32_t bone = u.Words(e + 4)[0];
      if (bone >= kRhmVu1Palette && bone + 2 <= 139) {
        p = Bone(u, bone, p, 1.0f);
        nrm = Bone(u, bone, nrm, 0.0f);
      }
    }
    const V4 world = Mul(p, u, kRhmVu1LocalWorld);
    const V4 s = Mul(world, u, kRhmVu1WorldScreen);
    visible[i] = s.w > 0.0f && std::fabs(s.w - clip.z) <= clip.w;
    const float q = s.w != 0.0f ? 1.0f / s.w : 0.0f;
    if (traits & (kReadsLights | kReflect)) {
      if (traits & kReadsNormal) nrm = Normalize(Mul(nrm, u, kRhmVu1Normal));
    }
    if (traits & kReadsLights) {
      float lr = amb.x, lg = amb.y, lb = amb.z;
      const float k[3] = {std::max(0.0f, -(nrm.x * dx.x + nrm.y * dy.x + nrm.z * dz.x)),
                          std::max(0.0f, -(nrm.x * dx.y + nrm.y * dy.y + nrm.z * dz.y)),
                          std::max(0.0f, -(nrm.x * dx.z + nrm.y * dy.z + nrm.z * dz.z))};
      for (uint32_t l = 0; l < 3; ++l) {
        const V4 col = Load(u, kRhmVu1LightColours + l);
        lr += k[l] * col.x;
        lg += k[l] * col.y;
        lb += k[l] * col.z;
      }
      c.x *= lr;
      c.y *= lg;
      c.z *= lb;
    }
    c.x *= material.x;
    c.y *= material.y;
    c.z *= material.z;
    float ss = st.x, tt = st.y;
    if (traits & kReflect) {
      const V4 v = Normalize(Mul(nrm, u, kRhmVu1WorldView));
      ss = 0.5f + 0.5f * v.x * param.y;
      tt = 0.5f - 0.5f * v.y * param.z;
    }
    const float sz = s.z * q;
    uint32_t fog = 255;
    if (traits & kReadsFog) fog = Byte(255.0f * (1.0f - (sz - depth[1]) * depth[0]));
    uint32_t members[3];
    const int m = Members(type, i, members);
    bool draw = m > 0;
    for (int j = 0; j < m; ++j) draw = draw && visible[members[j]];
    const uint32_t v = out + 4 + i * 3;
    PutQw(u, v, Bits(ss * q), Bits(tt * q), Bits(q), 0);
    PutQw(u, v + 1, Byte(c.x), Byte(c.y), Byte(c.z), Byte(c.w));
    const int32_t gx = int32_t(std::lround(s.x * q * 16.0f));
    const int32_t gy = int32_t(std::lround(s.y * q * 16.0f));
    const uint32_t gz = uint32_t(std::clamp(sz, 0.0f, 16777215.0f));
    PutQw(u, v + 2, uint32_t(gx) & 0xffff, uint32_t(gy) & 0xffff, gz << 4,
          fog << 4 | (m > 0 && !draw ? 0x8000u : 0u));
  }
  u.Xgkick(out);
}

}  // namespace

void RhmVu1_Run(int32_t program, void* vu1, uint32_t entry) {
  auto& u = *static_cast<vu::Vu*>(vu1);
  if (program < 0 || program >= kRhmVu1Programs) return;
  switch (entry) {
    case 0: u.SetContinue(1); return;  // start: the object's constants are in place
    case 1: u.SetContinue(2); return;  // the call after the start: no batch yet
    default:
      DrawBatch(program, u);
      u.SetContinue(2);
      return;
  }
}
