/*
 * Keeps the camera, object and projection inputs in the shared RhmState and derives the drawing
 * matrices from them. The view setters only store, so RhmView_Update must run after them before
 * the derived matrices are current, while the projection setters derive at once. Vectors are rows,
 * so a product applies its left matrix first.
 */
#include "racer/qdx/rhm/rhm_view.h"

#include <cmath>

namespace {

RhmVec4 Cross(const RhmVec4& a, const RhmVec4& b) {
  return RhmVec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

float Dot3(const RhmVec4& a, const RhmVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RhmVec4 Normalize3(const RhmVec4& v) {
  const float len = std::sqrt(Dot3(v, v));
  return RhmVec4{v.x / len, v.y / len, v.z / len, 0.0f};
}

}  // namespace

RhmVec4 RhmView_Transform(const RhmVec4& v, const RhmMatrix& m) {
  const RhmVec4* r = m.row;
  return RhmVec4{v.x * r[0].x + v.y * r[1].x + v.z * r[2].x + v.w * r[3].x,
                 v.x * r[0].y + v.y * r[1].y + v.z * r[2].y + v.w * r[3].y,
                 v.x * r[0].z + v.y * r[1].z + v.z * r[2].z + v.w * r[3].z,
                 v.x * r[0].w + v.y * r[1].w + v.z * r[2].w + v.w * r[3].w};
}

RhmMatrix RhmView_Multiply(const RhmMatrix& a, const RhmMatrix& b) {
  RhmMatrix m;
  for (int i = 0; i < 4; ++i) m.row[i] = RhmView_Transform(a.row[i], b);
  return m;
}

void RhmView_SetCamera(const RhmVec4 rows[4]) {
  if (!rows) return;
  for (int i = 0; i < 4; ++i) RhmState.camera.row[i] = rows[i];
}

void RhmView_SetViewScreen(const RhmMatrix* m) {
  if (m) RhmState.viewScreen = *m;
}

void RhmView_SetLocalWorld(const RhmMatrix* m) {
  if (m) RhmState.localWorld = *m;
}

// The returned pointer is to live state and shows later changes; `out` receives a snapshot.
const RhmMatrix* RhmView_GetCamera(RhmMatrix* out) {
  if (out) *out = RhmState.camera;
  return &RhmState.camera;
}

const RhmMatrix* RhmView_GetLocalWorld(RhmMatrix* out) {
  if (out) *out = RhmState.localWorld;
  return &RhmState.localWorld;
}

void RhmView_Update() {
  RhmRenderState& s = RhmState;
  const RhmVec4& up = s.camera.row[1];
  const RhmVec4& dir = s.camera.row[2];
  // Up and direction must be non-zero and not parallel, or the cross product has no length to
  // divide by.
  const RhmVec4 x = Normalize3(Cross(up, dir));
  const RhmVec4 z = Normalize3(dir);
  // Already of unit length, as z and x are perpendicular unit vectors.
  const RhmVec4 y = Cross(z, x);
  const RhmVec4 p{s.camera.row[3].x, s.camera.row[3].y, s.camera.row[3].z, 0.0f};
  // The axes go in as columns, which inverts the rotation by transposing it.
  s.worldView.row[0] = RhmVec4{x.x, y.x, z.x, 0};
  s.worldView.row[1] = RhmVec4{x.y, y.y, z.y, 0};
  s.worldView.row[2] = RhmVec4{x.z, y.z, z.z, 0};
  // A camera at z = 10 looking along +z gets -10 here, so a point at z = 15 has view depth 5.
  s.worldView.row[3] = RhmVec4{-Dot3(x, p), -Dot3(y, p), -Dot3(z, p), 1};
  s.worldScreen = RhmView_Multiply(s.worldView, s.viewScreen);
  s.objectWorld = s.localWorld;
  // Scaling each row to length 1 keeps object scale from changing the length of normals along its
  // axes.
  for (int i = 0; i < 3; ++i) s.normal.row[i] = Normalize3(s.localWorld.row[i]);
  s.normal.row[3] = RhmVec4{0, 0, 0, 1};
}

void RhmProj_SetNear(float v) {
  RhmState.projection.nearZ = v;
  // RhmProj_Derive takes no arguments, so the new value must already be stored.
  RhmProj_Derive();
}

void RhmProj_SetFar(float v) {
  RhmState.projection.farZ = v;
  RhmProj_Derive();
}

void RhmProj_SetScreenDist(float v) {
  RhmState.projection.screenDist = v;
  RhmProj_Derive();
}

float RhmProj_GetNear() { return RhmState.projection.nearZ; }
float RhmProj_GetFar() { return RhmState.projection.farZ; }
