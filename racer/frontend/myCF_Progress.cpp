#include "racer/frontend/myCF_Progress.h"

#include <algorithm>
#include <array>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myMemcard.h"
#include "racer/qdx/qdx_rand.h"

myCF_ProgressState myCF_Progress = {};

namespace {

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

// The result this visit of scene 11 has given, -1 while none. The scene manager goes on updating
// a menu scene while it fades out; the scene keeps its answer until it is left, so that a step it
// finished while answering (an autosave, a failed round end) moves on only at the next visit.
int32_t visit_result = -1;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  myCF_Progress = myCF_ProgressState{};
  visit_result = -1;
});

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

// ---- Stage progress scene (11) -----------------------------------------------------------------

namespace {

// The car limits by points: the highest index whose threshold is below the points total.
constexpr int32_t myCF_StageUnlockPoints[5] = {0, 50, 120, 180, 250};
constexpr int32_t kPlayerRow = 0;
constexpr int32_t kOpponentLetters = 23;  // the last glyph of an opponent's name: A to W
constexpr int8_t kNameDash = 26;

// A saved position outside the script (a damaged card) starts the stage over.
void KeepPositionInScript() {
  if (myCF_Progress.script_pos < 0 || myCF_Progress.script_pos >= kStageSteps)
    myCF_Progress.script_pos = 0;
}

void RememberedCarToPlayer() {
  myCF_SetPlayer(myCF_GetFirstPlayer());
  myCF_SetCar(uint8_t(myCF_Progress.stage_car));
  myCF_SetColour(uint8_t(myCF_Progress.stage_colour));
  myCF_SetTransmission(uint8_t(myCF_Progress.stage_option));
}

void ForgetStageCar() {
  myCF_Progress.stage_car = myCF_Progress.stage_colour = myCF_Progress.stage_option = 0;
}

// A failed round end: back to the round's start (or the skip row before round 1).
void BackToRoundStart() {
  while (myCF_Progress.script_pos > 0) {
    const uint8_t kind = Current().kind;
    if (kind == kStepRoundStart || kind == kStepSkip) break;
    --myCF_Progress.script_pos;
  }
}

void UnlockCarsByPoints() {
  myCF_Progress_SyncCarLimits();
  const int32_t total = myCF_Record_SumStageRounds(kPlayerRow);
  int32_t n = 0;
  for (int32_t i = 0; i < 5; ++i)
    if (myCF_StageUnlockPoints[i] < total) n = i;
  if (myCF_Progress.car_limit < n) myCF_Progress.car_limit = n;
}

void NameOpponents() {
  int8_t player[3];
  myCF_Record_GetStageName(player, kPlayerRow);
  const int32_t cars = Rules_CarCount(Settings_GetPlayMode());
  for (int32_t k = 1; k < cars && k < kStageRows; ++k) {
    int8_t name[3] = {int8_t(k - 1), kNameDash, 0};
    do {
      name[2] = int8_t(QdxRand_Next31() % kOpponentLetters);
    } while (name[0] == player[0] && name[1] == player[1] && name[2] == player[2]);
    myCF_Record_SetStageName(k, name[0], name[1], name[2]);
  }
}

// The autosave step: true once it is over (saved, skipped, or the card's questions answered).
bool AutoSave() {
  if (myCF_Option_GetNoAutoSave() == 1) return true;
  if (myCF_Progress.card_state == 0) {
    myMemcard_Start(kMcOpAutoSave);
    myCF_Progress.card_state = 1;
    return false;
  }
  myMemcard_Step();
  if (!myMemcard_IsDone()) return false;
  myMemcard_Close();
  myCF_Progress.card_state = 0;
  return true;
}

// Performs the current step; true when it is finished and the next one follows in this frame.
bool PerformStep() {
  const myCF_StageStep& step = Current();
  switch (step.kind) {
    case kStepSkip:
    case kStepContinue:
      return true;
    case kStepRoundStart:
      myCF_Record_ClearStageRaces();
      myCF_Record_ClearStageRound(step.round);
      return true;
    case kStepRace:
      RememberedCarToPlayer();
      myCF_Progress_SyncCarLimits();
      myCF_SetCourse(step.course);
      return false;
    case kStepRoundEnd:
      if (myCF_Record_GetRoundRankShared(kPlayerRow) <= step.required) return true;
      BackToRoundStart();
      return false;
    case kStepCarUnlock:
      UnlockCarsByPoints();
      return true;
    case kStepOpponentNames:
      NameOpponents();
      return true;
    case kStepRememberCar:
      myCF_Progress.stage_car = myCF_GetCar();
      myCF_Progress.stage_colour = myCF_GetColour();
      myCF_Progress.stage_option = myCF_GetTransmission();
      return true;
    case kStepAutoSave:
      // Over or not, the scene hands back to mode select; the next visit goes on after it.
      if (AutoSave()) myCF_Progress.handled = 1;
      return false;
    case kStepReset:
      myCF_Record_ClearStage();
      myCF_Progress.script_pos = 0;
      myCF_Progress.handled = 0;
      ForgetStageCar();
      return false;  // step 1 runs again at row 0, without moving on
    default:  // car select, name input, ending
      return false;
  }
}

int32_t ResultOf(uint8_t kind) {
  switch (kind) {
    case kStepRace: return 0;
    case kStepCarSelect: return 1;
    case kStepNameInput: return 2;
    case kStepEnding: return 3;
    case kStepRoundEnd: return 4;
    default: return 8;
  }
}

}  // namespace

void myCF_Progress_StageInit() {
  myMemcard_Begin();
  myCF_Progress.card_state = 0;
  visit_result = -1;
  KeepPositionInScript();
  // Back from the ending movie: the next update moves on to the reset.
  if (Current().kind == kStepEnding) myCF_Progress.handled = 1;
}

void myCF_Progress_StageExit() { myMemcard_End(); }

int32_t myCF_Progress_StageDraw() {
  if (myCF_Progress.card_state == 1) myMemcard_Draw();
  return 1;
}

int32_t myCF_Progress_StageUpdate(int32_t) {
  if (visit_result != -1) return visit_result;
  KeepPositionInScript();
  // Every step either finishes (and the next follows at once) or ends the frame; a whole script
  // is the most one update can pass.
  for (int32_t guard = 0; guard < 2 * kStageSteps; ++guard) {
    if (myCF_Progress.handled) {
      myCF_Progress.handled = 0;
      ++myCF_Progress.script_pos;
      KeepPositionInScript();
    }
    const bool reset = Current().kind == kStepReset;
    if (PerformStep()) {
      myCF_Progress.handled = 1;
      continue;
    }
    if (!reset) break;
  }
  if (myCF_Progress.card_state == 1) return -1;
  visit_result = ResultOf(Current().kind);
  return visit_result;
}

// ---- Stage races' outcomes -------------------------------------------------------------------

void myCF_Progress_RegisterFinish() {
  if (Settings_GetPlayMode() != kPlayStage) return;
  myCF_SetPlayer(myCF_GetFirstPlayer());
  LapList laps{};
  myCF_GetPlayerLapList(&laps);
  const uint32_t total = LapList_Sum(&laps, myCF_GetPlayerLapTimer());
  const uint32_t best = LapList_Best(&laps);
  const int32_t course = myCF_GetCourse();
  int8_t name[3];
  myCF_Record_GetStageName(name, kPlayerRow);
  if (const int32_t place = myCF_Record_FindRaceRank(course, total))
    myCF_Record_InsertRace(place, course, total, name, myCF_GetPlayerCarByte());
  if (const int32_t place = myCF_Record_FindLapRank(course, best))
    myCF_Record_InsertLap(place, course, best, name, kPlayStage);
  myCF_Progress.handled = 1;
}

void myCF_Progress_RegisterTimeOver() {
  if (Settings_GetPlayMode() == kPlayStage) myCF_Progress.handled = 1;
}

// The race step stays: the same race is run again.
void myCF_Progress_RegisterQuit() {}
