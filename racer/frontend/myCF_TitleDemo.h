// Scene 0, the title screen: the 2D layer of the attract race (play mode 5). It reads no input
// (the attract race watches the pads) and its update always stays. It alternates between the
// title (the logo blinks, then a shutter closes over the race and opens again) and the ranking
// pages (the race-time ranking of the course being raced, six rows a page, four pages), and
// shows the maker's spinning 3D logo in 3D part slot 0. Drawn on the race side's 224-line
// field: y and heights of the 448-line layout are halved.
//
// The scene routines (myCF_TitleDemo_Init, _Draw, _Exit, _Update) are declared with the other
// scenes' in myCF_Scenes.h.
#pragma once

#include <cstdint>

// The scene's state, allocated by the init and freed by the exit.
struct myCF_TitleDemoState {
  float titleTimer;        // frames of the current blink step, 0-17
  int32_t logoVisible;
  int32_t blinkSteps;      // 0-13
  float shutterLevel;      // 0 to 12 and back
  float topOffset;         // -480 open .. 0 closed
  float bottomOffset;      // +480 open .. 0 closed
  int32_t shutterClosing;  // 1 the level rises, 0 it falls
  int32_t cycleDone;       // 1 on the frame a title cycle ends
  int32_t shutterStarted;
  float pageTimer;
  int32_t pagePhase;       // 1 reveal, 0 erase
  int32_t firstRow;        // 0, 6, 12, 18
  float blinkTimerA;
  int32_t blinkFlagA;      // period 10 frames
  float blinkTimerB;
  int32_t blinkFlagB;      // period 7 frames
  int32_t soundPlayed;
};

// Sub-modes.
constexpr int8_t kTitleSubTitle = 0;
constexpr int8_t kTitleSubRanking = 1;

// The state while the scene runs (null otherwise) and the sub-mode.
const myCF_TitleDemoState* myCF_TitleDemo_State();
int8_t myCF_TitleDemo_SubMode();

// One frame of the title cycle; 0 on the frame the cycle ends, else 1.
int32_t myCF_TitleDemo_StepTitle();
void myCF_TitleDemo_DrawTitle();
void myCF_TitleDemo_DrawRankingPage();
// Ranking position `position` (1-24) of `course` at whole timer value `t`: revealed part by part
// from the left, or erased the same way.
void myCF_TitleDemo_DrawRowIn(int32_t t, int32_t course, int32_t position);
void myCF_TitleDemo_DrawRowOut(int32_t t, int32_t course, int32_t position);

// Timing of the cycle.
constexpr int32_t kTitleBlinkSteps = 13;
constexpr float kTitleBlinkStepFrames = 17.0f;
constexpr float kTitleShutterStep = 0.05f;
constexpr float kTitleShutterTop = 12.0f;
constexpr float kTitlePageLimit = 150.0f;
constexpr int32_t kTitleRowsPerPage = 6;
constexpr int32_t kTitlePages = 4;
constexpr int32_t kTitleShutterSe = 46;
