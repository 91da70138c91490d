/*
 * Gives a car's camera its base frame on each update and carries the chosen view to and from the
 * replay director. Car_UpdateCamera reads the blend, sets the view, lets the director run in
 * replay mode 2, then picks a heading by control state and passes the frame from Car_CameraBase to
 * Camera_SetBase. The heading stays in cameraHeading between calls, so a blended update turns on
 * from the last one.
 */
#include "racer/race/car_camera.h"

#include "racer/race/camera.h"

namespace {

constexpr float kSettledView0 = 0.85f;

// normalise(a (1 - b) + d b)
Vec4 Blend(const Vec4& a, const Vec4& d, float b) {
  Vec4 out;
  Vu0_Lerp(out, d, a, b);
  Vu0_Normalize(out, out);
  return out;
}

// The heading the camera turns to in the chosen view.
Vec4 ViewHeading(const CarRecord* car, int32_t view, float b) {
  if (view != 0) {
    Vec4 d = car->travel;
    d.y += car->tiltMatrix.row[2].y;
    Vu0_Normalize(d, d);
    return d;
  }
  Vec4 tilted = car->tiltMatrix.row[2];
  tilted.w = 0;
  Vec4 r2;
  Vu0_ApplyMatrix(r2, car->matrix, tilted);
  if (b >= kSettledView0) {
    Vu0_Normalize(r2, r2);
    return r2;
  }
  // Car_UpdateCamera blends this result with cameraHeading once more, so below 0.85 the target's
  // share is b squared before normalising: b = 0.5 gives 0.25.
  return Blend(car->cameraHeading, r2, b);
}

}  // namespace

Mat4 Car_CameraBase(const Vec4& down, const Vec4& heading, const Vec4& position) {
  Mat4 m;
  Vu0_Cross(m.row[0], down, heading);
  Vu0_Normalize(m.row[0], m.row[0]);
  // Crossing back keeps the heading's direction and bends only the down row until it is square to
  // it.
  Vu0_Cross(m.row[1], heading, m.row[0]);
  Vu0_Normalize(m.row[1], m.row[1]);
  Vu0_Cross(m.row[2], m.row[0], m.row[1]);
  Vu0_Normalize(m.row[2], m.row[2]);
  m.row[3] = position;
  return m;
}

void Car_UpdateCamera(CarRecord* car, int32_t view) {
  const int32_t c = car->camera;
  // Read before Camera_SetView and Camera_EndBlend, so this update's headings use the blend as it
  // stood before either call.
  const float b = Camera_GetBlend(c);
  Camera_SetView(c, view);
  if (car->replayMode == 2) {
    Car_ReplayDirector(car);
    Camera_EndBlend(c);
    if (car->replayDirector.mode == 0) return;
  }
  Vec4& H = car->cameraHeading;
  if (car->controlState == kCarInFlight) {
    Vec4 d;
    Vu0_Normalize(d, car->landingRows[1]);
    H = Blend(H, d, b);
    Camera_SetBase(c, Car_CameraBase(car->landingRows[0], H, car->collisionPosition));
    return;
  }
  if (car->controlState == kCarRecovering) {
    car->travel = car->matrix.row[2];
    H = car->matrix.row[2];
  } else {
    H = Blend(H, ViewHeading(car, view, b), b);
  }
  Camera_SetBase(c, Car_CameraBase(car->matrix.row[1], H, Car_Position(car)));
}

void Car_UpdateCameraOutside(CarRecord* car) { Car_UpdateCamera(car, 1); }

ReplayDirectorCar Car_DirectorView(CarRecord* car, int32_t* view) {
  return ReplayDirectorCar{&car->replayDirector,  car->camera, car->courseDirection, car->controlState,
                           Car_Position(car),      view,        car->pathLines[kCarLineReplayCamera].line};
}

void Car_ReplayDirector(CarRecord* car) {
  int32_t view = car->view;
  // This is the overload taking a ReplayDirectorCar; it works on a local int32_t because the car
  // keeps its view in a uint8_t.
  Car_ReplayDirector(Car_DirectorView(car, &view));
  car->view = uint8_t(view);
}

void Car_SetReplayCamSpot(CarRecord* car, int32_t first, int32_t second) {
  int32_t view = car->view;
  Car_SetReplayCamSpot(Car_DirectorView(car, &view), first, second);
  car->view = uint8_t(view);
}
