// The scenery layers of the eleven ordinary stages: for stage s (NN = s + 1) BuildSceneryNN
// fills the stage's layer slots at load time, WrapSceneryNN moves and wraps them in the stage's
// wrap order, and DrawStageNN wraps and then draws the layers in the stage's draw order with the
// stage's extras (spinning props, scaled props, animation frames, a pulsing alpha, blinking
// sparkles, special draw orders).
//
// The animation words below change only inside the draws, once per draw call whether or not the
// game is paused; they start with the program (the pulse at 0.8, rising) and are never reset.
#pragma once

#include <cstdint>

#define STAGE_SCENERY_ROUTINES(nn) \
  void BuildScenery##nn();         \
  void WrapScenery##nn();          \
  void DrawStage##nn();
STAGE_SCENERY_ROUTINES(01)
STAGE_SCENERY_ROUTINES(02)
STAGE_SCENERY_ROUTINES(03)
STAGE_SCENERY_ROUTINES(04)
STAGE_SCENERY_ROUTINES(05)
STAGE_SCENERY_ROUTINES(06)
STAGE_SCENERY_ROUTINES(07)
STAGE_SCENERY_ROUTINES(09)
STAGE_SCENERY_ROUTINES(10)
STAGE_SCENERY_ROUTINES(11)
STAGE_SCENERY_ROUTINES(12)
#undef STAGE_SCENERY_ROUTINES

// Spin of the props of stages 1 and 3: +91 a draw, 0 once past 0x10000.
extern int32_t SpinAngle02;
extern int32_t SpinAngle04;
// Stage 5's sparkles: the model shown (0 or 1) and the frames left in each.
struct SparkleEntry {
  int32_t model;
  int32_t framesModel0;
  int32_t framesModel1;
};
constexpr int kSparkles = 200;
extern SparkleEntry SparkleState[kSparkles];
// Stage 6: the frame of layers 1, 2, 3, 0 and 6 (F1-F5), the draw count, the pulsing alpha of
// layer 2 and its direction (1 rising, -1 falling).
extern int32_t LayerFrame[5];
extern int32_t LayerFrameTick;
extern float PulseAlpha;
extern int32_t PulseDirection;
