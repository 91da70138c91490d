/*
 * Holds the live option values in one struct that starts with the boot values and returns to them
 * through a platform reset hook. Changes made through myCF_Option_SetAll overwrite the stored
 * fields together and pass both volumes to the sound layer, while the getters only read the
 * struct.
 */
#include "racer/frontend/myCF_OptionValues.h"

#include "platform/core/machine.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"

namespace {

constexpr myCF_OptionValues kBootValues = {1, 3, 3, {4, 4, 4}, 1, 1, 0, 0};

// The hook restores the struct alone and makes no sound call, unlike myCF_Option_SetAll.
[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { myCF_Options = kBootValues; });

}  // namespace

myCF_OptionValues myCF_Options = kBootValues;

void myCF_Option_SetAll(int32_t item0, int32_t bgm_volume, int32_t se_volume, int32_t level0,
                        int32_t level1, int32_t level2, int32_t vibration, int32_t no_autosave) {
  myCF_Options.item0 = item0;
  myCF_Options.bgm_volume = bgm_volume;
  myCF_Options.se_volume = se_volume;
  myCF_Options.level[0] = level0;
  myCF_Options.level[1] = level1;
  myCF_Options.level[2] = level2;
  myCF_Options.vibration = vibration;
  myCF_Options.no_autosave = no_autosave;
  myCF_Options.flag = 1;
  Sound_SetBgmVolume(bgm_volume);
  Sound_SetSeVolume(se_volume);
}

int32_t myCF_Option_GetItem0() { return myCF_Options.item0; }
int32_t myCF_Option_GetBgmVolume() { return myCF_Options.bgm_volume; }
int32_t myCF_Option_GetSeVolume() { return myCF_Options.se_volume; }
int32_t myCF_Option_GetVibration() { return myCF_Options.vibration; }
int32_t myCF_Option_GetNoAutoSave() { return myCF_Options.no_autosave; }
int32_t myCF_Option_GetFlag() { return myCF_Options.flag; }

// Index 3 is no level: it falls through to 1, as do negative indexes.
int32_t myCF_Option_GetLevel(int32_t index) {
  if (index >= 0 && index <= 2) return myCF_Options.level[index];
  if (index == 4) return myCF_Options.flag;
  return 1;
}
