// Skid marks: the tyre trails of the player cars' rear wheels, drawn as triangle strips on the
// ground. One block per player (one in a one-screen race, two in the split screen); each block
// has two sides (0 the left, 1 the right rear wheel) of up to 512 points, in pairs across the
// wheel, and two strips per side that are filled and sent in turn, so that a strip the graphics
// unit is still reading is never rewritten.
//
// A side grows by a pair a frame while its wheel marks, waits 180 frames after the last pair,
// fades out over 60 frames and is emptied. A frame without a pair breaks the strip: the next
// pair starts a new piece. A free point lies far below the course.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"
#include "racer/qdx/rhm/rhm_obj.h"
#include "racer/qdx/rhm/rhm_prim.h"

constexpr int32_t kTrailPoints = 512;
constexpr int32_t kTrailSides = 2;
constexpr int16_t kTrailWait = 180;   // frames before a side fades
constexpr float kTrailAlpha = 120.0f;
constexpr float kTrailFreeY = 99999.0f;

struct TrailSide {
  int16_t timer;     // frames until fading starts
  int16_t spare;
  int32_t count;     // points in use, even, 0..512
  float lastWidth;
  float alpha;       // 0..120
  Vec4 points[kTrailPoints];
};

struct TrailStrip {
  RhmObject* object;
  RhmPrim* primitives;  // kTrailPoints elements of kind 0, one triangle strip
};

struct TrailBlock {
  int32_t current;  // the buffer the next update fills, 0 or 1
  uint8_t spare[12];
  TrailSide sides[kTrailSides];
  TrailStrip strips[kTrailSides][2];  // [side][buffer]
};

struct TrailTable {
  TrailBlock* blocks[2];  // by player; null when absent
  uint32_t split;
};
extern TrailTable Trails;

// split + 1 blocks, cleared, with their strips coloured (28, 28, 28, 120) x factor - offset,
// each step clamped to 0..128. 0, or 0x80000000 when an allocation or a strip fails (what was
// made stays for Trail_Free).
int32_t Trail_Alloc(uint32_t split, const float* colourOffset, const float* colourFactor);
// Every strip and block freed; split := 0.
void Trail_Free();
// A strip of `count` free elements of the colour above. 0 or 0x80000000 (nothing kept).
int32_t Trail_CreateStrip(TrailStrip* strip, int32_t count, const float* colourOffset,
                          const float* colourFactor);
// A pair across `point` along the matrix's first row, `width` apart; refused when the side is
// full. Operations on a missing block or side do nothing.
void Trail_AddPoint(int32_t player, int32_t side, const Vec4& point, const Mat4& matrix, float width);
// Waiting, fading and emptying of both sides, and the current buffer's strips filled.
void Trail_Update(int32_t player);
// Both sides with at least two pairs drawn from the current buffer, which then flips.
void Trail_Draw(int32_t player);
// The side emptied.
void Trail_Reset(int32_t player, int32_t side);
