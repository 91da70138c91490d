/*
 * One frame counter drives the whole flock through rest, walk and flight, and Update picks the
 * phase from it by course. Walking and flying place each bird afresh from its base position, its
 * heading and the frame number instead of adding to the last position. Group A is shown on the
 * ground and group B in the air, so B starts from the distance A has walked to hide the change of
 * models. Update does nothing unless both groups exist.
 */
#include "racer/race/map_obj_tori.h"

#include "racer/race/race_update.h"

ObjSet ObjToriA;
ObjSet ObjToriB;
const float ToriClimb[6] = {-0.096f, -0.088f, -0.080f, -0.096f, -0.072f, -0.080f};

namespace {

constexpr int32_t kToriRestFrames = 30, kToriTakeOff = 250, kToriFlightStart = 220;
constexpr int32_t kToriFlipFrames = 5;
constexpr float kToriWalk = 0.01f, kToriFly = 0.03f, kToriRiseLimit = 15.0f, kToriNear = 100.0f;

int32_t tori_counter = 0;
uint8_t tori_course = 0;

const ObjPlacement* Table(int32_t type) { return MapObj_Placements(type, MapObjLinks.course(), 0); }

// The angles advanced by the spin and the orientation made from them.
void Spin(ObjInstance* o) {
  Vu0_Add(o->angles, o->angles, o->spin);
  myOb_EulerToQuat(o);
}

// Spin, the orientation normalised; the heading (the drawing matrix's third row) normalised.
Vec4 Turn(ObjInstance* o) {
  Spin(o);
  myOb_NormalizeQuat(&o->orient);
  Mat4 m;
  myOb_QuatMatrix(&m, o->orient, o->pos);
  Vec4 d;
  // Row 2 is the heading. Callers multiply it by the whole distance from the base position, so a
  // change of spin swings the entire path, not just the next step.
  Vu0_Normalize(d, m.row[2]);
  return d;
}

void Flip(ObjInstance* o) {
  // aux counts the frames since the last change. State 1 shows model 0 and state 0 shows model 1;
  // a bird in another state keeps its model.
  if (++o->aux < kToriFlipFrames) return;
  o->aux = 0;
  if (o->state == 1) {
    o->state = 0;
    o->useModel1 = 1;
  } else if (o->state == 0) {
    o->state = 1;
    o->useModel1 = 0;
  }
}

void HideGroupB() {
  for (int32_t i = 0; i < ObjToriB.count; ++i) ObjToriB.items[i].visible = 0;
}

}  // namespace

int32_t myOb_Tori_Counter() { return tori_counter; }

void myOb_Tori_Create() {
  if (myOb_TwoPlayer()) return;
  myOb_CreateInstances(&ObjToriA, Table(kObjTableToriA));
  myOb_CreateInstances(&ObjToriB, Table(kObjTableToriB));
  if (ObjToriA.count <= 0 && ObjToriB.count <= 0) return;
  tori_counter = 0;
  tori_course = uint8_t(MapObjLinks.course());
}

void myOb_Tori_Update() {
  if (ObjToriA.count <= 0 || ObjToriB.count <= 0) return;
  if (tori_course == 1) {
    ++tori_counter;
    // The jump lands on the last walking frame (k = 220, distance 2.2), so the next update flies
    // from k = 1 at 2.2 + 0.03 = 2.23 without a gap.
    if (Race_HasStarted() != 0 && tori_counter < kToriTakeOff) tori_counter = kToriTakeOff;
    if (tori_counter <= kToriRestFrames) myOb_Tori_Rest();
    else if (tori_counter <= kToriTakeOff) myOb_Tori_Walk(tori_counter - kToriRestFrames);
    else myOb_Tori_Fly(tori_counter - kToriTakeOff, kToriFlightStart);
  } else if (tori_course == 2) {
    if (tori_counter == 0) {
      myOb_Tori_Rest();
      int32_t nearest = 0;
      float distance = 0;
      myOb_FindNearestPlayer(ObjToriA.items[0].pos, &nearest, &distance, myOb_TwoPlayer() ? 2 : 1);
      if (distance < kToriNear) tori_counter = 1;
    } else {
      ++tori_counter;
      // The counter was set to 1 on the frame a player came near, so the flight begins with k = 2;
      // s is 0 because these birds never walked.
      myOb_Tori_Fly(tori_counter, 0);
    }
  }
}

void myOb_Tori_Rest() {
  HideGroupB();
  for (int32_t i = 0; i < ObjToriA.count; ++i) {
    ObjInstance* o = &ObjToriA.items[i];
    if (!myOb_InWindow(*o)) continue;
    o->visible = 1;
    Spin(o);
  }
}

void myOb_Tori_Walk(int32_t k) {
  HideGroupB();
  for (int32_t i = 0; i < ObjToriA.count; ++i) {
    ObjInstance* o = &ObjToriA.items[i];
    if (!myOb_InWindow(*o)) continue;
    o->visible = 1;
    const Vec4 d = Turn(o);
    const float step = kToriWalk * float(k);
    o->pos = Vec4{o->basePos.x + d.x * step, o->basePos.y + d.y * step, o->basePos.z + d.z * step, 1};
    Flip(o);
  }
}

void myOb_Tori_Fly(int32_t k, int32_t s) {
  for (int32_t i = 0; i < ObjToriA.count; ++i) ObjToriA.items[i].visible = 0;
  for (int32_t i = 0; i < ObjToriB.count; ++i) {
    ObjInstance* o = &ObjToriB.items[i];
    // flag2 marks a bird as already shown, which keeps the reveal and the first bird's sound from
    // repeating every frame.
    if (o->flag2 != 0) continue;
    o->visible = 1;
    o->flag2 = 1;
    if (i == 0) myOb_PlaySe(kToriTakeOffSe, 0);
  }
  for (int32_t i = 0; i < ObjToriB.count; ++i) {
    ObjInstance* o = &ObjToriB.items[i];
    if (!myOb_InWindow(*o) || o->visible == 0) continue;
    // ToriClimb has six entries, so an instance past them flies level. Bird 0 at k = 100 is at
    // -9.6, that is 9.6 above its base.
    const float rise = float(k) * (i < 6 ? ToriClimb[i] : 0.0f);
    if (rise >= kToriRiseLimit) continue;
    const Vec4 d = Turn(o);
    const float step = kToriWalk * float(s) + kToriFly * float(k);
    o->pos = Vec4{o->basePos.x + d.x * step, o->basePos.y + rise, o->basePos.z + d.z * step, 1};
    Flip(o);
  }
}

void myOb_Tori_Draw() {
  myOb_DrawSet(ObjToriA);
  myOb_DrawSet(ObjToriB);
}

void myOb_Tori_Release() {
  myOb_ReleaseInstances(&ObjToriA);
  myOb_ReleaseInstances(&ObjToriB);
}
