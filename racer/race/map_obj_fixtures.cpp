/*
 * Swings, drops, turns and rocks four types of course scenery. An update sets or changes an
 * instance's spin, which is added to its angles and turned into the drawing quaternion, so a
 * steady change of spin gives an accelerating motion. The state word differs by type: a command
 * for gates, a fall flag for ys, a wait counter where Rock runs. Instances outside the section
 * window are skipped, so their motion and waits stand still until they are back in it.
 */
#include "racer/race/map_obj_fixtures.h"

#include "racer/race/model_material.h"

ObjSet ObjGate;
ObjSet ObjYs;
ObjSet ObjKan;
ObjSet ObjSya;

namespace {

constexpr float kGateOpen = 1.3744467f;  // 7/16 of pi
constexpr float kGateStep = 0.001f;
constexpr uint8_t kGateClosing = 0, kGateOpening = 1, kGateAtRest = 2;
constexpr float kYsFallen = 1.3194689f;  // 0.42 of pi
constexpr float kYsStep = 0.01f;
constexpr float kKanKind4Start = 1.2566370f;  // 2/5 of pi
constexpr float kKanTranslucent = 90.0f;
constexpr float kKanTurn = 0.01f, kKanFastTurn = 0.02f, kKanPendulum = 0.001f;
constexpr float kKanRockCentre = -0.31415924f, kKanRockStep = 0.0004f;
constexpr int32_t kKanRockPause = 20;
constexpr float kSyaCentre = -1.57079625f, kSyaStep = 0.001f;
constexpr int32_t kSyaPause = 180, kSyaStagger = 60;

int32_t kan_pivot = -1;

const ObjPlacement* Table(int32_t type) {
  return MapObj_Placements(type, MapObjLinks.course(), myOb_TwoPlayer() ? 1 : 0);
}

// angles += spin, orient from angles.
void Turn(ObjInstance& o) {
  Vu0_Add(o.angles, o.angles, o.spin);
  myOb_EulerToQuat(&o);
}

// Rocking about x with pauses: while the wait runs the spin is kept; otherwise the spin swings
// toward the centre and a spin that passes through zero starts the pause.
void Rock(ObjInstance& o, float centre, float step, int32_t pause) {
  if (o.state != 0) {
    --o.state;
  } else {
    // The pull is constant in size, so the swing reaches about as far beyond the centre as it
    // began before it: with centre -0.314, a start at 0 turns back near -0.628.
    o.spin.x += o.angles.x <= centre ? step : -step;
    // The comparisons are strict because the first step out of a pause makes the spin exactly one
    // step; counting that as zero would pause the object again at once, for good.
    if (o.spin.x > -step && o.spin.x < step) {
      o.spin.x = 0;
      o.state = pause;
    }
  }
  Turn(o);
}

// Leaves the outputs unwritten when the set is empty. Otherwise n must be below the count, and the
// orientation, position and section pointers lead into the instance itself, so they end with the
// set's release.
void Instance(const ObjSet& set, int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos,
              int32_t** section) {
  if (set.count == 0 || set.items == nullptr) return;
  ObjInstance& o = set.items[n];
  *model = o.model0;
  *orient = &o.orient;
  *pos = &o.pos;
  *section = &o.section;
}

void KanStep(ObjInstance& o, int32_t index) {
  switch (o.kind) {
    case 1:
      o.cullTest = 0;
      o.spin = Vec4{0, 0, kKanTurn, 1};
      Turn(o);
      break;
    case 2: {
      o.spin.z = kKanTurn;
      // Turn is not used here because the orientation also takes the pivot's tilt. Without a pivot
      // the angle still advances, but position and orientation stay as they were.
      Vu0_Add(o.angles, o.angles, o.spin);
      float a[3] = {o.angles.x, o.angles.y, o.angles.z};
      myOb_WrapAngles(a);
      o.angles = Vec4{a[0], a[1], a[2], o.angles.w};
      if (kan_pivot < 0 || kan_pivot == index) break;
      // The pivot carries the fixed offset between the two placements; its tilt and the own
      // turn change only the orientation.
      const ObjInstance& p = ObjKan.items[kan_pivot];
      o.pos = Vec4{o.basePos.x - p.basePos.x + p.pos.x, o.basePos.y - p.basePos.y + p.pos.y,
                   o.basePos.z - p.basePos.z + p.pos.z, o.basePos.w - p.basePos.w + p.pos.w};
      Quat zx, zxy;
      // Same z, x, y order as myOb_EulerToQuat, with the object's own z angle and the pivot's x
      // and y.
      Quat_Mul(zx, myOb_AxisQuat(2, o.angles.z), myOb_AxisQuat(0, p.angles.x));
      Quat_Mul(zxy, zx, myOb_AxisQuat(1, p.angles.y));
      o.orient = Vec4{zxy.x, zxy.y, zxy.z, zxy.w};
      break;
    }
    case 3:
      Rock(o, kKanRockCentre, kKanRockStep, kKanRockPause);
      break;
    case 4:
      o.cullTest = 0;
      o.spin.x = o.spin.y = 0;
      o.spin.w = 1;
      // From 1.2566 at rest, the growing spin brings the angle just past 0 after 50 updates; the
      // pull then reverses and slows it, with no pause at the ends.
      o.spin.z += o.angles.z <= 0 ? kKanPendulum : -kKanPendulum;
      Turn(o);
      break;
    case 5:
      o.cullTest = 0;
      o.spin = Vec4{0, 0, kKanFastTurn, 1};
      Turn(o);
      break;
    default:
      break;
  }
}

}  // namespace

// ---- gate -----------------------------------------------------------------------------------

void myOb_Gate_Create() { myOb_CreateInstances(&ObjGate, Table(kObjTableGate)); }

void myOb_Gate_Update() {
  for (int32_t i = 0; i < ObjGate.count; ++i) {
    ObjInstance& o = ObjGate.items[i];
    if (!myOb_InWindow(o)) continue;
    if (o.state == kGateOpening) o.spin.z += kGateStep;
    if (o.state == kGateClosing) o.spin.z -= kGateStep;
    // Tested before Turn, so an overshoot is caught one update later. From rest at 0, spins of
    // 0.001, 0.002 and so on add up to 1.378 after 52 updates, and the 53rd sets the gate back to
    // 1.3744.
    if (o.angles.z > kGateOpen) {
      o.state = kGateAtRest;
      o.angles.z = kGateOpen;
      o.spin.z = 0;
    }
    if (o.angles.z < 0) {
      o.state = kGateAtRest;
      o.angles.z = 0;
      o.spin.z = 0;
    }
    Turn(o);
  }
}

void myOb_Gate_Draw() { myOb_DrawSet(ObjGate); }
void myOb_Gate_Release() { myOb_ReleaseInstances(&ObjGate); }

void myOb_Gate_GetCount(int32_t* out) { *out = ObjGate.items ? ObjGate.count : 0; }
void myOb_Gate_GetInstance(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section) {
  Instance(ObjGate, n, model, orient, pos, section);
}
void myOb_Gate_SetState(uint8_t value) {
  for (int32_t i = 0; i < ObjGate.count; ++i) ObjGate.items[i].state = value;
}

// ---- ys -------------------------------------------------------------------------------------

void myOb_Ys_Create() { myOb_CreateInstances(&ObjYs, Table(kObjTableYs)); }

void myOb_Ys_Update() {
  for (int32_t i = 0; i < ObjYs.count; ++i) {
    ObjInstance& o = ObjYs.items[i];
    if (!myOb_InWindow(o)) continue;
    if (o.state != 0) {
      // From 0, the growing spin reaches 1.36 after 16 updates, and the 17th sets the angle back
      // to 1.3195.
      if (o.angles.z < kYsFallen) {
        o.spin.z += kYsStep;
      } else {
        o.angles.z = kYsFallen;
        o.spin.z = 0;
      }
    }
    Turn(o);
  }
}

void myOb_Ys_Draw() { myOb_DrawSet(ObjYs); }
void myOb_Ys_Release() { myOb_ReleaseInstances(&ObjYs); }

void myOb_Ys_GetCount(int32_t* out) { *out = ObjYs.items ? ObjYs.count : 0; }
void myOb_Ys_GetInstance(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section) {
  Instance(ObjYs, n, model, orient, pos, section);
}
void myOb_Ys_KnockDown(int32_t n) {
  if (ObjYs.items != nullptr && ObjYs.count > 0) ObjYs.items[n].state = 1;
}

// ---- kan ------------------------------------------------------------------------------------

void myOb_Kan_Create() {
  myOb_CreateInstances(&ObjKan, Table(kObjTableKan));
  kan_pivot = -1;
  for (int32_t i = 0; i < ObjKan.count; ++i) {
    ObjInstance& o = ObjKan.items[i];
    // Has to follow instance creation, which sets the angles from the row.
    if (o.kind == 4) o.angles.z = kKanKind4Start;
    if (o.kind == 5 && o.model0 != nullptr) Model_SetAlpha(o.model0, kKanTranslucent);
    if (o.kind == 3 && kan_pivot < 0) kan_pivot = i;
  }
  if (myOb_TwoPlayer()) kan_pivot = -1;
}

void myOb_Kan_Update() {
  for (int32_t i = 0; i < ObjKan.count; ++i) {
    ObjInstance& o = ObjKan.items[i];
    if (myOb_InWindow(o)) KanStep(o, i);
  }
}

void myOb_Kan_Draw() { myOb_DrawSet(ObjKan); }
void myOb_Kan_Release() {
  myOb_ReleaseInstances(&ObjKan);
  kan_pivot = -1;
}

// ---- sya ------------------------------------------------------------------------------------

void myOb_Sya_Create() {
  myOb_CreateInstances(&ObjSya, Table(kObjTableSya));
  // Instance 0 starts at once, instance 1 after 60 updates in the window, instance 2 after 120, so
  // they rock out of step.
  for (int32_t i = 0; i < ObjSya.count; ++i) ObjSya.items[i].state = kSyaStagger * i;
}

void myOb_Sya_Update() {
  for (int32_t i = 0; i < ObjSya.count; ++i) {
    ObjInstance& o = ObjSya.items[i];
    if (!myOb_InWindow(o)) continue;
    if (o.state == 0) {
      o.spin.y = o.spin.z = 0;
      o.spin.w = 1;
    }
    Rock(o, kSyaCentre, kSyaStep, kSyaPause);
  }
}

void myOb_Sya_Draw() { myOb_DrawSet(ObjSya); }
void myOb_Sya_Release() { myOb_ReleaseInstances(&ObjSya); }

void myOb_Sya_GetCount(int32_t* out) { *out = ObjSya.items ? ObjSya.count : 0; }
void myOb_Sya_GetInstance(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section) {
  Instance(ObjSya, n, model, orient, pos, section);
}
