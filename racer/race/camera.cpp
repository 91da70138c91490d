/*
 * Turns table offsets and a car's base frame into a camera matrix, and tests model boxes against
 * the resulting view volume. Camera_Update blends the offsets, places them on the base and calls
 * Camera_LookAt to write the block; Camera_Apply then hands the block to the graphics layer and
 * refreshes the world planes that Camera_TestBox reads. All of it works on the shared Cameras
 * state. Near, far and screen mode must be set before the projection, offsets and planes are built
 * from them. In a replay, the director holds the camera and calls Camera_LookAt itself, or lets it
 * follow the car.
 */
#include "racer/race/camera.h"

#include <cmath>
#include <cstring>

#include "racer/qdx/qdx_math.h"
#include "racer/qdx/rhm/rhm_view.h"

CameraState Cameras;

namespace {

struct ViewOffsets {
  Vec4 aim, eye;
};

// View 0 per screen mode and car model.
const ViewOffsets kSeatViews[2][kCameraModels] = {
    {{{0, 0.860122f, -10.6599f, 0}, {0, -0.596994f, -0.66f, 0}},
     {{0, 0.550122f, -10.6599f, 0}, {0, -0.816994f, 0.109999f, 0}},
     {{0, 0.640122f, -10.5199f, 0}, {0, -0.716994f, -0.93f, 0}},
     {{0.29f, -0.359877f, -10.5299f, 0}, {0.29f, -0.876994f, -0.25f, 0}},
     {{0.225f, 0.090123f, -10.8699f, 0}, {0.225f, -0.836994f, 0.539999f, 0}}},
    {{{0, 1.48012f, -24.0106f, 0}, {0, -0.566992f, -0.520001f, 0}},
     {{0, 0.190122f, -10.6599f, 0}, {0, -0.756994f, 0.119999f, 0}},
     {{0, 0.780122f, -10.5199f, 0}, {0, -0.696994f, -0.89f, 0}},
     {{0.29f, -0.179877f, -10.5299f, 0}, {0.29f, -0.826994f, -0.23f, 0}},
     {{0.225f, 0.130123f, -10.8699f, 0}, {0.225f, -0.806994f, 0.569999f, 0}}},
};
// Views 1 to 3 per screen mode; view 1 of model 4 in one screen has its own.
const ViewOffsets kChaseViews[2][3] = {
    {{{0, -0.499999f, -0.149998f, 0}, {0, -1.38f, 3.54988f, 0}},
     {{0, -1.21f, -1.02998f, 0}, {0, -2.99954f, 5.01874f, 0}},
     {{0, -7.56988f, -8.78726f, 0}, {0, -18.8339f, 14.5343f, 0}}},
    {{{0, 1.34f, -19.0078f, 0}, {0, -1.33999f, 4.74832f, 0}},
     {{0, -1.5f, -2.82998f, 0}, {0, -2.78954f, 7.81859f, 0}},
     {{0, -7.8697f, -10.777f, 0}, {0, -19.2519f, 33.8299f, 0}}},
};
const ViewOffsets kModel4Chase = {{0, -0.659999f, -0.139998f, 0}, {0, -1.79f, 3.54988f, 0}};

// Camera kind to motion.
const int32_t kKindMotion[4] = {kCameraFollow, kCameraHold, kCameraFollow, kCameraSwing};

RhmMatrix ToRhm(const Mat4& m) {
  RhmMatrix r;
  static_assert(sizeof r == sizeof m);
  std::memcpy(&r, &m, sizeof r);
  return r;
}

bool Valid(int32_t camera) { return camera >= 0 && camera < kCameraCount; }

// Bad input falls back instead of failing: a screen mode other than 1 counts as one screen, an
// unknown model uses row 0 and an unknown view gives the seat view. For example (0, 4, 1) gives
// kModel4Chase, but (1, 4, 1) gives kChaseViews[1][0].
const ViewOffsets& Offsets(int32_t screenMode, int32_t model, int32_t view) {
  const int32_t mode = screenMode == 1 ? 1 : 0;
  if (model < 0 || model >= kCameraModels) model = 0;
  if (view <= 0 || view >= kCameraViews) return kSeatViews[mode][model];
  if (mode == 0 && view == 1 && model == 4) return kModel4Chase;
  return kChaseViews[mode][view - 1];
}

void SetViewScreen(CameraRecord& c, float fx, float fy) {
  const float f = RhmProj_GetFar(), n = RhmProj_GetNear();
  std::memset(&c.viewScreen, 0, sizeof c.viewScreen);
  c.viewScreen.row[0].x = 512 * fx;
  c.viewScreen.row[1].y = 512 * fy;
  // Row 2 puts the view depth z into w, so after the division depth is row2.z + row3.z / z. That
  // gives 16777215 at z = n and 1 at z = f: nearer points get larger values. Near and far must
  // differ.
  c.viewScreen.row[2] = {2048, 2048, (f - 16777215.0f * n) / (f - n), 1};
  c.viewScreen.row[3] = {0, 0, 16777214.0f * f * n / (f - n), 0};
}

// Computes q v q^-1 and keeps the vector part. The returned w is 0, so adding the result to a
// position leaves that position's w unchanged.
Vec4 Rotate(const Quat& q, const Vec4& v) {
  Quat t, inverse, r;
  Quat_MulVec(t, q, v);
  Quat_Inverse(inverse, q);
  Quat_Mul(r, t, inverse);
  return Vec4{r.x, r.y, r.z, 0};
}

// Base position + q (o.x r0 + o.y r1 + o.z r2) q^-1.
Vec4 Place(const CameraRecord& c, const Vec4& o) {
  Vec4 v{0, 0, 0, 0}, t;
  Vu0_Scale(t, c.base.row[0], o.x);
  Vu0_Add(v, v, t);
  Vu0_Scale(t, c.base.row[1], o.y);
  Vu0_Add(v, v, t);
  Vu0_Scale(t, c.base.row[2], o.z);
  Vu0_Add(v, v, t);
  // Drops whatever the base rows carry in w, so that a pure direction goes into the rotation. Just
  // the offset is turned, which makes the camera circle the base position.
  v.w = 0;
  const Vec4 turned = Rotate(c.orientation, v);
  Vec4 out;
  Vu0_Add(out, c.base.row[3], turned);
  return out;
}

// Bit k is set when p is outside plane k, so a point outside planes 0 and 4 gives 0x11 and a point
// inside all six gives 0.
uint32_t OutsideMask(const CameraPlane* planes, const RhmVec4& p) {
  uint32_t mask = 0;
  for (int32_t k = 0; k < kCameraPlanes; ++k) {
    const Vec4& n = planes[k].normal;
    if (n.x * p.x + n.y * p.y + n.z * p.z + planes[k].d <= 0) mask |= 1u << k;
  }
  return mask;
}

}  // namespace

Vec4 Camera_TableAim(int32_t screenMode, int32_t model, int32_t view) {
  return Offsets(screenMode, model, view).aim;
}
Vec4 Camera_TableEye(int32_t screenMode, int32_t model, int32_t view) {
  return Offsets(screenMode, model, view).eye;
}

void Camera_ResetAll() {
  RhmProj_SetFar(400);
  RhmProj_SetNear(0.15f);
  Cameras.screenMode = 0;
  Cameras.current = 0;
  for (int32_t i = 0; i < kCameraCount; ++i) {
    CameraRecord& c = Cameras.cameras[i];
    c.motion = kCameraFollow;
    SetViewScreen(c, 0.64f, 0.31f);
    Mat4_Identity(c.block);
    // The identity leaves w = 1 in this row; here the whole row is zeroed until Camera_LookAt
    // writes a position with w = 1.
    c.block.row[3] = {0, 0, 0, 0};
    Quat_Set(c.orientation, 0, 0, 0, 1);
    Camera_Init(i);
    // Must follow Camera_Init, whose camera-space planes it moves into world space using the block
    // set above.
    Camera_UpdateViewVolume(i);
    c.model = 0;
    c.view = 1;
    c.changing = 0;
    c.blend = 1;
    // Comes after model and view are set, because they choose the table offsets that are copied.
    Camera_SnapView(i);
  }
  const RhmMatrix vs = ToRhm(Cameras.cameras[Cameras.current].viewScreen);
  RhmView_SetViewScreen(&vs);
  // 1280 steps are a full turn of 1024 plus 256, so s is 1 and c is about 0. A quaternion holds
  // half the angle, so this quarter turn stands for a half turn.
  const float s = QdxMath_Sin(1280), c = QdxMath_Cos(1280);
  Quat_Set(Cameras.swingTarget, 0 * s, 1 * s, 0 * s, c);
}

void Camera_SetupTwoScreens() {
  // Set before the loop, since both Camera_SnapView and Camera_Init choose their values by screen
  // mode.
  Cameras.screenMode = 1;
  RhmProj_SetFar(300);
  RhmProj_SetScreenDist(3455.938f);
  for (int32_t i = 0; i < kCameraCount; ++i) {
    SetViewScreen(Cameras.cameras[i], 0.32f, 0.62f);
    Camera_SnapView(i);
    Camera_Init(i);
    Camera_UpdateViewVolume(i);
  }
}

// Touches camera 0 alone; camera 1 keeps the projection, offsets and planes it had.
void Camera_SetupOneScreen() {
  Cameras.screenMode = 0;
  RhmProj_SetFar(300);
  RhmProj_SetScreenDist(1728);
  SetViewScreen(Cameras.cameras[0], 0.32f, 0.62f);
  Camera_SnapView(0);
  Camera_Init(0);
  Camera_UpdateViewVolume(0);
}

void Camera_SetCurrent(int32_t camera) {
  if (Valid(camera)) Cameras.current = camera;
}
int32_t Camera_GetCurrent() { return Cameras.current; }

void Camera_Apply(int32_t camera) {
  if (!Valid(camera)) return;
  const CameraRecord& c = Cameras.cameras[camera];
  const RhmMatrix vs = ToRhm(c.viewScreen), block = ToRhm(c.block);
  RhmView_SetViewScreen(&vs);
  RhmView_SetCamera(block.row);
  // Brings the world planes in line with the block just handed over, so later box tests match what
  // is drawn.
  Camera_UpdateViewVolume(camera);
}
void Camera_ApplyCurrent() { Camera_Apply(Cameras.current); }

void Camera_Update(int32_t camera) {
  if (!Valid(camera)) return;
  CameraRecord& c = Cameras.cameras[camera];
  // A held camera keeps its block, so a matrix written directly by Camera_LookAt survives this
  // call. A running view blend is paused as well.
  if (c.motion == kCameraHold) return;
  if (c.motion == kCameraFollow) {
    Quat_Set(c.orientation, 0, 0, 0, 1);
  } else {
    Quat g = Cameras.swingTarget;
    float d = Quat_Dot(c.orientation, g);
    // q and -q are the same rotation; flipping the target when the dot product is negative makes
    // the swing take the shorter way round.
    if (d < 0) {
      Quat_Set(g, -g.x, -g.y, -g.z, -g.w);
      d = -d;
    }
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    if (d > 1) d = 1;
    if (d < -1) d = -1;
    const float t = std::acos(d);
    const float st = Math_SinLerp(t);
    // The sine is the divisor below; at zero there is no angle left to turn, so the target is
    // taken as it is.
    if (st == 0) {
      c.orientation = g;
    } else {
      // Spherical interpolation over the remaining angle. From the identity to the half-turn
      // target t is about pi/2, and one step turns the camera 0.025 of 180 degrees, or 4.5
      // degrees; later steps shrink as the angle does.
      const float a = Math_SinLerp((1 - kCameraSwingStep) * t) / st;
      const float b = Math_SinLerp(kCameraSwingStep * t) / st;
      const Quat& o = c.orientation;
      // `o` refers to the quaternion being overwritten; this works because all four sums are
      // evaluated before the call.
      Quat_Set(c.orientation, a * o.x + b * g.x, a * o.y + b * g.y, a * o.z + b * g.z, a * o.w + b * g.w);
    }
  }
  if (c.blend < 1) {
    // Each update closes 4.3% of the gap: 0, 0.043, 0.0842 and so on. The steps keep shrinking, so
    // completion is decided by a threshold, reached after about 226 updates.
    c.blend += kCameraBlendRate * (1 - c.blend);
    Vu0_Lerp(c.aim, c.newAim, c.previousAim, c.blend);
    Vu0_Lerp(c.eye, c.newEye, c.previousEye, c.blend);
    if (c.blend >= kCameraBlendDone) {
      c.changing = 0;
      c.blend = 1;
      // Replaces the nearly finished mix with the exact table values, looked up by the model and
      // screen mode in force now, not those at the start of the blend.
      c.aim = Camera_TableAim(Cameras.screenMode, c.model, c.view);
      c.eye = Camera_TableEye(Cameras.screenMode, c.model, c.view);
    }
  }
  const Vec4 e = Place(c, c.eye), t = Place(c, c.aim);
  Camera_LookAt(camera, e, t, c.base.row[1]);
}

void Camera_SetView(int32_t camera, int32_t view) {
  if (!Valid(camera)) return;
  CameraRecord& c = Cameras.cameras[camera];
  if (view < 0 || view >= kCameraViews || view == c.view) return;
  // Starting from the present offsets, not the old view's table entry, lets a change made in the
  // middle of another blend go on without a jump.
  c.previousAim = c.aim;
  c.newAim = Camera_TableAim(Cameras.screenMode, c.model, view);
  c.previousEye = c.eye;
  c.newEye = Camera_TableEye(Cameras.screenMode, c.model, view);
  c.blend = 0;
  c.view = view;
  c.changing = 1;
}

// `blend` is left alone: with both ends equal, a blend still running yields these same offsets
// until it completes.
void Camera_SnapView(int32_t camera) {
  if (!Valid(camera)) return;
  CameraRecord& c = Cameras.cameras[camera];
  c.aim = c.previousAim = c.newAim = Camera_TableAim(Cameras.screenMode, c.model, c.view);
  c.eye = c.previousEye = c.newEye = Camera_TableEye(Cameras.screenMode, c.model, c.view);
}

void Camera_EndBlend(int32_t camera) {
  // Not 1, because Camera_Update skips its blend step at 1 and would never write the final
  // offsets. A held camera finishes once it moves again.
  if (Valid(camera)) Cameras.cameras[camera].blend = kCameraBlendDone;
}

float Camera_GetBlend(int32_t camera) { return Valid(camera) ? Cameras.cameras[camera].blend : 0.0f; }

void Camera_SetKind(int32_t camera, int32_t kind) {
  if (!Valid(camera) || kind < 0 || kind > 3) return;
  CameraRecord& c = Cameras.cameras[camera];
  const int32_t motion = kKindMotion[kind];
  // Setting a kind with the same motion keeps the orientation, so repeated calls don't restart a
  // swing under way.
  if (motion != c.motion) Quat_Set(c.orientation, 0, 0, 0, 1);
  c.motion = motion;
}

// Stores the number alone; the offsets change at the next Camera_SnapView or when a view change
// looks them up.
void Camera_SetModel(int32_t camera, int32_t model) {
  if (Valid(camera)) Cameras.cameras[camera].model = model;
}

void Camera_SetBase(int32_t camera, const Mat4& base) {
  if (Valid(camera)) Mat4_Copy(Cameras.cameras[camera].base, base);
}

// Builds a right-angled frame from the view direction f: side = down x f, then up = f x side. With
// f = (0, 0, 1) and down = (0, 1, 0), side is (1, 0, 0) and up is (0, 1, 0). The target must
// differ from the position and not lie straight along `down`, or there is no direction to
// normalise. The world planes aren't refreshed here.
void Camera_LookAt(int32_t camera, const Vec4& position, const Vec4& target, const Vec4& down) {
  if (!Valid(camera)) return;
  Vec4 d, f, s, side, up;
  Vu0_Sub(d, target, position);
  Vu0_Normalize(f, d);
  Vu0_Cross(s, down, f);
  Vu0_Normalize(side, s);
  Vu0_Cross(up, f, side);
  Mat4& b = Cameras.cameras[camera].block;
  b.row[0] = side;
  b.row[1] = up;
  b.row[2] = f;
  b.row[3] = Vec4{position.x, position.y, position.z, 1};
}

Vec4* Camera_GetPosition(int32_t camera, Vec4* out) {
  if (!Valid(camera)) return nullptr;
  Vec4& p = Cameras.cameras[camera].block.row[3];
  if (out == nullptr) return &p;
  *out = p;
  return out;
}

Mat4* Camera_GetMatrix(int32_t camera, Mat4* out) {
  if (!Valid(camera)) return nullptr;
  Mat4& m = Cameras.cameras[camera].block;
  if (out == nullptr) return &m;
  Mat4_Copy(*out, m);
  return out;
}

void Camera_Init(int32_t camera) {
  if (!Valid(camera)) return;
  const float n = RhmProj_GetNear(), f = RhmProj_GetFar();
  const float v = Cameras.screenMode == 0 ? 2 * 0.31f : 0.6f * 0.31f;
  const float s = std::sin(0.5105088f), c = std::cos(0.3926991f);
  // The half-angle of the side planes: points with |x| below z tan(a) are inside. tan(a) is about
  // 0.853 for one screen (v = 0.62) and 2.84 for two (v = 0.186).
  const float a = std::atan(s / (v * c));
  const float ca = std::cos(a), sa = std::sin(a);
  CameraPlane* p = Cameras.planes[camera];
  std::memset(p, 0, sizeof(CameraPlane) * kCameraPlanes);
  // The order is relied on by Camera_TestBox: 0 and 2 are the sides, 1 and 3 the top and bottom, 4
  // near, 5 far. Since just the sign of the distance is tested, the normals needn't have unit
  // length.
  p[0] = {{-ca, 0, sa, 0}, -0.00001f, {}};
  p[1] = {{0, -c, s, 0}, -0.00001f, {}};
  p[2] = {{ca, 0, sa, 0}, -0.00001f, {}};
  p[3] = {{0, c, s, 0}, -0.00001f, {}};
  // Inside means n < z < 0.6 f, so with far at 300 parts are rejected from depth 180 on.
  p[4] = {{0, 0, 1, 0}, -n, {}};
  p[5] = {{0, 0, -1, 0}, 0.6f * f, {}};
}

void Camera_UpdateViewVolume(int32_t camera) {
  if (!Valid(camera)) return;
  const Mat4& b = Cameras.cameras[camera].block;
  Vec4 u[3];
  for (int k = 0; k < 3; ++k) Vu0_Normalize(u[k], b.row[k]);
  const Vec4& pos = b.row[3];
  for (int32_t k = 0; k < kCameraPlanes; ++k) {
    const CameraPlane& t = Cameras.planes[camera][k];
    CameraPlane& w = Cameras.worldPlanes[camera][k];
    w.normal = Vec4{t.normal.x * u[0].x + t.normal.y * u[1].x + t.normal.z * u[2].x,
                    t.normal.x * u[0].y + t.normal.y * u[1].y + t.normal.z * u[2].y,
                    t.normal.x * u[0].z + t.normal.y * u[1].z + t.normal.z * u[2].z, 0};
    // Moves the plane with the camera, since normal . (p - pos) + d equals normal . p + (d -
    // normal . pos). With unturned axes, position z = 10 and near 0.15, plane 4 gets d = -10.15.
    w.d = t.d - Vu0_Dot(w.normal, pos);
  }
}

int32_t Camera_TestBox(int32_t camera, int32_t part, const ModelInstance* model) {
  if (!Valid(camera) || model == nullptr || part < 0 || uint32_t(part) >= model->partCount) return 0;
  const RhmObject* object = model->parts[part].object;
  if (object == nullptr || object->set == nullptr) return 0;
  RhmMatrix lw;
  // The matrix comes from the graphics layer, so the caller must have set it for this model
  // beforehand.
  RhmView_GetLocalWorld(&lw);
  const RhmVec4 a = RhmView_Transform(object->set->bounds[0], lw);
  const RhmVec4 b = RhmView_Transform(object->set->bounds[7], lw);
  uint32_t any = 0, all = 0x3f;
  for (int k = 0; k < 8; ++k) {
    // The bits of k choose x, y and z from the two transformed corners: k = 5 takes b.x, a.y and
    // b.z.
    const RhmVec4 p{(k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z, 1};
    const uint32_t mask = OutsideMask(Cameras.worldPlanes[camera], p);
    any |= mask;
    all &= mask;
  }
  if (any == 0) return 1;
  // A plane that has all eight corners outside rules the box out. Corners outside different planes
  // don't, so a box near an edge of the volume may be reported visible although no part of it is.
  if (all != 0) return 0;
  return (any & 0x15) ? 2 : 1;
}

// Stops at the first part that passes; a model without parts isn't visible. All parts are tested
// under the same local-world matrix.
bool Camera_ModelVisible(const ModelInstance* model) {
  if (model == nullptr) return false;
  for (uint32_t i = 0; i < model->partCount; ++i) {
    if (Camera_TestBox(Cameras.current, int32_t(i), model) != 0) return true;
  }
  return false;
}

namespace {

// `count` limits the search to the filled rows; the unused ones are zero and would otherwise match
// point 0. Each reverse range is its forward range moved down by one.
struct SwitchZones {
  int32_t count;
  int32_t forward[4][2];
  int32_t reverse[4][2];
};
const SwitchZones kSwitchZones[6] = {
    {3, {{4, 6}, {8, 10}, {18, 20}}, {{3, 5}, {7, 9}, {17, 19}}},
    {3, {{2, 4}, {14, 16}, {24, 26}}, {{1, 3}, {13, 15}, {23, 25}}},
    {3, {{2, 4}, {18, 20}, {26, 28}}, {{1, 3}, {17, 19}, {25, 27}}},
    {3, {{4, 6}, {20, 22}, {26, 28}}, {{3, 5}, {19, 21}, {25, 27}}},
    {4, {{6, 8}, {10, 12}, {12, 14}, {26, 28}}, {{5, 7}, {9, 11}, {11, 13}, {25, 27}}},
    {4, {{12, 14}, {14, 16}, {36, 38}, {40, 42}}, {{11, 13}, {13, 15}, {35, 37}, {39, 41}}},
};

}  // namespace

bool Car_ReplayInZone(const ReplayDirectorCar& car) {
  const ReplayDirector& d = *car.director;
  if (d.zoneRow < 0 || d.zoneRow >= 6) return false;
  const SwitchZones& z = kSwitchZones[d.zoneRow];
  if (car.courseDirection >= 0) {
    for (int32_t k = 0; k < z.count; ++k) {
      // Both ends are inclusive: in row 0 a start of 4, 5 or 6 hits the first zone. Against the
      // course spotEnd is compared instead, which is where Car_SetReplayCamSpot puts the first
      // reported point.
      if (z.forward[k][0] <= d.spotStart && d.spotStart <= z.forward[k][1]) return car.controlState == 1;
    }
  } else {
    for (int32_t k = z.count - 1; k >= 0; --k) {
      if (z.reverse[k][0] <= d.spotEnd && d.spotEnd <= z.reverse[k][1]) return car.controlState == 1;
    }
  }
  return false;
}

void Car_ReplayDirector(const ReplayDirectorCar& car) {
  ReplayDirector& d = *car.director;
  // The flag is cleared just when a switch happens, so a spot change that finds no zone, or a car
  // not racing, stays pending for later calls.
  if (d.spotChanged && Car_ReplayInZone(car)) {
    d.spotChanged = 0;
    if (d.mode == 0) {
      d.mode = 1;
      *car.view = d.nextView;
      // Wraps from 3 to 0, so successive car-view phases go through all four views.
      d.nextView = uint8_t((d.nextView + 1) & 3);
      Camera_SetKind(car.camera, 2);
      Camera_SetView(car.camera, *car.view);
    } else {
      d.mode = 0;
      *car.view = 1;
      // Kind 1 holds the camera, which stops Camera_Update from overwriting the trackside matrix
      // set below.
      Camera_SetKind(car.camera, 1);
    }
  }
  if (d.mode != 0) return;
  Vec4 p1, p2;
  if (Path_GetPoint(car.cameraLine, &p1, d.spotStart) == nullptr) return;
  if (Path_GetPoint(car.cameraLine, &p2, d.spotEnd) == nullptr) return;
  Vec4 span, eye;
  // The eye is p1 + glide (p2 - p1): the first point at 0, halfway at 0.5, the second at 1. If
  // either point is missing, the camera keeps its last matrix.
  Vu0_Sub(span, p2, p1);
  Vu0_Scale(span, span, d.glide);
  Vu0_Add(eye, p1, span);
  Camera_LookAt(car.camera, eye, car.position, Vec4{0, 1, 0, 0});
}

void Car_SetReplayCamSpot(const ReplayDirectorCar& car, int32_t first, int32_t second) {
  ReplayDirector& d = *car.director;
  const bool spot = first != -1 && second != -1;
  const bool forward = car.courseDirection >= 0;
  if (d.gliding) {
    // A glide goes on even in calls that report no spot, and takes 182 steps to reach 1.
    d.glide += kReplayGlideStep;
    if (d.glide > 1) d.glide = 1;
  } else if (spot) {
    Vec4 q;
    if (Path_GetPoint(car.cameraLine, &q, forward ? first : second) != nullptr) {
      const float dx = q.x - car.position.x, dz = q.z - car.position.z;
      // The limit is a squared distance, 90 units, measured without height. A spot that is new in
      // this call clears `gliding` again below, so its glide starts in a later call at the
      // earliest.
      if (dx * dx + dz * dz <= kReplayGlideNear) d.gliding = 1;
    }
  }
  if (!spot) return;
  bool changed = false;
  // A spot counts as new when both indices differ from the stored ones: after 4, 5 the pair 5, 6
  // is new. Against the course the two are stored swapped, so the glide runs from the second
  // reported point to the first.
  if (forward && d.spotStart != first && d.spotEnd != second) {
    d.spotStart = first;
    d.spotEnd = second;
    changed = true;
  } else if (!forward && d.spotStart != second && d.spotEnd != first) {
    d.spotStart = second;
    d.spotEnd = first;
    changed = true;
  }
  if (changed) {
    // Puts the eye back on the new spot's start point and leaves the switching decision to
    // Car_ReplayDirector.
    d.gliding = 0;
    d.glide = 0;
    d.spotChanged = 1;
  }
}
