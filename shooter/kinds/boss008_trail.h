// The final boss's arena geometry and the trail its heads lay: the four waypoint paths of the
// heads that run fixed patterns, the two snapping grids of the free-running heads, the angle of
// a corner piece, and the trail itself - 200 piece slots, each paired by its index with one
// enemy shot (kind 27 straight, 28 corner) that carries its hit box and drifts it right.
//
// Every index into the trail is bounded to 0..199: a head that reaches 199 pieces dies, but one
// more piece may still be laid in that frame, and it goes to the last slot.
#pragma once

#include <cstdint>

constexpr int kTrailSlots = 200;
constexpr int kTrailDeathCount = 199;
constexpr int kBoss008Paths = 4;

// Directions of a leg: 0 left, 1 down, 2 right, 3 up.
enum Boss008Direction { kLeft = 0, kDown = 1, kRight = 2, kUp = 3 };

struct Boss008TrailPiece {
  float length;   // in 16-unit cells
  float scaleY;   // 1.0
  float scaleZ;   // 1.0
  float start[3];
  float end[3];
  int32_t active;
  int32_t direction;
  int32_t angle;  // Angle16
  int32_t corner; // 0 straight, 1 corner
};

struct Boss008Trail {
  Boss008TrailPiece pieces[kTrailSlots];
  int32_t count;  // closed pieces: the index of the piece being laid; -1 once rolled back
};
extern Boss008Trail Boss008TrailRecord;

// The slot of trail index `index`, bounded to 0..199.
int TrailSlot(int index);
Boss008TrailPiece& TrailPiece(int index);
// Every slot cleared and the count 0.
void ClearBoss008Trail();

// Point counts of the four paths: 75, 94, 95, 77.
int Boss008PathLength(int path);
// Point `index` of path 0-3 into out {x, y, z}: 0, or 1 (nothing written) once the index has
// reached the path's end or lies outside it.
int GetBoss008Waypoint(int path, int index, float out[3]);

// Offsets from the camera target, snapped to the free-running heads' grids.
float SnapBoss008X(float x);
float SnapBoss008Y(float y);

// The Angle16 of a direction (0, 0x4000, 0x8000, 0xc000).
int32_t Boss008DirectionAngle(int direction);
// The angle of the corner piece laid when a head turns from `previous` to `direction`.
int32_t Boss008CornerAngle(int previous, int direction);

// One frame of the roll-back of a dying head's trail: the last piece shrinks (a piece of length
// 1.0 goes at once, a longer one loses 6.0 a frame and goes at 1.0 or less), and each piece that
// goes inactive lowers the count. Returns 1 once the count has reached -1.
int ShrinkBoss008Trail();
