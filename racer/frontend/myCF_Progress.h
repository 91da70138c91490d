// Stage mode's progress words, kept for the whole run: the position in the stage script, the
// handled flag of its current step, the car limits (the highest car car select has presented,
// and the highest that may be chosen) and the car, colour and car option remembered between
// stage races.
#pragma once

#include <array>
#include <cstdint>

struct myCF_ProgressState {
  int32_t card_state;
  int32_t script_pos;
  int32_t handled;
  int32_t car_limit_shown;
  int32_t car_limit;
  int32_t stage_car;
  int32_t stage_colour;
  int32_t stage_option;
};
extern myCF_ProgressState myCF_Progress;

// The stage script: 120 constant steps. Kinds of a step.
enum myCF_StageKind : uint8_t {
  kStepSkip, kStepRoundStart, kStepRace, kStepCarSelect, kStepRoundEnd, kStepCarUnlock,
  kStepNameInput, kStepEnding, kStepOpponentNames, kStepRememberCar, kStepContinue,
  kStepAutoSave, kStepReset,
};
struct myCF_StageStep {
  uint8_t kind;        // myCF_StageKind
  uint8_t course;      // 255 for none
  uint8_t unused[2];
  int32_t round;       // 1-6 (0 in rows 0-2)
  int32_t race;        // 1-6 in a race step and the continue and autosave steps after it, else 0
  int32_t required;    // the round rank the player must reach (0 in round 6 and rows 0-2)
};
constexpr int32_t kStageSteps = 120;
constexpr uint8_t kStepNoCourse = 255;
extern const std::array<myCF_StageStep, kStageSteps> myCF_StageScript;

// The standings rows cleared (names kept); position, handled and the remembered car, colour and
// option := 0. The car limits stay.
void myCF_Progress_Reset();
void myCF_Progress_MarkHandled();
// Both car limits := the larger of the two.
void myCF_Progress_SyncCarLimits();

// The required rank, round and race of the current step in stage mode (play mode 1), else 0.
int32_t myCF_Progress_GetRequiredRank();
int32_t myCF_Progress_GetRound();
int32_t myCF_Progress_GetRace();

// The save image's plain stores and reads. The saved position is the current one, or the next
// when the current step is an autosave, so that a loaded save resumes after it.
int32_t myCF_Progress_GetScriptPosForSave();
void myCF_Progress_SetScriptPos(int32_t pos);
void myCF_Progress_SetCarLimitShown(int32_t v);
int32_t myCF_Progress_GetCarLimitShown();
void myCF_Progress_SetCarLimit(int32_t v);
int32_t myCF_Progress_GetCarLimit();
void myCF_Progress_SetStageCar(int32_t v);
int32_t myCF_Progress_GetStageCar();
void myCF_Progress_SetStageColour(int32_t v);
int32_t myCF_Progress_GetStageColour();
void myCF_Progress_SetStageOption(int32_t v);
int32_t myCF_Progress_GetStageOption();

// Scene 11, the stage progress scene: it performs the script's steps (runs of finished steps in
// one frame) and sends the game to the race, car select, the name input, the ending movie or
// mode select; while an autosave runs it stays and shows the card window. Declared with the
// other scene routines (myCF_Scenes.h): myCF_Progress_Stage{Init,Draw,Exit,Update}.

// Scene 10, the course records view (myCF_Progress_Records{Init,Draw,Exit,Update}): its state.
struct myCF_RecordsViewState {
  int32_t cursor;  // 0-5, a course position in the records' order
  int32_t done;
  float blink_timer;
  int32_t blink_flag;
};
extern myCF_RecordsViewState myCF_RecordsView;

// The race-over phase's outcomes of a stage race; nothing outside stage mode. A finish enters the
// rankings under the stage name and counts the race; a time over counts it; a quit leaves the
// race step, so the same race is run again.
void myCF_Progress_RegisterFinish();
void myCF_Progress_RegisterQuit();
void myCF_Progress_RegisterTimeOver();
