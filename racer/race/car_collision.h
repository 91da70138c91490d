// Car-to-car collision, the traffic around each car, and the boxes that course objects put in
// the way of a car's probes.
//
// Each frame the race runs Car_FindNeighbours before the cars' Car_Update and Collide_Cars after
// the course contact. Both look only at cars in the same course section as the car or in the
// next or previous one. Only the first player car collides: it and any car it touches are
// pushed apart and, unless it was a light touch between cars running the same way, both are
// thrown into a spin (control state 4).
//
// Box corners are numbered by bits: corner i takes x from the maximum when bit 0 is set, z when
// bit 1 is set and y when bit 2 is set (the order of a primitive set's bounds).
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/qdx/rhm/rhm_qcp.h"
#include "racer/race/car.h"
#include "racer/race/model_layer.h"

constexpr int32_t kCarNearMax = 7;          // near cars counted per car
constexpr float kCarNearRange2 = 2025.0f;   // squared distance of a near car (45)
constexpr float kCarLightTouchSpeed = 0.19f;
constexpr float kCarLightTouchHeading = 0.9f;
constexpr float kCollideBoxShrink = 0.7f;
constexpr float kCollideYsKnockRange = 13.0f;

// The course objects' instances, read for the obstacle boxes: per type the count and instance n
// (its model 0, and pointers to its orientation quaternion, position and section).
#define CAR_COLLISION_LINKS(X)                                                                   \
  X(gate_get_count, void (*)(int32_t* count))                                                   \
  X(gate_get_instance, void (*)(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos,    \
                                int32_t** section))                                              \
  X(ys_get_count, void (*)(int32_t* count))                                                     \
  X(ys_get_instance, void (*)(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos,      \
                              int32_t** section))                                                \
  X(ys_knock_down, void (*)(int32_t n))                                                         \
  X(sya_get_count, void (*)(int32_t* count))                                                    \
  X(sya_get_instance, void (*)(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos,     \
                               int32_t** section))
PLATFORM_LINK_TABLE(CarCollisionLinkTable, CAR_COLLISION_LINKS);
extern CarCollisionLinkTable CarCollisionLinks;

// An obstacle handler: the ray (start, end) against every object of one type in `section`,
// reporting hits to the callback as a grid ray cast does; the number of hits.
using CollideObjectFn = int32_t (*)(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context);
struct CollideObjectTable {
  CollideObjectFn handlers[3];  // mask bit 1 sya, 2 ys, 4 gate
};
// The handlers the course contact's wall and flight probes use.
extern const CollideObjectTable CollideObjectHandlers;

// Each car's view of the traffic: the nearest car ahead (distance, lateral offset), the nearest
// player car right behind, the average direction cosine of the near cars (at most 7, within 45);
// a player car outside the split screen also gets its pass-by sounds.
void Car_FindNeighbours(CarRecord* cars, int32_t count, int32_t sectionCount);
// The first player car against every car in its own, the next or the previous section.
void Collide_Cars(CarRecord* cars, int32_t count, int32_t sectionCount);
// The pair test and response.
void Collide_CarPair(CarRecord* a, CarRecord* b);
// b's four body corners swept outward against a's body box shrunk to 0.7: 1 (b moved out of the
// box) on a hit, else 0.
int32_t Collide_BoxSweep(CarRecord* a, CarRecord* b);
// The axis-aligned box of eight points, scaled by `scale`, as its eight corners.
void Collide_BoxCorners(Vec4 out[8], const Vec4 in[8], float scale);
// The ray against the twelve triangles of the box placed by the matrix, each facing into the
// box so that a ray entering it hits (the single-sided test of the grids). Every hit calls the
// callback as a grid ray cast does (the attribute pair 0, 0); a non-zero result stops. The
// number of hits.
int32_t Collide_RayBox(const Vec4 corners[8], const Mat4& matrix, const Vec4* ray,
                       RhmQcpRayFn callback, void* context);
// The obstacle handlers: every object of the type whose section is `section`, its model's box
// (part 0's bounds) placed by its orientation and position. A ys hit while the probe starts
// within 13 of it is knocked down.
int32_t Collide_SyaObjects(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context);
int32_t Collide_YsObjects(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context);
int32_t Collide_GateObjects(int32_t section, const Vec4* ray, RhmQcpRayFn callback, void* context);
// The placement matrix of an object: rows from the quaternion (x, y, z, w), position row `pos`.
void Collide_ObjectMatrix(Mat4& out, const Vec4& orient, const Vec4& pos);
