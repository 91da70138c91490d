/*
 * Counts down to the start of a race and shows it as numbers or as a lamp model placed before the
 * camera. Signal_Setup or Signal_Init leaves the record idle at 4 s, and nothing moves until
 * Signal_SetState selects the counting state. Signal_Update then lowers the countdown to exactly
 * 0, holds the started state for another second and returns to idle. Drawing reads only the state
 * and lamp that the update left, and the light needs Signal_Load first.
 */
#include "racer/race/signal.h"

#include <cmath>
#include <cstdio>

#include "racer/qdx/math/math.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/model_layer.h"

SignalLinkTable SignalLinks;

namespace {

constexpr int32_t kLoadFailed = int32_t(0x80000000u);
constexpr const char* kSignalDir = "cdrom0:\\ZEPT\\DATA\\SIGNAL";
constexpr float kLightOffset[3] = {0.0f, -1.5f, -5.0f};  // camera space
constexpr float kHalfTurn = 3.14159265358979f;

// Both sound switches must allow it: callers pick the effect, and soundOn must be exactly 1.
void Beep(const SignalRecord* s, int32_t effect) {
  if (s->soundOn == 1) SignalLinks.play_se(effect);
}

// Seconds from the starting value down to 0, never below.
float CountDown(float value) {
  value -= kFrameSeconds;
  return value < 0.0f ? 0.0f : value;
}

// A number appears when the countdown drops below it: going from 3.01 to 2.99 changes the whole
// part from 3 to 2 and shows 3. The first step down from 4 also changes it, but matches no branch.
void UpdateNumbers(SignalRecord* s, bool changed) {
  const float c = s->countdown;
  int32_t number = -1;
  int32_t effect = 0;
  // Needs no `changed` test: the whole part is already 0 during the last second, and Count leaves
  // the counting state in this same frame, so it runs once.
  if (c <= 0.0f) {
    number = 0, effect = kSignalSeGo;
  } else if (c <= 1.0f) {
    if (changed) number = 1, effect = kSignalSeOne;
  } else if (c <= 2.0f) {
    if (changed) number = 2, effect = kSignalSeTwo;
  } else if (c <= 3.0f) {
    if (changed) number = 3, effect = kSignalSeThree;
  }
  if (number < 0) return;
  SignalLinks.set_countdown(number);
  Beep(s, effect);
}

// The lamp goes to 1 as the countdown drops below 2 s and to 2 at 0; until then it keeps the 0
// from Signal_Init.
void UpdateLight(SignalRecord* s, bool changed) {
  const float c = s->countdown;
  if (c <= 0.0f) {
    s->lamp = 2;
    Beep(s, kSignalSeLamp2);
  } else if (c > 1.0f && c <= 2.0f && changed) {
    s->lamp = 1;
    Beep(s, kSignalSeLamp1);
  }
}

void Count(SignalRecord* s) {
  // Whole seconds before and after the step are compared, so each number or lamp is triggered in
  // one frame only.
  const int32_t before = int32_t(s->countdown);
  s->countdown = CountDown(s->countdown);
  const bool changed = before != int32_t(s->countdown);
  if (s->mode == kSignalNumbers) UpdateNumbers(s, changed);
  if (s->mode == kSignalLight) UpdateLight(s, changed);
  if (s->countdown == 0.0f) {
    s->state = kSignalStarted;
    s->afterStart = 1.0f;
  }
}

void AfterStart(SignalRecord* s) {
  s->afterStart = CountDown(s->afterStart);
  if (s->afterStart != 0.0f) return;
  s->state = kSignalIdle;
  // Takes the last number off the layer. The light needs no such call, as Signal_Draw skips the
  // idle state.
  if (s->mode == kSignalNumbers) SignalLinks.set_countdown(-1);
}

int32_t LoadParts(SignalRecord* s) {
  char path[64];
  std::snprintf(path, sizeof(path), "%s\\SIGNAL.PAC", kSignalDir);
  if (CurPack_Open(path) != 0) return kLoadFailed;
  // The file number is the texture index and so the lamp value that selects it.
  for (int32_t i = 0; i < 3; ++i) {
    char name[24];
    std::snprintf(name, sizeof(name), "SIGNAL%1d.TM2", int(i));
    uint32_t size = 0;
    const uint8_t* data = CurPack_Find(name, &size);
    if (Model_LoadTexture(&s->texture[i], data, name, 0, 0, size) != 0) return kLoadFailed;
  }
  uint32_t size = 0;
  const uint8_t* data = CurPack_Find("SIGNAL.BIN", &size);
  if (ModelCache_Load(&s->model, data, size, "SIGNAL.BIN", s->texture[0]) != 0) return kLoadFailed;
  CurPack_Close();
  return 0;
}

}  // namespace

// Clearing the record drops the model and texture pointers without freeing them, so call
// Signal_Free first if parts are loaded.
void Signal_Setup(SignalRecord* s, int32_t mode) {
  if (mode < kSignalNone || mode > kSignalLight) mode = kSignalNone;
  *s = SignalRecord{};
  s->mode = mode;
  Signal_Init(s);
}

void Signal_Init(SignalRecord* s) {
  s->state = kSignalIdle;
  s->soundOn = 1;
  s->lamp = 0;
  s->countdown = 4.0f;
  s->afterStart = 1.0f;
}

void Signal_SetState(SignalRecord* s, int32_t state) {
  if (state >= kSignalIdle && state <= kSignalStarted) s->state = state;
}

void Signal_SetValue(SignalRecord* s, int32_t seconds) { s->countdown = float(seconds); }

// Only bit 0 counts: 2 turns the sound off and 3 turns it on.
void Signal_SetSoundOn(SignalRecord* s, int32_t flag) { s->soundOn = flag & 1; }

int32_t Signal_Load(SignalRecord* s) {
  if (s->mode != kSignalLight) return 0;
  return LoadParts(s);
}

void Signal_Free(SignalRecord* s) {
  if (s->model != nullptr) Model_Free(s->model);
  s->model = nullptr;
  for (RhmTexture*& t : s->texture) {
    if (t != nullptr) RhmTex_Free(t);
    t = nullptr;
  }
}

void Signal_Update(SignalRecord* s) {
  // The else matters: the frame that reaches 0 does not also use up part of the second after the
  // start.
  if (s->state == kSignalCounting) Count(s);
  else if (s->state == kSignalStarted) AfterStart(s);
}

void Signal_Draw(SignalRecord* s) {
  if (s->mode != kSignalLight || s->state < kSignalArmed || s->state > kSignalStarted) return;
  if (s->model == nullptr) return;
  RhmMatrix camera;
  RhmView_GetCamera(&camera);
  const Vec4 eye = {camera.row[3].x, camera.row[3].y, camera.row[3].z, 1.0f};
  Mat4 rotation;
  for (int r = 0; r < 3; ++r)
    rotation.row[r] = {camera.row[r].x, camera.row[r].y, camera.row[r].z, camera.row[r].w};
  rotation.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  Mat4 identity, halfTurn, m;
  Mat4_Identity(identity);
  Mat4_RotY(halfTurn, identity, kHalfTurn);
  Vu0_MulMatrix(m, rotation, halfTurn);
  // The offset is turned by the same matrix as the model, so the light keeps its place in view as
  // the camera rotates; the eye position is added afterwards.
  Vec4 offset = {kLightOffset[0], kLightOffset[1], kLightOffset[2], 0.0f};
  Vu0_ApplyMatrix(offset, m, offset);
  Vu0_Add(m.row[3], eye, offset);
  m.row[3].w = 1.0f;
  RhmMatrix world;
  for (int r = 0; r < 4; ++r) world.row[r] = {m.row[r].x, m.row[r].y, m.row[r].z, m.row[r].w};
  RhmView_SetLocalWorld(&world);
  RhmView_Update();
  RhmVu1_SelectProgram(0);
  // Swapping the first part's texture is what changes the lamp, so lamp must stay within 0 to 2.
  if (s->model->partCount > 0) s->model->parts[0].drawTexture = s->texture[s->lamp];
  Model_Draw(s->model);
}
