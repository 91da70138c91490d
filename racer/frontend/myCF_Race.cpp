/*
 * Runs the screen layer of a one-player race: the car display, the stage banner, the countdown and
 * the full-screen result pages. Init must come first, since it creates the shared layer context
 * and registers the page models that Draw later switches between; Restart resets the state but
 * keeps those resources, and Exit releases them. Draw works from result record 0, result state 0
 * and the page chosen by myCF_Race_PageSlot.
 */
#include "racer/frontend/myCF_Race.h"

#include "racer/core/settings.h"
#include "racer/frontend/myCF_2DCar.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/frontend/myCF_StageBanner.h"

namespace {

constexpr const char* kTag = "myCF_Race";
// The one-player result state block.
myCF_ResultState& State() { return myCF_ResultStates[0]; }

struct SlotClass {
  int32_t slot, row;
};
constexpr SlotClass kSlots[] = {
    {kRaceSlotNextStage, kMyCF3D_NextStage},
    {kRaceSlotTimeover, kMyCF3D_Timeover},
    {kRaceSlotGameover, kMyCF3D_Gameover},
    {kRaceSlotGoal, kMyCF3D_Goal},
};
// Kind 1: the models fill the whole screen.
constexpr int32_t kWholeScreen = 1;

// Shows one page model and hides the others; -1 matches no slot in the table and so hides them
// all.
void ShowOnly(int32_t slot) {
  for (const SlotClass& s : kSlots) myCF_3D_SetShown(s.slot, s.slot == slot ? 1 : 0);
}

void DrawFixedFrame() {
  ResultRecord r;
  Results_Get(0, &r);
  myCF_RaceLayer_DrawFrame(&r);
}

}  // namespace

// Time over is tested before the goal, so it wins if both are set. A page counts as active while
// its timer runs or once the context marks it as shown; -1 means no page.
int32_t myCF_Race_PageSlot() {
  const myCF_RaceLayerCtx* ctx = myCF_RaceLayerContext;
  const myCF_ResultState& s = State();
  if (s.time_over_timer != 0 || (ctx && ctx->time_over_shown)) {
    ResultRecord r;
    Results_Get(0, &r);
    // Cuts the limit to whole seconds, so 999 ms counts as 0 and 1000 ms as 1.
    const uint32_t remaining = uint32_t(float(r.time_limit) / 1000.0f);
    if (remaining != 0 || myCF_GetPlayMode() != kPlayStage) return kRaceSlotGameover;
    return myCF_Progress_GetRace() == 6 ? kRaceSlotTimeover : kRaceSlotNextStage;
  }
  if (s.goal_timer != 0 || (ctx && ctx->goal_shown)) return kRaceSlotGoal;
  return -1;
}

void myCF_Race_Init() {
  // An existing context is reused, so a second Init without Exit does not leak the first block.
  if (!myCF_RaceLayerContext) {
    myCF_RaceLayerContext = static_cast<myCF_RaceLayerCtx*>(myMemAlloc(kTag, __LINE__, sizeof(myCF_RaceLayerCtx)));
  }
  myCF_RaceLayer_ResetContext(myCF_RaceLayerContext);
  myCF_SetLayerMode(myCF_GetPlayMode() == kPlayOneCar ? kLayerOneCar : kLayerOnePlayer);
  myCF_RaceLayer_ResetState(&State());
  myCF_3D_SetupView();
  for (const SlotClass& s : kSlots) myCF_3D_SetSlot(s.row, s.slot, 0, kWholeScreen);
  myCF_2DCar_Init();
  myCF_StageBanner_Start();
  DrawFixedFrame();
}

// Does nothing before Init or after Exit, when the context is null.
void myCF_Race_Restart() {
  if (!myCF_RaceLayerContext) return;
  myCF_RaceLayer_ResetContext(myCF_RaceLayerContext);
  myCF_RaceLayer_ResetState(&State());
  myCF_StageBanner_Clear();
  myCF_StageBanner_Start();
  DrawFixedFrame();
}

int32_t myCF_Race_Update(int32_t) {
  myCF_RaceLayer_Blink(myCF_RaceLayerContext);
  myCF_2DCar_UpdateTrack();
  myCF_3D_UpdateAll();
  myCF_2DCar_Update();
  return kSceneStay;
}

int32_t myCF_Race_Draw() {
  myCF_3D_DrawAll(1);
  ResultRecord r;
  Results_Get(0, &r);
  const int32_t page = myCF_Race_PageSlot();
  if (page == kRaceSlotGoal) {
    ShowOnly(page);
  } else if (page >= 0) {
    // DrawAll has already run in this call, so a change of page reaches the models at the next
    // Draw.
    ShowOnly(page);
    myCF_Manager_SetOverlayFlush(2, 0);
  } else {
    myCF_2DCar_Draw();
    ShowOnly(-1);
    myCF_Sprite_DrawStagePoints();
  }
  myCF_RaceLayer_DrawResult(&r, &State());
  myCF_RaceLayer_DrawCountdown(myCF_RaceLayerContext ? myCF_RaceLayerContext->countdown : -1);
  myCF_StageBanner_Draw();
  return 1;
}

void myCF_Race_Exit() {
  myCF_StageBanner_Clear();
  myCF_2DCar_Exit();
  myCF_3D_ReleaseAll();
  myMemFree(kTag, __LINE__, myCF_RaceLayerContext);
  // The null pointer makes Restart return early and the next Init allocate again.
  myCF_RaceLayerContext = nullptr;
}
