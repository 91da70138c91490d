#include "racer/frontend/myCF_Progress.h"

#include <algorithm>

#include "platform/core/machine.h"
#include "racer/frontend/myCF_Records.h"

myCF_ProgressState myCF_Progress = {};

namespace {

[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { myCF_Progress = myCF_ProgressState{}; });

}  // namespace

void myCF_Progress_Reset() {
  myCF_Record_ClearStage();
  myCF_Progress.script_pos = 0;
  myCF_Progress.handled = 0;
  myCF_Progress.stage_car = 0;
  myCF_Progress.stage_colour = 0;
  myCF_Progress.stage_option = 0;
}

void myCF_Progress_MarkHandled() { myCF_Progress.handled = 1; }

void myCF_Progress_SyncCarLimits() {
  const int32_t limit = std::max(myCF_Progress.car_limit, myCF_Progress.car_limit_shown);
  myCF_Progress.car_limit = limit;
  myCF_Progress.car_limit_shown = limit;
}

void myCF_Progress_SetScriptPos(int32_t pos) { myCF_Progress.script_pos = pos; }
void myCF_Progress_SetCarLimitShown(int32_t v) { myCF_Progress.car_limit_shown = v; }
int32_t myCF_Progress_GetCarLimitShown() { return myCF_Progress.car_limit_shown; }
void myCF_Progress_SetCarLimit(int32_t v) { myCF_Progress.car_limit = v; }
int32_t myCF_Progress_GetCarLimit() { return myCF_Progress.car_limit; }
void myCF_Progress_SetStageCar(int32_t v) { myCF_Progress.stage_car = v; }
int32_t myCF_Progress_GetStageCar() { return myCF_Progress.stage_car; }
void myCF_Progress_SetStageColour(int32_t v) { myCF_Progress.stage_colour = v; }
int32_t myCF_Progress_GetStageColour() { return myCF_Progress.stage_colour; }
void myCF_Progress_SetStageOption(int32_t v) { myCF_Progress.stage_option = v; }
int32_t myCF_Progress_GetStageOption() { return myCF_Progress.stage_option; }
