// The car's side of the race cameras: each frame the car hands its camera a base frame (down
// row, smoothed heading, position) for the chosen view; during a replay the director picks
// trackside spots or the car's views.
#pragma once

#include <cstdint>

#include "racer/race/car.h"

// Sets the view on the car's camera and hands over the base (jump, recovery and view-dependent
// headings); in a replay the director runs first and, at a trackside spot, nothing more.
void Car_UpdateCamera(CarRecord* car, int32_t view);
// View 1, for the time-over phase.
void Car_UpdateCameraOutside(CarRecord* car);
// The director's view of the car.
ReplayDirectorCar Car_DirectorView(CarRecord* car, int32_t* view);
// The replay director and the camera spot of this replay frame, on the car.
void Car_ReplayDirector(CarRecord* car);
void Car_SetReplayCamSpot(CarRecord* car, int32_t first, int32_t second);
// The base from a down vector, a heading and a position: r0 = |w x h|, r1 = |h x r0|,
// r2 = |r0 x r1|, position.
Mat4 Car_CameraBase(const Vec4& down, const Vec4& heading, const Vec4& position);
