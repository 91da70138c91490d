/*
 * Stages a pit stop: loads the models of the crew, drills, tyres and companion figures, plays
 * their motions and draws them. Pit_Create runs Pit_Init, then Pit_Load, which ends in Pit_Reset.
 * Pit_SetState starts the stop, Pit_SetCrewMotion sends the crew to work, and Pit_Update steps
 * each member and applies the events keyed to its frame counter. Those events only set flags and
 * play sounds; Pit_DrawCrew reads the flags to choose what is shown and where. The companion runs
 * apart from this, through Pit_Animate and Pit_DrawCompanion, until its figures have stopped.
 */
#include "racer/race/pit.h"

#include <cmath>
#include <cstdio>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "racer/core/sound_se.h"
#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/model_material.h"

// ---- Tables -----------------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kPitDataDir = "cdrom0:\\ZEPT\\DATA\\";
constexpr const char* kPitDirName = "PIT";
// The car's wheel model cloned for each tyre pair.
constexpr int32_t kTyreWheel[4] = {0, 2, 1, 3};

// Working plays keys 4 to k once. Done swings between k and k + 2, so it takes up at the key where
// the work ended: 4 to 20, then 20 to 22 for k = 20. Waiting swings between keys 1 and 3.
constexpr PitMotion Working(int32_t k) { return {1, 4, k}; }
constexpr PitMotion Done(int32_t k) { return {0, k, k + 2}; }
constexpr PitMotion kWaiting = {0, 1, 3};

// A crew member's wheel work: the tyre pair shown, the old tyre taken and put down, the new one
// taken, the drill taken and put back, its two sounds, the car's wheel off and on again.
#define PIT_WHEEL_EVENTS(m, on, off, put, take, drillOut, drillBack, se1, se2)                       \
  {m, on, kPitEventTyres, 0, 1}, {m, off, kPitEventTyres, 0, 0},                                     \
      {m, on, kPitEventInHand, 2 * (m - 1), 1}, {m, put, kPitEventInHand, 2 * (m - 1), 0},           \
      {m, take, kPitEventInHand, 2 * (m - 1) + 1, 1}, {m, drillOut, kPitEventDrill, 0, 0},           \
      {m, drillBack, kPitEventDrill, 0, 1}, {m, se1, kPitEventSound, 0, 0},                          \
      {m, se2, kPitEventSound, 0, 0}, {m, on, kPitEventFlag, 0, 0}, {m, off, kPitEventFlag, 0, 1}

}  // namespace

// The second index is the stage, so the columns must stay in the order waiting, working, finished.
const PitMotion PitCrewMotions[kPitCrew][3] = {
    {kWaiting, Working(20), Done(20)}, {kWaiting, Working(32), Done(32)},
    {kWaiting, Working(36), Done(36)}, {kWaiting, Working(29), Done(29)},
    {kWaiting, Working(35), Done(35)},
};

// Frames count updates of the working motion, not animation keys. Member 2, for example, takes old
// tyre 2 in hand at 156 as the car's wheel goes off, puts it down at 224, takes new tyre 3 at 308,
// and at 390 that tyre vanishes as the car's wheel comes back.
const PitEvent PitEvents[] = {
    {0, 53, kPitEventJack, 0, 1},
    {0, 520, kPitEventJack, 0, 0},
    PIT_WHEEL_EVENTS(1, 176, 392, 243, 320, 160, 420, 144, 464),
    PIT_WHEEL_EVENTS(2, 156, 390, 224, 308, 133, 432, 110, 472),
    PIT_WHEEL_EVENTS(3, 148, 390, 240, 280, 132, 428, 115, 470),
    PIT_WHEEL_EVENTS(4, 195, 375, 270, 315, 172, 412, 150, 455),
};
const int32_t PitEventCount = int32_t(sizeof PitEvents / sizeof PitEvents[0]);

// Members 1 and 3 work at the front wheels, 2 and 4 at the rear ones, 1 and 2 on one side and
// 3 and 4 on the other; member 0 stands before the nose with the jack.
const PitCrewPlace PitCrewPlacement[kPitCrew] = {
    {0, kPi, {{0, 0, 3.6f, 0}, {0, 0, 3.0f, 0}, {0, 0, 3.6f, 0}, {0, 0, 3.4f, 0}, {0, 0, 2.7f, 0}}},
    {23, kPi / 2, {{-1.6f, 0, 1.4f, 0}, {-1.5f, 0, 0.95f, 0}, {-1.5f, 0, 1.6f, 0}, {-1.5f, 0, 1.47f, 0}, {-1.3f, 0, 1.2f, 0}}},
    {23, kPi / 2, {{-1.4f, 0, -1.47f, 0}, {-1.6f, 0, -1.5f, 0}, {-1.5f, 0, -0.97f, 0}, {-1.5f, 0, -0.85f, 0}, {-1.3f, 0, -1.3f, 0}}},
    {23, -kPi / 2, {{1.6f, 0, 1.4f, 0}, {1.5f, 0, 0.95f, 0}, {1.5f, 0, 1.6f, 0}, {1.5f, 0, 1.47f, 0}, {1.3f, 0, 1.2f, 0}}},
    {23, -kPi / 2, {{1.4f, 0, -1.47f, 0}, {1.6f, 0, -1.5f, 0}, {1.5f, 0, -0.97f, 0}, {1.5f, 0, -0.85f, 0}, {1.3f, 0, -1.3f, 0}}},
};

// Tyres 2k (the car's old tyre once taken off) and 2k + 1 (the new one) of crew member k + 1,
// lying flat beside the member.
const PitTyrePlace PitTyrePlacement = {
    {{-0.636f, 0, 0.447f, 0}, {-1.6f, 0, 2.2f, 0}, {-1.9f, 0, -0.6f, 0}, {-1.6f, 0, -2.3f, 0},
     {1.9f, 0, 0.6f, 0}, {1.6f, 0, 2.2f, 0}, {1.9f, 0, -0.6f, 0}, {1.6f, 0, -2.3f, 0}},
    {{0.15f, 0}, {0.12f, 0.12f}, {0.1586f, 0.1586f}, {0.12f, 0.12f}, {0.09f, 0.09f}},
    {0, 0, 1, 1, 0, 0, 1, 1},
    {{0, 0, 0.7071f, 0.7071f}, {0, 0, -0.7071f, 0.7071f}},
    {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0.05f, -0.35f, 1}}},
};

// Entry j is the resting place of the drill that member j + 1 uses.
const PitDrillPlace PitDrillPlacement[kPitDrills] = {
    {{-1.2f, 0, 2.0f, 0}, {0, 0, 0, 1}},
    {{-1.1f, 0, -2.0f, 0}, {0, 0, 0, 1}},
    {{1.2f, 0, 2.0f, 0}, {0, 0, 0, 1}},
    {{1.1f, 0, -2.0f, 0}, {0, 0, 0, 1}},
};

const PitRqPlace PitRqPlacement[kPitFigures] = {
    {180, {-0.75f, 0, 0.6f, 0}}, {-125, {-1.2f, 0, 3.2f, 0}}, {-125, {-1.4f, 0, 3.9f, 0}}};
// Frames added per Pit_Animate call: figures 1 and 2 advance 3 for every 2 of figure 0.
const int32_t PitRqSteps[kPitFigures] = {2, 3, 3};

// ---- Helpers ----------------------------------------------------------------------------------

namespace {

bool HasMotion(const ModelInstance* m) {
  return m != nullptr && m->animation != nullptr && m->hierarchy != nullptr;
}

// About the vertical by `angle`, normalised.
Quat YawQuat(float angle) {
  // A quaternion holds half the angle: a quarter turn gives y and w of 0.7071 each.
  Quat q{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
  const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (l > 0) q = {q.x / l, q.y / l, q.z / l, q.w / l};
  return q;
}

// The placement tables hold offsets that are subtracted from the base: base (10, 0, 5) and
// position (0, 0, 3.6) give (10, 0, 1.4). The result is a point, hence w = 1.
Vec4 Minus(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 1}; }

// The matrix of crew member m where it stands.
Mat4 CrewPlacement(const PitRecord* pit, int32_t m) {
  return Pit_QuatMatrix(pit->crewRotations[m], Minus(pit->basePosition, pit->crewPositions[m]));
}

// A hand node's world matrix in the member's placement; false without a hierarchy.
bool HandMatrix(const PitRecord* pit, int32_t m, Mat4* out) {
  const ModelInstance* crew = pit->crewModels[m];
  if (crew == nullptr || crew->hierarchy == nullptr) return false;
  // The node number comes from the placement table and the node count from the model, so the two
  // are checked against each other before the lookup. The cast to int8_t keeps numbers up to 127;
  // the table uses 0 and 23.
  const int32_t node = pit->crew[m].node;
  if (node < 0 || node >= crew->hierarchy->count) return false;
  Mat4 hand;
  RhmHrchy_GetWorldMatrix(crew->hierarchy, int8_t(node), &hand);
  // The second operand acts first: the hand's matrix within the model, then the member's place in
  // the world.
  Vu0_MulMatrix(*out, CrewPlacement(pit, m), hand);
  return true;
}

void DrawAt(ModelInstance* m, const Mat4& at) {
  if (m == nullptr) return;
  Model_SetLocalWorld(at);
  Model_Draw(m);
}

void ResetFlags(PitRecord* pit) {
  for (int32_t t = 0; t < kPitTyres; ++t) {
    // Odd tyres are the new ones, lying ready beside the crew; even ones are still on the car and
    // stay hidden until taken off. crewFlagD is not touched here, so Pit_Init and Pit_Reset set it
    // themselves.
    pit->tyreShown[t] = uint8_t(t & 1);
    pit->tyreInHand[t] = 0;
  }
  for (int32_t j = 0; j < kPitDrills; ++j) pit->drillAtRest[j] = 1;
}

void SetRange(ModelInstance* m, int32_t first, int32_t last) {
  if (m == nullptr || m->animation == nullptr) return;
  // Play waits for the stopped result to move a member on, so the animation must stop at the end
  // of the range instead of looping. A first key above the last is passed on as it is, for the way
  // back.
  RhmAnim_SetLoop(m->animation, kRhmAnimStop);
  RhmAnim_SetRange(m->animation, first, last);
}

void Apply(PitRecord* pit, const PitEvent& e) {
  // This is -1 for member 0, whose events are the jack's; the jack case must not index with it.
  const int32_t j = e.member - 1;  // the member's drill and wheel
  switch (e.kind) {
    case kPitEventJack:
      pit->jackUp = uint8_t(e.value);
      break;
    case kPitEventTyres:
      // The old tyre stays in view once it is off the car, so the event's value goes to the new
      // tyre alone.
      pit->tyreShown[2 * j] = 1;
      pit->tyreShown[2 * j + 1] = uint8_t(e.value);
      break;
    case kPitEventInHand:
      pit->tyreInHand[e.index] = uint8_t(e.value);
      break;
    case kPitEventDrill:
      pit->drillAtRest[j] = uint8_t(e.value);
      break;
    case kPitEventSound:
      Sound_PlaySe(kPitDrillSe);
      break;
    case kPitEventFlag:
      pit->crewFlagD[j] = uint8_t(e.value);
      break;
  }
}

// The keyed changes of member m at `frame`, while it works.
void Events(PitRecord* pit, int32_t m, int32_t frame) {
  if (pit->crew[m].stage != kPitMotionWorking) return;
  // Frames are matched for equality, so an event fires only if the counter takes exactly its
  // value. Play advances the counter by one per update, which keeps any from being passed over.
  for (int32_t i = 0; i < PitEventCount; ++i) {
    if (PitEvents[i].member == m && PitEvents[i].frame == frame) Apply(pit, PitEvents[i]);
  }
}

// The member's motion after the animation stopped at its end: the next stage of a motion played
// once, else the same key range the other way round.
void MotionEnded(PitRecord* pit, int32_t m) {
  PitCrewSlot& c = pit->crew[m];
  c.frame = 0;
  if (c.motion.once != 0) {
    // Stages only move forward and stay at the last one. As the table stands, working is the one
    // motion played once, so this step leads from working to finished.
    c.stage = c.stage + 1 > kPitMotionFinished ? kPitMotionFinished : c.stage + 1;
    c.motion = PitCrewMotions[m][c.stage];
    c.direction = 0;
    SetRange(pit->crewModels[m], c.motion.firstKey, c.motion.lastKey);
    return;
  }
  if (c.direction == 0) SetRange(pit->crewModels[m], c.motion.firstKey, c.motion.lastKey);
  else SetRange(pit->crewModels[m], c.motion.lastKey, c.motion.firstKey);
  // direction tells how the next range is to be set, 0 from first to last key, and flips after
  // each use.
  c.direction ^= 1;
}

// One frame of member m's motion. A member whose model has no motion (a damaged pit file) counts
// as stopped at the end at once, so that the stop still comes to its end.
void Play(PitRecord* pit, int32_t m) {
  PitCrewSlot& c = pit->crew[m];
  ModelInstance* model = pit->crewModels[m];
  if (HasMotion(model)) {
    // The order matters: the animation poses the nodes, the hierarchy update turns the pose into
    // world matrices, and Model_ApplyNodes copies those into the parts' bone slots. Copying
    // earlier would draw the pose of the frame before.
    c.lastResult = RhmAnim_Update(model->animation, model->hierarchy, c.frame);
    RhmHrchy_Update(model->hierarchy);
    Model_ApplyNodes(model);
    ++c.frame;
  } else {
    c.lastResult = kRhmAnimStopped;
  }
  if (c.lastResult == kRhmAnimStopped) MotionEnded(pit, m);
}

int32_t LoadModel(ModelInstance** out, const char* name, const float* offset, const float* factor) {
  uint32_t size = 0;
  const uint8_t* data = CurPack_Find(name, &size);
  if (data == nullptr || ModelCache_Load(out, data, size, name, nullptr) != 0) {
    *out = nullptr;
    return kPitLoadFailed;
  }
  // The tint changes vertex colours held in primitive sets, so it shows in every instance that
  // shares them.
  Model_TintVertexColor(*out, offset, factor);
  return 0;
}

int32_t LoadModels(PitRecord* pit, PitCompanion* companion, const float* offset, const float* factor,
                   int32_t loadCompanion) {
  char dir[64], path[80], name[16];
  std::snprintf(dir, sizeof dir, "%s%s\\", kPitDataDir, kPitDirName);
  std::snprintf(path, sizeof path, "%sPIT.PAC", dir);
  if (CurPack_Open(path) != 0) return kPitLoadFailed;
  int32_t status = 0;
  // The status test in each loop ends loading at the first failure; the models not reached keep
  // the null pointers Pit_Init gave them.
  for (int32_t m = 0; m < kPitCrew && status == 0; ++m) {
    std::snprintf(name, sizeof name, "PIT%02d.BIN", int(m));
    status = LoadModel(&pit->crewModels[m], name, offset, factor);
  }
  // One name for all drills: the cache builds it once at most and gives clones of that instance
  // for the rest.
  for (int32_t j = 0; j < kPitDrills && status == 0; ++j)
    status = LoadModel(&pit->drillModels[j], "DRILL.bin", offset, factor);
  for (int32_t i = 0; i < kPitFigures && status == 0 && loadCompanion != 0 && companion != nullptr; ++i) {
    std::snprintf(name, sizeof name, "RQ%02d.BIN", int(i));
    status = LoadModel(&companion->models[i], name, offset, factor);
  }
  // Reached after success and failure alike, and only after the last load, because closing makes
  // the pointers from CurPack_Find invalid.
  CurPack_Close();
  return status;
}

void FreeModel(ModelInstance*& m) {
  if (m != nullptr) Model_Free(m);
  // Cleared through the reference, so a second Pit_Free finds nothing left to release.
  m = nullptr;
}

}  // namespace

// ---- Interfaces -------------------------------------------------------------------------------

Mat4 Pit_QuatMatrix(const Quat& q, const Vec4& t) {
  // The formula holds for a unit quaternion. Rows are the images of the axes and the translation
  // is the last row; a quarter turn about y (y = w = 0.7071) gives row 0 = (0, 0, -1) and row 2 =
  // (1, 0, 0).
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 m;
  m.row[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0};
  m.row[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0};
  m.row[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0};
  m.row[3] = {t.x, t.y, t.z, 1};
  return m;
}

void Pit_Init(PitRecord* pit, PitCompanion* companion, int32_t carType) {
  *pit = PitRecord{};
  // The type indexes the position and height tables, so one outside them falls back to 0.
  pit->carType = carType < 0 || carType >= kPitCarTypes ? 0 : carType;
  pit->state = kPitIdle;
  pit->crewMotion = kPitMotionNone;
  ResetFlags(pit);
  for (uint8_t& f : pit->crewFlagD) f = 1;
  if (companion != nullptr) *companion = PitCompanion{};
}

int32_t Pit_Load(PitRecord* pit, PitCompanion* companion, ModelInstance* const wheels[4],
                 const float* offset, const float* factor, int32_t loadCompanion) {
  // Needs a record fresh from Pit_Init. A failure does not cut the function short: Pit_Reset still
  // runs, so whatever did load is placed, and drawing skips the null models.
  int32_t status = LoadModels(pit, companion, offset, factor, loadCompanion);
  for (int32_t t = 0; t < kPitTyres && status == 0; ++t) {
    // Both tyres of a pair clone the same wheel: tyres 2 and 3 have pair index 1 and so take wheel
    // 2. The clones share the wheel's data, so the car's wheels must outlive them.
    ModelInstance* wheel = wheels != nullptr ? wheels[kTyreWheel[t / 2]] : nullptr;
    if (wheel == nullptr || Model_Clone(&pit->tyreModels[t], wheel) != 0) {
      pit->tyreModels[t] = nullptr;
      status = kPitLoadFailed;
    }
  }
  Pit_Reset(pit, companion);
  return status;
}

void Pit_Reset(PitRecord* pit, PitCompanion* companion) {
  pit->state = kPitIdle;
  // None, not waiting, although the members get the waiting motion below: Pit_SetCrewMotion
  // ignores a stage that is already current, and the next start has to get through.
  pit->crewMotion = kPitMotionNone;
  pit->active = 0;
  pit->jackUp = 0;
  pit->basePosition = Vec4{0, 0, 0, 0};
  const int32_t type = pit->carType;
  const PitTyrePlace& tp = PitTyrePlacement;
  for (int32_t t = 0; t < kPitTyres; ++t) {
    pit->tyrePositions[t] = tp.positions[t];
    // The height is added to a fresh copy of the table's position, so repeated resets do not pile
    // up. For car type 0, tyre 0 gets 0.15 and tyre 2 gets 0.
    pit->tyrePositions[t].y += tp.heights[type][tp.heightIndex[t]];
  }
  ResetFlags(pit);
  for (uint8_t& f : pit->crewFlagD) f = 1;
  for (int32_t m = 0; m < kPitCrew; ++m) {
    const PitCrewPlace& place = PitCrewPlacement[m];
    PitCrewSlot& c = pit->crew[m];
    // Clearing the slot also puts its stage at 0, in step with the motion taken from column 0.
    c = PitCrewSlot{};
    c.node = place.node;
    c.motion = PitCrewMotions[m][0];
    pit->crewPositions[m] = place.positions[type];
    pit->crewRotations[m] = YawQuat(-place.yaw);
    SetRange(pit->crewModels[m], c.motion.firstKey, c.motion.lastKey);
  }
  if (companion == nullptr) return;
  // The companion is active from here on, while the crew stays inactive until Pit_SetState.
  companion->active = 1;
  companion->basePosition = Vec4{0, 0, 0, 0};
  for (int32_t i = 0; i < kPitFigures; ++i) {
    companion->figures[i] = PitFigure{};
    companion->offsets[i] = PitRqPlacement[i].offset;
    companion->rotations[i] = YawQuat(-PitRqPlacement[i].yawDegrees * kPi / 180.0f);
    if (companion->models[i] != nullptr && companion->models[i]->animation != nullptr)
      RhmAnim_SetLoop(companion->models[i]->animation, kRhmAnimStop);
  }
}

void Pit_SetState(PitRecord* pit, int32_t state) {
  // The state is stored whatever its value; Pit_Update does nothing for one it does not know.
  pit->state = state;
  if (state == kPitStart) {
    pit->active = 1;
    Pit_SetCrewMotion(pit, kPitMotionWaiting, 0);
  } else if (state == kPitRunning) {
    pit->active = 1;
  } else if (state == kPitIdle) {
    pit->active = 0;
  }
}

void Pit_SetCrewMotion(PitRecord* pit, int32_t stage, int32_t startFrame) {
  // Asking again for the current stage changes nothing, so a caller may repeat the request without
  // restarting the motion. The range test also keeps the table index valid.
  if (pit->crewMotion == stage || stage < kPitMotionWaiting || stage > kPitMotionFinished) return;
  pit->crewMotion = stage;
  for (int32_t m = 0; m < kPitCrew; ++m) {
    PitCrewSlot& c = pit->crew[m];
    c.stage = stage;
    c.motion = PitCrewMotions[m][stage];
    c.frame = startFrame;
    c.direction = 0;
    SetRange(pit->crewModels[m], c.motion.firstKey, c.motion.lastKey);
  }
  // Flags go back to their rest values first, then the events before startFrame are replayed in
  // frame order. Work entered at frame 200 thus finds the jack up and tyre 0 in member 1's hand,
  // from events at 53 and 176.
  ResetFlags(pit);
  for (int32_t f = 0; f < startFrame; ++f)
    for (int32_t m = 0; m < kPitCrew; ++m) Events(pit, m, f);
}

void Pit_Update(PitRecord* pit) {
  if (pit->state == kPitStart) {
    // The start takes one update of its own, in which no motion advances.
    pit->active = 1;
    pit->state = kPitRunning;
    return;
  }
  if (pit->state == kPitIdle) {
    pit->active = 0;
    pit->crewMotion = kPitMotionNone;
    return;
  }
  if (pit->state != kPitRunning) return;
  for (int32_t m = 0; m < kPitCrew; ++m) Play(pit, m);
  // Runs after Play has advanced the counters, so when work begins at frame 0 the jack's event at
  // 53 falls in the 53rd update. A member whose work has just ended is past the working stage and
  // gets no more events.
  for (int32_t m = 0; m < kPitCrew; ++m) Events(pit, m, pit->crew[m].frame);
  bool finished = true;
  for (const PitCrewSlot& c : pit->crew) finished = finished && c.stage == kPitMotionFinished;
  // Set only when the last member is through. The state stays at running, so the crew goes on
  // swinging in its finished motion until another state is set.
  if (finished) pit->crewMotion = kPitMotionFinished;
}

void Pit_Animate(PitCompanion* companion) {
  if (companion == nullptr || companion->active == 0) return;
  bool stopped = true;
  for (int32_t i = 0; i < kPitFigures; ++i) {
    ModelInstance* m = companion->models[i];
    PitFigure& f = companion->figures[i];
    // A stopped figure is left alone and keeps its stopped result, so it does not start over while
    // the others play on.
    if (HasMotion(m) && f.lastResult != kRhmAnimStopped) {
      f.frame += PitRqSteps[i];
      f.lastResult = RhmAnim_Update(m->animation, m->hierarchy, f.frame);
      RhmHrchy_Update(m->hierarchy);
      Model_ApplyNodes(m);
      if (f.lastResult == kRhmAnimStopped) f.frame = 0;
    }
    stopped = stopped && f.lastResult == kRhmAnimStopped;
  }
  // Ends both animation and drawing; Pit_Reset makes the companion active again.
  if (stopped) companion->active = 0;
}

void Pit_DrawCrew(PitRecord* pit) {
  // A program is selected ahead of the group of models drawn with it, so moving a draw into
  // another group changes the program it uses.
  RhmVu1_SelectProgram(7);
  for (int32_t m = 0; m < kPitCrew; ++m) DrawAt(pit->crewModels[m], CrewPlacement(pit, m));
  RhmVu1_SelectProgram(1);
  for (int32_t j = 0; j < kPitDrills; ++j) {
    Mat4 at;
    // A drill lies at its resting place or follows the hand of member j + 1; without a hand matrix
    // it is not drawn.
    if (pit->drillAtRest[j] != 0) {
      const PitDrillPlace& d = PitDrillPlacement[j];
      at = Pit_QuatMatrix(d.rotation, Minus(pit->basePosition, d.rest));
    } else if (!HandMatrix(pit, j + 1, &at)) {
      continue;
    }
    DrawAt(pit->drillModels[j], at);
  }
  RhmLight_Update();
  RhmColor_Send();
  RhmVu1_SelectProgram(14);
  const PitTyrePlace& tp = PitTyrePlacement;
  for (int32_t t = 0; t < kPitTyres; ++t) {
    if (pit->tyreShown[t] == 0) continue;
    // Tyres go in pairs from member 1 on: tyre 5 belongs to member 3.
    const int32_t m = t / 2 + 1;
    Mat4 at;
    if (pit->tyreInHand[t] == 0) {
      // Tyres 0 to 3 take the first side rotation and 4 to 7 the second, quarter turns about z in
      // opposite senses. It acts before the member's own turn and placement.
      const Mat4 side = Pit_QuatMatrix(tp.sides[t / 4], Vec4{0, 0, 0, 1});
      const Mat4 turn = Pit_QuatMatrix(pit->crewRotations[m], Minus(pit->basePosition, pit->tyrePositions[t]));
      Vu0_MulMatrix(at, turn, side);
    } else {
      Mat4 hand;
      if (!HandMatrix(pit, m, &hand)) continue;
      // The fixed offset acts first, in the hand's own axes, so the tyre keeps its place in the
      // hand as the hand moves.
      Vu0_MulMatrix(at, hand, tp.inHand);
    }
    DrawAt(pit->tyreModels[t], at);
  }
}

void Pit_DrawCompanion(PitCompanion* companion) {
  if (companion == nullptr || companion->active == 0) return;
  RhmVu1_SelectProgram(7);
  for (int32_t i = 0; i < kPitFigures; ++i) {
    ModelInstance* m = companion->models[i];
    // Each figure disappears as soon as its own motion stops, even while the others still play.
    if (companion->figures[i].lastResult == kRhmAnimStopped || !HasMotion(m)) continue;
    DrawAt(m, Pit_QuatMatrix(companion->rotations[i], Minus(companion->basePosition, companion->offsets[i])));
  }
}

void Pit_Free(PitRecord* pit, PitCompanion* companion) {
  if (pit != nullptr) {
    // Clones before the instance they share their data with.
    for (int32_t t = 0; t < kPitTyres; ++t) FreeModel(pit->tyreModels[t]);
    // Backwards, because the first drill loaded may be the owner that the later ones were cloned
    // from.
    for (int32_t j = kPitDrills - 1; j >= 0; --j) FreeModel(pit->drillModels[j]);
    for (int32_t m = 0; m < kPitCrew; ++m) FreeModel(pit->crewModels[m]);
  }
  if (companion != nullptr)
    for (int32_t i = 0; i < kPitFigures; ++i) FreeModel(companion->models[i]);
}

void Pit_Create(PitRecord** pit, PitCompanion** companion, int32_t withCompanion, int32_t carType,
                ModelInstance* const wheels[4], const float* offset, const float* factor) {
  *pit = static_cast<PitRecord*>(ee::Calloc(1, sizeof(PitRecord)));
  *companion = withCompanion != 0 ? static_cast<PitCompanion*>(ee::Calloc(1, sizeof(PitCompanion))) : nullptr;
  // Without a pit record neither object is kept, and both pointers come back null. If only the
  // companion cannot be allocated, the stop goes on without its figures.
  if (*pit == nullptr) {
    if (*companion != nullptr) ee::Free(*companion);
    *companion = nullptr;
    return;
  }
  Pit_Init(*pit, *companion, carType);
  // An incomplete load is only reported: the record stays with the caller, who still has to pass
  // it to Pit_Destroy.
  if (Pit_Load(*pit, *companion, wheels, offset, factor, withCompanion) != 0)
    platform::Printf("pit: the pit crew did not load completely\n");
}

void Pit_Destroy(PitRecord* pit, PitCompanion* companion) {
  // The models go first, as their pointers live in the records freed next.
  Pit_Free(pit, companion);
  if (pit != nullptr) ee::Free(pit);
  if (companion != nullptr) ee::Free(companion);
}

// Bit k is set while the car's wheel of member k + 1 is on. With all members at working frame 150
// only member 3 has its wheel off, so the result is binary 1011, or 11.
uint32_t Pit_CrewFlags(const PitRecord* pit) {
  uint32_t flags = 0;
  for (int32_t k = 0; k < kPitDrills; ++k)
    if (pit->crewFlagD[k] != 0) flags |= 1u << k;
  return flags;
}
