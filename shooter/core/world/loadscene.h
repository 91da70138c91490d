// The loading scene: while a stage loads on the loader thread, the stage loop draws one of three
// short animations, picked at random, over a two-colour backdrop with the "NOW LOADING" caption.
//
//   variant 0  the ship flies left while three coins bounce after it; starts over after 300 frames
//   variant 1  two ships follow the built-in paths 57 and 58; starts over when path 58 ends
//   variant 2  ten ships in a V zig-zag in four phases; starts over after 480 frames
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/world/motion.h"

constexpr int kLoadingActors = 10;
constexpr int kLoadingVariants = 3;
constexpr int kLoadingRestart0 = 300;  // frames of variant 0
constexpr int kLoadingRestart2 = 480;  // frames of variant 2
constexpr int kLoadingPath0 = 57;      // variant 1's two paths
constexpr int kLoadingPath1 = 58;

struct LoadingActor {
  float position[3];
  float velocity[3];
  int32_t turned;  // 1: faces the other way (-x)
  int32_t spin;    // Angle16 about y (the coins)
  int32_t kind;    // coin kind 0..8
  int32_t cursor;  // path cursor (variant 1)
  // Private copies of the ship's first (wings) and third (legs) motion players, so that each
  // ship animates on its own.
  MotionPlayer motions[2];
};

struct LoadingScene {
  int32_t variant;      // 0..2
  int32_t initialised;  // 0: the variant's set-up runs on the next frame
  int32_t frame;        // frames since the set-up
  int32_t phase;        // variant 2's phase 0..3
  int32_t phaseFrame;   // frames in the phase
  int32_t count;        // actors in use
  LoadingActor actors[kLoadingActors];
};

extern LoadingScene LoadingState;

// Backdrop colours per variant (0xBBGGRR: red in the low byte): top corners, bottom corners.
extern const uint32_t kLoadingBackdrop[kLoadingVariants][2];

// The draws of the modules that own the ship, the coins and the caption:
//   shipDraw        the ship's base model at the actor's position, turned by 0x8000 about y when
//                   the actor is turned, its hierarchies posed from the actor's two motion
//                   players (DrawLoadingShip)
//   coinDraw        the coin model of `kind` at `position`, turned by `spin` (Angle16) about y
//                   (DrawCoinModel)
//   drawNowLoading  the "NOW LOADING" caption of the head-up display (DrawNowLoadingCaption)
#define LOAD_SCENE_LINKS(X)                                              \
  X(shipDraw, void (*)(LoadingActor* actor))                             \
  X(coinDraw, void (*)(int kind, const float* position, int spin))       \
  X(drawNowLoading, void (*)())
PLATFORM_LINK_TABLE(LoadSceneLinkTable, LOAD_SCENE_LINKS);
extern LoadSceneLinkTable LoadSceneLinks;

// Prepares the loading scene at the start of a stage: the default environment's clear colour,
// camera 0 looking at the origin from z 1680, a variant from the standard generator, and the
// ship's three motion players unpaused.
void PickLoadingScene();
// One frame of the loading scene (sound effect 30, backdrop, caption, step, then one drawing
// layer with the variant's actors). The stage loop calls it while LoaderBusy is set.
void RunLoadingScene();
// The set-up or the update of the current variant alone (the part of RunLoadingScene's frame
// between the caption and the drawing layer).
void StepLoadingScene();
// The backdrop of the current variant: a full-screen two-colour shaded quad at depth 20.
void DrawLoadingBackdrop();
