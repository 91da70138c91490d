// The race cameras: one per screen, each following one car with four views per car model and
// screen layout (view 0 the driver's seat, views 1 to 3 chase cameras of growing distance),
// blending smoothly between views, holding still or swinging around the car, and carrying the
// projection of its screen and six view-volume planes that tell whether a model part can be
// seen.
//
// World coordinates are y-down. A camera's base is the frame its car hands over: rows r0, r1
// (the car's down row), r2 (its smoothed heading) and the position; view offsets are applied as
// position + x r0 + y r1 + z r2, turned by the camera's orientation, so negative y is above the
// car and negative z towards its nose. Operations given a camera other than 0 or 1 do nothing
// (and return 0 or null).
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/race/model_layer.h"
#include "racer/race/pathline.h"

constexpr int32_t kCameraCount = 2;
constexpr int32_t kCameraViews = 4;
constexpr int32_t kCameraModels = 5;
constexpr int32_t kCameraPlanes = 6;

enum CameraMotion : int32_t { kCameraHold = 0, kCameraFollow = 1, kCameraSwing = 2 };

// A plane {normal (w = 0), d}: a point p lies outside when normal . p + d <= 0.
struct CameraPlane {
  Vec4 normal;
  float d;
  float spare[3];
};

struct CameraRecord {
  int32_t motion;   // CameraMotion
  int32_t model;    // car model 0..4: the view table's rows
  int32_t view;     // 0..3
  int32_t changing; // 1 from a view change until the blend completes
  Vec4 aim;         // point looked at, in the base frame
  Vec4 eye;         // camera position, in the base frame
  float blend;      // 0..1 progress of a view change; 1 settled
  Vec4 previousAim, newAim;
  Vec4 previousEye, newEye;
  Mat4 base;        // r0, r1, r2, position
  Mat4 viewScreen;  // projection handed to the graphics layer
  Mat4 block;       // side, up, view direction, position (RhmView_SetCamera's layout)
  Quat orientation; // turns the offsets about the base position
};

struct CameraState {
  int32_t screenMode;  // 0 one screen, 1 two screens
  int32_t current;
  Quat swingTarget;
  CameraPlane planes[kCameraCount][kCameraPlanes];       // camera space
  CameraPlane worldPlanes[kCameraCount][kCameraPlanes];  // world space
  CameraRecord cameras[kCameraCount];
};
extern CameraState Cameras;

// Blend rate of a view change per frame and the blend at which it completes.
constexpr float kCameraBlendRate = 0.043f;
constexpr float kCameraBlendDone = 0.99995f;
// Share of the remaining angle the swing turns per frame.
constexpr float kCameraSwingStep = 0.025f;

// The view table's offsets for (screen mode, car model, view).
Vec4 Camera_TableAim(int32_t screenMode, int32_t model, int32_t view);
Vec4 Camera_TableEye(int32_t screenMode, int32_t model, int32_t view);

// Both cameras to their defaults; far 400, near 0.15, screen mode 0, camera 0 current, the
// swing target half a turn about y.
void Camera_ResetAll();
// Projection and view volume for one screen (camera 0) or two (both cameras).
void Camera_SetupOneScreen();
void Camera_SetupTwoScreens();
void Camera_SetCurrent(int32_t camera);
int32_t Camera_GetCurrent();
// Hands the view-screen matrix and the camera block to the graphics layer and moves the view
// volume to world space.
void Camera_Apply(int32_t camera);
void Camera_ApplyCurrent();
// The per-frame move by the camera's motion: view blend, offsets turned and placed on the base.
void Camera_Update(int32_t camera);
// Starts a blend to another view; nothing for the current view or one above 3.
void Camera_SetView(int32_t camera, int32_t view);
// The current view's table offsets at once.
void Camera_SnapView(int32_t camera);
// Makes the next update complete a running view change.
void Camera_EndBlend(int32_t camera);
float Camera_GetBlend(int32_t camera);
// Kinds 0 and 2 follow, 1 holds, 3 swings; a changed motion restarts the orientation.
void Camera_SetKind(int32_t camera, int32_t kind);
void Camera_SetModel(int32_t camera, int32_t model);
void Camera_SetBase(int32_t camera, const Mat4& base);
// The camera block of an eye at `position` looking at `target` with `down` as its down vector.
void Camera_LookAt(int32_t camera, const Vec4& position, const Vec4& target, const Vec4& down);
// The camera's position row / camera block: copied to `out` and `out` returned, or a pointer to
// the camera's own with a null `out`.
Vec4* Camera_GetPosition(int32_t camera, Vec4* out);
Mat4* Camera_GetMatrix(int32_t camera, Mat4* out);
// The camera-space view volume; its move to world space.
void Camera_Init(int32_t camera);
void Camera_UpdateViewVolume(int32_t camera);
// Part `part` of the model under the current local-world matrix against the camera's world
// view volume: 0 not visible, 1 wholly inside (or crossing only the upper, lower or far
// planes), 2 crossing the left, right or near plane.
int32_t Camera_TestBox(int32_t camera, int32_t part, const ModelInstance* model);
// Whether any part of the model passes the current camera's test.
bool Camera_ModelVisible(const ModelInstance* model);

// ---- Replay director ----------------------------------------------------------------------------
// During a replay the director alternates between trackside camera spots (mode 0: the camera
// holds at a point gliding along the spot's two camera-path points and looks at the car) and the
// car's own views (mode 1), switching whenever a new spot starts inside one of the course's
// switch zones while the car races.

struct ReplayDirector {
  uint8_t nextView;     // 0..3
  uint8_t gliding;
  uint8_t spotChanged;
  int32_t zoneRow;      // the course
  int32_t mode;         // 0 trackside, 1 car view
  int32_t spotStart, spotEnd;  // camera-path point indices
  float glide;          // 0..1
};

// What the director reads and sets of its car.
struct ReplayDirectorCar {
  ReplayDirector* director;
  int32_t camera;
  float courseDirection;   // negative: the car faces against the course
  int32_t controlState;    // 1 racing
  Vec4 position;
  int32_t* view;           // the car's view
  const PathLine* cameraLine;
};

// The glide step a frame, and the squared level distance to the spot's point within which
// the glide starts.
constexpr float kReplayGlideStep = 0.0055f;
constexpr float kReplayGlideNear = 8100.0f;

// Whether the spot start (spot end against the course) lies in a switch zone of the course
// while the car races.
bool Car_ReplayInZone(const ReplayDirectorCar& car);
void Car_ReplayDirector(const ReplayDirectorCar& car);
// The camera spot the course found for the car this frame (first and second point, -1 none).
void Car_SetReplayCamSpot(const ReplayDirectorCar& car, int32_t first, int32_t second);
