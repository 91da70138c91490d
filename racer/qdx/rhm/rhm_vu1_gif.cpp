// GIF output of the native VU1 programs: primitive groups written into the batch's output area
// with the templates of the map, and kicked through PATH1.
#include <cmath>
#include <cstring>

#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/qdx/rhm/rhm_vu1_steps.h"

namespace rhmvu1 {

namespace {

constexpr uint32_t kGroupQw = 4;  // register tag, PRIM, PRMODE, vertex tag
constexpr uint32_t kEop = 0x8000;  // in a tag's first word
constexpr uint32_t kAdc = 0x8000;  // in XYZF2's last word
constexpr uint32_t kPrimReg = 0x00, kPrmodeReg = 0x1b;

// v clamped to lo..hi; lo for NaN.
float Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

uint32_t Byte(float v, float hi) { return uint32_t(std::lround(Clamp(v, 0.0f, hi))); }

}  // namespace

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

GifOut::GifOut(const Map& m)
    : m_(m), start_(m.top + m.input), end_(m.top + m.input + m.output), at_(start_) {}

bool GifOut::Open(uint32_t type, uint32_t loops, uint32_t loopQw) {
  const uint32_t need = kGroupQw + loops * loopQw;
  if (at_ + need > end_) {
    Kick();
    if (at_ + need > end_) return false;
  }
  vu::Vu& u = *m_.u;
  const uint32_t* reg = u.Words(kRhmVu1RegTemplate);
  const uint32_t* vtx = u.Words(kRhmVu1VtxTemplate);
  Put((reg[0] & ~0xffffu) | 1, reg[1], reg[2], reg[3]);
  Put(type, 0, kPrimReg, 0);
  Put(m_.flags, 0, kPrmodeReg, 0);
  lastTag_ = at_;
  Put((vtx[0] & ~0xffffu) | (loops & 0x7fff), vtx[1], vtx[2], vtx[3]);
  open_ = true;
  return true;
}

void GifOut::Put(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t* w = m_.u->Words(at_++);
  w[0] = a;
  w[1] = b;
  w[2] = c;
  w[3] = d;
}

void GifOut::Kick() {
  if (!open_) return;
  m_.u->Words(lastTag_)[0] |= kEop;
  m_.u->Xgkick(start_);
  at_ = start_;
  open_ = false;
}

void PutXyzf(GifOut& g, float x, float y, float z, uint32_t fog, bool noKick) {
  const uint32_t gx = uint32_t(std::lround(Clamp(x, 0.0f, 4095.9375f) * 16.0f));
  const uint32_t gy = uint32_t(std::lround(Clamp(y, 0.0f, 4095.9375f) * 16.0f));
  const uint32_t gz = uint32_t(Clamp(z, 0.0f, 16777215.0f));
  g.Put(gx, gy, gz << 4, (fog & 0xff) << 4 | (noKick ? kAdc : 0u));
}

void PutColour(GifOut& g, V4 c) {
  g.Put(Byte(c.x, 255.0f), Byte(c.y, 255.0f), Byte(c.z, 255.0f), Byte(c.w, 128.0f));
}

void PutVertex(GifOut& g, const Map& m, const Program& p, const Vertex& v, bool noKick) {
  const float q = v.pos.w != 0.0f ? 1.0f / v.pos.w : 0.0f;
  g.Put(Bits(v.s * q), Bits(v.t * q), Bits(q), 0);
  PutColour(g, v.colour);
  const float z = v.pos.z * q;
  PutXyzf(g, v.pos.x * q, v.pos.y * q, z, p.fog(m, z), noKick);
}

}  // namespace rhmvu1
