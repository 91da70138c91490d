// The yachts of courses 2 and 4 (one-screen play; models "yot00.bin" to "yot03.bin"): each sails
// along a closed path line from "cdrom0:\ZEPT\DATA\MAPOBJ\" ("YL00.PAT" and "YL01.PAT" on
// course 2, "YL02.PAT" on course 4), one segment every 1 / 0.003 frames whatever its length,
// turning slowly toward the next point and rocking about an up vector that swings about 0.1.
// Every yacht starts on a line and point of its own (the instance's state is its line, aux the
// point it sails from); the positions of the placement rows are not used.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/race/map_obj.h"

struct PathLine;

struct YachtRecord {
  float t;     // 0..1 along the current segment
  Vec4 up;     // the up vector of the orientation, (0, 1, 0, 0) at creation
  Vec4 upVel;  // its change a frame
};

extern ObjSet ObjYacht;

void myOb_Yacht_Create();
void myOb_Yacht_Update();
void myOb_Yacht_Draw();
void myOb_Yacht_Release();
// One frame of a yacht along its line.
void myOb_Yacht_Sail(ObjInstance* yacht, YachtRecord* record);
// The path line of slot 0 or 1 (null when not loaded) and the yachts' records (null without
// yachts).
const PathLine* myOb_Yacht_Line(int32_t slot);
YachtRecord* myOb_Yacht_Records();
