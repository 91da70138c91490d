/*
 * Keeps light and fog settings in main memory and sends them to VU1 as ready-made packets through
 * the MFIFO ring. The light setters only change g_tavLights or g_tavAmbient; nlLightUpdate then
 * transforms the enabled lights by the current matrix, packs them and sends the block. Fog works
 * alike: its setters edit g_tavFog in place and nlFogSend copies it out. The ring must be set up
 * before either initialiser, because both send a first packet.
 */
#include "shooter/tav/nllight.h"

#include <cstring>

#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/receiver.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

TavLight g_tavLights[kTavLights];
float g_tavAmbient[4];
uint16_t g_tavLightMask;
uint32_t g_tavLightMode;
uint32_t g_tavLightBlock[kTavLightBlockQw][4];
TavFogBlock g_tavFog;

namespace {

// Packets are built as 32-bit words, so floats are stored by bit pattern, not converted to
// integers.
uint32_t F(float v) { return __builtin_bit_cast(uint32_t, v); }

// The packet's two header quadwords: DMA CNT 24 with two NOPs; three NOPs and the UNPACK.
uint32_t g_lightHead[2][4];

const TavLight kDefaultLight = {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1}, {0, 0, 1},
                                {0, 0, 0}, {0, 0}, {0, 0, 0}, {0, 0, 0}, 0};

void SetQw(uint32_t q[4], float a, float b, float c, float d) {
  q[0] = F(a);
  q[1] = F(b);
  q[2] = F(c);
  q[3] = F(d);
}

// Treats p as a row vector; w = 1 adds the translation row for positions, and w = 0 leaves it out
// for directions.
void Apply(const TavMatrix& m, const float* p, float w, float* out) {
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + w * m.m[3][j];
}

void BuildAndSend(const TavMatrix& m) {
  uint32_t mask = 0;
  bool any_local = false;
  int on = 0;
  for (int i = 0; i < kTavLights; ++i) {
    TavLight& l = g_tavLights[i];
    if (!l.on) continue;
    if (l.type == 2 || l.type == 4) Apply(m, l.direction, 0, l.tdirection);
    if (l.type == 3 || l.type == 4) Apply(m, l.position, 1, l.tposition);
    if (l.type == 3 || l.type == 4) any_local = true;
    // Bits follow the count of enabled lights, not their index: lights 1 and 3 alone give 0xc000,
    // matching the packed order of the slots below.
    mask |= 1u << (15 - on);
    ++on;
  }
  g_tavLightMask = uint16_t(mask);
  uint32_t flags = 0;
  // Bit 0 means exactly one light and no point or spot light; bit 1 means no point or spot light
  // at all. With every light off the flags are 2.
  if (on == 1 && !any_local) flags |= 1;
  if (!any_local) flags |= 2;
  uint32_t (*b)[4] = g_tavLightBlock;
  b[0][0] = mask;
  b[0][1] = flags;
  // Colours are held with their extra value first, while the block wants red, green, blue and then
  // that value in w.
  SetQw(b[1], g_tavAmbient[1], g_tavAmbient[2], g_tavAmbient[3], g_tavAmbient[0]);
  int written = 0;
  for (int i = 0; i < kTavLights; ++i) {
    const TavLight& l = g_tavLights[i];
    if (!l.on) continue;
    // Enabled lights are packed without gaps, five quadwords each after the two header quadwords.
    // The block persists between calls, so words a light type does not write keep their earlier
    // contents.
    uint32_t (*s)[4] = b + 2 + 5 * written;
    SetQw(s[0], l.colour[1], l.colour[2], l.colour[3], 0);
    // The type replaces the w just written and is stored as an integer, not as a float.
    s[0][3] = uint32_t(int32_t(l.type));
    SetQw(s[1], l.colour2[1], l.colour2[2], l.colour2[3], l.colour2[0]);
    if (l.type == 2) {
      for (int j = 0; j < 3; ++j) s[2][j] = F(l.tdirection[j]);  // w keeps what it held
    } else if (l.type == 4) {
      SetQw(s[2], -l.tdirection[0], -l.tdirection[1], -l.tdirection[2], l.spot[0]);
    } else if (l.type == 3) {
      s[2][3] = F(-1.0f);
    }
    if (l.type == 3) SetQw(s[3], l.tposition[0], l.tposition[1], l.tposition[2], 1.0f);
    if (l.type == 4) SetQw(s[3], l.tposition[0], l.tposition[1], l.tposition[2], l.spot[1]);
    if (l.type == 3 || l.type == 4) SetQw(s[4], l.atten[0], l.atten[1], l.atten[2], l.param);
    ++written;
  }
  // At least three slots are defined: with one light on, the first two quadwords of slots 1 and 2
  // are cleared. The fourth slot is left alone.
  while (written < 3) {
    uint32_t (*s)[4] = b + 2 + 5 * written;
    std::memset(s, 0, 32);
    ++written;
  }

  bool started = nlDmaEnterRing();
  nlDmaWaitSpr();
  // 25 quadwords are two of header, 22 of light block and one holding the MSCAL; the DMA tag
  // counts the 24 after itself.
  uint32_t* w = nlDmaSprWords(25);
  std::memcpy(w, g_lightHead, sizeof g_lightHead);
  std::memcpy(w + 8, g_tavLightBlock, sizeof g_tavLightBlock);
  uint32_t* last = w + 4 * 24;
  last[0] = vif::Code(vif::kMscal, 0, kTavSlotLight);
  last[1] = last[2] = last[3] = 0;
  nlDmaSendMFifo(25);
  nlDmaLeaveRing(started);
}

void StoreFog(float scale, float offset) {
  g_tavFog.q[4][0] = F(scale);
  g_tavFog.q[4][1] = F(offset);
}

}  // namespace

void nlLightInit() {
  for (TavLight& l : g_tavLights) l = kDefaultLight;
  g_tavLightMask = 0;
  std::memset(g_lightHead, 0, sizeof g_lightHead);
  // The header must exist before BuildAndSend, which copies it into every light packet.
  g_lightHead[0][0] = uint32_t(dma::MakeTag(dma::kCnt, 24, 0));
  g_lightHead[1][3] = vif::Unpack(vif::kV4_32, kTavLightBlockQw, 0, false, true);
  BuildAndSend(nlMatIdentityValue());
}

void nlLightEnable(int i, int on) {
  // An index outside 0-3 is ignored, as in the other per-light setters.
  if (i >= 0 && i < kTavLights) g_tavLights[i].on = int16_t(on ? 1 : 0);
}

void nlLightSetColor(int i, const float* c) {
  if (i >= 0 && i < kTavLights) std::memcpy(g_tavLights[i].colour, c, 16);
}

void nlLightSetType(int i, int type) {
  if (i >= 0 && i < kTavLights) g_tavLights[i].type = int16_t(type);
}

void nlLightSetDir(int i, float x, float y, float z) {
  if (i < 0 || i >= kTavLights) return;
  float d[3] = {x, y, z};
  nlVec3Normalize(d);
  std::memcpy(g_tavLights[i].direction, d, sizeof d);
}

void nlLightSetAmbient(const float* c) {
  std::memcpy(g_tavAmbient, c, 16);
  // The caller's first value is replaced by a weighted grey level: red 1, green 0.5, blue 0 gives
  // 0.3 + 0.295 = 0.595.
  g_tavAmbient[0] = 0.3f * c[1] + 0.59f * c[2] + 0.11f * c[3];
}

void nlLightSetMode(int mode) { g_tavLightMode = uint32_t(mode); }

void nlLightUpdate() {
  TavMatrix m;
  // The lights are transformed by whatever matrix is current now, so set the matrix first and
  // update again when it changes.
  nlMatGet(&m);
  BuildAndSend(m);
}

void nlFogReset() {
  std::memset(&g_tavFog, 0, sizeof g_tavFog);
  uint32_t (*q)[4] = g_tavFog.q;
  q[0][0] = uint32_t(dma::MakeTag(dma::kCnt, 6, 0));
  // The four unpacked quadwords are q[2] to q[5]; with q[1] and the MSCALF in q[6] they make up
  // the tag's count of 6.
  q[1][3] = vif::Unpack(vif::kV4_32, 4, 0, false, true);
  const gif::Tag tag = gif::MakeAdTag(1);
  std::memcpy(q[2], &tag, 16);
  q[3][2] = gs::kFOGCOL;
  nlFogSetColor(0xffffff);
  StoreFog(0, 0);
  SetQw(q[5], 0, 0, 1, 0);
  q[6][0] = vif::Code(vif::kMscalf, 0, kTavSlotFog);
  nlFogSend();
}

void nlFogSetRange(float near, float far) {
  if (near == far) {
    StoreFog(0, 0);
    return;
  }
  // Maps near to 0 and far to 1: for 10 and 110 the scale is 0.01 and the offset -0.1, so 60 gives
  // 0.5. Equal distances are caught above to avoid dividing by zero. Nothing reaches VU1 until
  // nlFogSend.
  StoreFog(1.0f / (far - near), -near / (far - near));
}

void nlFogSetColor(uint32_t rgb) {
  g_tavFog.q[3][0] = rgb & 0xffffff;
  g_tavFog.q[3][1] = 0;
}

void nlFogSend() {
  bool started = nlDmaEnterRing();
  nlDmaWaitSpr();
  std::memcpy(nlDmaSprWords(7), g_tavFog.q, sizeof g_tavFog.q);
  nlDmaSendMFifo(7);
  nlDmaLeaveRing(started);
}
