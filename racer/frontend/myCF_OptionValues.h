// The racer's option values, kept for the whole run: the music and effect volumes (0-5, 0
// silent), vibration (0 on, 1 off), no-autosave, and the stored values no screen shows (item 0,
// three levels, the fixed flag). The boot defaults and a loaded save set them all at once; the
// sound layer, the race, stage mode, car select and the save image read them.
#pragma once

#include <cstdint>

struct myCF_OptionValues {
  int32_t item0;
  int32_t bgm_volume;
  int32_t se_volume;
  int32_t level[3];
  int32_t flag;         // 1 after every myCF_Option_SetAll
  int32_t vibration;
  int32_t no_autosave;
  int32_t wheel_edit;   // the options screen's; not saved
};

// The values before the boot defaults are set (those of the defaults, 1, 3, 3, 4, 4, 4, 1, 0).
extern myCF_OptionValues myCF_Options;

// Stores the eight values, the fixed flag := 1, then hands the volumes to the music and the
// effect banks.
void myCF_Option_SetAll(int32_t item0, int32_t bgm_volume, int32_t se_volume, int32_t level0,
                        int32_t level1, int32_t level2, int32_t vibration, int32_t no_autosave);
int32_t myCF_Option_GetItem0();
int32_t myCF_Option_GetBgmVolume();
int32_t myCF_Option_GetSeVolume();
int32_t myCF_Option_GetVibration();
int32_t myCF_Option_GetNoAutoSave();
int32_t myCF_Option_GetFlag();
// Index 0-2 the levels, 4 the fixed flag, any other index 1.
int32_t myCF_Option_GetLevel(int32_t index);
