// Scene 1, the 2D layer over a one-player race (the single race, the stage mode and the one-car
// race): the player's result display, the course map while the race runs, the stage mode's
// points panel, the stage intro banner, the start countdown, and four 3D message models for the
// goal, the time over, the game over and the next stage, at most one of them shown. The scene's
// routines are declared with the other scenes (myCF_Scenes.h); the race restarts it through
// myCF_Race_Restart.
#pragma once

#include <cstdint>

// The 3D slots of the message models.
constexpr int32_t kRaceSlotNextStage = 0;  // stage mode, time over in races 1-5
constexpr int32_t kRaceSlotTimeover = 1;   // stage mode, time over in the sixth race
constexpr int32_t kRaceSlotGameover = 2;   // every other end page
constexpr int32_t kRaceSlotGoal = 3;       // goal page

// The slot the page state of the one-player block asks for, -1 while racing (no page).
int32_t myCF_Race_PageSlot();
