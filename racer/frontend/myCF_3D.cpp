/*
 * Shows small 3D models over the front end's 2D screens through four slots, each borrowing its
 * create, update, draw and release routines from one fixed class table. Binding a slot loads its
 * models into an array of parts. Each frame the update routine places the parts and raises draw
 * requests, and the shared draw routine uses up those requests in the pass that each part names,
 * so update has to come before draw. The projection is computed separately for the current scene
 * and handed over at every draw. Pedal and steering state sit in module globals that outlast a
 * binding, while a part's timer starts again with each create.
 */
#include "racer/frontend/myCF_3D.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_obj.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/model_layer.h"

const char* const kMyCF3DDir = "cdrom0:\\ZEPT\\DATA\\SYUHEN\\";

myCF_3D_Slot myCF_3D_Slots[kMyCF3DSlots] = {};
myCF_3D_ModuleState myCF_3D_State = {};

namespace {

constexpr const char* kTag = "myCF_3D";

// Written only by myCF_3D_SetupView and the reset hook, so it is all zero until the first setup.
Mat4 view_screen = {};

// Covers the three globals that change at run time; a new one needs a line here, or its value
// would outlast a reset.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(static_cast<void*>(myCF_3D_Slots), 0, sizeof(myCF_3D_Slots));
  myCF_3D_State = {};
  view_screen = {};
});

// ---- Small helpers ------------------------------------------------------------------------------

RhmMatrix ToRhm(const Mat4& m) {
  RhmMatrix r;
  // Copies raw bytes, so Mat4 and RhmMatrix must keep the same size and row layout.
  std::memcpy(&r, &m, sizeof r);
  return r;
}

Mat4 Identity() {
  Mat4 m;
  Mat4_Identity(m);
  return m;
}

// The identity turned about one axis, with translation row (x, y, z, w).
Mat4 Turned(void (*turn)(Mat4&, const Mat4&, float), float angle, float x, float y, float z,
            float w) {
  Mat4 m = Identity();
  // The matrix is both source and destination of the turn. The translation is written afterwards
  // so that the turn cannot swing it about the origin.
  turn(m, m, angle);
  Vec4_Set(m.row[3], x, y, z, w);
  return m;
}

float Wrapped(float angle) {
  myCF_WrapAngle(&angle);
  return angle;
}

void OverlayTest() { RhmState_SetTest(1, 0, 0, 1, 0, 0, 1); }

// Modes 1 and 2 act alike. With any other value, such as the -1 of a new part, the part is drawn
// with the test set before it.
void ApplyTestMode(int8_t mode) {
  if (mode == 0) {
    OverlayTest();
  } else if (mode == 1 || mode == 2) {
    RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
  }
}

// The eye's frame for an eye position, an up direction and a viewing direction: side =
// normalise(up x dir), dir normalised, up' = dir x side, and the eye.
Mat4 CameraFrame(const Vec4& eye, const Vec4& up, const Vec4& dir) {
  // The direction need not be a unit vector, but it must not be parallel to up, or the side vector
  // would be zero. For kCarCamera, up (0, 1, 0) x dir (0, 2, 10) = (10, 0, 0), so side is (1, 0,
  // 0), dir becomes about (0, 0.196, 0.981) and the true up about (0, 0.981, -0.196).
  Mat4 m;
  Vec4 side, z, y;
  Vu0_Normalize(z, dir);
  Vu0_Cross(side, up, dir);
  Vu0_Normalize(side, side);
  Vu0_Cross(y, z, side);
  m.row[0] = side;
  m.row[1] = y;
  m.row[2] = z;
  m.row[0].w = m.row[1].w = m.row[2].w = 0.0f;
  Vec4_Set(m.row[3], eye.x, eye.y, eye.z, 1.0f);
  return m;
}

struct CameraSpot {
  Vec4 eye, up, dir;
};
// Sits at z 10 and looks along +z, so a model at z 24.5 is 14.5 ahead of it. The other two cameras
// use the negated eye position as direction and so look at the origin.
constexpr CameraSpot kFrontCamera = {{0, 0, 10, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}};
constexpr CameraSpot kCourseCamera = {{0, -6, -10, 1}, {0, 1, 0, 0}, {0, 6, 10, 0}};
constexpr CameraSpot kCarCamera = {{0, -2, -10, 1}, {0, 1, 0, 0}, {0, 2, 10, 0}};

// Create steps 1-3 for a class of `count` models named by `names` (each formatted with the
// directory: "%s<name>" or "%s%s"), all of one test mode.
void CreateParts(myCF_3D_Slot* slot, const CameraSpot& spot, const char* const* names,
                 uint32_t count, int32_t kind, int8_t testMode) {
  slot->partCount = count;
  slot->parts = static_cast<myCF_3D_Part*>(myMemAlloc(kTag, __LINE__, sizeof(myCF_3D_Part) * count));
  if (slot->parts) std::memset(static_cast<void*>(slot->parts), 0, sizeof(myCF_3D_Part) * count);
  slot->camera = CameraFrame(spot.eye, spot.up, spot.dir);
  RhmTexMgr_SetDir(kMyCF3DDir);
  // Null parts make the slot's update and draw skip it, and the zero count ends any loop the
  // calling create routine still runs.
  if (slot->parts == nullptr) {
    slot->partCount = 0;
    return;
  }
  char path[128];
  for (uint32_t i = 0; i < count; ++i) {
    // Names are used only while this call runs, so callers may pass strings from their own stack.
    std::snprintf(path, sizeof path, "%s%s", kMyCF3DDir, names[i]);
    myCF_3D_CreatePart(&slot->parts[i], path, kind);
    // Has to follow myCF_3D_CreatePart, which sets the test mode to -1.
    slot->parts[i].testMode = testMode;
  }
}

// ---- The classes ------------------------------------------------------------------------------

void CreateNothing(myCF_3D_Slot*, int32_t, int32_t) {}
// The empty classes leave the parts null after a release, so the slot routines never reach their
// update or draw.
void UpdateNothing(myCF_3D_Slot*) {}

// Taking the name array as a template argument gives every single-model class its own function
// with the plain signature the class table needs.
template <const char* const* Name>
void CreateOne(myCF_3D_Slot* slot, int32_t, int32_t kind) {
  CreateParts(slot, kFrontCamera, Name, 1, kind, 0);
}

constexpr const char* kOrinName[] = {"orin.bin"};
constexpr const char* kOverName[] = {"over.bin"};
constexpr const char* kGoalName[] = {"goal.bin"};
constexpr const char* kNextName[] = {"next.bin"};
constexpr const char* kTimeName[] = {"time.bin"};
constexpr const char* kAccelName[] = {"ac.bin"};
constexpr const char* kHundleName[] = {"hundle.bin"};
// The order is the course cursor's order: model i is the one displayed when myCF_GetCoursePos
// returns i.
constexpr const char* kCourseNames[] = {"bi_sele.bin", "is_sele.bin", "ba_sele.bin",
                                        "mo_sele.bin", "ac_sele.bin", "be_sele.bin"};
constexpr uint32_t kCourseModels = 6;
constexpr int32_t kSelectCars = 5;
constexpr int32_t kCarTextures = 17;
// UpdateSelectCar picks by index: 0 goes on the reflection shells, 1 to 8 are the colours of cars
// 0 to 3, and 9 to 16 those of car 4. Reordering the list changes the liveries.
constexpr const char* kCarTextureNames[kCarTextures] = {
    "carRef.tm2",   "Form00.tm2",   "Form01.tm2",   "Form02.tm2",   "Form03.tm2",   "Form04.tm2",
    "Form05.tm2",   "Form06.tm2",   "Form07.tm2",   "FormEx00.tm2", "FormEx01.tm2", "FormEx02.tm2",
    "FormEx03.tm2", "FormEx04.tm2", "FormEx05.tm2", "FormEx06.tm2", "FormEx07.tm2"};

void CreateAccelOrHundle(myCF_3D_Slot* slot, const char* const* name, int32_t kind) {
  CreateParts(slot, kFrontCamera, name, 1, kind, 1);
}
void CreateAccel(myCF_3D_Slot* slot, int32_t, int32_t kind) { CreateAccelOrHundle(slot, kAccelName, kind); }
void CreateHundle(myCF_3D_Slot* slot, int32_t, int32_t kind) { CreateAccelOrHundle(slot, kHundleName, kind); }

void CreateSelectCourse(myCF_3D_Slot* slot, int32_t, int32_t kind) {
  CreateParts(slot, kCourseCamera, kCourseNames, kCourseModels, kind, 1);
}

// The reflection shell's three environment parameters of its first part's drawable object.
void SetReflectionParams(ModelInstance* model) {
  static constexpr float kParams[3] = {0.03f, 1.0f, 1.0f};
  // A failed load leaves no model, and a model may lack parts or a drawable object; in each case
  // there is nothing to write to.
  if (model == nullptr || model->partCount == 0 || model->parts[0].object == nullptr) return;
  // Starts 4 bytes into the entry, so its first word keeps its value and the three floats fill the
  // next 12 bytes.
  std::memcpy(reinterpret_cast<uint8_t*>(&model->parts[0].object->staging[kRhmObjParam]) + 4,
              kParams, sizeof kParams);
}

void CreateSelectCar(myCF_3D_Slot* slot, int32_t, int32_t kind) {
  const char* names[kSelectCars * 4];
  char bodies[kSelectCars][32], shells[kSelectCars][32];
  for (int32_t i = 0; i < kSelectCars; ++i) {
    std::snprintf(bodies[i], sizeof bodies[i], "CarSel%02d.bin", int(i));
    std::snprintf(shells[i], sizeof shells[i], "carsel%dr.bin", int(i));
    // Each car takes four parts in a row: body, shell, then the same two files again for the
    // mirror image. Car 2 thus owns parts 8 to 11.
    names[4 * i] = names[4 * i + 2] = bodies[i];
    names[4 * i + 1] = names[4 * i + 3] = shells[i];
  }
  CreateParts(slot, kCarCamera, names, kSelectCars * 4, kind, 1);
  for (uint32_t i = 0; i < slot->partCount; ++i) {
    myCF_3D_Part& part = slot->parts[i];
    if (i % 4 == 1) part.testMode = 2;
    // Odd parts are the shells, which are blended over the body drawn just before them.
    if (i % 2 == 1) {
      part.blend = 1;
      SetReflectionParams(part.model);
    }
  }
  // Runs even when the part array could not be allocated; the release routine frees the two arrays
  // independently.
  slot->textureCount = kCarTextures;
  slot->textures = static_cast<RhmTexture**>(myMemAlloc(kTag, __LINE__, sizeof(RhmTexture*) * kCarTextures));
  if (slot->textures == nullptr) {
    slot->textureCount = 0;
    return;
  }
  std::memset(static_cast<void*>(slot->textures), 0, sizeof(RhmTexture*) * kCarTextures);
  RhmTexMgr_SetDir(kMyCF3DDir);
  for (int32_t i = 0; i < kCarTextures; ++i) myTM2Load(&slot->textures[i], kCarTextureNames[i], 0, 0);
}

// A request lasts for one draw: myCF_3D_DrawParts clears it, so a part that is not updated again
// does not appear again.
void Request(myCF_3D_Part& part, const Mat4& localWorld, int8_t program) {
  part.localWorld = localWorld;
  part.program = program;
  part.drawRequest = 1;
}

void UpdateOrin(myCF_3D_Slot* slot) {
  myCF_3D_Part& part = slot->parts[0];
  Vec4_Set(part.position, 0.2f, 2.24f, 24.5f, 0.0f);
  Mat4 m;
  // Turns last frame's matrix a further 0.05 radians, so the rotation builds up in localWorld and
  // a full turn takes about 126 updates. The translation is then set afresh, because the turn acts
  // on that row too.
  Mat4_RotY(m, part.localWorld, 0.05f);
  Vec4_Set(m.row[3], 0.2f, 2.24f, 24.5f, 1.0f);
  Request(part, m, 0);
}

void UpdateAccel(myCF_3D_Slot* slot) {
  myCF_3D_Part& part = slot->parts[0];
  ModelInstance* model = part.model;
  myCF_3D_ModuleState& s = myCF_3D_State;
  if (model && model->animation && model->hierarchy) {
    // Frame 0 means the start of a play: the range and loop mode are set only here. Once the
    // animation reports that it has stopped, one update merely sets the frame back to 0, and the
    // next one starts the play again.
    if (s.accelFrame == 0) {
      RhmAnim_SetLoop(model->animation, 0);
      RhmAnim_SetRange(model->animation, 0, 2);
      s.accelStatus = 0;
    }
    if (s.accelStatus == kRhmAnimStopped) {
      s.accelFrame = 0;
    } else {
      s.accelFrame += 1;
      s.accelStatus = RhmAnim_Update(model->animation, model->hierarchy, s.accelFrame);
      RhmHrchy_Update(model->hierarchy);
    }
  }
  part.pass = 1;
  Vec4_Set(part.position, 2.5f, 3.2f, 26.5f, 0.0f);
  // Only the translation row is replaced; the rotation stays the identity given at creation.
  Mat4 m = part.localWorld;
  Vec4_Set(m.row[3], 2.5f, 3.2f, 26.5f, 1.0f);
  Request(part, m, 1);
}

constexpr float kHundleLimit = 96.0f;

void UpdateHundle(myCF_3D_Slot* slot) {
  InputState in{};
  myCF_Pad_Read(&in);
  float& angle = myCF_3D_State.hundleAngle;
  // Source 0 supplies the steering value directly. Otherwise the buttons move the wheel 4.8 per
  // update, reaching the limit of 96 from the centre in 20 updates, with right winning if both are
  // held. With neither held, the angle shrinks by a tenth each time: 96, 86.4, 77.76.
  if (in.source == 0) {
    angle = float(in.steering);
  } else if (in.held & kVbRight) {
    angle += 4.8f;
  } else if (in.held & kVbLeft) {
    angle -= 4.8f;
  } else {
    angle *= 0.9f;
  }
  // The limit applies to direct steering values as well as to the button steps.
  if (angle > kHundleLimit) angle = kHundleLimit;
  if (angle < -kHundleLimit) angle = -kHundleLimit;
  myCF_3D_Part& part = slot->parts[0];
  part.pass = 1;
  Vec4_Set(part.position, -3.6f, 3.7f, 41.9f, 0.0f);
  // The factor is pi / 160, so the limit of 96 turns the wheel 0.6 pi, or 108 degrees, either way.
  Request(part, Turned(Mat4_RotZ, angle * 0.019634955f, -3.6f, 3.7f, 41.9f, 1.0f), 0);
}

// The approach classes' start and target by kind: kind 2, kind 3, any other kind.
struct Flight {
  Vec4 start[3];
  Vec4 target[3];
};
// The third start, z 4.4, lies behind the front camera at z 10. That flight passes the eye about a
// third of the way through and is seen only from then on.
constexpr Flight kOverFlight = {{{0, -0.39f, 13.3f, 0}, {0, 0.8f, 13.4f, 0}, {0, 0.4f, 4.4f, 0}},
                                {{0, -1.0f, 26.8f, 0}, {0, 1.0f, 26.8f, 0}, {0, 0.2f, 21.5f, 0}}};
constexpr Flight kGoalFlight = {{{0, -0.39f, 13.3f, 0}, {0, 0.8f, 13.4f, 0}, {0, 0.1f, 4.4f, 0}},
                                {{0, -1.0f, 23.8f, 0}, {0, 1.0f, 23.8f, 0}, {0, 0.1f, 19.0f, 0}}};
constexpr Flight kNextFlight = {{{0, -0.39f, 13.3f, 0}, {0, 0.8f, 13.4f, 0}, {0, 0.4f, 4.4f, 0}},
                                {{0, -1.0f, 36.8f, 0}, {0, 1.0f, 36.8f, 0}, {0, 0.2f, 21.5f, 0}}};
constexpr Flight kTimeFlight = {{{0, -0.39f, 13.3f, 0}, {0, 0.8f, 13.4f, 0}, {0, 0.4f, 4.4f, 0}},
                                {{0, -1.0f, 36.8f, 0}, {0, 1.0f, 36.8f, 0}, {0, 0.2f, 31.5f, 0}}};

void Approach(myCF_3D_Slot* slot, const Flight& flight) {
  myCF_3D_Part& part = slot->parts[0];
  const int k = part.kind == 2 ? 0 : part.kind == 3 ? 1 : 2;
  const Vec4& target = flight.target[k];
  part.position = flight.start[k];
  // Counts updates and stops at 300, so the model then rests on its target. Hiding the slot pauses
  // the flight, and only a new create starts it over.
  part.timer = part.timer < kMyCF3DApproachFrames ? part.timer + 1.0f : kMyCF3DApproachFrames;
  // The blend always runs from the fixed start, so no error builds up. At timer 150, t is 0.5, the
  // colour is (150, 120, 109) and a z flight from 4.4 to 21.5 stands at 12.95.
  const float t = part.timer / kMyCF3DApproachFrames, u = 1.0f - t;
  const uint8_t colour[4] = {uint8_t(128 * t + 172 * u), uint8_t(128 * t + 112 * u),
                             uint8_t(128 * t + 91 * u), 128};
  myCF_3D_SetModelColour(part.model, colour);
  const Vec4& s = part.position;
  const Vec4 p = {target.x * t + s.x * u, target.y * t + s.y * u, target.z * t + s.z * u, 0};
  // The tilt is proportional to the z distance left and so reaches 0 on arrival. Long flights
  // begin beyond pi: kTimeFlight's third one starts near 3.65, which wraps to about -2.64.
  Request(part, Turned(Mat4_RotX, Wrapped(0.135f * (target.z - p.z)), p.x, p.y, p.z, 0.0f), 1);
}

template <const Flight* F>
void UpdateApproach(myCF_3D_Slot* slot) {
  Approach(slot, *F);
}

void UpdateSelectCourse(myCF_3D_Slot* slot) {
  // All the course models share this angle, so moving the cursor swaps the model without a jump in
  // the rotation. A full turn takes about 1257 updates.
  slot->angle = Wrapped(slot->angle - 0.005f);
  const Mat4 m = Turned(Mat4_RotY, slot->angle, 0.1f, 4.1f, 4.9f, 1.0f);
  const int32_t cursor = myCF_GetCoursePos();
  for (uint32_t i = 0; i < slot->partCount; ++i) {
    myCF_3D_Part& part = slot->parts[i];
    Vec4_Set(part.position, 0.1f, 4.1f, 4.9f, 0.0f);
    // The other models are moved to pass 0, which hides them as long as no caller draws that pass.
    part.pass = int32_t(i) == cursor ? 1 : 0;
    Request(part, m, 0);
  }
}

void SetDrawTexture(ModelInstance* model, RhmTexture* texture) {
  if (model && model->partCount > 0) model->parts[0].drawTexture = texture;
}

RhmTexture* SlotTexture(const myCF_3D_Slot* slot, int32_t k) {
  // Gives null for a missing array or an index out of range, so a failed texture allocation still
  // leaves the car drawable.
  return slot->textures && k >= 0 && k < slot->textureCount ? slot->textures[k] : nullptr;
}

void UpdateSelectCar(myCF_3D_Slot* slot) {
  slot->angle = Wrapped(slot->angle - 0.005f);
  int32_t colour = myCF_GetColour();
  if (colour >= 8) colour = 0;
  const int32_t car = myCF_GetCar();
  // Requires a whole group of four parts, since the body of the loop touches all four.
  for (int32_t i = 0; i < kSelectCars && uint32_t(4 * i + 3) < slot->partCount; ++i) {
    myCF_3D_Part* parts = &slot->parts[4 * i];
    if (i != car) {
      for (int32_t j = 0; j < 4; ++j) parts[j].pass = 0;
      continue;
    }
    // Skips the shell texture at index 0, and for car 4 also the eight shared liveries. Colour 3
    // gives index 4 (Form03.tm2) for car 2 and index 12 (FormEx03.tm2) for car 4.
    const int32_t k = colour + (i == 4 ? 9 : 1);
    const Mat4 body = Turned(Mat4_RotY, slot->angle, 0.0f, -0.39f, -5.19f, 1.0f);
    Mat4 mirror = body;
    // A turn about y leaves row 1 as (0, 1, 0), so negating its y reflects the car in the
    // horizontal plane through its own origin, at height -0.39. The translation row is untouched.
    mirror.row[1].y = -mirror.row[1].y;
    // The upright pair is drawn in pass 1 and the mirrored pair in pass 2, so the scene must draw
    // both passes to get the reflection.
    static constexpr int32_t kPass[4] = {1, 1, 2, 2};
    static constexpr int8_t kProgram[4] = {14, 16, 1, 16};
    for (int32_t j = 0; j < 4; ++j) {
      Vec4_Set(parts[j].position, 0.0f, -0.39f, -5.19f, 1.0f);
      parts[j].pass = kPass[j];
      SetDrawTexture(parts[j].model, SlotTexture(slot, j % 2 == 0 ? k : 0));
      Request(parts[j], j < 2 ? body : mirror, kProgram[j]);
    }
  }
}

}  // namespace

// Indexed by myCF_3D_ClassRow, so the rows must stay in the enum's order. Every row shares the
// same draw and release; classes differ only in create and update.
const myCF_3D_Class myCF_3D_Classes[kMyCF3DClasses] = {
    {CreateOne<kOrinName>, myCF_3D_DrawParts, UpdateOrin, myCF_3D_ReleaseParts},
    {CreateNothing, myCF_3D_DrawParts, UpdateNothing, myCF_3D_ReleaseParts},
    {CreateNothing, myCF_3D_DrawParts, UpdateNothing, myCF_3D_ReleaseParts},
    {CreateOne<kOverName>, myCF_3D_DrawParts, UpdateApproach<&kOverFlight>, myCF_3D_ReleaseParts},
    {CreateOne<kGoalName>, myCF_3D_DrawParts, UpdateApproach<&kGoalFlight>, myCF_3D_ReleaseParts},
    {CreateSelectCourse, myCF_3D_DrawParts, UpdateSelectCourse, myCF_3D_ReleaseParts},
    {CreateSelectCar, myCF_3D_DrawParts, UpdateSelectCar, myCF_3D_ReleaseParts},
    {CreateAccel, myCF_3D_DrawParts, UpdateAccel, myCF_3D_ReleaseParts},
    {CreateHundle, myCF_3D_DrawParts, UpdateHundle, myCF_3D_ReleaseParts},
    {CreateOne<kNextName>, myCF_3D_DrawParts, UpdateApproach<&kNextFlight>, myCF_3D_ReleaseParts},
    {CreateOne<kOverName>, myCF_3D_DrawParts, UpdateApproach<&kOverFlight>, myCF_3D_ReleaseParts},
    {CreateOne<kTimeName>, myCF_3D_DrawParts, UpdateApproach<&kTimeFlight>, myCF_3D_ReleaseParts},
};

// ---- The framework -----------------------------------------------------------------------------

void myCF_3D_SetSlot(int32_t row, int32_t slot, int32_t shown, int32_t kind) {
  if (row < 0 || row >= kMyCF3DClasses || slot < 0 || slot >= kMyCF3DSlots) return;
  // Must come first: binding overwrites the release pointer and the part array, and the old models
  // could then no longer be freed.
  myCF_3D_ReleaseSlot(&myCF_3D_Slots[slot]);
  myCF_3D_InitSlot(&myCF_3D_Slots[slot], row, shown, kind);
}

int32_t myCF_3D_InitSlot(myCF_3D_Slot* slot, int32_t row, int32_t shown, int32_t kind) {
  const myCF_3D_Class& c = myCF_3D_Classes[row];
  slot->shown = shown;
  // Only the car select's create sets a texture count, so the other classes rely on this zero. The
  // row is not checked here and must lie within the table.
  slot->textureCount = 0;
  slot->draw = c.draw;
  slot->update = c.update;
  slot->release = c.release;
  c.create(slot, shown, kind);
  return 1;
}

int32_t myCF_3D_ReleaseSlot(myCF_3D_Slot* slot) {
  // The release pointer stays set after a release; calling it again finds null arrays and frees
  // nothing.
  if (slot == nullptr || slot->release == nullptr) return 1;
  return slot->release(slot);
}

void myCF_3D_UpdateSlot(myCF_3D_Slot* slot) {
  // The parts check matters because the update routines use parts[0] without testing it.
  if (slot && slot->update && slot->parts && slot->shown) slot->update(slot);
}

void myCF_3D_DrawSlot(myCF_3D_Slot* slot, int32_t pass) {
  if (slot && slot->draw && slot->parts && slot->shown) slot->draw(slot, pass);
}

int32_t myCF_3D_GetShown(int32_t slot) {
  return slot >= 0 && slot < kMyCF3DSlots ? myCF_3D_Slots[slot].shown : 0;
}

void myCF_3D_SetShown(int32_t slot, int32_t value) {
  // Only the flag changes: the models stay loaded, and timers and angles stand still while the
  // slot is hidden.
  if (slot >= 0 && slot < kMyCF3DSlots) myCF_3D_Slots[slot].shown = value;
}

void myCF_3D_UpdateAll() {
  for (myCF_3D_Slot& slot : myCF_3D_Slots) myCF_3D_UpdateSlot(&slot);
}

void myCF_3D_DrawAll(int32_t pass) {
  const RhmMatrix vs = ToRhm(view_screen);
  RhmView_SetViewScreen(&vs);
  for (myCF_3D_Slot& slot : myCF_3D_Slots) myCF_3D_DrawSlot(&slot, pass);
  // Parts with test mode 1 or 2 leave their own test behind, which would otherwise apply to the 2D
  // drawing that follows.
  OverlayTest();
}

void myCF_3D_ReleaseAll() {
  for (myCF_3D_Slot& slot : myCF_3D_Slots) myCF_3D_ReleaseSlot(&slot);
}

void myCF_3D_SetupView() {
  const float far = RhmProj_GetFar();
  float s = 2048.0f, fx = 1.0f, fy = 0.94f;
  // The race group is tested first, so the scene number does not matter there. The result is kept
  // until the next call, so a change of scene or far distance needs a new setup.
  if (myCF_Manager_GetCurrentGroup() == kGroupRace) {
    s = 3000.0f, fx = 1.0f, fy = 0.47f;
  } else if (myCF_Manager_GetScene() == kSceneCarSelect) {
    s = 208.8f, fx = 2.2f, fy = 2.14f;
  } else if (myCF_Manager_GetScene() == kSceneRecords) {
    s = 1180.0f, fx = 0.5f, fy = 0.44f;
  }
  // P moves z into w and the constant 1 into z, so the division by w gives perspective. A point
  // lands at 2048 + s * fx * x / z across: in the race, x 1 at z 10 gives 2348.
  Mat4 p = {};
  p.row[0].x = p.row[1].y = s;
  p.row[2].w = p.row[3].z = 1.0f;
  Mat4 m = Identity();
  m.row[0].x = fx;
  m.row[1].y = fy;
  // After the division, depth is m.row[3].z + m.row[2].z / z. That gives 16777215 at z 1 and 1 at
  // the far distance, so nearer points have larger values. The far distance must not be 1, or both
  // terms divide by zero.
  m.row[2].z = 16777214.0f * far / (far - 1.0f);
  m.row[3].x = m.row[3].y = 2048.0f;
  m.row[3].z = (far - 16777215.0f) / (far - 1.0f);
  // P x M: each row of P carried through M.
  Vu0_MulMatrix(view_screen, m, p);
}

const Mat4& myCF_3D_ViewScreen() { return view_screen; }

// The shading, blend and fog settings made here are not restored, so they stay in force for
// whatever is drawn next.
void myCF_3D_SetCarSelectLights() {
  RhmState_SetShading(0);
  RhmState_SetAlphaBlend(1);
  RhmState_SetFog(0);
  static constexpr uint8_t kMaterial[4] = {230, 231, 232, 128};
  static constexpr uint8_t kNeutral[4] = {128, 128, 128, 128};
  RhmColor_Set0(kMaterial);
  RhmColor_Set1(kMaterial);
  RhmColor_Set2(kNeutral);
  RhmColor_Set3(kNeutral);
  RhmColor_Send();
  RhmLight_SetAmbient(kMaterial);
  struct Light {
    uint8_t colour[3];
    RhmVec4 position;
  };
  static constexpr Light kLights[3] = {{{200, 203, 201}, {0, 30, 30, 0}},
                                       {{240, 239, 238}, {-15, 100, -10, 0}},
                                       {{202, 206, 207}, {0, 5, -30, 0}}};
  for (int32_t i = 0; i < 3; ++i) {
    const RhmVec4& p = kLights[i].position;
    // Each light points from its position towards the origin: (-15, 100, -10) gives (15, -100,
    // 10). The vector is not normalised here.
    const RhmVec4 dir = {-p.x, -p.y, -p.z, 0};
    RhmLight_SetType(i, 1);
    RhmLight_SetColor(i, kLights[i].colour);
    RhmLight_SetPosition(i, &p);
    RhmLight_SetDirection(i, &dir);
  }
  RhmLight_Update();
}

void myCF_3D_CreatePart(myCF_3D_Part* part, const char* path, int32_t kind) {
  part->model = nullptr;
  myModelLoad(&part->model, path, nullptr);
  part->pass = 1;
  part->timer = 0.0f;
  part->position = Vec4{0, 0, 0, 0};
  part->program = 1;
  part->blend = 0;
  part->drawRequest = 0;
  part->testMode = -1;
  // Narrowed to a signed byte, so kinds must fit -128 to 127.
  part->kind = int8_t(kind);
  part->localWorld = Identity();
}

int32_t myCF_3D_DrawParts(myCF_3D_Slot* slot, int32_t pass) {
  const RhmMatrix camera = ToRhm(slot->camera);
  RhmView_SetCamera(camera.row);
  for (uint32_t i = 0; i < slot->partCount; ++i) {
    myCF_3D_Part& part = slot->parts[i];
    // A part of another pass keeps its request, so one update can serve several draw passes in a
    // frame.
    if (!part.drawRequest || part.pass != pass) continue;
    const RhmMatrix lw = ToRhm(part.localWorld);
    RhmView_SetLocalWorld(&lw);
    // Cleared before the model is checked, so a part without a model uses up its request too.
    part.drawRequest = 0;
    RhmView_Update();
    RhmVu1_SelectProgram(part.program);
    RhmState_SetBlend(part.blend);
    ApplyTestMode(part.testMode);
    if (part.model == nullptr) continue;
    // The hierarchy draw needs both pieces; a model with only one of them is drawn as a plain
    // model.
    if (part.model->animation && part.model->hierarchy) {
      Model_DrawHierarchy(part.model);
    } else {
      Model_Draw(part.model);
    }
  }
  // Undoes the blend of the last part. The test is left as it is here, for myCF_3D_DrawAll to
  // restore.
  RhmState_SetBlend(0);
  return 1;
}

int32_t myCF_3D_ReleaseParts(myCF_3D_Slot* slot) {
  if (slot == nullptr) return 1;
  if (slot->textures) {
    for (int32_t i = 0; i < slot->textureCount; ++i) myTM2Free(&slot->textures[i]);
    myMemFree(kTag, __LINE__, slot->textures);
    slot->textures = nullptr;
    slot->textureCount = 0;
  }
  if (slot->parts) {
    for (uint32_t i = 0; i < slot->partCount; ++i) myModelFree(&slot->parts[i].model);
    myMemFree(kTag, __LINE__, slot->parts);
    // Nulling the pointer turns the slot off for update and draw, and makes a second release do
    // nothing. The slot's angle, shown flag and routines are kept.
    slot->parts = nullptr;
    slot->partCount = 0;
  }
  return 1;
}

void myCF_3D_SetModelColour(ModelInstance* model, const uint8_t colour[4]) {
  if (model == nullptr) return;
  const float c[4] = {float(colour[0]), float(colour[1]), float(colour[2]), float(colour[3])};
  for (uint32_t i = 0; i < model->partCount; ++i) {
    RhmPrim* set = model->parts[i].primitives;
    // Only element kinds 0 and 4 are recoloured; sets of other kinds, or without elements, keep
    // their colours.
    if (set == nullptr || set->elements == nullptr || (set->kind != 0 && set->kind != 4)) continue;
    const uint32_t bytes = RhmPrim_Kind(set->kind).elementBytes;
    // The colour is four floats at byte 48 of each element, so these kinds need elements of at
    // least 64 bytes. The model's own data is overwritten, and the previous colours are lost.
    for (int32_t e = 0; e < set->count; ++e) std::memcpy(set->elements + e * bytes + 48, c, sizeof c);
  }
}
