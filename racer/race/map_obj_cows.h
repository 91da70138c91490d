// The cows of course 1: six cows (models "cow.bin" and, far from camera 0, "cow_s.bin") graze
// in section 7, in both screen modes, on a collision grid of their own
// ("cdrom0:\ZEPT\DATA\MAPOBJ\cow_gr.qcp", its triangles' second attribute telling the ground:
// 0 pasture, 2 a place where a fleeing cow is lost from sight, anything else ground a
// wandering cow will not step on).
//
// A leader cow looks at the nearest car within 120.0: it flees from a fast car (speed 2 or
// more) within 17.0, and keeps fleeing while the car stays within 120.0 (a new flight starts
// whenever the car comes within 10.0); it stands still while a car is within 10.0, walks up to
// a slow car within 30.0, and otherwise wanders in a random direction. A cow that loses its
// ground steps back and starts again, a fleeing one turns toward the pasture's home point.
// Cows 3 and 5 follow the cow before them, one unit beside it. Cows are not obstacles.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/race/map_obj.h"

struct RhmQcpGrid;

// Cow states (ObjInstance::state).
constexpr int32_t kCowNone = 0, kCowWander = 1, kCowApproach = 2, kCowStand = 3, kCowFlee = 4;

extern ObjSet ObjCow;

void myOb_Cow_Create();
void myOb_Cow_Update();
void myOb_Cow_Draw();
void myOb_Cow_Release();
// One step of a leader cow toward or away from a car: 1 when it moved in x or z.
int32_t myOb_Cow_Move(ObjInstance* cow, float* timer, const Vec4* car, int32_t speed);
// The follower one unit along its leader's first drawing row, facing as the leader does.
void myOb_Cow_Follow(ObjInstance* cow, ObjInstance* leader);
// The pasture point a fleeing cow turns to when it finds no ground: the second cow row's
// figures as they stand in the table.
Vec4 myOb_Cow_HomePoint();
// The cows' grid and timers, null until cows are made.
const RhmQcpGrid* myOb_Cow_Grid();
const float* myOb_Cow_Timers();
