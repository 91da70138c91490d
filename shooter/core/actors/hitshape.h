// Hit shapes and collision. Every actor that can touch something carries a hit-shape id into
// HitShapeTable (0 touches nothing), its world position, its velocity of this frame, a mirror
// flag and a rotation. TestShapes projects each box of both shapes to the screen, sweeps it by
// the velocity and reports whether any pair of boxes overlaps; HitEnemy (one member against the
// ship and the player shots) and TestShipHits (the ship against members, enemy shots, coins and
// the shop balloon) build on it.
//
// Projected points have half the vertical scale of the 640 x 448 screen, so every vertical
// value is doubled before distances are compared.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct EnemyMember;

constexpr int kHitShapes = 134;
constexpr int kHitBoxPoolSize = 229;
constexpr int kLaserShape = 108;      // built at run time by BuildLaserBox
constexpr int kTrailShape = 113;      // built at run time by BuildTrailBox
constexpr int kTrailHeadShape = 79;   // tested against the trail pieces
constexpr int kPushShape = 84;        // stops the ship (-1)
constexpr int kSideShape = 89;        // pushes the ship to a side (-2, -3)
constexpr int kNoShotShape = 116;     // never hit by player shots
constexpr int kShipSafeShapeA = 64;   // never touch the ship
constexpr int kShipSafeShapeB = 65;

struct HitBox {
  int32_t form;             // 0 circle, 1 rectangle
  float offsetX, offsetY, offsetZ;
  float radius;             // circles
  float halfWidth, halfHeight;  // rectangles
};

struct HitShape {
  int32_t count;
  HitBox* boxes;
};

// Writable: the laser's create routine rewrites shape 97.
extern HitBox HitBoxPool[kHitBoxPoolSize];
extern HitShape HitShapeTable[kHitShapes];

// The run-time rectangles of shapes 108 and 113 (0 when none is built).
extern HitBox* LaserHitBox;
extern HitBox* TrailHitBox;

// Set by HitEnemy when a trail head ran into a piece: its index and its shot's x and y.
extern int32_t TrailHitIndex;
extern float TrailHitX;
extern float TrailHitY;

// ---- What the hit code reads of the lists it walks ----------------------------------------
// A view of one shot, coin or balloon: pointers into the owner's record, so the hit code can set
// its flag and take away its shape.
struct HitBody {
  float* position;     // {x, y, z}
  int32_t* shape;      // hit-shape word
  int32_t* flag;       // hit flag (shots), picked flag (coins), touched flag (balloon)
  float velocityX, velocityY;
  int32_t kind;        // shot kind
  float length;        // enemy laser: the beam length
};

// The lists the hit code walks, each as first node, next node (null ends the walk) and the view
// of a node, from the modules that own them; and the trail that the BOSS008 heads lay, paired
// piece by piece with the enemy shot list (piece i with the enemy shot at index i).
#define HIT_SHAPE_LINKS(X)                                                         \
  X(playerShotFirst, void* (*)())                                                  \
  X(playerShotNext, void* (*)(void* node))                                         \
  X(playerShotView, void (*)(void* node, HitBody* out))                            \
  X(enemyShotFirst, void* (*)())                                                   \
  X(enemyShotNext, void* (*)(void* node))                                          \
  X(enemyShotView, void (*)(void* node, HitBody* out))                             \
  X(coinFirst, void* (*)())                                                        \
  X(coinNext, void* (*)(void* node))                                               \
  X(coinView, void (*)(void* node, HitBody* out))                                  \
  X(balloonFirst, void* (*)())                                                     \
  X(balloonNext, void* (*)(void* node))                                            \
  X(balloonView, void (*)(void* node, HitBody* out))                               \
  X(trailCurrent, int (*)())            /* index of the piece being laid */        \
  X(trailDirection, int (*)(int piece)) /* 0 left, 1 down, 2 right, 3 up */        \
  X(trailLength, float (*)(int piece))  /* in 16-unit cells */                     \
  X(trailCorner, int (*)(int piece))    /* 0 straight, 1 corner */
PLATFORM_LINK_TABLE(HitShapeLinkTable, HIT_SHAPE_LINKS);
extern HitShapeLinkTable HitShapeLinks;
enum HitList { kHitPlayerShots, kHitEnemyShots, kHitCoins, kHitBalloon, kHitLists };

// ---- Tests --------------------------------------------------------------------------------
// 1 when any box of shape A overlaps any box of shape B this frame. Positions are {x, y, z};
// a non-zero mirror flips the box offsets in x, otherwise a rotation (Angle16) turns them. A
// shape id of 0 or outside 0-133 never overlaps.
int TestShapes(const float* posA, int mirrorA, int rotA, int shapeA, const float* posB,
               int mirrorB, int rotB, int shapeB, float velAX, float velAY, float velBX,
               float velBY);
// The hit code of one member: 0 nothing, 1 the ship touched it, 2 + shot kind a player shot hit
// it, -1 a trail head (shape 79) ran into a trail piece.
int HitEnemy(EnemyMember* member);
// The ship's result this frame: 0 nothing, 1 a member touched it, -1 a member of shape 84 or a
// trail piece stopped it, -2 / -3 a member of shape 89 from the right / left, 2 an enemy shot,
// 3 a coin, 4 the shop balloon.
int TestShipHits();
// Shape 108 for one enemy laser shot (half width = its beam length / 2, half height 8):
// LaserHitBox, freed by FreeRunTimeBox after the one test.
void BuildLaserBox(const HitBody* shot);
// Shape 113 for the trail piece paired with enemy shot `index`: TrailHitBox; returns the piece's
// direction, or -1 for another direction (then a 32 x 16 box).
int BuildTrailBox(int index);
// Frees LaserHitBox or TrailHitBox (whichever `box` is) and clears its word.
void FreeRunTimeBox(HitBox* box);
