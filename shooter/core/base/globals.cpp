/*
 * Defines the shared words with their start values and restores the same values through a reset
 * hook, so no run inherits the stage, mode or texture addresses of the one before.
 */
#include "shooter/core/base/globals.h"

#include "platform/core/machine.h"

int32_t FrameRate = 60;
int32_t FrequencySetting = 1;
int32_t SceneState = 0;
int32_t StageIndex = 0;
int32_t BossArenaLock = 0;
int32_t BossRushActive = 0;
uint32_t GsTexBase = 0x1f0000;
uint32_t GsTexPointer = 0x1f0000;
uint32_t StageTexStart;
uint32_t KindTexPointer;
int32_t GameState = 0;
int32_t PlayMode = 0;
int32_t ShopMusicFlag = 0;
int32_t BossRushMusic = 0;
int32_t CountrySetting = 0;
int32_t SoundOutputSetting = 0;

namespace {
// Every run starts with the words as a fresh program's are.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  // Keep these values equal to the initializers above; StageTexStart and KindTexPointer have none
  // there, as static storage starts at zero.
  FrameRate = 60;
  FrequencySetting = 1;
  SceneState = 0;
  StageIndex = 0;
  BossArenaLock = 0;
  BossRushActive = 0;
  GsTexBase = 0x1f0000;
  GsTexPointer = 0x1f0000;
  StageTexStart = 0;
  KindTexPointer = 0;
  GameState = 0;
  PlayMode = 0;
  ShopMusicFlag = 0;
  BossRushMusic = 0;
  CountrySetting = 0;
  SoundOutputSetting = 0;
});
}  // namespace
