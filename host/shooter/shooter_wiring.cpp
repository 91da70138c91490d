#include "host/shooter/shooter_wiring.h"

#include "platform/card/modules.h"
#include "platform/core/kernel.h"
#include "platform/sound/modules.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/bullets.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/startup/core_links.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/startup/startup.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/cardflow.h"
#include "shooter/frontend/cardscreen.h"
#include "shooter/frontend/framerate.h"
#include "shooter/frontend/logo.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/title.h"
#include "shooter/stages/stage_blocks.h"

namespace {

// ---- Adapters between a table's signature and its provider's -----------------------------------
int TouchedBalloonKind() { return Balloon.kind; }
int ButtonLayoutSetting() { return GameSave.settings.buttonLayout; }
int AutoRapidSetting() { return GameSave.settings.autoRapid; }
int MusicIsSilent() { return MusicSilent; }
// The balloon record is all zero while no balloon is present.
int LivesSetting() { return static_cast<int>(GameSave.settings.lives); }
int LevelSetting() { return static_cast<int>(GameSave.settings.level); }
int ContinueSetting() { return GameSave.settings.continueOn; }
int RankingIsPending() { return RankingPending; }
void SetRankingPending(int v) { RankingPending = static_cast<int16_t>(v); }
int IsBalloonShown() { return Balloon.hitShape != 0; }

// The card flow hands over a body without an argument; the loader thread runs it and ends.
void (*g_cardBody)() = nullptr;
void RunCardBody(void*) {
  g_cardBody();
  FinishLoaderBody();
  ee::ExitDeleteThread();
}
int StartCardLoaderThread(void (*body)()) {
  g_cardBody = body;
  return StartLoaderThread(RunCardBody, LoaderThread());
}

}  // namespace

namespace {

// The stage loop's slots: the stages, the balloon, the music and the settings are built; the
// shop, the equip menu, the ranking, the ending and the stage's HUD draws are not yet.
void WireStageLoop() {
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, loadGameAssets);
  StageLoopLinks.stageLoadBody = RunStageLoadThread;
  StageLoopLinks.stageFrameHook = RunStageFrameHook;
  StageLoopLinks.stageDraw = DrawCurrentStage;
  StageLoopLinks.stageUnloadAll = UnloadCurrentStageAll;
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, runStageClear);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, endStage);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, flyIn);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, openShop);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, runShop);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, runEquipMenu);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, runChallengeHub);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, runRanking);
  StageLoopLinks.rankingPending = RankingIsPending;
  StageLoopLinks.setRankingPending = SetRankingPending;
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, runEnding);
  StageLoopLinks.trySpawnBalloon = TrySpawnBalloon;
  StageLoopLinks.updateBalloon = UpdateBalloon;
  StageLoopLinks.drawBalloon = DrawBalloon;
  StageLoopLinks.balloonActive = IsBalloonShown;
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, updateWeaponStock);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, drawHud);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, drawPause);
  PLATFORM_LINK_NOT_BUILT(StageLoopLinks, drawContinue);
  StageLoopLinks.musicSilent = MusicIsSilent;
  StageLoopLinks.livesSetting = LivesSetting;
  StageLoopLinks.levelSetting = LevelSetting;
  StageLoopLinks.continueSetting = ContinueSetting;
}

// The stages' slots: the kinds' load and unload routines are not built yet.
void WireStages() {
  PLATFORM_LINK_NOT_BUILT(StageKindLinks, loadKind);
  PLATFORM_LINK_NOT_BUILT(StageKindLinks, unloadKind);
}

}  // namespace

void WireShooter() {
  // The core's slots that its own modules provide, then everything above the core.
  WireCoreLinks();
  StartupLinks = {InitSaveDefaults, SetupFrameRate, LoadBalloon};
  SceneLinks.loadFlow = LoadFlow;
  SceneLinks.runLogoScreen = RunLogoScreen;
  SceneLinks.titleLoop = TitleLoop;
  SceneLinks.gameLoop = GameLoop;
  PLATFORM_LINK_NOT_BUILT(SceneLinks, runGallery);
  SceneLinks.saveFlow = SaveFlow;

  PLATFORM_LINK_NOT_BUILT(ShipLinks, pauseAllMotions);
  ShipLinks.balloonShopWord = TouchedBalloonKind;
  ShipLinks.removeBalloon = RemoveBalloon;
  PLATFORM_LINK_NOT_BUILT(ShipLinks, buildEquipMenu);
  ShipLinks.buttonLayout = ButtonLayoutSetting;
  ShipLinks.autoRapid = AutoRapidSetting;
  PLATFORM_LINK_NOT_BUILT(BulletLinks, trailPieceStartZ);

  HitShapeLinks.balloonFirst = HitFirstBalloon;
  HitShapeLinks.balloonNext = HitNextBalloon;
  HitShapeLinks.balloonView = HitViewBalloon;
  PLATFORM_LINK_NOT_BUILT(HitShapeLinks, trailCurrent);
  PLATFORM_LINK_NOT_BUILT(HitShapeLinks, trailDirection);
  PLATFORM_LINK_NOT_BUILT(HitShapeLinks, trailLength);
  PLATFORM_LINK_NOT_BUILT(HitShapeLinks, trailCorner);

  CameraLinks.shiftBalloonLeft = WrapBalloonLeft;
  CameraLinks.shiftBalloonRight = WrapBalloonRight;
  PLATFORM_LINK_NOT_BUILT(CoinLinks, unlockGalleryEntry);

  CardFlowLinks = {StartCardLoaderThread, PickLoadingScene};
  CardScreenLinks = {DrawSprite, ClearCardScreen};
  BalloonLinks.basesAlive = CheckBasesAlive;
  WireStageLoop();
  WireStages();
}

std::vector<ShooterLinkTableSlots> ShooterLinkTables() {
  return {
      {"StartupLinks", LinkSlots(StartupLinks)},   {"SceneLinks", LinkSlots(SceneLinks)},
      {"ShipLinks", LinkSlots(ShipLinks)},         {"ShotLinks", LinkSlots(ShotLinks)},
      {"BulletLinks", LinkSlots(BulletLinks)},     {"HitShapeLinks", LinkSlots(HitShapeLinks)},
      {"CameraLinks", LinkSlots(CameraLinks)},     {"LoadSceneLinks", LinkSlots(LoadSceneLinks)},
      {"SpriteLinks", LinkSlots(SpriteLinks)},     {"CoinLinks", LinkSlots(CoinLinks)},
      {"CdFileLinks", LinkSlots(CdFileLinks)},     {"CardFlowLinks", LinkSlots(CardFlowLinks)},
      {"CardScreenLinks", LinkSlots(CardScreenLinks)}, {"BalloonLinks", LinkSlots(BalloonLinks)},
      {"StageLoopLinks", LinkSlots(StageLoopLinks)},
      {"StageKindLinks", LinkSlots(StageKindLinks)},
  };
}

void CheckShooterWiring() {
  for (const ShooterLinkTableSlots& t : ShooterLinkTables()) platform::CheckLinks(t.table.c_str(), t.slots);
}

void RegisterShooterModules() {
  card::RegisterModules();
  sound::RegisterModules();
}
