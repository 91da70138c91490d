/*
 * Keeps one fade record and turns it into a rectangle over the screen. Fade_Start works out a step
 * per channel, Fade_Update applies it and counts the frames down, and Fade_Draw paints the bytes.
 * Fading and visibility are independent: a fade runs unseen until Fade_Enable, and the rectangle
 * stays after the fade ends.
 */
#include "racer/core/fade.h"

#include <cstring>

#include "platform/core/machine.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_state.h"

FadeRecord ScreenFade;

namespace {

// GS test: alpha test on, always passing, reference 0, frame buffer only on failure, no
// destination alpha test, depth test always passing.
constexpr int kTestAlwaysPass = 1;
constexpr int kFailFrameBufferOnly = 1;
constexpr int kDepthAlways = 1;
constexpr int kBlendAlpha = 0;

void ResetRecord() {
  std::memset(&ScreenFade, 0, sizeof ScreenFade);
  ScreenFade.width = 640.0f;
  ScreenFade.height = 224.0f;
}

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { ResetRecord(); });

void SetChannel(int c, float value) {
  ScreenFade.color[c] = value;
  // Drops the fraction and keeps the low 8 bits: 63.9 is drawn as 63, and 256 would wrap to 0.
  ScreenFade.bytes[c] = uint8_t(int64_t(value));
}

}  // namespace

void Fade_Reset() { ResetRecord(); }

void Fade_SetRect448() {
  ScreenFade.x = 0.0f;
  ScreenFade.y = 0.0f;
  ScreenFade.width = 640.0f;
  ScreenFade.height = 448.0f;
}

void Fade_SetColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t v[4] = {r, g, b, a};
  for (int c = 0; c < 4; ++c) {
    ScreenFade.color[c] = float(v[c]);
    ScreenFade.bytes[c] = uint8_t(v[c]);
  }
}

void Fade_Enable() { ScreenFade.visible = 1; }

void Fade_Start(int frames, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t v[4] = {r, g, b, a};
  // Only 16 bits count, so 65536 becomes 0 and 40000 becomes negative; both take the immediate
  // path below.
  int n = int16_t(frames);
  for (int c = 0; c < 4; ++c) ScreenFade.target[c] = float(v[c]);
  if (n <= 0) {
    // No frames to fade over: the target at once.
    for (int c = 0; c < 4; ++c) {
      ScreenFade.step[c] = 0.0f;
      SetChannel(c, ScreenFade.target[c]);
    }
    ScreenFade.frames = 0;
    ScreenFade.running = 0;
    return;
  }
  for (int c = 0; c < 4; ++c) {
    // Measured from the drawn byte: 0 to 128 in 4 frames gives steps of 32, hence 32, 64, 96 and
    // then the target.
    ScreenFade.step[c] = (ScreenFade.target[c] - float(ScreenFade.bytes[c])) / float(n);
  }
  ScreenFade.frames = n;
  ScreenFade.running = 1;
}

int Fade_IsBusy() { return ScreenFade.running; }

void Fade_Update() {
  if (!ScreenFade.running) return;
  --ScreenFade.frames;
  bool last = ScreenFade.frames <= 0;
  for (int c = 0; c < 4; ++c) {
    // The last step lands on the target itself, whatever rounding the steps gathered.
    SetChannel(c, last ? ScreenFade.target[c] : ScreenFade.color[c] + ScreenFade.step[c]);
  }
  if (last) {
    ScreenFade.frames = 0;
    ScreenFade.running = 0;
  }
}

void Fade_Draw() {
  // Returning here also leaves the test and blend state untouched.
  if (!ScreenFade.visible || ScreenFade.bytes[3] == 0) return;
  RhmState_SetTest(1, kTestAlwaysPass, 0, kFailFrameBufferOnly, 0, 0, kDepthAlways);
  RhmState_SetBlend(kBlendAlpha);
  RhmDraw_RectDouble(ScreenFade.bytes, ScreenFade.x, ScreenFade.y, ScreenFade.width,
                     ScreenFade.height);
}
