#include "racer/frontend/myCF_Progress.h"

#include <algorithm>
#include <array>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Records.h"

myCF_ProgressState myCF_Progress = {};

namespace {

constexpr int32_t kPlayStage = 1;
constexpr uint8_t kRoundCourses[6] = {0, 4, 1, 3, 2, 5};
constexpr int32_t kRoundRequired[7] = {0, 3, 3, 2, 2, 1, 0};

constexpr std::array<myCF_StageStep, kStageSteps> BuildScript() {
  std::array<myCF_StageStep, kStageSteps> s{};
  int32_t n = 0;
  const auto put = [&](uint8_t kind, int32_t round, int32_t race, uint8_t course) {
    s[size_t(n++)] = myCF_StageStep{kind, course, {0, 0}, round, race, kRoundRequired[round]};
  };
  put(kStepSkip, 0, 0, kStepNoCourse);
  put(kStepNameInput, 0, 0, kStepNoCourse);
  put(kStepOpponentNames, 0, 0, kStepNoCourse);
  for (int32_t round = 1; round <= 5; ++round) {
    if (round > 1) put(kStepCarUnlock, round, 0, kStepNoCourse);
    put(kStepRoundStart, round, 0, kStepNoCourse);
    put(kStepCarSelect, round, 0, kStepNoCourse);
    put(kStepRememberCar, round, 0, kStepNoCourse);
    for (int32_t race = 1; race <= 6; ++race) {
      put(kStepRace, round, race, kRoundCourses[race - 1]);
      put(kStepContinue, round, race, kStepNoCourse);
      put(kStepAutoSave, round, race, kStepNoCourse);
    }
    put(kStepRoundEnd, round, 0, kStepNoCourse);
  }
  put(kStepCarUnlock, 6, 0, kStepNoCourse);
  put(kStepEnding, 6, 0, kStepNoCourse);
  put(kStepReset, 6, 0, kStepNoCourse);
  return s;
}
constexpr std::array<myCF_StageStep, kStageSteps> kScript = BuildScript();
static_assert(kScript[2].kind == kStepOpponentNames && kScript[24].kind == kStepRoundEnd &&
              kScript[47].kind == kStepRoundEnd && kScript[116].kind == kStepRoundEnd &&
              kScript[119].kind == kStepReset);

// The current step; a position outside the script reads as row 0.
const myCF_StageStep& Current() {
  const int32_t pos = myCF_Progress.script_pos;
  return myCF_StageScript[size_t(pos >= 0 && pos < kStageSteps ? pos : 0)];
}

int32_t InStageMode(int32_t value) { return Settings_GetPlayMode() == kPlayStage ? value : 0; }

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

constinit const std::array<myCF_StageStep, kStageSteps> myCF_StageScript = BuildScript();

int32_t myCF_Progress_GetRequiredRank() { return InStageMode(Current().required); }
int32_t myCF_Progress_GetRound() { return InStageMode(Current().round); }
int32_t myCF_Progress_GetRace() { return InStageMode(Current().race); }

int32_t myCF_Progress_GetScriptPosForSave() {
  return myCF_Progress.script_pos + (Current().kind == kStepAutoSave ? 1 : 0);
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
