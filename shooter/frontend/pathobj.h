// The path objects of two short scenes: small groups of decorative models that fly along the
// built-in paths and then sway, rock, drift or rise away. The 8 game-over objects (paths 36-43)
// run in the stage loop's game-over state; the 12 stage-clear objects (paths 44-55) in the
// stage-clear sequence's path phase. Object i of a family draws model i of both of the family's
// model sets from the resident balloon pack (balloon.h). Random numbers come from the runtime's
// rand.
#pragma once

#include <cstdint>

#include "shooter/frontend/balloon.h"

struct PathObject {
  float x, y, z;
  float speedX, speedY, speedZ;
  int32_t kind;           // game-over sway kind 0..2
  int32_t yaw;            // Angle16
  int32_t cursor;         // path cursor (the game-over drop uses it as its delay counter)
  int32_t phaseX;         // Angle16
  int32_t phaseY;         // Angle16
  int32_t rockDirection;  // 0 rising, 1 falling
  int32_t state;          // game-over drop 0 or 1; stage-clear spread: delay counter
  float riseSpeed;
  float alpha;
};

constexpr int kGameOverFirstPath = 36;
constexpr int kClearFirstPath = 44;

extern PathObject GameOverObjects[kGameOverObjects];
extern PathObject ClearObjects[kClearObjects];
extern const int32_t GameOverDropDelay[kGameOverObjects];
extern int32_t ClearObjectsPhase;
extern int32_t ClearObjectsTimer;

// Before the game-over state: sway kinds and bob phases at random, object 7 turned half round.
void ResetGameOverObjects();
// Game-over frames 0-539: path flight (offsets from the current camera's target), then sway.
void MoveGameOverObjects();
// Game-over frames from 540: each object rises away faster and faster after its delay.
void DropGameOverObjects();
void DrawGameOverObjects();

// At the start of the stage-clear sequence: every object at the first point of its path.
void ResetClearObjects();
// Once a frame of the stage-clear tally: path flight, a 60-frame hold, a 162-frame spread and
// the 30-frame exit of the two outer objects. 1 on the frame the exit ends (the phase is then 0
// again), else 0.
int MoveClearObjects();
// Draws the stage-clear objects with their alphas.
void DrawClearObjects();
