/*
 * Each frame the yz and ya_mi in the section window go through one shared step, Tumble, driven by
 * a parameter row per type: a car's contact sets the velocity and wakes the prop, walls, ground
 * and air alter that velocity, and the result moves and spins it. The yashi stay in place; a
 * strike leaves its index in yashi_hit, which the ya_mi update reads to release hidden ya_mi above
 * that yashi and then clears. A strike must therefore be recorded before the ya_mi update runs to
 * take effect in the same frame.
 */
#include "racer/race/map_obj_props.h"

#include <cmath>

#include "racer/core/settings.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/race/camera.h"
#include "racer/race/course.h"
#include "racer/race/race_update.h"

ObjSet ObjYz;
ObjSet ObjYashi;
ObjSet ObjYaMi;

namespace {

// How a tumbling prop meets cars, walls and the ground.
struct PropParams {
  // Selects the ya_mi rules: hiding by distance, converting the angles after the step instead of
  // before it, and taking the spin from the push.
  bool yaMi;
  float contactBase;
  float push;
  // Hits farther than this from the prop are ignored; the ground ray spans 200 units of height, so
  // it can report ground well below a prop still in the air.
  float hitRange;
  float height;  // above the ground along the normal; the yz work theirs out from their pose
  Vec4 bounce;
  float rest;
  float airDamping;
  float gravity;
  // Spin becomes (spin + velocity) x this each frame, so at a steady velocity v it settles at v x
  // b / (1 - b): v itself for 0.5, about 1.08 v for 0.52.
  float spinBlend;
};
constexpr PropParams kYzProp = {false, 1.0f, 0.01f, 1.0f, 0.0f, {0.7f, 0.56f, 0.7f, 1}, 0.03f,
                                0.96f, 0.02f, 0.5f};
constexpr PropParams kYaMiProp = {true, 0.5f, 0.005f, 0.5f, 0.4f, {0.92f, 0.46f, 0.92f, 1}, 0.02f,
                                  0.99f, 0.01f, 0.52f};

constexpr int32_t kSeKnock = 15;
constexpr float kMinPush = 0.1f;
constexpr float kYaMiHideRange = 200.0f;
constexpr float kYashiFarRange = 100.0f;
constexpr float kYashiStrikeRange = 3.0f;
constexpr float kYashiSearchStart = 9999.0f;
constexpr float kYashiCrown = 9.614f;
constexpr int32_t kYaMiPerStrike = 4;
constexpr float kYaMiScatter = 0.002f;
constexpr float kGroundRayTop = -100.0f, kGroundRayBottom = 100.0f;

// Index of the struck yashi waiting for the ya_mi update, -1 when there is none.
int32_t yashi_hit = -1;

const ObjPlacement* Table(int32_t type) {
  return MapObj_Placements(type, MapObjLinks.course(), myOb_TwoPlayer() ? 1 : 0);
}

Vec4 CameraPosition(int32_t camera) {
  const Mat4* m = Camera_GetMatrix(camera, nullptr);
  return m != nullptr ? m->row[3] : Vec4{0, 0, 0, 0};
}

// A yz rests higher the more upright it stands: 0.9 x (1.2 - |a.y|) with a the third row of its
// drawing matrix as stored.
float YzHeight(const Vec4& q) {
  // The identity quaternion gives a = (0, 0, 1) and a height of 1.08; a quarter turn about x gives
  // |a.y| = 1 and a height of 0.18.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  Vec4 a{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0};
  Vu0_Normalize(a, a);
  return float(0.9 * (1.2 - std::fabs(double(a.y))));
}

// The first hit of the ray on a grid, when it lies within `range` of `pos`.
bool CastNear(const RhmQcpGrid* grid, const Vec4 ray[2], const Vec4& pos, float range, ObjHit* hit) {
  if (grid == nullptr) return false;
  // The callback sets found but never clears it, and one ObjHit serves several casts, so a stale
  // hit would otherwise count.
  hit->found = 0;
  RhmQcp_RayCast(grid, ray, myOb_Prop_HitCallback, hit);
  return hit->found != 0 && myOb_IsFar(hit->point, pos, range) == 0;
}

// The nearest car pushes the prop away when it comes within the contact distance.
void Contact(ObjInstance& o, const PropParams& p) {
  int32_t car = 0;
  float distance = 0;
  myOb_FindNearestPlayer(o.pos, &car, &distance, Rules_CarCount(MapObjLinks.play_mode()));
  // The player calls below take no car argument, so the nearest car has to be selected before its
  // radius, speed and position are read.
  MapObjLinks.set_player(car);
  if (!(distance < p.contactBase + MapObjLinks.player_car_radius())) return;
  // The minimum holds up to a speed of 10 for a yz (0.01 x 10 = 0.1) and up to 20 for a ya_mi
  // (0.005 x 20).
  float k = p.push * float(MapObjLinks.player_speed());
  if (k < kMinPush) k = kMinPush;
  float at[4];
  MapObjLinks.player_car_pos(at);
  Vec4 u{o.pos.x - at[0], o.pos.y - at[1], o.pos.z - at[2], 0};
  Vu0_Normalize(u, u);
  // A ya_mi sounds only when it was moving toward the car, so one at rest or already leaving is
  // pushed silently; a yz sounds on every frame of contact.
  if (!p.yaMi || Vu0_Dot(o.vel, u) < 0) myOb_PlaySe(kSeKnock, car);
  Vu0_Scale(o.vel, u, k);
  if (p.yaMi) o.spin = o.vel;
  o.state = 1;
}

// The ground under the prop's path in its section, else in the next, else in the previous one
// (a hit there moves the prop into that section).
bool FindGround(ObjInstance& o, const PropParams& p, const CourseGrids* own, ObjHit* hit) {
  // Positive y is down. The ray leans from the present x, z at y = -100 to the next frame's at y =
  // 100, so near y = 0 it probes about half a step ahead.
  const Vec4 ray[2] = {{o.pos.x, kGroundRayTop, o.pos.z, 0},
                       {o.pos.x + o.vel.x, kGroundRayBottom, o.pos.z + o.vel.z, 0}};
  const int32_t count = Race_GetSectionCount();
  int32_t next = o.section + 1, prev = o.section - 1;
  if (next >= count) next = 0;
  if (prev < 0) prev = count - 1;
  const int32_t sections[3] = {o.section, next, prev};
  for (int32_t i = 0; i < 3; ++i) {
    const CourseGrids* g = i == 0 ? own : Race_GetSectionGrid(sections[i]);
    if (g == nullptr || g->gridAt == nullptr) continue;
    hit->found = 0;
    RhmQcp_RayCast(g->gridAt, ray, myOb_Prop_HitCallback, hit);
    if (hit->found == 0) continue;
    // The first section with a hit decides: if that ground is too far away the prop counts as
    // airborne and the remaining sections are not tried.
    if (myOb_IsFar(hit->point, o.pos, p.hitRange) != 0) return false;
    o.section = sections[i];
    return true;
  }
  return false;
}

void Tumble(ObjInstance& o, const PropParams& p) {
  if (p.yaMi) {
    if (o.visible == 0) return;
    if (myOb_IsFar(o.pos, CameraPosition(0), kYaMiHideRange) != 0) {
      // Hiding also returns the ya_mi to the pool that ReleaseYaMi draws from.
      o.visible = 0;
      return;
    }
  } else {
    // This comes before the rest test so that a standing yz gets its orientation too, and before
    // YzHeight reads it below.
    myOb_EulerToQuat(&o);
  }
  Contact(o, p);
  if (o.state == 0) return;
  const CourseGrids* r = Race_GetSectionGrid(o.section);
  ObjHit hit{};
  if (r != nullptr) {
    const Vec4 ray[2] = {o.pos, {o.pos.x + o.vel.x, o.pos.y + o.vel.y, o.pos.z + o.vel.z, o.pos.w + o.vel.w}};
    if (CastNear(r->gridKb, ray, o.pos, p.hitRange, &hit)) myOb_Reflect(&o.vel, o.vel, hit.normal);
  }
  if (r != nullptr && r->gridAt != nullptr) {
    // Ground is sought only while the prop falls; one rising after a bounce takes the air branch,
    // so it is not caught again by the ground it just left.
    if (o.vel.y > 0 && FindGround(o, p, r, &hit)) {
      const float height = p.yaMi ? p.height : YzHeight(o.orient);
      o.pos.y = hit.point.y - height * hit.normal.y;
      // Damping comes before the reflection and works on the world axes: a yz falling at 0.2 onto
      // flat ground leaves it at 0.2 x 0.56 = 0.112 upward.
      o.vel = Vec4{o.vel.x * p.bounce.x, o.vel.y * p.bounce.y, o.vel.z * p.bounce.z, o.vel.w};
      myOb_Reflect(&o.vel, o.vel, hit.normal);
      if (Vu0_Length(o.vel) < p.rest) {
        o.vel.x = o.vel.y = o.vel.z = 0;
        o.state = 0;
      }
    } else {
      // The falling speed levels off at gravity / (1 - airDamping): 0.02 / 0.04 = 0.5 for the yz,
      // 0.01 / 0.01 = 1.0 for the ya_mi.
      o.vel = Vec4{o.vel.x * p.airDamping, o.vel.y * p.airDamping + p.gravity, o.vel.z * p.airDamping,
                   o.vel.w};
    }
  }
  Vu0_Add(o.pos, o.pos, o.vel);
  Vu0_Add(o.spin, o.spin, o.vel);
  Vu0_Scale(o.spin, o.spin, p.spinBlend);
  Vu0_Add(o.angles, o.angles, o.spin);
  if (p.yaMi) myOb_EulerToQuat(&o);
}

// Up to four hidden ya_mi dropped from the struck yashi's crown with a small random scatter.
void ReleaseYaMi(int32_t struck) {
  int32_t released = 0;
  for (int32_t i = 0; i < ObjYaMi.count && released < kYaMiPerStrike; ++i) {
    ObjInstance& o = ObjYaMi.items[i];
    if (o.visible != 0) continue;
    const int32_t r1 = QdxRand_Next31() % 101;
    const int32_t r2 = QdxRand_Next31() % 101;
    // With r1 = 100 and r2 = 50, v is (0.1, 0, 0); its unit direction starts the ya_mi 1.0 to the
    // side of the drop point, already drifting outward.
    const Vec4 v{kYaMiScatter * float(r1 - 50), 0, kYaMiScatter * float(r2 - 50), 0};
    Vec4 p, dir;
    myOb_Yashi_GetHitPos(&p, struck);
    Vu0_Normalize(dir, v);
    Vu0_Add(p, p, dir);
    o.orient = Vec4{0, 0, 0, 1};
    o.pos = Vec4{p.x, p.y, p.z, 1.0f};
    o.vel = Vec4{v.x, 0, v.z, 1.0f};
    // Tumble looks up its grids by section, so the section from the last flight or the placement
    // must not be kept.
    o.section = ObjWindow.current[0];
    o.visible = 1;
    o.state = 1;
    ++released;
  }
}

}  // namespace

// ---- yz -------------------------------------------------------------------------------------

void myOb_Yz_Create() { myOb_CreateInstances(&ObjYz, Table(kObjTableYz)); }

void myOb_Yz_Update() {
  for (int32_t i = 0; i < ObjYz.count; ++i)
    if (myOb_InWindow(ObjYz.items[i])) Tumble(ObjYz.items[i], kYzProp);
}

void myOb_Yz_Draw() { myOb_DrawSet(ObjYz); }
void myOb_Yz_Release() { myOb_ReleaseInstances(&ObjYz); }

// ---- yashi ----------------------------------------------------------------------------------

void myOb_Yashi_Create() {
  if (!myOb_TwoPlayer()) myOb_CreateInstances(&ObjYashi, Table(kObjTableYashi));
  if (ObjYashi.count > 0) yashi_hit = -1;
}

void myOb_Yashi_Update() {
  if (ObjYashi.count == 0) return;
  const bool two = myOb_TwoPlayer();
  const Vec4 eye0 = CameraPosition(0);
  const Vec4 eye1 = two ? CameraPosition(1) : Vec4{0, 0, 0, 0};
  for (int32_t i = 0; i < ObjYashi.count; ++i) {
    ObjInstance& o = ObjYashi.items[i];
    if (!myOb_InWindow(o)) continue;
    myOb_EulerToQuat(&o);
    o.useModel1 = myOb_IsFar(eye0, o.pos, kYashiFarRange);
    if (two && o.useModel1 == 0) o.useModel1 = myOb_IsFar(eye1, o.pos, kYashiFarRange);
    if (o.useModel1 == 0) myOb_Animate(&o, 0, 7, 3);
  }
}

void myOb_Yashi_Draw() { myOb_DrawSet(ObjYashi); }
void myOb_Yashi_Release() { myOb_ReleaseInstances(&ObjYashi); }

void myOb_Yashi_CheckHit() {
  if (ObjYashi.count == 0 || yashi_hit != -1) return;
  MapObjLinks.set_player(MapObjLinks.first_player());
  float at[4];
  MapObjLinks.player_car_pos(at);
  const Vec4 car{at[0], at[1], at[2], at[3]};
  int32_t nearest = -1;
  float best = kYashiSearchStart;
  for (int32_t i = 0; i < ObjYashi.count; ++i) {
    const ObjInstance& o = ObjYashi.items[i];
    // A struck yashi keeps state 1 and is passed over from then on, so it drops its ya_mi once.
    if (o.state != 0 || !myOb_InWindow(o)) continue;
    const float d = Vu0_Length(Vec4{o.pos.x - car.x, o.pos.y - car.y, o.pos.z - car.z, 0});
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest < 0 || !(best < kYashiStrikeRange)) return;
  ObjYashi.items[nearest].state = 1;
  yashi_hit = nearest;
}

int32_t myOb_Yashi_GetHit() { return ObjYashi.count > 0 ? yashi_hit : 0; }

void myOb_Yashi_GetHitPos(Vec4* out, int32_t index) {
  *out = Vec4{0, -kYashiCrown, 0, 0};
  if (ObjYashi.count > 0) Vu0_Add(*out, *out, ObjYashi.items[index].pos);
}

void myOb_Yashi_ClearHit() {
  if (ObjYashi.count > 0) yashi_hit = -1;
}

// ---- ya_mi ----------------------------------------------------------------------------------

void myOb_YaMi_Create() {
  if (!myOb_TwoPlayer()) myOb_CreateInstances(&ObjYaMi, Table(kObjTableYaMi));
}

void myOb_YaMi_Update() {
  const int32_t struck = myOb_Yashi_GetHit();
  if (ObjYaMi.count == 0) return;
  if (struck != -1) ReleaseYaMi(struck);
  for (int32_t i = 0; i < ObjYaMi.count; ++i)
    if (myOb_InWindow(ObjYaMi.items[i])) Tumble(ObjYaMi.items[i], kYaMiProp);
  // The clear also runs when no hidden ya_mi was left to release, so a strike is not carried into
  // later frames.
  myOb_Yashi_ClearHit();
}

void myOb_YaMi_Draw() { myOb_DrawSet(ObjYaMi); }
void myOb_YaMi_Release() { myOb_ReleaseInstances(&ObjYaMi); }

int32_t myOb_Prop_HitCallback(const RhmQcpTri* tri, const Vec4*, const float*, const Vec4* ray,
                              void* context, float t, float, float) {
  ObjHit* hit = static_cast<ObjHit*>(context);
  Vec4 d;
  Vu0_Sub(d, ray[1], ray[0]);
  Vu0_Normalize(d, d);
  // t is used as a distance along the unit direction, not as a fraction of the ray: straight down
  // from y = -100, t = 98 gives y = -2.
  hit->point = Vec4{ray[0].x + d.x * t, ray[0].y + d.y * t, ray[0].z + d.z * t, ray[0].w};
  myOb_TriangleNormal(&hit->normal, tri->p0, tri->p1, tri->p2);
  hit->found = 1;
  return 1;
}
