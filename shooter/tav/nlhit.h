// Segment queries against collision meshes: the nearest crossing of a triangle from its back to
// its front (and, with the option set, from its front to its back), nearest to the segment's end.
#pragma once

#include <cstdint>

// Collision mesh image: box min (3 floats), box max (3 floats), u32 group count, groups.
// Group: u32 triangle count, box min, box max, u32 group id (non-zero), triangles.
struct TavHitTriangle {
  float normal[3];
  float d;        // a point p is in front when n . p + d > 0
  uint32_t axis;  // 0: test in y-z, 1: in x-z, 2: in x-y
  float v[3][3];
};
static_assert(sizeof(TavHitTriangle) == 56);
constexpr uint32_t kTavHitMeshHeader = 0x1c;
constexpr uint32_t kTavHitGroupHeader = 0x20;

struct TavHitState {
  uint32_t option;
  float dist;  // squared distance from the kept hit to b
  float point[3];
  float normal[3];
  uint32_t group;
};
extern TavHitState g_tavHit;

void nlHitSetOption(uint32_t option);
// Returns the group id of the kept hit, 0 when none.
uint32_t nlHitSegment(const float* a, const float* b, const void* mesh);
float nlHitGetDist();
// Copies the kept triangle's normal (the name is the library's).
void nlHitGetPos(float* out3);
// Copies the kept hit point (the name is the library's).
void nlHitGetNormal(float* out3);
