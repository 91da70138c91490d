// The render state of RHM: one record that every draw reads and the drawing code sets before it
// draws, with the setters of TEST_1, ALPHA_1 and CLAMP_1, the seven blend modes and their cache,
// and the shading, fog and alpha-blend switches that become PRIM bits of drawn objects.
//
// The bound texture and palette live in RhmTexBound (rhm_tex.h); the screen information block in
// rhm_screen.h; the draw list in rhm_frame.h.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_tex.h"

constexpr int8_t kRhmNone = int8_t(-1);  // 255 as a byte: no blend mode, no microprogram

struct RhmVec4 {
  float x, y, z, w;
};
struct RhmMatrix {
  RhmVec4 row[4];  // rows act on row vectors
};

struct RhmLight {
  int32_t type;        // 0 off, 1 on (light 0 after start-up)
  RhmVec4 position;
  RhmVec4 direction;   // stored as (x, y, z, 0)
  RhmVec4 colour;
  RhmVec4 last;        // for light 0 the ambient colour
};

struct RhmProjection {
  float nearZ, farZ, screenDist;
  float clipX, clipY, depthMiddle, depthHalfRange;  // derived
};

struct RhmRenderState {
  RhmTexture* colourTarget;  // none, or a texture whose base surface is a render target
  RhmTexture* depthTarget;
  int8_t blendMode;          // cached blend mode, kRhmNone for none
  int8_t microprogram;       // current VU1 microprogram, kRhmNone for none
  int32_t shading;
  int32_t fog;
  int32_t alphaBlend;
  RhmLight lights[3];
  RhmVec4 materials[4];
  RhmMatrix camera, viewScreen, worldView, worldScreen, localWorld;
  // The object matrix pair of the last RhmView_Update: local-world as it was then, and its
  // normal matrix (rows 0-2 normalised, row 3 (0, 0, 0, 1)).
  RhmMatrix objectWorld, normal;
  RhmProjection projection;
  int32_t depthStart, depthEnd;  // fixed depth range of drawn objects
};
extern RhmRenderState RhmState;

// The values the program starts with.
constexpr RhmRenderState RhmState_Initial() {
  constexpr RhmMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  RhmRenderState s{};
  s.blendMode = kRhmNone;
  s.microprogram = kRhmNone;
  s.shading = 1;
  s.fog = 0;
  s.alphaBlend = 1;
  s.camera = s.viewScreen = s.worldView = s.worldScreen = s.localWorld = s.normal = identity;
  s.objectWorld = identity;
  s.projection = RhmProjection{1.0f, 300.0f, 2800.0f, 0, 0, 0, 0};
  return s;
}

// ALPHA_1 values by blend mode 0..6, and an eighth entry of 0.
extern const uint64_t RhmBlendTable[8];

int32_t RhmState_SetTestRaw(uint64_t value);
// TEST_1 = ate | atst << 1 | aref << 4 | afail << 12 | date << 14 | datm << 15 | ZTE | ztst << 17.
int32_t RhmState_SetTest(uint8_t ate, uint8_t atst, uint8_t aref, uint8_t afail, uint8_t date,
                         uint8_t datm, uint8_t ztst);
// Sends ALPHA_1 only when the mode differs from the cached one; the cache follows a successful
// send. 0; 11 when the append fails (cache unchanged).
int32_t RhmState_SetBlend(int8_t mode);
// CLAMP_1 = wms | wmt << 2.
int32_t RhmState_SetClamp(uint8_t wms, uint8_t wmt);
int32_t RhmState_SetShading(int32_t on);
int32_t RhmState_SetFog(int32_t on);
int32_t RhmState_SetAlphaBlend(int32_t on);

// Recomputes the projection's derived values from near, far and the screen distance, over the
// current colour target's size, or the screen's when none is set:
// clip x = (far - near) / (W + D), clip y = (far - near) / (H + D), depth middle =
// (far + near) / 2, depth half-range = (far - near) / 2.
void RhmProj_Derive();
