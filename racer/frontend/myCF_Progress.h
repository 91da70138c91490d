// Stage mode's progress words, kept for the whole run: the position in the stage script, the
// handled flag of its current step, the car limits (the highest car car select has presented,
// and the highest that may be chosen) and the car, colour and car option remembered between
// stage races.
#pragma once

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

// The standings rows cleared (names kept); position, handled and the remembered car, colour and
// option := 0. The car limits stay.
void myCF_Progress_Reset();
void myCF_Progress_MarkHandled();
// Both car limits := the larger of the two.
void myCF_Progress_SyncCarLimits();

// The save image's plain stores and reads.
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
