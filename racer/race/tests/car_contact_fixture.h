// Cars for the contact and collision tests: a model-0 car standing level at a point and facing
// a direction, racing, and the places along a course's dir line where the tests put it.
#pragma once

#include <cmath>

#include "racer/race/car.h"
#include "racer/race/car_params.h"
#include "racer/race/pathline.h"
#include "racer/race/tests/car_fixture.h"

namespace contacttest {

inline Vec4 Unit(Vec4 v) {
  Vec4 out;
  Vu0_Normalize(out, v);
  return out;
}

// A racing car of model 0 (its footprints, body box and ground pull; the parameter sets loaded)
// at `at`, nose along `forward`, before any contact with the course.
inline CarRecord MakeCar(int32_t kind, Vec4 at, Vec4 forward, float speed = 0) {
  Car_LoadParams();
  CarRecord car{};
  car.kind = kind;
  car.controlState = kCarRacing;
  car.lapPhase = 1;
  car.lastLineKind = -1;
  car.aheadDistance = car.behindDistance = -1;
  car.section = car.sectionEntry = -1;
  car.material = car.previousMaterial = -1;
  car.courseDirection = 1;
  car.speed = speed;
  const CarModelTables& tables = Car_ModelTables(0);
  car.groundPull = 0.0001f * 9.8f * Car_ParamsFor(kind, 0).body.mass;
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car.wheelContacts[i] = tables.wheelContacts[i];
    car.groundKind[i] = car.previousGroundKind[i] = -1;
    car.objectContact[i] = car.previousObjectContact[i] = -1;
  }
  car.bodyBox[0] = tables.bodyBox[0];
  car.bodyBox[1] = tables.bodyBox[1];
  Mat4_Identity(car.matrix);
  cartest::FaceAlong(&car, forward);
  at.w = 1;
  car.matrix.row[3] = at;
  car.previousMatrix = car.matrix;
  car.collisionPosition = at;
  return car;
}

// A place on a path line: point i, the unit driving direction there (towards point i + 1) and
// the unit side (to the right of the driving direction, as the course's lateral offsets go).
struct Spot {
  Vec4 at, forward, side;
};
inline Spot SpotOf(const PathLine* line, int32_t i, float across = 0) {
  const int32_t n = int32_t(line->count);
  i = ((i % n) + n) % n;
  Vec4 seg;
  Path_GetPointDir(line, &seg, i);  // from the next point back to this one
  Spot s;
  s.forward = Unit(Vec4{-seg.x, 0, -seg.z, 0});
  s.side = Vec4{s.forward.z, 0, -s.forward.x, 0};
  s.at = *Path_GetPoint(line, nullptr, i);
  s.at.x += s.side.x * across;
  s.at.z += s.side.z * across;
  s.at.w = 1;
  return s;
}

}  // namespace contacttest
