// The tori: two groups of six birds at one spot of course 1 and one of course 2 (one-screen
// play). Group A ("tori00a.bin" / "tori00b.bin") rests and walks, group B ("tori01a.bin" /
// "tori01b.bin") takes off and climbs away; each group alternates its two models every five
// frames while it moves.
//   - course 1: they rest for 30 frames, walk forward at 0.01 a frame, and take off at frame 251
//     or on the second frame after the start signal, whichever comes first;
//   - course 2: they rest until a player comes within 100.0 of group A's first bird, then fly.
// Group B plays sound effect 40 once, when it is first shown.
#pragma once

#include <cstdint>

#include "racer/race/map_obj.h"

constexpr int32_t kToriTakeOffSe = 40;

extern ObjSet ObjToriA;
extern ObjSet ObjToriB;
// Group B's climb a frame (negative is up), by instance.
extern const float ToriClimb[6];

void myOb_Tori_Create();
void myOb_Tori_Update();
void myOb_Tori_Draw();
void myOb_Tori_Release();
void myOb_Tori_Rest();
void myOb_Tori_Walk(int32_t k);
void myOb_Tori_Fly(int32_t k, int32_t s);
// The frame counter of the flock.
int32_t myOb_Tori_Counter();
