/*
 * Runs flip-book effects on both sides of a car, from loading the models to drawing and freeing
 * them. Models are loaded or cloned into a record first, and the record's mask then says which
 * kinds CarEffect_Animate advances. CarEffect_Trigger puts one side of a kind into the running
 * state, CarEffect_Animate moves its frame counter on once per call, and the draw calls show the
 * part that counter selects until the effect stops itself. Both sides of a kind have their own
 * counter, but the smoke drift factors and the drift vector belong to the whole record.
 */
#include "racer/race/car_effects.h"

#include <cstdio>
#include <cstring>

#include "racer/data/car_files.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/model_material.h"

// Indexed by CarEffectKindId, so the row order must match that enum. A speed of 0.48 shows each
// part for about two updates, since 1 / 0.48 is roughly 2.1.
const CarEffectKind CarEffectKinds[kCarEffectKinds] = {
    {kCarEffectNames[0], kCarEffectOneShot, 0.48f, 0, kCarEffectAdditive},
    {kCarEffectNames[1], kCarEffectStaged, 0.96f, 1, kCarEffectOpaque20},
    {kCarEffectNames[2], kCarEffectOneShot, 0.48f, 0, kCarEffectAdditive},
    {kCarEffectNames[3], kCarEffectOneShot, 0.48f, 0, kCarEffectAdditive},
    {kCarEffectNames[4], kCarEffectOneShot, 0.48f, 1, kCarEffectOpaque80},
    {kCarEffectNames[5], kCarEffectOneShot, 0.48f, 1, kCarEffectOpaque80},
    {kCarEffectNames[6], kCarEffectStaged, 0.48f, 0, kCarEffectAdditive},
    {kCarEffectNames[7], kCarEffectOneShot, 0.48f, 0, kCarEffectAdditive},
    {kCarEffectNames[8], kCarEffectStaged, 0.72f, 1, kCarEffectOpaque20},
};

namespace {

constexpr float kSmokeAlpha = 96.0f;
constexpr float kDriftShare = 0.6f;    // of the car's speed, the smoke's drift target
constexpr float kDriftApproach = 0.1f;
// Keeps a counter just under the part count at its turning point: with 8 parts it stops at 7.999,
// which truncates to part 7, the last one. At exactly 8 Draw would show nothing.
constexpr float kTopMargin = 0.001f;
constexpr uint8_t kSmokeLateDelay = 5;

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kCarEffectKinds; }

// One model of the open effect pack by file name.
int32_t LoadModel(ModelInstance** out, const char* name) {
  uint32_t size = 0;
  const uint8_t* data = CurPack_Find(name, &size);
  // Whatever non-zero status the cache gives becomes kCarEffectFailed, so callers have one failure
  // value to handle.
  return ModelCache_Load(out, data, size, name, nullptr) == 0 ? 0 : kCarEffectFailed;
}

// The side-0 models (and kind 0's side-1 model) from the open pack.
int32_t LoadKinds(CarEffectRecord* record, const float* colourOffset) {
  for (int32_t k = 0; k < kCarEffectKinds; ++k) {
    const CarEffectKind& kind = CarEffectKinds[k];
    for (int32_t s = 0; s < kCarEffectSides; ++s) {
      char name[kModelCacheName];
      // No file name means this side has no file of its own. The entry is left as it was, and
      // CarEffect_Load may fill it later with a clone.
      if (CarEffectFileName(name, sizeof name, k, s) == nullptr) continue;
      CarEffect& e = record->entries[k][s];
      if (LoadModel(&e.model, name) != 0) return kCarEffectFailed;
      if (kind.colourFlag != 0 && colourOffset != nullptr) Model_SubVertexColor(e.model, colourOffset);
    }
  }
  return 0;
}

// A clone of `source` into `out` when there is a source.
int32_t CloneIfAny(ModelInstance** out, const ModelInstance* source) {
  // A missing source counts as success and leaves `out` untouched, so callers can run over entries
  // that have no model.
  if (source == nullptr) return 0;
  return Model_Clone(out, source) == 0 ? 0 : kCarEffectFailed;
}

// The part count of the entry's model as the animation counts it.
float PartCount(const CarEffect& e) {
  // The instance is preferred when both exist. The caller must have checked that at least one of
  // them is set, as CarEffect_Animate does.
  const ModelInstance* m = e.instance != nullptr ? e.instance : e.model;
  return float(m->partCount);
}

// A zero state is what lets CarEffect_Trigger start this entry again. Mode and delay stay as they
// are because the next trigger sets both.
void Stop(CarEffect& e) {
  e.frame = 0.0f;
  e.state = 0;
  e.stage = 0;
}

// Closes a tenth of the remaining gap per call: from 0 towards 0.6 the value goes 0.06, then
// 0.114, nearing the target without passing it.
void Smooth(float& value, float target) { value += kDriftApproach * (target - value); }

void AnimateOneShot(CarEffect& e, float n, float s) {
  e.frame += s;
  if (!(e.frame < n)) {
    e.frame = 0.0f;
    e.state = 0;
  }
}

// Plays through once at full speed, then replays the last parts at 0.7 of it. With 8 parts, stage
// 1 runs past 7 and falls back to 5, stage 2 does the same more slowly, and stage 3 runs from 5
// until it passes 8 and stops.
void AnimateSpeed(CarEffect& e, float n, float s) {
  e.frame += e.stage == 1 ? s : 0.7f * s;
  if (e.stage == 1 || e.stage == 2) {
    if (e.frame > n - 1.0f) {
      e.frame = n - 3.0f;
      ++e.stage;
    }
  } else if (e.stage == 3 && e.frame > n) {
    Stop(e);
  }
}

// The smoke kinds: in stage `up` the frame runs up to the last part, in the stage after it back
// down to 0, with the drift factor smoothed towards t; true when the effect has stopped.
bool SmokeStep(float& drift, CarEffect& e, float n, float s, float t, uint8_t up) {
  // A stage outside the pair changes nothing. This is what holds kind 1 in stage 1, where its
  // frame and drift factor keep the zeros set by the trigger.
  if (e.stage != up && e.stage != up + 1) return false;
  // The factor is shared by the two sides, so when both are running it is smoothed twice in one
  // update.
  Smooth(drift, t);
  if (e.stage == up) {
    e.frame += s;
    if (e.frame > n) {
      e.frame = n - kTopMargin;
      e.stage = uint8_t(up + 1);
    }
    return false;
  }
  e.frame -= s;
  if (e.frame > 0.0f) return false;
  drift = 0.0f;
  Stop(e);
  return true;
}

// Counts the delay down before the smoke moves: with a delay of 5, five updates only wait and the
// sixth takes the first step. The drift factor is held at zero meanwhile, so the puff starts at
// the car.
void AnimateSmokeLate(CarEffectRecord* r, CarEffect& e, float n, float s, float t) {
  if (e.stage == 1 && e.delay != 0) {
    --e.delay;
    r->driftSmoke2 = 0.0f;
    return;
  }
  SmokeStep(r->driftSmoke2, e, n, s, t, 1);
}

// Stage 1 is held until the car code moves the smoke on to stage 2.
void AnimateSmoke(CarEffectRecord* r, CarEffect& e, float n, float s, float t) {
  // Passing 2 makes stage 2 the climb and stage 3 the descent. The drift vector cleared at the end
  // is also the one Draw uses for kind 8.
  if (SmokeStep(r->driftSmoke, e, n, s, t, 2)) r->drift = Vec4{0, 0, 0, 0};
}

void AnimateStaged(CarEffect& e, float n, float s) {
  if (e.stage >= 1 && e.stage <= 3) {
    e.frame += s;
    if (e.frame > n - kTopMargin) {
      e.frame = n - kTopMargin;
      e.stage = 4;
    }
  } else if (e.stage == 4) {
    e.frame -= s;
    if (e.frame <= 0.0f) Stop(e);
  }
}

// The default branch serves kCarEffectOpaque80. The chosen state stays set after drawing, so code
// that draws next must set its own.
void SetDrawState(uint8_t state) {
  switch (state) {
    case kCarEffectAdditive:
      RhmState_SetBlend(1);
      RhmState_SetTest(1, 5, 0x20, 0, 0, 0, 2);
      RhmVu1_SelectProgram(1);
      break;
    case kCarEffectOpaque20:
      RhmState_SetBlend(0);
      RhmState_SetTest(1, 5, 0x20, 0, 0, 0, 2);
      RhmVu1_SelectProgram(0);
      break;
    default:
      RhmState_SetBlend(0);
      RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
      RhmVu1_SelectProgram(1);
      break;
  }
}

void Draw(CarEffectRecord* record, const Mat4& m, const Vec4& left, const Vec4& right, int32_t kind,
          bool instances) {
  if (record == nullptr || !ValidKind(kind)) return;
  SetDrawState(CarEffectKinds[kind].drawState);
  const Vec4* offsets[kCarEffectSides] = {&left, &right};
  for (int32_t side = 0; side < kCarEffectSides; ++side) {
    CarEffect& e = record->entries[kind][side];
    // DrawA shows nothing for an entry without an instance, even if its model is loaded, because
    // there is no fallback from one to the other.
    ModelInstance* model = instances ? e.instance : e.model;
    if (e.state == 0 || model == nullptr) continue;
    if (kind == kCarEffectSmokeLate && e.delay > 0) continue;
    const Vec4& o = *offsets[side];
    RhmMatrix lw;
    // Copies the bytes straight across, which relies on Mat4 and RhmMatrix having the same layout.
    // Only the position row is replaced below; the rotation stays the car's.
    std::memcpy(&lw, &m, sizeof lw);
    Vec4 t = CarEffect_PlaceOffset(m, o);
    const float drift = kind == kCarEffectSmoke       ? record->driftSmoke
                        : kind == kCarEffectSmokeLate ? record->driftSmoke2
                                                      : 0.0f;
    if (drift != 0.0f) {
      t.x += record->drift.x * drift;
      t.y += record->drift.y * drift;
      t.z += record->drift.z * drift;
    }
    lw.row[3] = RhmVec4{t.x, t.y, t.z, t.w};
    RhmView_SetLocalWorld(&lw);
    RhmView_Update();
    const float f = e.frame;
    // Truncation selects the part, so a frame of 3.84 draws part 3. The range check also covers a
    // negative counter, which the fallback to n - 3 in AnimateSpeed gives for a model with fewer
    // than 3 parts.
    if (f >= 0.0f && f < float(model->partCount)) Model_DrawPart(model, uint32_t(f));
  }
}

}  // namespace

void CarEffect_Clear(CarEffectRecord* record) {
  // The model pointers are zeroed without being freed, so use this on a new record or after
  // CarEffect_Free.
  if (record != nullptr) std::memset(record, 0, sizeof *record);
}

int32_t CarEffect_Load(CarEffectRecord* record, const float* colourOffset) {
  if (record == nullptr) return kCarEffectFailed;
  char path[96];
  std::snprintf(path, sizeof path, "%s\\%s", kCarEffectDir, kCarEffectPackName);
  if (CurPack_Open(path) != 0) return kCarEffectFailed;
  const int32_t status = LoadKinds(record, colourOffset);
  // Closed before the status is looked at, so a failed load does not leave the pack open.
  CurPack_Close();
  if (status != 0) return status;
  // The alpha is set before the loop below, so the side-1 clones are made from models that already
  // have it. The same holds for the colour offset taken off in LoadKinds.
  Model_SetAlpha(record->entries[kCarEffectSmoke][0].model, kSmokeAlpha);
  Model_SetAlpha(record->entries[kCarEffectSmokeLate][0].model, kSmokeAlpha);
  for (int32_t k = kCarEffectSmoke; k < kCarEffectKinds; ++k) {
    // These two kinds are shown on side 0 only and need no second model. Kind 0 is outside the
    // loop because its side 1 has its own file.
    if (k == kCarEffectSpeed || k == kCarEffectSpeedComputer) continue;
    CarEffect& e = record->entries[k][1];
    if (CloneIfAny(&e.model, record->entries[k][0].model) != 0) return kCarEffectFailed;
  }
  // Reached only when every load and clone worked. After a failure the mask keeps its earlier
  // value.
  record->mask = kCarEffectAllKinds;
  return 0;
}

int32_t CarEffect_LoadChecked(CarEffectRecord* record, const float* colourOffset) {
  return int32_t(uint32_t(CarEffect_Load(record, colourOffset)) & 0x80000000u);
}

int32_t CarEffect_Copy(CarEffectRecord* record, const CarEffectRecord* source, uint32_t kindMask) {
  if (record == nullptr || source == nullptr) return kCarEffectFailed;
  for (int32_t k = 0; k < kCarEffectKinds; ++k) {
    if ((kindMask & (1u << k)) == 0) continue;
    for (int32_t s = 0; s < kCarEffectSides; ++s) {
      CarEffect& e = record->entries[k][s];
      const CarEffect& from = source->entries[k][s];
      if (CloneIfAny(&e.model, from.model) != 0) return kCarEffectFailed;
      if (CloneIfAny(&e.instance, from.instance) != 0) return kCarEffectFailed;
    }
  }
  // The mask is taken from the caller, not from the source record, and is not updated if a clone
  // fails.
  record->mask = kindMask;
  return 0;
}

int32_t CarEffect_CreateInstances(CarEffectRecord* record) {
  if (record == nullptr) return kCarEffectFailed;
  for (auto& kind : record->entries) {
    for (CarEffect& e : kind) {
      if (CloneIfAny(&e.instance, e.model) != 0) return kCarEffectFailed;
    }
  }
  return 0;
}

void CarEffect_Trigger(CarEffectRecord* record, int32_t kind, int32_t side) {
  if (record == nullptr || !ValidKind(kind) || side < 0 || side >= kCarEffectSides) return;
  CarEffect& e = record->entries[kind][side];
  // Makes repeated triggers harmless while the effect runs: the frame, stage and delay carry on
  // undisturbed.
  if ((e.state & kCarEffectRunning) != 0) return;
  e.state = kCarEffectRunning;
  e.mode = CarEffectKinds[kind].mode;
  e.frame = 0.0f;
  e.delay = 0;
  if (kind == kCarEffectSmokeLate) {
    record->driftSmoke2 = 0.0f;
    e.delay = kSmokeLateDelay;
  }
  if (kind == kCarEffectSmoke) record->driftSmoke = 0.0f;
  // Stage 1 starts the motion for the other staged kinds, but kind 1 waits there on part 0 and
  // still counts as running until the car code sets stage 2.
  if (e.mode == kCarEffectStaged) e.stage = 1;
}

void CarEffect_Animate(CarEffectRecord* record, float speed) {
  if (record == nullptr) return;
  const float t = kDriftShare * speed;
  for (int32_t k = 0; k < kCarEffectKinds; ++k) {
    if ((record->mask & (1u << k)) == 0) continue;
    const float s = CarEffectKinds[k].speed;
    for (CarEffect& e : record->entries[k]) {
      if (e.state == 0 || (e.instance == nullptr && e.model == nullptr)) continue;
      const float n = PartCount(e);
      // The mode is tested before the kind, so kind 7, a one-shot, does not go through
      // AnimateSpeed as kind 6 does.
      if (e.mode == kCarEffectOneShot) {
        AnimateOneShot(e, n, s);
      } else if (k == kCarEffectSpeed) {
        AnimateSpeed(e, n, s);
      } else if (k == kCarEffectSmokeLate) {
        AnimateSmokeLate(record, e, n, s, t);
      } else if (k == kCarEffectSmoke) {
        AnimateSmoke(record, e, n, s, t);
      } else {
        AnimateStaged(e, n, s);
      }
    }
  }
}

// Models, mask and drift values are kept, so effects can be triggered again without loading. The
// trigger zeroes the smoke factors itself.
void CarEffect_Reset(CarEffectRecord* record) {
  if (record == nullptr) return;
  for (auto& kind : record->entries) {
    for (CarEffect& e : kind) {
      e.state = e.mode = e.stage = e.delay = 0;
      e.frame = 0.0f;
    }
  }
}

void CarEffect_DrawA(CarEffectRecord* record, const Mat4& matrix, const Vec4& left,
                     const Vec4& right, int32_t kind) {
  Draw(record, matrix, left, right, kind, true);
}

void CarEffect_DrawB(CarEffectRecord* record, const Mat4& matrix, const Vec4& left,
                     const Vec4& right, int32_t kind) {
  Draw(record, matrix, left, right, kind, false);
}

void CarEffect_Free(CarEffectRecord* record) {
  if (record == nullptr) return;
  record->mask = 0;
  for (auto& kind : record->entries) {
    for (int32_t s = kCarEffectSides - 1; s >= 0; --s) {  // side 1 may be a clone of side 0
      CarEffect& e = kind[s];
      Model_Free(e.instance);
      Model_Free(e.model);
      // With both pointers null, CarEffect_Animate and Draw pass over the entry whatever its state
      // still says.
      e.instance = e.model = nullptr;
    }
  }
}

// With an unrotated matrix at (10, 0, 5), an offset of (1, 0, 2) gives (9, 0, 3).
Vec4 CarEffect_PlaceOffset(const Mat4& m, const Vec4& o) {
  Vec4 t = m.row[3];
  t.x -= o.x * m.row[0].x + o.y * m.row[1].x + o.z * m.row[2].x;
  t.y -= o.x * m.row[0].y + o.y * m.row[1].y + o.z * m.row[2].y;
  t.z -= o.x * m.row[0].z + o.y * m.row[1].z + o.z * m.row[2].z;
  return t;
}

uint32_t CarEffect_HasKind(const CarEffectRecord* record, int32_t kind) {
  if (record == nullptr || !ValidKind(kind)) return 0;
  // The result is the bit itself, not 1: kind 8 gives 256, so compare it with zero.
  return record->mask & (1u << kind);
}

uint32_t CarEffect_IsRunning(const CarEffectRecord* record, int32_t kind) {
  if (record == nullptr || !ValidKind(kind)) return 0;
  return (record->entries[kind][0].state & kCarEffectRunning) |
         (record->entries[kind][1].state & kCarEffectRunning);
}
