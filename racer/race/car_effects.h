// Car effects: short flip-book animations that a car shows on its two sides (exhaust flames,
// smoke, scrape sparks, dust, speed streaks). An effect model has one part per animation frame;
// drawing an effect draws the single part its frame counter selects.
//
// Each car keeps one CarEffectRecord. The first car's record loads the models from the effect
// pack; the other cars' records take clones of them. The car code triggers a kind on a side;
// the effect then runs by itself (once, or through stages) and stops. Status results are 0 or
// kCarEffectFailed.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/race/model_layer.h"

constexpr int32_t kCarEffectKinds = 9;
constexpr int32_t kCarEffectSides = 2;  // 0 left, 1 right
constexpr uint32_t kCarEffectAllKinds = 511;
constexpr uint8_t kCarEffectRunning = 0x10;  // CarEffect::state while the effect runs
constexpr int32_t kCarEffectFailed = int32_t(0x80000000u);

// The effect kinds.
enum CarEffectKindId : int32_t {
  kCarEffectExhaust = 0,        // "fi": flames on a downshift
  kCarEffectSmoke = 1,          // "sm": tyre smoke, staged, held until the car code releases it
  kCarEffectFrontScrape = 2,    // "rubssp": sparks of a front corner along a wall
  kCarEffectRearScrape = 3,     // "rubssp": sparks of a rear corner
  kCarEffectGrass = 4,          // "ku": dust off grass (ground kind 2)
  kCarEffectSand = 5,           // "sd": dust off sand (ground kind 3)
  kCarEffectSpeed = 6,          // "sp": speed streaks of a player car, staged, side 0 only
  kCarEffectSpeedComputer = 7,  // "spe": speed streaks of another car, side 0 only
  kCarEffectSmokeLate = 8,      // "sm": second smoke puff, starts 5 frames late
};

// Effect modes.
constexpr uint8_t kCarEffectOneShot = 0;
constexpr uint8_t kCarEffectStaged = 1;

// Draw states of the kinds.
enum CarEffectDrawState : uint8_t {
  kCarEffectAdditive = 0,  // blend 1, alpha test GEQUAL 0x20, program 1
  kCarEffectOpaque20 = 1,  // blend 0, alpha test GEQUAL 0x20, program 0
  kCarEffectOpaque80 = 2,  // blend 0, alpha test GEQUAL 0x80, program 1
};

struct CarEffectKind {
  const char* name;    // model file prefix
  uint8_t mode;        // kCarEffectOneShot or kCarEffectStaged
  float speed;         // frames per update
  uint8_t colourFlag;  // 1: the caller's colour offset is taken off the vertex colours
  uint8_t drawState;   // CarEffectDrawState
};
extern const CarEffectKind CarEffectKinds[kCarEffectKinds];

struct CarEffect {
  ModelInstance* model;     // loaded, or shared from another record
  ModelInstance* instance;  // a clone of model, for a second viewport
  uint8_t state;            // kCarEffectRunning, or 0 stopped
  uint8_t mode;
  uint8_t stage;            // 0..4
  uint8_t delay;            // frames still to wait (kind 8)
  float frame;
};

struct CarEffectRecord {
  uint32_t mask;  // bit k: kind k present on this car
  CarEffect entries[kCarEffectKinds][kCarEffectSides];
  Vec4 drift;         // set by the car code; kinds 1 and 8 are displaced along it
  float driftSmoke;   // displacement factor of kind 1
  float driftSmoke2;  // displacement factor of kind 8
};

// Every field zero.
void CarEffect_Clear(CarEffectRecord* record);
// Loads every kind from the effect pack (kCarEffectDir\kCarEffectPackName, racer/data, opened as the current pack and closed again). Kinds
// with the colour flag have `colourOffset` (four floats) taken off their vertex colours. 0 or
// kCarEffectFailed; models loaded before a failure stay in the record for CarEffect_Free.
int32_t CarEffect_Load(CarEffectRecord* record, const float* colourOffset);
// CarEffect_Load's result reduced to its failure bit.
int32_t CarEffect_LoadChecked(CarEffectRecord* record, const float* colourOffset);
// For every kind in `kindMask` and both sides: model and instance become clones of the source's
// where the source has them; mask := kindMask. 0 or kCarEffectFailed.
int32_t CarEffect_Copy(CarEffectRecord* record, const CarEffectRecord* source, uint32_t kindMask);
// instance := a clone of model for every entry with a model. 0 or kCarEffectFailed.
int32_t CarEffect_CreateInstances(CarEffectRecord* record);
// Starts kind `kind` on `side`; a running effect is not restarted. Out-of-range kinds or sides
// are ignored.
void CarEffect_Trigger(CarEffectRecord* record, int32_t kind, int32_t side);
// Advances every running effect of a present kind by one frame; `speed` is the car's speed
// (the smoke kinds drift with it).
void CarEffect_Animate(CarEffectRecord* record, float speed);
// Every entry stopped: state, mode, stage, delay and frame 0.
void CarEffect_Reset(CarEffectRecord* record);
// Draws kind `kind` on both sides with the car matrix: each side's effect is placed at the
// matrix's position minus its offset turned by the matrix. DrawA draws the instance clones,
// DrawB the models.
void CarEffect_DrawA(CarEffectRecord* record, const Mat4& matrix, const Vec4& left,
                     const Vec4& right, int32_t kind);
void CarEffect_DrawB(CarEffectRecord* record, const Mat4& matrix, const Vec4& left,
                     const Vec4& right, int32_t kind);
// mask := 0; every model and instance freed.
void CarEffect_Free(CarEffectRecord* record);

// The matrix's position minus `offset` turned by its rotation rows (x right + y down + z
// heading): where a point of the per-model tables lies (w of the position kept).
Vec4 CarEffect_PlaceOffset(const Mat4& matrix, const Vec4& offset);

// mask AND (1 << kind).
uint32_t CarEffect_HasKind(const CarEffectRecord* record, int32_t kind);
// Non-zero while the kind runs on either side.
uint32_t CarEffect_IsRunning(const CarEffectRecord* record, int32_t kind);
