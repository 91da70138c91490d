// Course select (scene 4): the course of a single race, picked against an 18-second countdown,
// with the pedal and steering-wheel models of the 3D parts beside it. The course and the
// player's car option (0, manual, while START is held) go into the Settings as the cursor moves.
// Result 0 (on to the set-up menu) when the countdown has run out or the choice was confirmed,
// 90 frames after; 1 (back to mode select) one frame after the back button. Entering and
// leaving stop the sound effects; the scene's music, which the scene manager has just started,
// plays on.
#pragma once

#include <cstdint>

struct myCF_CourseSelectState {
  int32_t seconds_left;  // from 18
  int32_t frames_left;   // of the current second, from 59
  int32_t decided;
  int32_t end_wait;  // from 90
  float blink_a;
  int32_t blink_a_on;  // period 10 frames
  float blink_b;
  int32_t blink_b_on;  // period 2 frames
  int32_t cue;         // frames, from 240
  int32_t back;
};

// The state while the scene runs, null otherwise.
const myCF_CourseSelectState* myCF_CourseSelect_State();
// One frame of the scene's own work; the scene's result.
int32_t myCF_CourseSelect_Step();
// The 2D picture of the scene.
void myCF_CourseSelect_DrawBody();
