/*
 * Keeps the lights and material colours in RhmState and uploads them to VU1 memory. The setters
 * convert to the stored form, with flipped axes and float colours, and change only RhmState.
 * RhmLight_Update and RhmColor_Send put the values into the open frame chain, so they must run
 * after the setters and between frame begin and end.
 */
#include "racer/qdx/rhm/rhm_light.h"

#include <cmath>

#include "platform/dav/dma_service.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_vu1.h"

namespace {

// Light numbers outside 0..2 fall on light 0 rather than outside the table.
RhmLight& Light(int32_t n) { return RhmState.lights[n >= 0 && n <= 2 ? n : 0]; }

// The vector must not be zero, since its length is the divisor. (3, 0, 4) has length 5 and gives
// (0.6, 0, 0.8).
RhmVec4 Normalize3(float x, float y, float z) {
  const float len = std::sqrt(x * x + y * y + z * z);
  return RhmVec4{x / len, y / len, z / len, 0.0f};
}

}  // namespace

float RhmColor_Byte(uint8_t b) { return float(b) / 255.0f; }
// Alpha counts 128 as 1.0, so 255 gives about 1.99.
float RhmColor_Alpha(uint8_t a) { return float(a) / 128.0f; }

void RhmLight_SetType(int32_t light, int32_t type) { Light(light).type = type; }

void RhmLight_SetPosition(int32_t light, const RhmVec4* v) {
  if (!v) return;
  Light(light).position = RhmVec4{v->x, -v->y, v->z, v->w};
}

void RhmLight_SetDirection(int32_t light, const RhmVec4* v) {
  if (!v) return;
  // This is the vector reversed and then given the same y flip as positions.
  Light(light).direction = Normalize3(-v->x, v->y, -v->z);
}

void RhmLight_GetDirection(int32_t light, RhmVec4* out) {
  if (!out) return;
  // Only the y flip is undone, not the reversal or the scaling: a direction set as (0, 0, 2) reads
  // back with z = -1.
  const RhmVec4& d = Light(light).direction;
  *out = RhmVec4{d.x, -d.y, d.z, d.w};
}

void RhmLight_SetColor(int32_t light, const uint8_t rgb[3]) {
  if (!rgb) return;
  RhmVec4& c = Light(light).colour;
  c.x = RhmColor_Byte(rgb[0]);
  c.y = RhmColor_Byte(rgb[1]);
  c.z = RhmColor_Byte(rgb[2]);
}

void RhmLight_SetAmbient(const uint8_t rgba[4]) {
  if (!rgba) return;
  // The ambient colour lives in the last field of light 0, from where RhmLight_Block takes it for
  // its final quadword.
  RhmState.lights[0].last = RhmVec4{RhmColor_Byte(rgba[0]), RhmColor_Byte(rgba[1]),
                                    RhmColor_Byte(rgba[2]), RhmColor_Alpha(rgba[3])};
}

void RhmLight_Block(RhmVec4 out[12]) {
  const RhmLight* l = RhmState.lights;
  // Directions are laid out by component, one light per column, so a matrix product with a normal
  // yields three dot products at once. Positions and colours take one quadword per light.
  out[0] = RhmVec4{l[0].direction.x, l[1].direction.x, l[2].direction.x, 0};
  out[1] = RhmVec4{l[0].direction.y, l[1].direction.y, l[2].direction.y, 0};
  out[2] = RhmVec4{l[0].direction.z, l[1].direction.z, l[2].direction.z, 0};
  out[3] = RhmVec4{0, 0, 0, 0};
  for (int n = 0; n < 3; ++n) {
    out[4 + n] = RhmVec4{l[n].position.x, l[n].position.y, l[n].position.z, 0};
    out[8 + n] = RhmVec4{l[n].colour.x, l[n].colour.y, l[n].colour.z, 0};
  }
  out[7] = RhmVec4{0, 0, 0, 0};
  out[11] = l[0].last;
}

int32_t RhmLight_Update() {
  alignas(16) RhmVec4 block[12];
  RhmLight_Block(block);
  for (uint32_t i = 0; i < 12; ++i) dav::AppendVu1(kRhmVu1Lights + i, &block[i], 1);
  return QDX_OK;
}

void RhmColor_Set0(const uint8_t rgba[4]) {
  if (!rgba) return;
  RhmState.materials[0] = RhmVec4{RhmColor_Byte(rgba[0]), RhmColor_Byte(rgba[1]),
                                  RhmColor_Byte(rgba[2]), RhmColor_Alpha(rgba[3])};
}

void RhmColor_Set1(const uint8_t rgba[4]) {
  if (!rgba) return;
  RhmState.materials[1] = RhmVec4{RhmColor_Byte(rgba[0]), RhmColor_Byte(rgba[1]),
                                  RhmColor_Byte(rgba[2]), RhmColor_Alpha(rgba[3])};
}

void RhmColor_Set2(const uint8_t rgb[3]) {
  if (!rgb) return;
  // The w component keeps its earlier value, as this colour is set without an alpha.
  RhmVec4& c = RhmState.materials[2];
  c.x = RhmColor_Byte(rgb[0]);
  c.y = RhmColor_Byte(rgb[1]);
  c.z = RhmColor_Byte(rgb[2]);
}

void RhmColor_Set3(const uint8_t rgb[3]) {
  if (!rgb) return;
  RhmVec4& c = RhmState.materials[3];
  c.x = RhmColor_Byte(rgb[0]);
  c.y = RhmColor_Byte(rgb[1]);
  c.z = RhmColor_Byte(rgb[2]);
}

int32_t RhmColor_Send() {
  alignas(16) RhmVec4 colours[4];
  // All four colours are sent each time, so one call covers any number of changed materials.
  for (int i = 0; i < 4; ++i) colours[i] = RhmState.materials[i];
  for (uint32_t i = 0; i < 4; ++i) dav::AppendVu1(kRhmVu1Materials + i, &colours[i], 1);
  return QDX_OK;
}
