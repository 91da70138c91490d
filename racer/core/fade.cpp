#include "racer/core/fade.h"

#include <cstring>

#include "platform/core/machine.h"

FadeRecord Fade;

namespace {

FadeDrawOps g_ops = {};

// GS test: alpha test on, always passing, reference 0, frame buffer only on failure, no
// destination alpha test, depth test always passing.
constexpr int kTestAlwaysPass = 1;
constexpr int kFailFrameBufferOnly = 1;
constexpr int kDepthAlways = 1;
constexpr int kBlendAlpha = 0;

void ResetRecord() {
  std::memset(&Fade, 0, sizeof Fade);
  Fade.width = 640.0f;
  Fade.height = 224.0f;
}

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { ResetRecord(); });

void SetChannel(int c, float value) {
  Fade.color[c] = value;
  Fade.bytes[c] = uint8_t(int64_t(value));
}

}  // namespace

void Fade_SetDrawOps(const FadeDrawOps* ops) { g_ops = ops ? *ops : FadeDrawOps{}; }

void Fade_Reset() { ResetRecord(); }

void Fade_SetRect448() {
  Fade.x = 0.0f;
  Fade.y = 0.0f;
  Fade.width = 640.0f;
  Fade.height = 448.0f;
}

void Fade_SetColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t v[4] = {r, g, b, a};
  for (int c = 0; c < 4; ++c) {
    Fade.color[c] = float(v[c]);
    Fade.bytes[c] = uint8_t(v[c]);
  }
}

void Fade_Enable() { Fade.visible = 1; }

void Fade_Start(int frames, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint32_t v[4] = {r, g, b, a};
  int n = int16_t(frames);
  for (int c = 0; c < 4; ++c) Fade.target[c] = float(v[c]);
  if (n <= 0) {
    // No frames to fade over: the target at once.
    for (int c = 0; c < 4; ++c) {
      Fade.step[c] = 0.0f;
      SetChannel(c, Fade.target[c]);
    }
    Fade.frames = 0;
    Fade.running = 0;
    return;
  }
  for (int c = 0; c < 4; ++c) {
    Fade.step[c] = (Fade.target[c] - float(Fade.bytes[c])) / float(n);
  }
  Fade.frames = n;
  Fade.running = 1;
}

int Fade_IsBusy() { return Fade.running; }

void Fade_Update() {
  if (!Fade.running) return;
  --Fade.frames;
  bool last = Fade.frames <= 0;
  for (int c = 0; c < 4; ++c) {
    // The last step lands on the target itself, whatever rounding the steps gathered.
    SetChannel(c, last ? Fade.target[c] : Fade.color[c] + Fade.step[c]);
  }
  if (last) {
    Fade.frames = 0;
    Fade.running = 0;
  }
}

void Fade_Draw() {
  if (!Fade.visible || Fade.bytes[3] == 0) return;
  if (!g_ops.set_test || !g_ops.set_blend || !g_ops.rect_double) return;
  g_ops.set_test(1, kTestAlwaysPass, 0, kFailFrameBufferOnly, 0, 0, kDepthAlways);
  g_ops.set_blend(kBlendAlpha);
  g_ops.rect_double(Fade.bytes, Fade.x, Fade.y, Fade.width, Fade.height);
}
