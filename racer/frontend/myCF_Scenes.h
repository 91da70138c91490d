// The routines of the sixteen scenes that the scene table points at, and the few routines of
// other front-end modules that the scene manager calls. Each scene module exposes the four
// routines of its row: Init, Draw, Exit and Update (the update takes the fade-active flag and
// returns its result code, -1 to stay).
#pragma once

#include <cstdint>

#define MYCF_SCENE_ROUTINES(name)         \
  void name##_Init();                     \
  int32_t name##_Draw();                  \
  void name##_Exit();                     \
  int32_t name##_Update(int32_t fade_active);

MYCF_SCENE_ROUTINES(myCF_TitleDemo)        // 0, title screen over the attract race
MYCF_SCENE_ROUTINES(myCF_Race)             // 1, one-player in-race layer
MYCF_SCENE_ROUTINES(myCF_VS_Race)          // 2, two-player in-race layer
MYCF_SCENE_ROUTINES(myCF_Ranking)          // 3, ranking screen of the replay run
MYCF_SCENE_ROUTINES(myCF_CourseSelect)     // 4
MYCF_SCENE_ROUTINES(myCF_Option)           // 5
MYCF_SCENE_ROUTINES(myCF_ModeSelect)       // 6
MYCF_SCENE_ROUTINES(myCF_CardBoot)         // 7, memory-card boot scene
MYCF_SCENE_ROUTINES(myCF_CardTest)         // 8, memory-card test menu
// 10, course records view, and 11, stage progress (the progress module's own names).
void myCF_Progress_RecordsInit();
int32_t myCF_Progress_RecordsDraw();
void myCF_Progress_RecordsExit();
int32_t myCF_Progress_RecordsUpdate(int32_t fade_active);
void myCF_Progress_StageInit();
int32_t myCF_Progress_StageDraw();
void myCF_Progress_StageExit();
int32_t myCF_Progress_StageUpdate(int32_t fade_active);
MYCF_SCENE_ROUTINES(myCF_CarSelect)        // 12
MYCF_SCENE_ROUTINES(myCF_InputName)        // 13
MYCF_SCENE_ROUTINES(myCF_NameEntry)        // 14
MYCF_SCENE_ROUTINES(myCF_SetUp)            // 15

#undef MYCF_SCENE_ROUTINES

// In-race layers on a race restart.
void myCF_Race_Restart();
void myCF_VS_Race_Restart();
// Stage progress: the current step is finished; scene 11 moves on at its next update.
void myCF_Progress_MarkHandled();
// The front end's input block flag: while set, the menus' pad state reads as empty.
void myCF_Pad_SetBlock(int32_t flag);
int32_t myCF_Pad_GetBlock();
