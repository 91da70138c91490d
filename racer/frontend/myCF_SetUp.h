// The race set-up menu (scene 15), the last menu before a race: up to eight rows of race
// settings by play mode, changed with LEFT and RIGHT, written into the Settings when the scene is
// left (going back writes them too) together with the computer drivers' path speed factor. In a
// play mode without rows the scene says "go" at once and draws nothing.
//
// Rows (values in myCF_SetUpValues): 0 difficulty, 1 laps normal / grand prix, 2 and 3 lap
// counts, 4 time limit, 5 time of day, 6 weather, 7 opponents. Play modes 0 and 2 show rows 0
// and 1, mode 4 rows 3 to 7; row 2 is shown in no mode.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/frontend/myCF_SetUpValues.h"

struct myCF_SetUpMenu {
  int32_t cursor;
  int32_t shown[kSetUpValues];
  int32_t y[kSetUpValues];  // pixels; 0 for a row that is not shown
  int32_t left_held, right_held;
  float blink_timer;
  int32_t blink;
};

// The menu while the scene runs, null otherwise; the first and last row of the play mode.
const myCF_SetUpMenu* myCF_SetUp_Menu();
int32_t myCF_SetUp_FirstRow();
int32_t myCF_SetUp_LastRow();

// The scene's exit: the Settings from the shown rows, the path speed factor, the menu freed.
void myCF_SetUp_Apply();

// Moves *value by step towards the upper bound while *direction is 0, towards the lower one
// while it is 1, turning at the bounds.
void myCF_SetUp_Bounce(int32_t* direction, float* value, float step, float upper, float lower);

// What the set-up asks of the race: the computer drivers' path speed factor for the next race.
#define MYCF_SET_UP_LINKS(X) X(set_path_speed_scale, void (*)(float k))
PLATFORM_LINK_TABLE(myCF_SetUpLinkTable, MYCF_SET_UP_LINKS);
extern myCF_SetUpLinkTable myCF_SetUpLinks;
