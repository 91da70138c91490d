/*
 * Keeps the render state record and sends the GS registers that go with it. The test, blend and
 * clamp setters send a packet at once, and blending alone is cached to skip repeated sends. The
 * shading, fog and alpha-blend setters just store a switch for later draws to read.
 */
#include "racer/qdx/rhm/rhm_state.h"

#include "platform/core/machine.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/qdx/rhm/rhm_screen.h"

constinit RhmRenderState RhmState = RhmState_Initial();

namespace {

[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { RhmState = RhmState_Initial(); });

}  // namespace

// Each entry selects (A - B) x C + D: mode 0 is (Cs - Cd) x As + Cd, mode 1 adds Cs x As to Cd,
// mode 2 subtracts it. Modes 3 and 5 hold the same value.
const uint64_t RhmBlendTable[8] = {
    gs::MakeAlpha(0, 1, 0, 1, 0x80), gs::MakeAlpha(0, 2, 0, 1, 0x80),
    gs::MakeAlpha(2, 0, 0, 1, 0x80), gs::MakeAlpha(2, 1, 0, 0, 0x80),
    gs::MakeAlpha(2, 2, 2, 0, 0x80), gs::MakeAlpha(2, 1, 0, 0, 0x80),
    gs::MakeAlpha(0, 1, 1, 1, 0x80), 0,
};

int32_t RhmState_SetTestRaw(uint64_t value) {
  const RhmQw reg = RhmGif_Reg(value, gs::kTEST_1);
  return RhmGif_Send(&reg, 1);
}

int32_t RhmState_SetTest(uint8_t ate, uint8_t atst, uint8_t aref, uint8_t afail, uint8_t date,
                         uint8_t datm, uint8_t ztst) {
  return RhmState_SetTestRaw(gs::MakeTest(ate, atst, aref, afail, date, datm, 1, ztst));
}

int32_t RhmState_SetBlend(int8_t mode) {
  if (mode == RhmState.blendMode) return QDX_OK;
  // Only 0..6 are modes; anything else takes the table's zero entry.
  const uint64_t value = mode >= 0 && mode <= 6 ? RhmBlendTable[mode] : RhmBlendTable[7];
  const RhmQw reg = RhmGif_Reg(value, gs::kALPHA_1);
  if (RhmGif_Send(&reg, 1) != QDX_OK) return QDX_ERR_DMA;
  RhmState.blendMode = mode;
  return QDX_OK;
}

int32_t RhmState_SetClamp(uint8_t wms, uint8_t wmt) {
  const RhmQw reg = RhmGif_Reg(gs::MakeClamp(wms, wmt), gs::kCLAMP_1);
  return RhmGif_Send(&reg, 1);
}

int32_t RhmState_SetShading(int32_t on) {
  RhmState.shading = on;
  return QDX_OK;
}

int32_t RhmState_SetFog(int32_t on) {
  RhmState.fog = on;
  return QDX_OK;
}

int32_t RhmState_SetAlphaBlend(int32_t on) {
  RhmState.alphaBlend = on;
  return QDX_OK;
}

void RhmProj_Derive() {
  int32_t w = 0, h = 0;
  RhmGif_DrawSize(&w, &h);
  RhmProjection& p = RhmState.projection;
  // With the start values and a 640 x 224 screen: range 299, clip x 299 / 3440 = 0.087, clip y 299
  // / 3024 = 0.099, middle 150.5, half-range 149.5.
  const float range = p.farZ - p.nearZ;
  const float dx = float(w) + p.screenDist;
  const float dy = float(h) + p.screenDist;
  // A zero divisor (a screen distance of minus the size) keeps the old value.
  if (dx != 0.0f) p.clipX = range / dx;
  if (dy != 0.0f) p.clipY = range / dy;
  p.depthMiddle = (p.farZ + p.nearZ) * 0.5f;
  p.depthHalfRange = range * 0.5f;
}
