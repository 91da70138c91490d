// Mode select (scene 6): the play-mode menu the front end returns to after most journeys. Six
// modes on a grid of three columns and two rows, each a label and a picture that grow and
// brighten when selected. After a choice the chosen pair blinks for 50 frames and then zooms to
// the screen centre; the result comes 100 frames after the choice (at once for back).
//
// Results: 0 single race, 1 stage mode, 2 two players, 3 course records, 4 one-car race,
// 5 options, 6 back to the title.
#pragma once

#include <cstdint>

constexpr int32_t kModeSelectElements = 13;
constexpr int32_t kModeSelectCursors = 6;

struct myCF_ModeSelectState {
  int8_t cursor;  // 0-5: top row 0, 1, 2; bottom row 3, 4, 5
  float value[kModeSelectElements];
  float velocity[kModeSelectElements];
  int32_t decision;  // 0 none, 1 chosen, -1 back
  int32_t locked;
  int32_t counter;  // frames since the decision
};

// The state while the scene runs, null otherwise.
const myCF_ModeSelectState* myCF_ModeSelect_State();
// The label and picture elements of a cursor position (-1 and 255 for an invalid cursor).
void myCF_ModeSelect_ElementsOf(int32_t cursor, int32_t* label, int32_t* picture);
// The layout item of element 0..12.
int32_t myCF_ModeSelect_ItemOf(int32_t element);
