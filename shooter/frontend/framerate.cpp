/*
 * Pins the frequency setting, derives FrameRate from it, and only then runs the speed set-ups,
 * which depend on that order.
 */
#include "shooter/frontend/framerate.h"

#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/frontend/saverecord.h"

void SetupFrameRate() {
  GameSave.settings.frequency = 1;
  FrequencySetting = int32_t(GameSave.settings.frequency);
  FrameRate = FrequencySetting == 1 ? 60 : 50;
  SetShipSpeeds();
  SetEnemySpeeds();
  SetShotSpeeds();
}
