// The stage-clear scenes of the eleven ordinary stages (none for the boss-rush stage): the
// stage's defeated boss hangs in the sky 1500 ahead of the ship, sways and throws coins, the
// stage's obstacles fly towards the ship out of the distance and stun it when it hits one, and
// twelve seconds before the end of the play (at 60 frames a second) the boss comes to rest,
// flashes, breaks, and its parts fall and turn into coins on the ground. The ground scrolls
// towards the viewer throughout.
//
// Stage s's scene is InitStageClearNN, UpdateStageClearNN and DrawStageClearNN (NN = s + 1).
// What differs between the scenes is a row of ClearSceneRows and the scene's attack routine.
#pragma once

#include <cstdint>

#include "shooter/stages/clear_coins.h"

struct ClearSceneRoutines {
  void (*init)();
  void (*update)();
  void (*draw)();
};
// By stage index; entry 7 is all null.
extern const ClearSceneRoutines ClearSceneTable[12];

#define CLEAR_SCENE_ROUTINES(nn) \
  void InitStageClear##nn();     \
  void UpdateStageClear##nn();   \
  void DrawStageClear##nn();
CLEAR_SCENE_ROUTINES(01)
CLEAR_SCENE_ROUTINES(02)
CLEAR_SCENE_ROUTINES(03)
CLEAR_SCENE_ROUTINES(04)
CLEAR_SCENE_ROUTINES(05)
CLEAR_SCENE_ROUTINES(06)
CLEAR_SCENE_ROUTINES(07)
CLEAR_SCENE_ROUTINES(09)
CLEAR_SCENE_ROUTINES(10)
CLEAR_SCENE_ROUTINES(11)
CLEAR_SCENE_ROUTINES(12)
#undef CLEAR_SCENE_ROUTINES

// What a scene's row fixes.
struct ClearSceneRow {
  uint8_t sky[3];
  uint8_t fog[3];
  float fogNear, fogFar;
  int8_t obstacleKinds;   // kinds drawn at random (kindBase + random mod n)
  int8_t kindBase;
  int8_t phase1Obstacles; // 0: obstacles spawn in the play phase only
  int8_t skyFillAtSetup;
  float windowNear, windowFar;  // obstacle z - ship z tested
  int16_t fallK;          // part i falls once f > 30 F - K - i
  int16_t parts;          // wreck parts
  ClearCoinRule rule;
  float fallCoinVz;       // fall coins' z speed: 5 + this x vz
  int8_t fallCoinMode;
  int8_t ringPieces;      // ring pieces placed at the break (after the wreck parts)
  int8_t ringCoins;       // 1: a ring piece pays a coin when it lands
};
extern const ClearSceneRow ClearSceneRows[12];

// ---- Shared state ------------------------------------------------------------------------------
struct ClearObstacle {
  float x, y, z;  // free while z > 300
  int32_t kind;
  int32_t hit;
  float normal[3];
  void* spark;    // the effect particle at the hit point, or null
  float alpha;
};
constexpr int kClearObstacles = 14;
extern ClearObstacle ClearObstacles[kClearObstacles];

struct ClearWreckPart {
  float offset[3];
  float velocity[3];
};
constexpr int kClearWreckParts = 48;
extern ClearWreckPart ClearWreck[kClearWreckParts];
extern float ClearBossAnchor[3];
// The boss's turn (nod, facing or tilt) angle and the scene's attack words.
extern int32_t ClearBossAngle;
extern int32_t ClearBossState;

struct ClearHitRecord {
  int32_t hit;
  float nearest;  // squared, 1.0e8 at reset
  float distance;
  float fraction;
  float normal[3];
  float point[3];
};
extern ClearHitRecord ClearHit;
extern const float ClearProbePoints[10][3];

void ResetClearHit();
// The segment (a - origin, b - origin) against the mesh, kept in ClearHit when nearest.
void CastClearRay(const void* mesh, const float* origin, const float* a, const float* b);

// Entry `at` of the stage's clear-scene models (its clear-scene tables one after another).
void* ClearSceneModel(int stage, int at);

// Frames of the play phase: the break, the end of the first flash stage, the fall.
int32_t ClearBreakFrame();
int32_t ClearFallFrame();

// One step of stage index 6's boss: spread (0), aim (1), gather (2), hold (3), in ClearBossState.
void MoveBoss007Clear();

// The aimed launch from P towards the ship's depth into ClearLaunch.velocity.
void AimedLaunch(const float* p, float extraW);
