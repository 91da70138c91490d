// The record name entry (scene 14) after a race that entered the rankings: the name is spelt
// against a 30-second limit and written with the race time into the course's race-time ranking
// and with the best lap into its fastest-lap ranking, where the run entered them. It always
// leads to mode select.
#pragma once

#include <cstdint>

#include "racer/frontend/myCF_NameEdit.h"

struct myCF_NameEntryState {
  int8_t car;
  int32_t seconds_left;  // from 30
  int32_t frames_left;   // of the current second, from 59
  uint32_t total_ms;
  uint32_t best_lap_ms;
  int32_t course;
  int32_t race_rank;  // 0 none, else the place 1-24
  int32_t lap_rank;   // 0 none, else the place 1-8
  myCF_NameEditor editor;
};

// The state while the scene runs, null otherwise.
const myCF_NameEntryState* myCF_NameEntry_State();
