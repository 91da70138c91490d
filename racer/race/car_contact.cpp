#include "racer/race/car_contact.h"

#include <cmath>

#include "racer/race/car_collision.h"
#include "racer/race/car_vec.h"

CarContactLinkTable CarContactLinks;

namespace {

using namespace carvec;

constexpr float kTrackDepth = 1000.0f;    // the section ray's length, straight down
constexpr float kLandingSteps = 50.0f;    // ground-pull steps of a jump's landing rays
constexpr float kLandingProbe = 2.0f;     // corner rays of the landing, straight down
constexpr float kFlightProbe = 1.5f;      // corner probes in a jump
constexpr float kLaunchRise = -0.85f;     // y of a jump's launch direction
constexpr float kWallLaunchMin = 0.2f;    // launch direction x and z kept out of (-0.2, 0.2)
constexpr float kFlightLaunchMin = 0.3f;  // the same in a jump's bounce
constexpr float kFlightSpinScale = 0.35f;
constexpr float kFlightSpinMax = 0.3f;
constexpr float kFlightSpinMin = 0.2f;

// Zone digits of a0.
constexpr int32_t kZoneCue = 1, kZoneLight = 2, kZoneDark = 4;

// One probe's context (one per wheel and body corner, rebuilt every call).
struct Probe {
  Vec4 hitPoint;
  Vec4 hitNormal;
  const CourseRecord* course;
  CarRecord* car;
  int32_t wheel;
  int32_t groundKind;
  int32_t objectContact;
  uint8_t contact;
  float wallFacing;
  float launchMin;  // how far the bounce direction's x and z are kept from 0
  bool hit;
};

Probe NewProbe(const CourseRecord* course, CarRecord* car, int32_t wheel) {
  Probe p{};
  p.course = course;
  p.car = car;
  p.wheel = wheel;
  p.groundKind = -1;
  p.objectContact = -1;
  p.launchMin = kWallLaunchMin;
  return p;
}

Vec4 TriNormal(const RhmQcpTri* tri) { return TriangleNormal(tri->p0, tri->p1, tri->p2); }

// v kept out of (-limit, limit): to -limit or limit by its sign, 0 going to `zeroTo`.
float KeepOut(float v, float limit, float zeroTo) {
  if (v <= -limit || v >= limit) return v;
  if (v == 0.0f) return zeroTo;
  return v < 0.0f ? -limit : limit;
}

bool IsPlayer(const CarRecord* car) { return car->kind == kCarPlayer; }

// ---- Walls and objects ----------------------------------------------------------------------

// A wall or object hit: the probe started past the surface, so the car goes back out along the
// surface's normal; the corner records the contact and how squarely it met the wall. A player
// car's hit sets up the direction a jump would leave in; every car's its flight spin.
int32_t OnWall(const RhmQcpTri* tri, const Vec4*, const float*, const Vec4* ray, void* user, float t,
               float, float) {
  if (!(t > kCarWallReach && t < 0.0f)) return 0;
  auto* probe = static_cast<Probe*>(user);
  CarRecord* car = probe->car;
  const Vec4 n = TriNormal(tri);
  const Vec4 step = Scale(RayDirection(ray), t);
  Vec4& position = Car_Position(car);
  position = Add(position, Scale(n, Vu0_Dot(n, step)));
  probe->objectContact = 0;
  probe->wallFacing = -Vu0_Dot(n, car->travel);
  probe->hitNormal = n;
  probe->hit = true;
  const float tn = Vu0_Dot(car->travel, n);
  if (IsPlayer(car)) {
    const Vec4 u = Unit(Add(car->matrix.row[1], car->travel));
    Vec4 r = Sub(Scale(n, 2.0f * Vu0_Dot(n, u)), u);
    r.x = KeepOut(r.x, probe->launchMin, probe->launchMin);
    r.z = KeepOut(r.z, probe->launchMin, probe->launchMin);
    r.y = kLaunchRise;
    car->launchDirection = Unit(r);
  }
  const float spin = std::fmax(-kFlightSpinMax, std::fmin(kFlightSpinMax, kFlightSpinScale * tn));
  car->flightSpin = KeepOut(spin, kFlightSpinMin, -kFlightSpinMin);
  return 1;
}

// The ray against the selected object handlers, then the wall grids of the sections, until one
// of them takes a hit.
bool ProbeWalls(const Vec4* ray, Probe* probe, const int32_t* sections, int32_t count) {
  const int32_t mask = Car_ObjectMask(probe->course->course);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t s = sections[k];
    for (int32_t h = 0; h < 3; ++h) {
      if ((mask & (1 << h)) == 0) continue;
      CollideObjectHandlers.handlers[h](s, ray, OnWall, probe);
      if (probe->hit) return true;
    }
    RhmQcp_RayCast(probe->course->grids[s].gridKb, ray, OnWall, probe);
    if (probe->hit) return true;
  }
  return false;
}

// ---- Ground ---------------------------------------------------------------------------------

// A wheel ray meeting the ground at most 3.6 above the footprint or 0.05 below it.
int32_t OnGround(const RhmQcpTri*, const Vec4*, const float* pair, const Vec4* ray, void* user, float t,
                 float, float) {
  if (!(t >= kCarGroundAbove && t <= kCarGroundBelow)) return 0;
  auto* probe = static_cast<Probe*>(user);
  probe->contact = 1;
  probe->hitPoint = Add(ray[0], Scale(RayDirection(ray), t));
  probe->groundKind = int32_t(pair[1]) % 10;
  probe->hit = true;
  return 1;
}

// A landing ray: any hit along the ray (or a little above its start) gives the point.
int32_t OnLanding(const RhmQcpTri*, const Vec4*, const float*, const Vec4* ray, void* user, float t,
                  float, float) {
  auto* probe = static_cast<Probe*>(user);
  if (!(t >= kCarGroundAbove && t <= Vu0_Length(Sub(ray[1], ray[0])))) return 0;
  probe->hitPoint = Add(ray[0], Scale(RayDirection(ray), t));
  probe->hit = true;
  return 1;
}

// A body corner that went into the ground in a jump: the car goes back up along the normal.
int32_t OnLandingCorner(const RhmQcpTri* tri, const Vec4*, const float*, const Vec4* ray, void* user,
                        float t, float, float) {
  if (!(t > kCarWallReach && t < 0.0f)) return 0;
  auto* probe = static_cast<Probe*>(user);
  const Vec4 n = TriNormal(tri);
  Vec4& position = Car_Position(probe->car);
  position = Add(position, Scale(n, Vu0_Dot(n, Scale(RayDirection(ray), t))));
  probe->hit = true;
  return 1;
}

bool CastGround(const CourseRecord* course, const Vec4* ray, RhmQcpRayFn fn, Probe* probe,
                const int32_t* sections, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    RhmQcp_RayCast(course->grids[sections[k]].gridAt, ray, fn, probe);
    if (probe->hit) return true;
  }
  return false;
}

// The rows and the centre of four footprints (0 and 1 the steered wheels, 0 and 2 on the side
// of the right row): right from the left pair to the right pair, heading from the steered axle
// to the driven one (the nose points along the negative heading row), down = heading x right.
void PoseOf(const Vec4 points[kCarWheels], Vec4& right, Vec4& down, Vec4& heading, Vec4& centre) {
  right = Unit(Sub(Scale(Add(points[0], points[2]), 0.5f), Scale(Add(points[1], points[3]), 0.5f)));
  heading = Unit(Sub(Scale(Add(points[2], points[3]), 0.5f), Scale(Add(points[0], points[1]), 0.5f)));
  down = Unit(Cross(heading, right));
  centre = Scale(Add(Add(points[0], points[1]), Add(points[2], points[3])), 0.25f);
}

float MeanContactZ(const CarRecord* car) {
  float z = 0;
  for (const Vec4& c : car->wheelContacts) z += c.z;
  return z / float(kCarWheels);
}

// ---- Body corners ---------------------------------------------------------------------------

// A corner's outward diagonal in the car's frame: away from the body sideways and along the
// length, upward from the roof, level from the floor.
Vec4 CornerDiagonal(const Vec4& corner, int32_t i) {
  const float sx = corner.x < 0 ? -1.0f : 1.0f;
  const float sz = corner.z < 0 ? -1.0f : 1.0f;
  return Unit(Vec4{sx, (i & 4) ? 0.0f : -1.0f, sz, 0});
}

Vec4 ToWorld(const Mat4& m, const Vec4& local) { return Place(m, local.x, local.y, local.z); }

void FlightProbes(CarRecord* car, Probe probes[kCarWheels],
                  const int32_t* sections, int32_t count) {
  car->launchPending = 0;
  Vec4 corners[8];
  BodyCorners(car, corners);
  for (int32_t k = 0; k < 8; ++k) {
    const Mat4 m = car->matrix;
    const Vec4 start = ToWorld(m, corners[k]);
    const Vec4 d = CornerDiagonal(corners[k], k);
    const Vec4 ray[2] = {start, Add(start, Scale(Turn(m, d.x, d.y, d.z), kFlightProbe))};
    Probe& probe = probes[k & 3];
    probe.launchMin = kFlightLaunchMin;
    probe.hit = false;
    const bool hit = ProbeWalls(ray, &probe, sections, count);
    probe.launchMin = kWallLaunchMin;
    if (hit) {
      car->launchPending = uint8_t(car->launchPending | (1u << k));
      Car_Position(car).w = 1;
      return;
    }
  }
}

void LandingCorners(CarRecord* car, const CourseRecord* course, const int32_t* sections, int32_t count) {
  car->landed = 0;
  Vec4 corners[8];
  BodyCorners(car, corners);
  const int32_t first = car->matrix.row[1].y < 0 ? 4 : 0;
  for (int32_t n = 0; n < 8; ++n) {
    const int32_t k = (first + n) & 7;
    const Vec4 start = ToWorld(car->matrix, corners[k]);
    const Vec4 ray[2] = {start, Add(start, Vec4{0, kLandingProbe, 0, 0})};
    Probe probe = NewProbe(course, car, k & 3);
    if (CastGround(course, ray, OnLandingCorner, &probe, sections, count)) {
      car->landed = uint8_t(car->landed | (1u << k));
      Car_Position(car).w = 1;
      return;
    }
  }
}

// ---- Nearby walls ---------------------------------------------------------------------------

struct WallPush {
  CarRecord* car;
  float radius;
};

// Every corner of a nearby wall triangle closer than the radius to one of four points along the
// car pushes it away.
int32_t OnNearWall(const RhmQcpTri* tri, const float*, void* user) {
  auto* push = static_cast<WallPush*>(user);
  CarRecord* car = push->car;
  const float r = push->radius;
  const float c1 = car->bodyBox[0].z, c2 = car->bodyBox[1].z;
  const float along[4] = {0.0f, c1 - r, c2 + r, (c1 - r) / 2};
  for (const Vec4* vertex : {&tri->p0, &tri->p1, &tri->p2}) {
    for (float z : along) {
      Vec4& position = Car_Position(car);
      const Vec4 sample = Sub(position, Scale(car->matrix.row[2], z));
      const Vec4 away = Sub(sample, *vertex);
      const float distance = Vu0_Length(away);
      if (distance < r) position = Add(position, Scale(Unit(away), r - distance));
    }
  }
  return 0;
}

void PushFromWalls(CarRecord* car, const CourseRecord* course, const int32_t* sections, int32_t count) {
  WallPush push{car, std::fabs(car->bodyBox[0].x)};
  for (int32_t k = 0; k < count; ++k) {
    const Vec4 at = Car_Position(car);
    RhmQcp_ForEachNear(course->grids[sections[k]].gridKb, &at, OnNearWall, &push);
  }
}

// ---- Lap lines ------------------------------------------------------------------------------

struct LapPass {
  CarRecord* car;
  const CarLapHandlerTable* handlers;
  float reach;
  bool backward;
  bool metTrigger;
  bool met;
};

void CallHandler(const LapPass* pass, int32_t kind, int32_t value) {
  if (pass->handlers == nullptr) return;
  CarRecord* car = pass->car;
  const CarLapHandler handler = pass->handlers->kinds[kind];
  if (handler == nullptr) return;
  if (kind == 3 || (car->lineHits == 1 && car->reversePhaseCount == 0)) handler(car, value);
}

int32_t OnLapLine(const void* element, const Vec4*, void* user, float t, float, float) {
  auto* pass = static_cast<LapPass*>(user);
  if (!(t > kCarWallReach && t <= pass->reach)) return 0;
  // The first corner's texture coordinates u, v (floats 8 and 9 of the element).
  const float* corner = static_cast<const float*>(element);
  const int32_t kind = int32_t(10.0f * corner[8]);
  const int32_t value = -int32_t(10.0f * corner[9]);
  if (kind < 0 || kind >= kCarLapLineKinds) return 0;
  CarRecord* car = pass->car;
  pass->met = true;
  if (kind == 3) pass->metTrigger = true;
  ++car->lineHits;
  const bool first = car->lineHits == 1;
  if (!pass->backward) {
    car->lastLineKind = kind;
    if (kind != 1 && first && car->reverseLineCount > 0) --car->reverseLineCount;
    if (value == car->lapPhase && first && car->reversePhaseCount > 0) --car->reversePhaseCount;
  } else if (kind != 3) {
    if (kind != 1 && first) ++car->reverseLineCount;
    if (value == car->lapPhase && first) ++car->reversePhaseCount;
  }
  CallHandler(pass, kind, value);
  return 0;
}

void CastLapLines(const CourseRecord* course, const Vec4* ray, LapPass* pass) {
  RhmQcp_RayCastModel(course->checkModel, -1, ray, OnLapLine, pass);
}

}  // namespace

// ---- Section lists --------------------------------------------------------------------------

int32_t Car_SectionList(int32_t section, int32_t entry, int32_t count, int32_t out[3]) {
  if (section < 0 || section >= count) return 0;
  switch (entry) {
    case 0:
      out[0] = section;
      out[1] = (section + count - 1) % count;
      return 2;
    case 1:
      out[0] = section;
      return 1;
    case 2:
      out[0] = section;
      out[1] = (section + 1) % count;
      return 2;
    default:
      return 0;
  }
}

int32_t Car_RecoverySectionList(int32_t section, int32_t count, int32_t out[3]) {
  if (section < 0 || section >= count) return 0;
  out[0] = section;
  out[1] = (section + count - 1) % count;
  out[2] = (section + 1) % count;
  return 3;
}

int32_t Car_ObjectMask(int32_t course) {
  switch (course) {
    case 0: return 1;
    case 1: return 6;
    default: return 0;
  }
}

// ---- Section tracking -----------------------------------------------------------------------

namespace {

struct TrackHit {
  const RhmQcpTri* tri;
  float a0, a1;
};

int32_t OnTrack(const RhmQcpTri* tri, const Vec4*, const float* pair, const Vec4*, void* user, float,
                float, float) {
  auto* hit = static_cast<TrackHit*>(user);
  hit->tri = tri;
  hit->a0 = pair[0];
  hit->a1 = pair[1];
  return 1;
}

void TakeGround(CarRecord* car, int32_t section, const TrackHit& hit) {
  const int32_t a0 = int32_t(hit.a0), a1 = int32_t(hit.a1);
  car->section = section;
  car->sectionEntry = a0 / 10;
  car->previousMaterial = car->material;
  car->material = a1 % 10;
  car->zoneCode = uint8_t(a1 / 10);
  car->lightZone = car->darkZone = car->cueZone = 0;
  switch (a0 % 10) {
    case kZoneDark: car->darkZone = 1; break;
    case kZoneCue: car->cueZone = 1; break;
    case kZoneLight: car->lightZone = 1; break;
    default: break;
  }
  if (IsPlayer(car)) car->landingRows[0] = TriNormal(hit.tri);
  if (car->material != car->previousMaterial) {
    car->stuckCounter = 0;
    if (car->previousMaterial == 0 && car->material >= 2) car->recoveryPoint = car->previousMatrix.row[3];
  }
}

Vec4 Level(const Vec4& v) { return Unit(Vec4{v.x, 0, v.z, 0}); }

}  // namespace

void Car_TrackSection(CarRecord* car, const CourseRecord* course) {
  if (car == nullptr || course == nullptr) return;
  const int32_t n = course->sectionCount;
  const Vec4 at = Car_Position(car);
  const Vec4 ray[2] = {at, Add(at, Vec4{0, kTrackDepth, 0, 0})};
  int32_t sections[kCourseMaxSections];
  int32_t count = 0;
  if (car->section == -1) {
    for (int32_t s = 0; s < n && s < kCourseMaxSections; ++s) sections[count++] = s;
  } else {
    count = Car_SectionList(car->section, car->sectionEntry, n, sections);
  }
  for (int32_t k = 0; k < count; ++k) {
    TrackHit hit{};
    if (RhmQcp_RayCast(course->grids[sections[k]].gridAt, ray, OnTrack, &hit) > 0 && hit.tri != nullptr) {
      TakeGround(car, sections[k], hit);
      break;
    }
  }
  if (car->controlState == kCarInFlight || car->controlState == kCarSpinning) return;
  const PathLine* dir = course->dirLine;
  if (dir == nullptr) return;
  Vec4 segment;
  if (Path_GetPointDir(dir, &segment, Path_Recover(dir, at)) == nullptr) return;
  car->courseDirection = Vu0_Dot(Level(car->matrix.row[2]), Level(segment));
}

// ---- Course collision -----------------------------------------------------------------------

void Car_CollideCourse(CarRecord* car, const CourseRecord* course) {
  if (car == nullptr || course == nullptr) return;
  const int32_t n = course->sectionCount;
  int32_t sections[3];
  const int32_t count = Car_SectionList(car->section, car->sectionEntry, n, sections);
  int32_t groundSections[3];
  const int32_t groundCount = car->controlState == kCarRecovering
                                  ? Car_RecoverySectionList(car->section, n, groundSections)
                                  : Car_SectionList(car->section, car->sectionEntry, n, groundSections);
  const bool player = IsPlayer(car);
  const bool flying = car->controlState == kCarInFlight;
  const float reach = 1.0f + (car->controlState == kCarSpinning ? car->impact : car->speed);
  const Vec4 g = Scale(car->matrix.row[1], car->groundPull);

  Probe probes[kCarWheels];
  for (int32_t i = 0; i < kCarWheels; ++i) probes[i] = NewProbe(course, car, i);

  // 1. Corner probes against walls and objects.
  if (car->controlState != kCarRecovering && !(player && flying)) {
    // The four rays are laid from where the car stands before any of them moves it, so a
    // corner that is in the wall is pushed out even when another corner's hit moved the car.
    const Vec4 c1 = car->bodyBox[0], c2 = car->bodyBox[1];
    const Mat4 m = car->matrix;
    Vec4 rays[kCarWheels][2];
    for (int32_t k = 0; k < kCarWheels; ++k) {
      const float x = (k & 1) ? -c1.x : c1.x;
      const float z = (k & 2) ? c2.z : c1.z;
      const Vec4 start = Sub(Sub(m.row[3], g), Turn(m, x, 0.5f * c1.y, z));
      const float side = x > 0 ? -1.0f : 1.0f;
      const Vec4 d = Unit(Add(Scale(m.row[0], side), Scale(m.row[2], (k & 2) ? 1.0f : -1.0f)));
      rays[k][0] = start;
      rays[k][1] = Add(start, Scale(d, reach));
    }
    for (int32_t k = 0; k < kCarWheels; ++k) ProbeWalls(rays[k], &probes[k], sections, count);
  }
  // 2, 3. A jump: the body's corners against the walls and the ground.
  if (player && flying) {
    FlightProbes(car, probes, sections, count);
    LandingCorners(car, course, sections, count);
  }

  // 4. Wheel rays.
  Vec4 feet[kCarWheels], landing[kCarWheels];
  bool touching = false, landingHit = false;
  for (int32_t i = 0; i < kCarWheels; ++i) {
    const Mat4& m = car->matrix;
    const Vec4& contact = car->wheelContacts[i];
    const Vec4 start = Sub(Car_Position(car), Turn(m, contact.x, 0, contact.z));
    const Vec4 ray[2] = {start, Add(start, g)};
    feet[i] = start;
    Probe& probe = probes[i];
    probe.hit = false;
    if (CastGround(course, ray, OnGround, &probe, groundSections, groundCount)) {
      feet[i] = probe.hitPoint;
      touching = true;
    }
    if (player && flying) {
      const Vec4 down = car->landingRows[0], heading = car->landingRows[1];
      const Vec4 right = Unit(Cross(down, heading));
      const Vec4 from = Sub(Car_Position(car), Add(Scale(right, contact.x), Scale(heading, contact.z)));
      const Vec4 landingRay[2] = {from, Add(from, Scale(down, kLandingSteps * car->groundPull))};
      Probe landingProbe = NewProbe(course, car, i);
      landing[i] = from;
      if (CastGround(course, landingRay, OnLanding, &landingProbe, groundSections, groundCount)) {
        landing[i] = landingProbe.hitPoint;
        landingHit = true;
      }
    }
  }

  // 5. The pose on the road.
  if (touching) {
    Vec4 right, down, heading, centre;
    PoseOf(feet, right, down, heading, centre);
    car->matrix.row[0] = right;
    car->matrix.row[1] = down;
    car->matrix.row[2] = heading;
    Vec4 position = Add(centre, Scale(heading, MeanContactZ(car)));
    position.w = 1;
    Car_Position(car) = position;
  }

  // 6. The wheel records.
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->wheels[i].contact = probes[i].contact;
    car->wheels[i].wallFacing = probes[i].wallFacing;
    car->groundKind[i] = probes[i].groundKind;
    car->objectContact[i] = probes[i].objectContact;
  }

  // 7. Where a jump will come down.
  if (flying) {
    if (player && landingHit) {
      Vec4 right, down, heading, centre;
      PoseOf(landing, right, down, heading, centre);
      car->landingRows[0] = down;
      Vec4 position = Add(centre, Scale(heading, MeanContactZ(car)));
      position.w = 1;
      car->collisionPosition = position;
    }
  } else {
    car->collisionPosition = Car_Position(car);
  }

  // 8. Objects told, and the body kept from the walls' corners.
  if (car->controlState == kCarRecovering) return;
  if (course->course == 1 && course->twoScreens == 0) {
    for (int32_t i = 0; i < kCarWheels; ++i) {
      if (car->objectContact[i] != -1) {
        CarContactLinks.yashi_check_hit();
        break;
      }
    }
  }
  PushFromWalls(car, course, sections, count);
}

// ---- Lap lines ------------------------------------------------------------------------------

void Car_CrossLapLines(CarRecord* car, const CourseRecord* course, const CarLapHandlerTable* handlers) {
  if (car == nullptr || course == nullptr) return;
  Vec4 ray[2];
  float length;
  if (car->controlState == kCarInFlight) {
    length = 2.0f + car->launchSpeed;
    ray[0] = Car_Position(car);
    ray[1] = Add(ray[0], Scale(Unit(car->launchDirection), length));
  } else {
    length = 2.0f + car->speed;
    const Vec4& c1 = car->bodyBox[0];
    ray[0] = Sub(Sub(Car_Position(car), Scale(car->travel, c1.z)), Vec4{0, 0.5f * c1.y, 0, 0});
    ray[1] = Add(ray[0], Scale(Unit(car->travel), -length));
  }
  LapPass pass{car, handlers, kCarLapLineAhead + car->speed, false, false, false};
  bool met = false;
  if (car->courseDirection >= 0.0f || course->course == 1) {
    CastLapLines(course, ray, &pass);
    met = pass.met;
  }
  if (car->courseDirection < 0.0f && !pass.metTrigger) {
    const Vec4 back[2] = {ray[1], ray[0]};
    pass.backward = true;
    pass.met = false;
    CastLapLines(course, back, &pass);
    met = met || pass.met;
  }
  if (!met) car->lineHits = 0;
}
