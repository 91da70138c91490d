// The colour, texture and fog stages of the native VU1 programs.
#include <algorithm>
#include <cmath>

#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/qdx/rhm/rhm_vu1_steps.h"

namespace rhmvu1 {

namespace {

constexpr float kFull = 128.0f;  // a colour or alpha at full
constexpr int kShininess = 16;   // exponent of the highlights

// Light l's direction towards the light, from the direction rows 32-34.
V4 LightDirection(const Map& m, int l) {
  const float* x = m.u->Floats(kRhmVu1Lights);
  const float* y = m.u->Floats(kRhmVu1Lights + 1);
  const float* z = m.u->Floats(kRhmVu1Lights + 2);
  return V4{x[l], y[l], z[l], 0.0f};
}

V4 LightColour(const Map& m, int l) { return Load(m, kRhmVu1LightColours + uint32_t(l)); }

// Ambient + each light's colour x max(0, n . direction), over r, g, b.
V4 Diffuse(const Map& m, const Surface& s) {
  V4 sum = Load(m, kRhmVu1Ambient);
  for (int l = 0; l < 3; ++l) {
    const float k = std::max(0.0f, Dot3(s.normal, LightDirection(m, l)));
    sum = Add(sum, Scale(LightColour(m, l), k));
  }
  return sum;
}

// The unit vector from the surface to the eye.
V4 ToEye(const Map& m, const Surface& s) { return Unit3(Sub(Load(m, kRhmVu1Eye), s.world)); }

// Each light's colour x the highlight max(0, n . h)^16 with h halfway between the light and
// the eye, for faces the light reaches.
V4 Highlights(const Map& m, const Surface& s) {
  const V4 eye = ToEye(m, s);
  V4 sum{0, 0, 0, 0};
  for (int l = 0; l < 3; ++l) {
    const V4 d = LightDirection(m, l);
    if (!(Dot3(s.normal, d) > 0.0f)) continue;
    float k = std::max(0.0f, Dot3(s.normal, Unit3(Add(d, eye))));
    for (int i = 1; i < kShininess; i <<= 1) k *= k;
    sum = Add(sum, Scale(LightColour(m, l), k));
  }
  return sum;
}

// The element colour with r, g, b times the light sum; alpha kept.
V4 Lit(const Surface& s, V4 light) {
  return V4{s.colour.x * light.x, s.colour.y * light.y, s.colour.z * light.z, s.colour.w};
}

V4 AddRgb(V4 c, V4 add) { return V4{c.x + add.x, c.y + add.y, c.z + add.z, c.w}; }

}  // namespace

V4 ShadeUnlit(const Map&, const Surface& s) { return s.colour; }

V4 ShadeDiffuse(const Map& m, const Surface& s) { return Lit(s, Diffuse(m, s)); }

V4 ShadeGloss(const Map& m, const Surface& s) {
  return AddRgb(Lit(s, Diffuse(m, s)), Scale(Highlights(m, s), kFull));
}

V4 ShadePaint(const Map& m, const Surface& s) {
  const V4 body = Times(Lit(s, Diffuse(m, s)), Load(m, kRhmVu1Materials + 1));
  const V4 gloss = Times(Highlights(m, s), Load(m, kRhmVu1Materials + 2));
  const float facing = std::max(0.0f, Dot3(s.normal, ToEye(m, s)));
  const float edge = (1.0f - facing) * (1.0f - facing);
  const V4 rim = Scale(Load(m, kRhmVu1Materials + 3), edge);
  return AddRgb(body, Scale(Add(gloss, rim), kFull));
}

V4 ShadeCourse(const Map& m, const Surface& s) {
  // The world's y points down: the sky light reaches faces whose normal has a negative y.
  const V4 sky = Scale(Load(m, kRhmVu1Materials + 3), std::max(0.0f, -s.normal.y));
  const V4 ground = Scale(Load(m, kRhmVu1Materials + 2), std::max(0.0f, s.normal.y));
  const V4 light = Add(Add(Diffuse(m, s), Load(m, kRhmVu1Materials)), Add(sky, ground));
  return Lit(s, light);
}

V4 ShadeGlow(const Map& m, const Surface& s) {
  return Lit(s, Add(Diffuse(m, s), Load(m, kRhmVu1Materials)));
}

void MapElement(const Map&, const Surface& s, float* sOut, float* tOut) {
  *sOut = s.s;
  *tOut = s.t;
}

void MapReflection(const Map& m, const Surface& s, float* sOut, float* tOut) {
  const V4 ray = Unit3(Sub(s.world, Load(m, kRhmVu1Eye)));
  const V4 r = Sub(ray, Scale(s.normal, 2.0f * Dot3(s.normal, ray)));
  const V4 view = Unit3(MulRotation(m, r, kRhmVu1WorldView));
  const V4 param = Load(m, kRhmVu1Param);
  *sOut = 0.5f + 0.5f * param.z * view.x + param.y * s.world.x;
  *tOut = 0.5f + 0.5f * param.w * view.y + param.y * s.world.z;
}

uint32_t FogNone(const Map&, float) { return 255; }

uint32_t FogDepth(const Map& m, float z) {
  const float f = (z - m.depthStart) * m.depthScale;
  if (!(f > 0.0f)) return 0;
  if (f >= 1.0f) return 255;
  return uint32_t(std::lround(255.0f * f));
}

}  // namespace rhmvu1
