/*
 * Finds where the segment a-b crosses a mesh, keeping the crossing nearest to b. Bounding boxes
 * discard the mesh or whole groups, signed plane distances then pick triangles crossed in an
 * accepted direction, and a two-dimensional edge test confirms the point. The result stays in
 * g_tavHit for the getters until the next query.
 */
#include "shooter/tav/nlhit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shooter/tav/nlmath.h"

TavHitState g_tavHit = {0, kTavFloatMax, {0, 0, 0}, {0, 0, 0}, 0};

namespace {

// Boxes that merely touch count as overlapping, which keeps flat boxes and axis-aligned segments
// in play.
bool Overlaps(const float* lo, const float* hi, const float* smin, const float* smax) {
  for (int i = 0; i < 3; ++i)
    if (smax[i] < lo[i] || smin[i] > hi[i]) return false;
  return true;
}

// The component on the dropped axis of (edge x (p - edge start)), times the normal's component
// there: 0 or more for every edge when p lies inside the triangle.
bool Inside(const TavHitTriangle& t, const float* p) {
  // Axis values above 2 are handled as 2, matching the default case below.
  const uint32_t axis = t.axis > 2 ? 2 : t.axis;
  for (int e = 0; e < 3; ++e) {
    const float* s = t.v[e];
    const float* f = t.v[(e + 1) % 3];
    float ex = f[0] - s[0], ey = f[1] - s[1], ez = f[2] - s[2];
    float dx = p[0] - s[0], dy = p[1] - s[1], dz = p[2] - s[2];
    float c;
    switch (axis) {
      case 0: c = (ey * dz - ez * dy) * t.normal[0]; break;
      case 1: c = (ez * dx - ex * dz) * t.normal[1]; break;
      default: c = (ex * dy - ey * dx) * t.normal[2]; break;
    }
    // Zero passes, so a point exactly on an edge belongs to the triangle.
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

void nlHitSetOption(uint32_t option) { g_tavHit.option = option; }

uint32_t nlHitSegment(const float* a, const float* b, const void* mesh) {
  // Only the distance and group are reset; after a miss, point and normal still hold the previous
  // hit, so check the returned group first.
  g_tavHit.dist = kTavFloatMax;
  g_tavHit.group = 0;
  const auto* m = static_cast<const uint8_t*>(mesh);
  float smin[3], smax[3];
  for (int i = 0; i < 3; ++i) {
    smin[i] = std::min(a[i], b[i]);
    smax[i] = std::max(a[i], b[i]);
  }
  float box[6];
  std::memcpy(box, m, sizeof box);
  if (!Overlaps(box, box + 3, smin, smax)) return 0;
  uint32_t groups;
  std::memcpy(&groups, m + 0x18, 4);
  const uint8_t* g = m + kTavHitMeshHeader;
  bool kept = false;
  for (uint32_t gi = 0; gi < groups; ++gi) {
    uint32_t count, id;
    float gbox[6];
    std::memcpy(&count, g, 4);
    std::memcpy(gbox, g + 4, sizeof gbox);
    std::memcpy(&id, g + 0x1c, 4);
    const uint8_t* tris = g + kTavHitGroupHeader;
    if (Overlaps(gbox, gbox + 3, smin, smax)) {
      for (uint32_t ti = 0; ti < count; ++ti) {
        TavHitTriangle t;
        std::memcpy(&t, tris + size_t(ti) * sizeof t, sizeof t);
        float da = nlVec3Dot(t.normal, a) + t.d;
        float db = nlVec3Dot(t.normal, b) + t.d;
        // A segment starting on the plane can count as back to front, but one ending on it is
        // never a hit. Since db is non-zero in both cases, the division below has a non-zero
        // divisor.
        bool backToFront = da <= 0 && db > 0;
        bool frontToBack = da > 0 && db < 0;
        if (!backToFront && !(frontToBack && g_tavHit.option != 0)) continue;
        // With da = -1 and db = 3, k is 0.25, a quarter of the way from a to b.
        float k = std::fabs(da) / (std::fabs(da) + std::fabs(db));
        float p[3] = {a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k,
                      a[2] + (b[2] - a[2]) * k};
        if (!Inside(t, p)) continue;
        float q[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
        float dist = nlVec3Dot(q, q);
        // The first hit is taken whatever its distance; later ones must be strictly nearer, so a
        // tie keeps the earlier triangle.
        if (!kept || dist < g_tavHit.dist) {
          kept = true;
          g_tavHit.dist = dist;
          std::memcpy(g_tavHit.point, p, sizeof p);
          std::memcpy(g_tavHit.normal, t.normal, sizeof t.normal);
          g_tavHit.group = id;
        }
      }
    }
    // Groups vary in length, so this step is needed even for a group whose box was rejected: two
    // triangles take 0x20 + 112 = 144 bytes.
    g = tris + size_t(count) * sizeof(TavHitTriangle);
  }
  return g_tavHit.group;
}

float nlHitGetDist() { return g_tavHit.dist; }
void nlHitGetPos(float* out3) { std::memcpy(out3, g_tavHit.normal, 12); }
void nlHitGetNormal(float* out3) { std::memcpy(out3, g_tavHit.point, 12); }
