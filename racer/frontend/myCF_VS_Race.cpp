// Scene 2, the 2D layer over the two-player split-screen race: each player's result display on
// their own half (the first above, the second below), the two-player progress track, one start
// countdown for both, and a goal model on each half.
#include "racer/core/settings.h"
#include "racer/frontend/myCF_2DCar.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_Scenes.h"

namespace {

constexpr const char* kTag = "myCF_VS_Race";
constexpr int32_t kPlayers = 2;

// The players' result state blocks (block 0 is the one-player layer's).
myCF_ResultState& State(int32_t player) { return myCF_ResultStates[size_t(1 + player)]; }
int8_t LayerMode(int32_t player) { return player == 0 ? kLayerFirstOfTwo : kLayerSecondOfTwo; }
// Player i's goal model: slot 2i + 1, kind 2 + i (that player's half).
int32_t GoalSlot(int32_t player) { return 2 * player + 1; }

// The player's layer mode, a fresh result state and the fixed frame.
void StartPlayer(int32_t player) {
  myCF_SetLayerMode(LayerMode(player));
  myCF_RaceLayer_ResetState(&State(player));
  ResultRecord r;
  Results_Get(player, &r);
  myCF_RaceLayer_DrawFrame(&r);
}

void FreeContext() {
  if (!myCF_RaceLayerContext) return;
  myMemFree(kTag, __LINE__, myCF_RaceLayerContext);
  myCF_RaceLayerContext = nullptr;
}

}  // namespace

void myCF_VS_Race_Init() {
  myCF_3D_ReleaseAll();
  FreeContext();
  myCF_2DCar_FreeTrack();
  myCF_2DCar_CreateTrack(kPlayers);
  myCF_3D_SetupView();
  myCF_RaceLayerContext =
      static_cast<myCF_RaceLayerCtx*>(myMemAlloc(kTag, __LINE__, sizeof(myCF_RaceLayerCtx)));
  if (myCF_RaceLayerContext) myCF_RaceLayer_ResetContext(myCF_RaceLayerContext);
  for (int32_t player = 0; player < kPlayers; ++player) {
    myCF_3D_SetSlot(kMyCF3D_Goal, GoalSlot(player), 0, 2 + player);
    StartPlayer(player);
    myCF_SetPlayer(player);
    myCF_2DCar_SetMarker(player, int8_t(myCF_GetColour()), uint8_t(myCF_GetCar()));
  }
}

void myCF_VS_Race_Restart() {
  if (!myCF_RaceLayerContext) return;
  myCF_RaceLayer_ResetContext(myCF_RaceLayerContext);
  for (int32_t player = 0; player < kPlayers; ++player) StartPlayer(player);
}

int32_t myCF_VS_Race_Update(int32_t) {
  myCF_RaceLayer_Blink(myCF_RaceLayerContext);
  myCF_2DCar_UpdateTrack();
  myCF_3D_UpdateAll();
  return kSceneStay;
}

int32_t myCF_VS_Race_Draw() {
  myCF_3D_DrawAll(1);
  const myCF_RaceLayerCtx* ctx = myCF_RaceLayerContext;
  for (int32_t i = 0; i < kPlayers && i < myCF_GetViewCarCount(); ++i) {
    myCF_SetLayerMode(LayerMode(i));
    ResultRecord r;
    Results_Get(i, &r);
    myCF_ResultState& s = State(i);
    myCF_RaceLayer_DrawResult(&r, &s);
    // Switched after this frame's display: the model first shows in the next frame.
    if (s.time_over_timer != 0 || (ctx && ctx->time_over_shown)) {
      myCF_3D_SetShown(GoalSlot(i), 0);
      myCF_Manager_SetOverlayFlush(2, 0);
    } else if (s.goal_timer != 0 || (ctx && ctx->goal_shown)) {
      myCF_3D_SetShown(GoalSlot(i), 1);
    } else {
      myCF_3D_SetShown(GoalSlot(i), 0);
    }
  }
  myCF_2DCar_DrawTrack();
  // The layer mode is left at the second player's: its countdown items serve both halves.
  myCF_RaceLayer_DrawCountdown(ctx ? ctx->countdown : -1);
  return 1;
}

void myCF_VS_Race_Exit() {
  myCF_3D_ReleaseAll();
  FreeContext();
  myCF_2DCar_FreeTrack();
}
