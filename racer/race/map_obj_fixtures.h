// The rotating fixtures: course objects that move only by turning their angles.
//   - the gate of course 1 swings open or shut when the race asks (0.001 a frame of angular
//     acceleration about z, between 0 and 7/16 of pi, stopping at either end);
//   - the ys of course 1 fall over (0.42 of pi about z) once a car hits them;
//   - the kan of courses 0 and 1 (one-screen play) turn, swing, rock and follow their pivot on
//     their own, by kind (1 steady turn, 2 turn following the kind-3 pivot, 3 rocking about x
//     with pauses, 4 pendulum about z, 5 steady turn, drawn translucent);
//   - the sya of course 0 (one-screen play) swing about x between 0 and about -pi with long
//     pauses, three of them 60 frames apart.
// The gate, ys and sya are obstacles for the cars: the car collision reads their instances
// through the accessors below (callers keep n below the count they read).
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/race/map_obj.h"

extern ObjSet ObjGate;
extern ObjSet ObjYs;
extern ObjSet ObjKan;
extern ObjSet ObjSya;

void myOb_Gate_Create();
void myOb_Gate_Update();
void myOb_Gate_Draw();
void myOb_Gate_Release();
void myOb_Ys_Create();
void myOb_Ys_Update();
void myOb_Ys_Draw();
void myOb_Ys_Release();
void myOb_Kan_Create();
void myOb_Kan_Update();
void myOb_Kan_Draw();
void myOb_Kan_Release();
void myOb_Sya_Create();
void myOb_Sya_Update();
void myOb_Sya_Draw();
void myOb_Sya_Release();

// The count (0 when none), and instance n's model 0 with pointers to its orientation, position
// and section (nothing when none exist).
void myOb_Gate_GetCount(int32_t* out);
void myOb_Gate_GetInstance(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section);
// Every gate's state: 0 closing, 1 opening, 2 at rest.
void myOb_Gate_SetState(uint8_t value);
void myOb_Ys_GetCount(int32_t* out);
void myOb_Ys_GetInstance(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section);
void myOb_Ys_KnockDown(int32_t n);
void myOb_Sya_GetCount(int32_t* out);
void myOb_Sya_GetInstance(int32_t n, ModelInstance** model, Vec4** orient, Vec4** pos, int32_t** section);
