/*
 * Moves the leader cows by the distance and speed of the nearest car, and lets a follower copy the
 * cow before it in the array. In a move, Choose picks a state and walks, Ground keeps or undoes
 * that walk by a ray into the cows' own grid, and the cow is then turned to its direction. The
 * velocity carries a direction from frame to frame, while a timer lets a state lapse. Creation
 * comes first, since the update does nothing without the timers.
 */
#include "racer/race/map_obj_cows.h"

#include "platform/core/memory.h"
#include "racer/core/settings.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/qdx/rhm/rhm_qcp.h"
#include "racer/race/camera.h"

ObjSet ObjCow;

namespace {

constexpr const char* kCowGridPath = "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\cow_gr.qcp";
constexpr int32_t kCowCourse = 1;
constexpr int32_t kCowFollowers[6] = {0, 0, 0, 1, 0, 1};
constexpr Vec4 kCowUp = {0, 1, 0, 0};
constexpr Vec4 kCowHide = {9999, 9999, 9999, 9999};
constexpr float kCowSight = 120.0f, kCowFlight = 17.0f, kCowClose = 10.0f, kCowCurious = 30.0f;
constexpr float kCowFar = 80.0f;
constexpr int32_t kCowFast = 2;
constexpr float kCowFleeStep = 0.9f, kCowApproachStep = 0.1f, kCowWanderStep = 0.07f;
constexpr float kCowFleeTimer = 160, kCowApproachTimer = 600, kCowWanderTimer = 500;
constexpr float kCowGroundTimer = 160;  // every frame on the ground
constexpr float kCowRay = 100.0f;
constexpr uint8_t kCowHideGround = 2;

RhmQcpGrid* cow_grid = nullptr;
float* cow_timers = nullptr;

struct CowHit {
  Vec4 point;
  uint8_t attribute;
  bool found;
};

// Takes t as a distance, since it scales the unit direction: on a ray from y -100 to 100, t 130
// gives a point at y 30. A further call replaces the stored hit.
int32_t HitCallback(const RhmQcpTri*, const Vec4*, const float* pair, const Vec4* ray, void* user, float t,
                    float, float) {
  CowHit* hit = static_cast<CowHit*>(user);
  Vec4 d, step;
  Vu0_Sub(d, ray[1], ray[0]);
  Vu0_Normalize(d, d);
  Vu0_Scale(step, d, t);
  Vu0_Add(hit->point, ray[0], step);
  hit->attribute = uint8_t(pair[1]);
  hit->found = true;
  return 1;
}

// pos += step x normalize(dir), in x, y and z.
void Walk(Vec4* pos, const Vec4& dir, float step) {
  Vec4 n;
  Vu0_Normalize(n, dir);
  pos->x += step * n.x;
  pos->y += step * n.y;
  pos->z += step * n.z;
}

float Distance(const Vec4& a, const Vec4& b) {
  const Vec4 d{a.x - b.x, a.y - b.y, a.z - b.z, 0};
  return Vu0_Length(d);
}

// The new state's motion (steps 5 to 8 of a move).
void Choose(ObjInstance* cow, float* timer, const Vec4& car, int32_t speed, float d) {
  // The order of the tests matters. With no state held, a car at 8 makes the cow flee at speed 3
  // but stand at speed 1, while speed 3 at distance 20 leaves it wandering.
  if ((speed >= kCowFast && d < kCowFlight) || cow->state == kCowFlee) {
    if (cow->state != kCowFlee || d < kCowClose) {
      cow->state = kCowFlee;
      *timer = kCowFleeTimer;
      Vec4 away;
      Vu0_Sub(away, cow->pos, car);
      Vu0_Normalize(away, away);
      // The length 34 does not affect the step: Walk normalises the direction and moves by its own
      // step.
      Vu0_Scale(cow->vel, away, 34.0f);
    }
    Walk(&cow->pos, cow->vel, kCowFleeStep);
  } else if (d < kCowClose || cow->state == kCowStand) {
    cow->state = kCowStand;
  } else if ((speed < kCowFast && d < kCowCurious) || cow->state == kCowApproach) {
    cow->state = kCowApproach;
    *timer = kCowApproachTimer;
    Vu0_Sub(cow->vel, car, cow->pos);
    Walk(&cow->pos, cow->vel, kCowApproachStep);
  } else {
    if (cow->state != kCowWander) {
      cow->state = kCowWander;
      *timer = kCowWanderTimer;
      const int32_t a = QdxRand_Next31() % 101;
      const int32_t b = QdxRand_Next31() % 101;
      cow->vel = Vec4{float(a - 50), 0, float(b - 50), 0};
    }
    Walk(&cow->pos, cow->vel, kCowWanderStep);
  }
}

// The ground under the cow (step 9 of a move).
void Ground(ObjInstance* cow, float* timer, const Vec4& old) {
  CowHit hit{};
  if (cow_grid != nullptr) {
    const Vec4 ray[2] = {{cow->pos.x, -kCowRay, cow->pos.z, 0}, {cow->pos.x, kCowRay, cow->pos.z, 0}};
    RhmQcp_RayCast(cow_grid, ray, HitCallback, &hit);
  }
  bool counted = hit.found;
  // A hidden cow still counts as grounded, so its old position is not put back. With visible at 0,
  // later moves return at once until creation shows it again.
  if (hit.found && cow->state == kCowFlee && hit.attribute == kCowHideGround) {
    cow->visible = 0;
    cow->pos = kCowHide;
  }
  if (hit.found && cow->state == kCowWander && hit.attribute != 0) counted = false;
  // Counted ground overwrites the timer Choose may have just set. A flight that finds no ground
  // therefore counts down from 160 and lapses on the move after it reaches 0, unless a car within
  // 10 renews it.
  if (counted) {
    cow->pos.y = hit.point.y;
    *timer = kCowGroundTimer;
    return;
  }
  cow->pos = old;
  if (cow->state == kCowFlee) {
    Vu0_Sub(cow->vel, myOb_Cow_HomePoint(), cow->pos);
  } else {
    cow->state = kCowNone;
  }
}

}  // namespace

Vec4 myOb_Cow_HomePoint() {
  const ObjPlacement* table = MapObj_Placements(kObjTableCow, kCowCourse, 0);
  if (table == nullptr || MapObj_RowCount(table) < 2) return Vec4{0, 0, 0, 0};
  const float* p = table[1].position;
  return Vec4{p[0], p[1], p[2], p[3]};
}

const RhmQcpGrid* myOb_Cow_Grid() { return cow_grid; }
const float* myOb_Cow_Timers() { return cow_timers; }

void myOb_Cow_Create() {
  if (MapObjLinks.course() == kCowCourse)
    myOb_CreateInstances(&ObjCow, MapObj_Placements(kObjTableCow, kCowCourse, myOb_TwoPlayer() ? 1 : 0));
  if (ObjCow.count <= 0) return;
  if (cow_grid == nullptr) cow_grid = RhmQcp_Load(kCowGridPath);
  // Instance creation clears aux, so the follower flags are written after it, on a restart too.
  for (int32_t i = 0; i < ObjCow.count; ++i) ObjCow.items[i].aux = i < 6 ? kCowFollowers[i] : 0;
  if (cow_timers == nullptr) cow_timers = static_cast<float*>(ee::Calloc(size_t(ObjCow.count), sizeof(float)));
  if (cow_timers == nullptr) return;
  for (int32_t i = 0; i < ObjCow.count; ++i) cow_timers[i] = 0;
}

void myOb_Cow_Update() {
  if (ObjCow.count <= 0 || cow_timers == nullptr) return;
  Mat4 camera;
  Camera_GetMatrix(0, &camera);
  const Vec4 eye = camera.row[3];
  // Kept across passes of the loop: a follower does not set it and so animates by the result of
  // the leader before it. Follow likewise needs the leader already moved.
  int32_t moved = 0;
  for (int32_t i = 0; i < ObjCow.count; ++i) {
    ObjInstance* cow = &ObjCow.items[i];
    if (!myOb_InWindow(*cow)) continue;
    if (cow->aux == 0) {
      int32_t nearest = 0;
      float distance = 0;
      myOb_FindNearestPlayer(cow->pos, &nearest, &distance, Rules_CarCount(MapObjLinks.play_mode()));
      // The search leaves the last car current, so the nearest is selected before its position and
      // speed are read.
      MapObjLinks.set_player(nearest);
      float car[4];
      MapObjLinks.player_car_pos(car);
      const Vec4 at{car[0], car[1], car[2], car[3]};
      moved = myOb_Cow_Move(cow, &cow_timers[i], &at, int32_t(MapObjLinks.player_speed()));
    } else if (i >= 1) {
      myOb_Cow_Follow(cow, &ObjCow.items[i - 1]);
    }
    cow->useModel1 = myOb_IsFar(eye, cow->pos, kCowFar);
    if (cow->useModel1 == 0 && moved != 0) myOb_Animate(cow, 0, 2, 4);
  }
}

void myOb_Cow_Draw() { myOb_DrawSet(ObjCow); }

void myOb_Cow_Release() {
  myOb_ReleaseInstances(&ObjCow);
  if (cow_timers != nullptr) ee::Free(cow_timers);
  cow_timers = nullptr;
  if (cow_grid != nullptr) RhmQcp_Free(cow_grid);
  cow_grid = nullptr;
}

int32_t myOb_Cow_Move(ObjInstance* cow, float* timer, const Vec4* car, int32_t speed) {
  if (cow->visible == 0) return 0;
  const float d = Distance(*car, cow->pos);
  if (d > kCowSight) return 0;
  const Vec4 old = cow->pos;
  if (*timer <= 0) cow->state = kCowNone;
  else *timer -= 1;
  Choose(cow, timer, *car, speed, d);
  Ground(cow, timer, old);
  // Done after Ground, which may have turned a fleeing cow toward the home point.
  myOb_QuatLookAt(&cow->orient, cow->pos, cow->vel, kCowUp);
  return cow->pos.x != old.x || cow->pos.z != old.z ? 1 : 0;
}

void myOb_Cow_Follow(ObjInstance* cow, ObjInstance* leader) {
  // The row formula below needs a unit quaternion. The identity (0, 0, 0, 1) puts the follower at
  // the leader's x + 1; a quarter turn, (0, 0.707, 0, 0.707), puts it at z + 1.
  myOb_NormalizeQuat(&leader->orient);
  const Vec4 q = leader->orient;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  cow->pos = Vec4{leader->pos.x + 1 - 2 * (y * y + z * z), leader->pos.y + 2 * (x * y - w * z),
                  leader->pos.z + 2 * (x * z + w * y), leader->pos.w};
  cow->orient = q;
}
