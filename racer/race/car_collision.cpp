/*
 * Works out contact between cars and supplies the box tests that probes use against course
 * objects. Car_FindNeighbours only fills in traffic fields and sounds, while Collide_Cars moves
 * cars and changes their state. A pair goes through a cheap length test, then circles along both
 * bodies, then, when those find nothing, corner rays against the other car's shrunk box; a hard
 * enough contact between racing cars ends in Strike. The box sweeps and the object handlers share
 * Collide_RayBox, which leaves it to the callback to judge a hit and move the car.
 */
#include "racer/race/car_collision.h"

#include <cmath>
#include <utility>

#include "racer/core/settings.h"
#include "racer/race/car_sound.h"
#include "racer/race/car_vec.h"

// CollideObjects reads the objects through this table; of its functions only the knock one is
// tested for null before the call.
CarCollisionLinkTable CarCollisionLinks;

// The order must match the mask bits of Car_ObjectMask: mask 1 runs the first handler, mask 6 the
// second and third.
const CollideObjectTable CollideObjectHandlers = {
    {Collide_SyaObjects, Collide_YsObjects, Collide_GateObjects}};

namespace {

using namespace carvec;

constexpr float kBestStart = 9999999.0f;
constexpr float kAheadCosine = 0.4f;
constexpr float kBehindCosine = -0.9f;
constexpr float kSweepReach = 2.0f;
constexpr float kSweepHitFrom = -2.7f;
constexpr float kImpactShare = 0.1f;
// Negative y is up, so heights above a car's origin are negative too.
const Vec4 kUp{0, -1, 0, 0};

bool InSections(int32_t section, int32_t s, int32_t n) {
  // Neighbours wrap round the lap: with n = 10, section 0 accepts 9, 0 and 1. Adding n before
  // subtracting 1 keeps the remainder from going negative.
  return section == s || section == (s + 1) % n || section == (s + n - 1) % n;
}

// ---- Neighbours -----------------------------------------------------------------------------

void FindFor(CarRecord* cars, int32_t count, int32_t n, int32_t i, bool passBy) {
  CarRecord* car = &cars[i];
  car->aheadLateral = car->nearAverage = car->behindLateral = car->behindCosine = 0;
  // A distance of -1 means that no such car was found.
  car->aheadDistance = car->behindDistance = -1.0f;
  if (n <= 0) return;
  const Vec4 t = car->travel;
  // Distances are measured from the rear end of the body. travel points against the driving
  // direction and d below runs from the other car to this point, so a positive cosine means that
  // the other car is ahead.
  const Vec4 reference = Add(Car_Position(car), Scale(t, -car->bodyBox[1].z));
  const Vec4 side = Unit(Cross(t, kUp));
  float best = kBestStart, sum = 0;
  int32_t near = 0;
  bool ahead = false;
  for (int32_t j = 0; j < count; ++j) {
    if (j == i || !InSections(cars[j].section, car->section, n)) continue;
    const Vec4 d = Sub(reference, Car_Position(&cars[j]));
    const float d2 = Vu0_Dot(d, d);
    // Once seven cars are counted the rest are passed over, so the seven are the first in array
    // order, not the nearest.
    if (!(d2 < kCarNearRange2) || near >= kCarNearMax) continue;
    const Vec4 u = Unit(d);
    const float cs = Vu0_Dot(u, t);
    ++near;
    sum += cs;
    const float lateral = Vu0_Dot(u, side);
    // Both branches share best, so a car is recorded only when it is nearer than the last one
    // recorded on either side.
    if (cs > kAheadCosine && d2 < best) {
      car->aheadDistance = std::sqrt(d2);
      car->aheadLateral = lateral;
      best = d2;
      ahead = true;
    } else if (cars[j].kind == kCarPlayer && cs < kBehindCosine && d2 < best) {
      car->behindCosine = cs;
      car->behindDistance = std::sqrt(d2);
      car->behindLateral = lateral;
      best = d2;
    }
    if (passBy && car->kind == kCarPlayer) Car_PassBySound(car, j, lateral, d2);
  }
  // The sum takes in near cars on all sides, but the average is stored only if one was ahead;
  // otherwise it stays 0.
  if (ahead && near > 0) car->nearAverage = sum / float(near);
}

// ---- Box sweep ------------------------------------------------------------------------------

struct Sweep {
  CarRecord* car;  // the car that moves out
  bool hit;
};

int32_t OnSweep(const RhmQcpTri* tri, const Vec4*, const float*, const Vec4* ray, void* user, float t,
                float, float) {
  // A negative t means that the ray's start, a corner of the car, is already past the surface.
  // Other hits return 0 so that the remaining triangles are still tried.
  if (!(t > kSweepHitFrom && t < 0.0f)) return 0;
  auto* sweep = static_cast<Sweep*>(user);
  const Vec4 n = TriangleNormal(tri->p0, tri->p1, tri->p2);
  const Vec4 step = Scale(RayDirection(ray), t);
  Vec4& position = Car_Position(sweep->car);
  // Only the part of the step along the normal is used, and the normal's sign cancels out. With t
  // = -2 and a ray at 60 degrees to the normal, the car moves 1 unit.
  position = Add(position, Scale(n, Vu0_Dot(n, step)));
  sweep->hit = true;
  return 1;
}

// ---- Pair response --------------------------------------------------------------------------

// The spin and the push that a collision gives `car`, struck by `other`; `faster` 1 when `car`
// was the faster, 2 when `other` was, 0 when they ran at the same speed.
void Strike(CarRecord* car, const CarRecord* other, int32_t faster) {
  // The other car's place comes from its previousMatrix, which the push in Collide_CarPair leaves
  // alone.
  const Vec4 n = Unit(Sub(Car_Position(car), other->previousMatrix.row[3]));
  const Vec4 side = Unit(Cross(car->travel, kUp));
  const float s = Vu0_Dot(n, side);
  car->spinDirection = s < 0 ? 1.0f : s > 0 ? -1.0f : 0.0f;
  if (faster == 1) {
    const Vec4 v = Unit(Scale(Add(car->travel, other->travel), -1.0f));
    const Vec4 u = Unit(Scale(other->travel, -1.0f));
    // Mirrors v about u. If the two travel directions are 20 degrees apart, v lies 10 degrees from
    // u and the result 10 degrees beyond u on the far side.
    car->impactDirection = Unit(Sub(Scale(u, 2.0f * Vu0_Dot(u, v)), v));
    car->impact = kImpactShare * car->speed;
  } else if (faster == 2) {
    // Negated below, this is the car's own displacement plus the other car's driving direction. At
    // equal speeds neither branch runs, and impactDirection and impact keep their earlier values.
    const Vec4 back = Add(Sub(car->previousMatrix.row[3], Car_Position(car)), other->travel);
    car->impactDirection = Unit(Scale(back, -1.0f));
    car->impact = car->speed + other->speed;
  }
  car->controlState = kCarSpinning;
}

// The quaternion's placement matrix rows (as the course objects are drawn).
void QuatRows(Mat4& out, Vec4 q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length > 0) {
    q = Vec4{q.x / length, q.y / length, q.z / length, q.w / length};
  } else {
    // A zero quaternion makes the rows below the identity, so the object is placed without
    // rotation.
    q = Vec4{0, 0, 0, 0};
  }
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out.row[0] = Vec4{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0};
  out.row[1] = Vec4{2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0};
  out.row[2] = Vec4{2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0};
}

using CountFn = void (*)(int32_t*);
using InstanceFn = void (*)(int32_t, ModelInstance**, Vec4**, Vec4**, int32_t**);

// Every object of a type in the section against the ray; `knock` (may be null) hears of each
// object hit while the probe starts within reach of it.
int32_t CollideObjects(CountFn countOf, InstanceFn instanceOf, void (*knock)(int32_t), int32_t section,
                       const Vec4* ray, RhmQcpRayFn callback, void* context) {
  int32_t count = 0;
  countOf(&count);
  int32_t hits = 0;
  for (int32_t i = 0; i < count; ++i) {
    ModelInstance* model = nullptr;
    Vec4* orient = nullptr;
    Vec4* pos = nullptr;
    int32_t* where = nullptr;
    instanceOf(i, &model, &orient, &pos, &where);
    if (model == nullptr || orient == nullptr || pos == nullptr || where == nullptr) continue;
    // The box comes from part 0, so a model without parts or primitives cannot be tested.
    if (*where != section || model->partCount == 0 || model->parts[0].primitives == nullptr) continue;
    Vec4 corners[8];
    const RhmVec4* bounds = model->parts[0].primitives->bounds;
    for (int32_t k = 0; k < 8; ++k) corners[k] = Vec4{bounds[k].x, bounds[k].y, bounds[k].z, 1};
    Mat4 m;
    Collide_ObjectMatrix(m, *orient, *pos);
    const int32_t n = Collide_RayBox(corners, m, ray, callback, context);
    hits += n;
    // n counts every triangle the ray met, even those the callback turned down, so an object can
    // be knocked without the car being pushed. A callback that stops the cast ends only this
    // object's box; later objects are still tested.
    if (n > 0 && knock != nullptr && Vu0_Length(Sub(ray[0], *pos)) < kCollideYsKnockRange) knock(i);
  }
  return hits;
}

}  // namespace

void Car_FindNeighbours(CarRecord* cars, int32_t count, int32_t sectionCount) {
  if (cars == nullptr) return;
  const bool passBy = Settings_GetPlayMode() != kPlayTwoPlayer;
  for (int32_t i = 0; i < count; ++i) FindFor(cars, count, sectionCount, i, passBy);
}

void Collide_Cars(CarRecord* cars, int32_t count, int32_t sectionCount) {
  if (cars == nullptr || sectionCount <= 0) return;
  int32_t p = -1;
  for (int32_t i = 0; i < count && p < 0; ++i) {
    if (cars[i].kind == kCarPlayer) p = i;
  }
  if (p < 0) return;
  for (int32_t j = 0; j < count; ++j) {
    if (j == p || !InSections(cars[j].section, cars[p].section, sectionCount)) continue;
    // The player's push from one pair stays in place when the next car is tested.
    Collide_CarPair(&cars[p], &cars[j]);
  }
}

void Collide_CarPair(CarRecord* a, CarRecord* b) {
  // Centre test along the cars' lengths.
  const float ra = (a->bodyBox[0].z - a->bodyBox[1].z) / 2;
  const float rb = (b->bodyBox[0].z - b->bodyBox[1].z) / 2;
  const Vec4 ca = Add(Car_Position(a), Vec4{0, 0, ra, 0});
  const Vec4 cb = Add(Car_Position(b), Vec4{0, 0, rb, 0});
  const Vec4 dc = Sub(ca, cb);
  if (Vu0_Dot(dc, dc) > (ra + rb) * (ra + rb)) return;

  // Circles of each car's half width at three points along it.
  const float wa = a->bodyBox[1].x, wb = b->bodyBox[1].x;
  // The end circles are set in by the half width so that they finish level with the body's ends: z
  // from 2 to -2 and half width 1 give centres at -1, 0 and 1.
  const float za[3] = {-a->bodyBox[0].z + wa, -(a->bodyBox[0].z + a->bodyBox[1].z) / 2, -a->bodyBox[1].z - wa};
  const float zb[3] = {-b->bodyBox[0].z + wb, -(b->bodyBox[0].z + b->bodyBox[1].z) / 2, -b->bodyBox[1].z - wb};
  // Positions and matrices are copied first, so every circle pair is tested in the starting pose.
  // Each push starts from the copies as well: pushes do not add up, and the last overlapping pair
  // decides.
  const Vec4 pa0 = Car_Position(a), pb0 = Car_Position(b);
  const Mat4 ma = a->matrix, mb = b->matrix;
  bool hit = false;
  for (float z1 : za) {
    const Vec4 pa = Place(ma, 0, 0, z1);
    for (float z2 : zb) {
      const Vec4 d = Sub(Place(mb, 0, 0, z2), pa);
      const float length = Vu0_Length(d);
      if (!(length < wa + wb)) continue;
      const Vec4 n = Unit(d);
      const float overlap = wa + wb - length;
      // The overlap is shared by half width, the wider car moving further: widths 1 and 1.5 at
      // distance 2 overlap by 0.5, so a moves 0.2 and b 0.3. d runs from a to b, hence the
      // opposite signs.
      Car_Position(a) = Sub(pa0, Scale(n, overlap * wa / (wa + wb)));
      Car_Position(b) = Add(pb0, Scale(n, overlap * wb / (wa + wb)));
      hit = true;
    }
  }
  if (!hit) {
    // Both sweeps are run before the results are combined, because each one may move its second
    // car.
    const int32_t ab = Collide_BoxSweep(a, b);
    const int32_t ba = Collide_BoxSweep(b, a);
    hit = ab != 0 || ba != 0;
  }
  if (!hit) return;
  if (a->controlState == kCarRecovering) a->recovering = 0;
  if (b->controlState == kCarRecovering) b->recovering = 0;
  // The cars stay pushed apart here, but only two racing cars can go on to a spin.
  if (a->controlState != kCarRacing || b->controlState != kCarRacing) return;

  const float dv = std::fabs(a->speed - b->speed);
  const int32_t faster = a->speed > b->speed ? 1 : a->speed < b->speed ? 2 : 0;
  // Both conditions are needed for a light touch. Speeds 1.0 and 1.1 with headings 10 degrees
  // apart only push; 1.0 and 1.3 spin both cars.
  if (dv < kCarLightTouchSpeed && Vu0_Dot(a->matrix.row[2], b->matrix.row[2]) >= kCarLightTouchHeading) return;
  a->contactHistory = uint8_t(a->contactHistory | 1);
  Strike(a, b, faster);
  // Strike writes none of the fields it reads from the other car, so this call still sees a's
  // speed and travel from before the hit. The faster code is swapped to b's side.
  if (b->controlState == kCarRacing) Strike(b, a, faster == 1 ? 2 : faster == 2 ? 1 : 0);
}

int32_t Collide_BoxSweep(CarRecord* a, CarRecord* b) {
  Vec4 points[8], box[8];
  BodyCorners(a, points);
  Collide_BoxCorners(box, points, kCollideBoxShrink);
  const Mat4 mb = b->matrix;
  const float reach = kSweepReach + b->speed;
  for (int32_t k = 0; k < 4; ++k) {
    // Bit 1 of k picks the end and bit 0 the side: k = 3 is the bodyBox[1] end at positive x.
    const Vec4& end = b->bodyBox[(k >> 1) & 1];
    const float x = (k & 1) ? end.x : -end.x;
    const float z = -end.z;
    const Vec4 start = Place(mb, x, -b->bodyBox[0].y / 2, z);
    // The ray leaves the corner diagonally, away from the body. At speed 1 the reach is 3, about
    // 2.12 along each of x and z.
    const Vec4 d = Scale(Unit(Vec4{x < 0 ? -1.0f : 1.0f, 0, z < 0 ? -1.0f : 1.0f, 0}), reach);
    const Vec4 ray[2] = {start, Add(start, Turn(mb, d.x, d.y, d.z))};
    Sweep sweep{b, false};
    Collide_RayBox(box, a->matrix, ray, OnSweep, &sweep);
    if (sweep.hit) {
      Car_Position(b).w = 1;
      return 1;
    }
  }
  return 0;
}

void Collide_BoxCorners(Vec4 out[8], const Vec4 in[8], float scale) {
  Vec4 lo = in[0], hi = in[0];
  for (int32_t i = 1; i < 8; ++i) {
    lo = Vec4{std::fmin(lo.x, in[i].x), std::fmin(lo.y, in[i].y), std::fmin(lo.z, in[i].z), 1};
    hi = Vec4{std::fmax(hi.x, in[i].x), std::fmax(hi.y, in[i].y), std::fmax(hi.z, in[i].z), 1};
  }
  for (int32_t i = 0; i < 8; ++i) {
    // Scaling is about the origin of the points' frame, not the box's centre: z from -2 to 4 at
    // 0.7 becomes -1.4 to 2.8.
    out[i] = Vec4{scale * ((i & 1) ? hi.x : lo.x), scale * ((i & 4) ? hi.y : lo.y),
                  scale * ((i & 2) ? hi.z : lo.z), 1};
  }
}

int32_t Collide_RayBox(const Vec4 corners[8], const Mat4& matrix, const Vec4* ray, RhmQcpRayFn callback,
                       void* context) {
  if (corners == nullptr || ray == nullptr || callback == nullptr) return 0;
  // The six faces as corner cycles; each is cut into two triangles turned to face inward.
  static constexpr int32_t kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  Vec4 placed[8];
  Vec4 centre{0, 0, 0, 0};
  for (int32_t i = 0; i < 8; ++i) {
    Vu0_ApplyMatrix(placed[i], matrix, Vec4{corners[i].x, corners[i].y, corners[i].z, 1});
    centre = Add(centre, Scale(placed[i], 0.125f));
  }
  int32_t hits = 0;
  for (const auto& face : kFaces) {
    for (int32_t half = 0; half < 2; ++half) {
      RhmQcpTri tri{};
      tri.p0 = placed[face[0]];
      // The first half takes cycle entries 0, 1, 2 and the second 0, 2, 3, so face {0, 2, 6, 4} is
      // cut into 0, 2, 6 and 0, 6, 4.
      tri.p1 = placed[face[1 + half]];
      tri.p2 = placed[face[2 + half]];
      Vec4 n = Cross(Sub(tri.p1, tri.p0), Sub(tri.p2, tri.p0));
      // A normal pointing away from the centre means the winding is outward; swapping two corners
      // turns it, so the face table needs no consistent winding.
      if (Vu0_Dot(n, Sub(centre, tri.p0)) < 0) {
        std::swap(tri.p1, tri.p2);
        n = Scale(n, -1.0f);
      }
      tri.normal = Unit(n);
      float t, u, v;
      if (RhmQcp_RayTri(ray, &tri.p0, &t, &u, &v) == 0) continue;
      // Counted before the callback decides, so the total includes hits that it rejects.
      ++hits;
      const float pair[2] = {0, 0};
      if (callback(&tri, &tri.normal, pair, ray, context, t, u, v) != 0) return hits;
    }
  }
  return hits;
}

void Collide_ObjectMatrix(Mat4& out, const Vec4& orient, const Vec4& pos) {
  QuatRows(out, orient);
  // QuatRows fills only the first three rows, so the position row has to be set here.
  out.row[3] = Vec4{pos.x, pos.y, pos.z, 1};
}

int32_t Collide_SyaObjects(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context) {
  return CollideObjects(CarCollisionLinks.sya_get_count, CarCollisionLinks.sya_get_instance, nullptr, section,
                        ray, callback, context);
}

int32_t Collide_YsObjects(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context) {
  return CollideObjects(CarCollisionLinks.ys_get_count, CarCollisionLinks.ys_get_instance,
                        CarCollisionLinks.ys_knock_down, section, ray, callback, context);
}

int32_t Collide_GateObjects(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context) {
  return CollideObjects(CarCollisionLinks.gate_get_count, CarCollisionLinks.gate_get_instance, nullptr, section,
                        ray, callback, context);
}
