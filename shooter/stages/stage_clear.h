// The stage-clear sequence: after the boss's defeat the stage loop runs RunStageClear once a frame
// (game state 9) until it gives 1. A timed bonus scene in its own camera and lights: fade-in
// (1 s), the twelve stage-clear path objects (until they finish), 30 s of play in which the
// ship, steered with the direction buttons, collects the coins the stage's clear scene throws
// out (clear_scenes.h), then 2 s of closing. START pauses the play and the closing.
//
// The path objects (front end), the built-in shadow and timer-digit models (the game assets)
// and the boss kinds' clear-scene models lie above the stages: they are reached through
// StageClearLinks.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

#define STAGE_CLEAR_LINKS(X)                                                               \
  X(playSe, void (*)(int, int))       /* sound n (k) */                                    \
  X(resumeAllMotions, void (*)())     /* the stage loop's ResumeAllMotions */              \
  X(resetClearObjects, void (*)())    /* the stage-clear path objects at their start */    \
  X(moveClearObjects, int (*)())      /* one frame of them; 1 when they have finished */  \
  X(drawClearObjects, void (*)())                                                          \
  X(shadowModel, void* (*)())         /* the built-in shadow model */                      \
  X(timerDigitModel, void* (*)(int))  /* built-in digit models 0-10: 9, 0, 1, ..., 9 */    \
  X(bossModel, void* (*)(int, int))   /* (stage, row) of the stage boss's clear-scene models */ \
  X(resetBossChains, void (*)())      /* stage index 3: the boss's two chains hang at rest */  \
  X(stepBossChain, void (*)(int))     /* stage index 3: one frame of the boss's chain k */     \
  X(drawBossChains, void (*)())       /* stage index 3: both chains at the current matrix */
PLATFORM_LINK_TABLE(StageClearLinkTable, STAGE_CLEAR_LINKS);
extern StageClearLinkTable StageClearLinks;

// ---- State -----------------------------------------------------------------------------------
enum ClearPhases : int32_t { kClearFadeIn = 0, kClearPathObjects = 1, kClearPlay = 2, kClearClosing = 3 };

extern int32_t ClearRunState;  // 0 not started, 1 running, 2 finished (reported next call)
extern int32_t ClearPaused;
extern int32_t ClearStage;
extern int32_t ClearPhase;
extern int32_t ClearFrame;     // -1 on a phase change, so the new phase's first frame counts 0
extern int32_t ClearScroll;    // +10 every unpaused frame
extern int32_t ClearCoinCount; // coins spawned in the scene

struct ClearShipRecord {
  float x, y, z;
  float vx, vy, vz;
  float maxSpeed;
  int32_t engine;    // 0-5, from the ship record when the scene starts
  int32_t lastHit;   // obstacle that last stunned the ship; carries over between scenes
  int32_t stun;      // frames out of control; stunned while above 0
  int32_t gold;      // gold collected in this scene
};
extern ClearShipRecord ClearShip;
extern int32_t ClearEngineSwing;  // 0-29

constexpr float kClearShipMinX = -300.0f, kClearShipMaxX = 300.0f;
constexpr float kClearShipMinY = 18.0f, kClearShipMaxY = 175.0f;

// ---- Routines --------------------------------------------------------------------------------
// One frame; 1 exactly once, on the call after the sequence finished, else 0.
int RunStageClear();
void StartStageClear(int stage);
void StepStageClear();
// Position (0, 100, 0), at rest, not stunned, no gold, engine from the ship record.
void ResetClearShip();
// Pad to velocity (play phase, not stunned), easing otherwise; moves and clamps the ship.
void SteerClearShip();
// The ship's shadow and body (and, at the floor, nothing more).
void DrawClearShip();
// Frames of the play phase at which the music stops and the jingle is requested.
int32_t ClearMusicStopFrame();
int32_t ClearJingleFrame();
