#include "shooter/frontend/framerate.h"

#include "shooter/core/actors.h"
#include "shooter/core/globals.h"
#include "shooter/core/ship.h"
#include "shooter/core/shots.h"
#include "shooter/frontend/saverecord.h"

void SetupFrameRate() {
  GameSave.settings.frequency = 1;
  FrequencySetting = int32_t(GameSave.settings.frequency);
  FrameRate = FrequencySetting == 1 ? 60 : 50;
  SetShipSpeeds();
  SetEnemySpeeds();
  SetShotSpeeds();
}
