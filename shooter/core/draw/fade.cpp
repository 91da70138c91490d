/*
 * Keeps a fade as shared state: FadeStart sets its length and step, FadeStep moves the level, and
 * FadeDraw reads the result without changing it. The length is counted in FadeStep calls, so two
 * calls in one frame would make the fade run twice as fast.
 */
#include "shooter/core/draw/fade.h"

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/sprite.h"

FadeState Fade;

namespace {
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { Fade = FadeState{}; });
}  // namespace

void FadeStart(int colourSelect, int direction, int seconds) {
  Fade.colourSelect = colourSelect;
  Fade.direction = direction;
  Fade.level = direction == 1 ? 0.0f : 1.0f;
  Fade.frames = seconds * FrameRate;
  if (direction != 0 && direction != 1) return;  // the step keeps its old value
  if (Fade.frames == 0) {
    // Nothing to step through: the fade is at its end level at once.
    Fade.level = direction == 1 ? 1.0f : 0.0f;
    Fade.step = 0.0f;
    return;
  }
  // If FrameRate is 60, 2 seconds give 120 frames and a step of 1/120.
  Fade.step = 1.0f / float(Fade.frames);
}

int FadeStep() {
  if (Fade.frames < 0) return 0;
  if (Fade.direction == 0) {
    Fade.level -= Fade.step;
  } else if (Fade.frames > 0) {
    Fade.level += Fade.step;
  }
  if (Fade.frames > 0) --Fade.frames;
  // The call that takes frames from 1 to 0 already returns 0.
  return Fade.frames > 0 ? 1 : 0;
}

void FadeDraw() {
  if (!(Fade.frames > 0 || Fade.direction == 1)) return;
  SpriteRecord s{};
  s.x = -64.0f;
  s.y = -32.0f;
  s.depth = 0.0f;
  s.scaleX = 48.0f;
  s.scaleY = 32.0f;
  s.uLeft = 0.0f;
  s.vTop = 0.0f;
  s.uRight = 1.0f;
  s.vBottom = 1.0f;
  s.rotation = 0;
  s.alpha = Fade.level;
  s.blend = 2;
  s.drawFlags = 0x1005;
  s.textureId = Fade.colourSelect == 0 ? kFadeTextureSelect0 : kFadeTextureOther;
  DrawSprite(&s);
}

// Direction 0 together with 0 frames also makes FadeDraw draw nothing.
void FadeReset() {
  Fade.direction = 0;
  Fade.level = 0.0f;
  Fade.frames = 0;
  Fade.step = 0.0f;
}
