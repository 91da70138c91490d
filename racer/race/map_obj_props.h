// The knock-away props: loose course objects that a car's contact sends tumbling, bouncing off
// the course's walls and ground until they come to rest.
//   - yz stand in rows along the edge of courses 1, 3 and 4 and are knocked away by any car;
//   - yashi stand on course 1 (one-screen play), animate, switch to a far model beyond 100.0
//     from the cameras, and the first time player 0's car touches one it drops four ya_mi;
//   - ya_mi are 68 loose objects of course 1 (one-screen play), parked out of sight and hidden,
//     until a struck yashi releases four of them 9.614 above itself; they fall, tumble like the
//     yz and are hidden again when farther than 200.0 from camera 0.
// The tumbling step runs for instances in the section window: the nearest car within the
// contact distance pushes the prop away (speed x push factor, at least 0.1), the wall grid of
// its section reflects it, the ground grids of its section and the neighbouring ones land it
// (damped, reflected; below the rest threshold it stops), and in the air it is damped and falls.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/qdx/rhm/rhm_qcp.h"
#include "racer/race/map_obj.h"

extern ObjSet ObjYz;
extern ObjSet ObjYashi;
extern ObjSet ObjYaMi;

void myOb_Yz_Create();
void myOb_Yz_Update();
void myOb_Yz_Draw();
void myOb_Yz_Release();
void myOb_Yashi_Create();
void myOb_Yashi_Update();
void myOb_Yashi_Draw();
void myOb_Yashi_Release();
void myOb_YaMi_Create();
void myOb_YaMi_Update();
void myOb_YaMi_Draw();
void myOb_YaMi_Release();

// The car ground contact's call while a car touches the ground on course 1 (one-screen play):
// the nearest standing yashi in the window within 3.0 of player 0's car is struck, unless one
// is struck already this frame.
void myOb_Yashi_CheckHit();
// The struck index (-1 none; 0 when no yashi exist), its drop point (its position 9.614 up),
// and the clear the ya_mi update does every frame.
int32_t myOb_Yashi_GetHit();
void myOb_Yashi_GetHitPos(Vec4* out, int32_t index);
void myOb_Yashi_ClearHit();

// What a ray cast on a course grid reported first: the hit point and the triangle's normal.
struct ObjHit {
  Vec4 point;
  Vec4 normal;
  int32_t found;  // 1 once a hit is stored
};
// The ray-cast callback of the tumbling props (context: an ObjHit); stops at the first hit.
int32_t myOb_Prop_HitCallback(const RhmQcpTri* tri, const Vec4* normal, const float* pair,
                              const Vec4* ray, void* context, float t, float u, float v);
