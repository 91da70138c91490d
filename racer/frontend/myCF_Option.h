// Scene 5, the options screen (its four scene routines are declared with the others in
// myCF_Scenes.h). The option values it changes are myCF_OptionValues'.
#pragma once

#include <cstdint>

// The screen's rows by index; 0 and 1 are not used by this screen.
constexpr int32_t kOptionRowVibration = 2;
constexpr int32_t kOptionRowVolumes = 3;  // field 0 music, field 1 effects
constexpr int32_t kOptionRowCard = 4;     // field 0 save, field 1 load
constexpr int32_t kOptionRowExit = 5;
constexpr int32_t kOptionRowCount = 6;

// The scene's context, allocated by the first init and freed on exit.
struct myCF_OptionContext {
  int32_t card_active;      // 1 while a save or load started here runs
  int32_t mode;             // 0 the row list, 1 editing the selected row
  int32_t entry_countdown;  // frames
  int32_t row_cursor;       // 2..5
  int32_t field_cursor;     // 0 or 1 in a two-field row
  int32_t confirm_wait;     // frames; 0 just run out, -1 idle
  float blink_timer;
  int32_t blink_phase;      // 0 or 1
};

// The live context, null outside the scene.
myCF_OptionContext* myCF_Option_Context();
