// Where the game goes when a race is over: the race stores one pending flow code while it runs,
// and the race-over phase (or the ending movie, when it ends) performs it, either by requesting
// a front-end scene or by asking the mode manager for another top-level mode.
#pragma once

#include <cstdint>

// Flow codes.
constexpr int32_t kFlowNone = -1;
constexpr int32_t kFlowAttract = 0;       // play mode 5 and a new attract race (mode 0)
constexpr int32_t kFlowAttractToo = 1;    // the same as 0
constexpr int32_t kFlowCourseSelect = 2;  // scene 4
constexpr int32_t kFlowModeSelect = 3;    // scene 6
constexpr int32_t kFlowCarSelect = 4;     // scene 12
constexpr int32_t kFlowNothing = 5;
constexpr int32_t kFlowMovie = 6;         // the ending movie (mode 2)
constexpr int32_t kFlowNameEntry = 7;     // scene 14
constexpr int32_t kFlowRecords = 8;       // scene 10
constexpr int32_t kFlowProgress = 9;      // scene 11

extern int32_t SceneFlow_Code;

// Stores the code (sign-extended).
void SceneFlow_SetNext(int8_t code);
void SceneFlow_Reset();
// Performs the pending code; after codes 0-9 the code becomes -1. Any other value does nothing
// and stays.
void SceneFlow_Dispatch();
// After the ending movie: always mode select.
void SceneFlow_AfterMovie();
