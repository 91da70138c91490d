/*
 * Places each stage-clear scene's models and derives the obstacles' boxes and collision meshes
 * from a kind number. ClearObstacleMesh hands out meshes that MakeMesh sized through
 * ClearObstacleBox, so box and mesh agree. Both functions turn a negative kind into 0 and wrap
 * larger ones at kClearObstacleKindsMax.
 */
#include "shooter/data/clear_scene_data.h"

// Obstacles first, then the four ground tiles, then the backdrop where the scene has one.
const ClearSceneLayout ClearSceneLayouts[kStages] = {
    {8, 8, 12},  {18, 18, 22}, {8, 8, 12},  {10, 10, 14}, {12, 12, 16}, {9, 9, 13},
    {6, 11, -1}, {0, 0, -1},   {12, 12, 16}, {9, 9, 13},  {10, 10, 14}, {10, 10, 14},
};

ClearBox ClearObstacleBox(int kind) {
  const int k = kind < 0 ? 0 : kind % kClearObstacleKindsMax;
  // Kind 5 gives half extents 24 + 20 = 44, 70 + 25 = 95 and 24: a box 88 wide, 190 high and 48
  // deep.
  return {{24.0f + 10.0f * float(k % 3), 70.0f + 25.0f * float(k % 4), 24.0f}};
}

namespace {

struct V3 {
  float x, y, z;
};

TavHitTriangle Face(V3 a, V3 b, V3 c, V3 n, int axis) {
  TavHitTriangle t{};
  t.normal[0] = n.x;
  t.normal[1] = n.y;
  t.normal[2] = n.z;
  // Puts the face on the plane n . p + d = 0; a flat face gives the same d from any of its
  // corners.
  t.d = -(n.x * a.x + n.y * a.y + n.z * a.z);
  t.axis = uint32_t(axis);
  const V3 v[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    t.v[i][0] = v[i].x;
    t.v[i][1] = v[i].y;
    t.v[i][2] = v[i].z;
  }
  return t;
}

ClearBoxMesh MakeMesh(int kind) {
  const ClearBox box = ClearObstacleBox(kind);
  const float hx = box.half[0], hy = box.half[1], hz = box.half[2];
  const float x0 = -hx, x1 = hx, y0 = 0, y1 = 2 * hy, z0 = -hz, z1 = hz;
  ClearBoxMesh m{};
  m.min[0] = m.groupMin[0] = x0;
  m.min[1] = m.groupMin[1] = y0;
  m.min[2] = m.groupMin[2] = z0;
  m.max[0] = m.groupMax[0] = x1;
  m.max[1] = m.groupMax[1] = y1;
  m.max[2] = m.groupMax[2] = z1;
  m.groups = 1;
  m.triangles = 12;
  m.groupId = 1;
  int f = 0;
  auto quad = [&](V3 a, V3 b, V3 c, V3 d, V3 n, int axis) {
    // Corners run counterclockwise seen from outside, so both halves, a-b-c and a-c-d, wind to
    // match n.
    m.faces[f++] = Face(a, b, c, n, axis);
    m.faces[f++] = Face(a, c, d, n, axis);
  };
  quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, 0);
  quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0}, 0);
  quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, 1);
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, 1);
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, 2);
  quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1}, 2);
  return m;
}

struct Meshes {
  ClearBoxMesh m[kClearObstacleKindsMax];
  Meshes() {
    for (int k = 0; k < kClearObstacleKindsMax; ++k) m[k] = MakeMesh(k);
  }
};

}  // namespace

const ClearBoxMesh& ClearObstacleMesh(int kind) {
  // All kinds are built on the first call and kept until exit, so returned references stay valid.
  static const Meshes meshes;
  const int k = kind < 0 ? 0 : kind % kClearObstacleKindsMax;
  return meshes.m[k];
}
