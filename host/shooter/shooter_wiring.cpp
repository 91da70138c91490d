#include "host/shooter/shooter_wiring.h"

#include "platform/card/modules.h"
#include "platform/core/console.h"
#include "platform/core/kernel.h"
#include "platform/sound/modules.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/bullets.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/stage/game_assets.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/startup/core_links.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/startup/startup.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/cardflow.h"
#include "shooter/frontend/cardscreen.h"
#include "shooter/frontend/end_screens.h"
#include "shooter/frontend/ending.h"
#include "shooter/frontend/equip_menu.h"
#include "shooter/frontend/framerate.h"
#include "shooter/frontend/gallery.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/logo.h"
#include "shooter/frontend/pathobj.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/shop.h"
#include "shooter/frontend/title.h"
#include "shooter/kinds/boss004.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss008_ending.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/base_routines.h"
#include "shooter/kinds/kind_routines.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/stages/boss_rush.h"
#include "shooter/stages/stage_blocks.h"
#include "shooter/stages/stage_clear.h"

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
// The top score of the play mode's ranking table (NORMAL's for any other mode).
int32_t RankingTopScore(int32_t mode) {
  const int table = mode >= 0 && mode < kRankingTables ? mode : 0;
  return static_cast<int32_t>(GameSave.rankings[table][0].score);
}
// The save record's words of CHALLENGE play and the lab.
int ChallengeBank() { return static_cast<int>(GameSave.bank); }
void SetChallengeBank(int money) { GameSave.bank = static_cast<uint32_t>(money); }
int LabPurchases() { return static_cast<int>(GameSave.LabPurchaseMask); }
// A CHALLENGE round starts the gallery's run mask from the saved one (the coins read the same
// words as the items already collected) and its end carries the run's finds back. The words the
// stage loop hands back are its item marks (items dropped and not yet gone), not finds: the
// gallery's own run mask is what UnlockGalleryEntry filled.
void SavedGalleryMasks(uint32_t* low, uint32_t* high) {
  *low = GameSave.galleryMaskLow;
  *high = GameSave.galleryMaskHigh;
  StartGalleryRun(*low, *high);
}
void MergeGalleryMasks(uint32_t, uint32_t) { CarryGalleryRun(); }
// The balloon and shop-visit words of a new game or a retried round: threshold 2000.
void ResetBalloonWords() {
  BalloonVisits = 0;
  BalloonThreshold = 2000;
  SetBalloonThreshold();
}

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

// The stage loop's slots: the common assets, the stages, the shop and the equip menu, the
// balloon, the game-over objects, the ranking, the ending, the music and the settings.

int CurrentStageBaseKind() { return StageBaseKindTable[StageIndex]; }

// --stage: the title's place in the boot starts the game at the chosen stage instead.
int g_startStage = 0;
int g_startMoney = 0;
void StartChosenStage() {
  StartGameAtStage(g_startStage);
  Money = MoneyEarned = g_startMoney;
}
// --boss: on the first frame of wave play the stage's bases are gone, so its boss comes at once.
bool g_bossStart = false;
void StageFrameHookFromBoss() {
  if (g_bossStart && GameState == kWavePlay) {
    g_bossStart = false;
    FreeAllEnemyGroups();
  }
  RunStageFrameHook();
}
void WireStageLoop() {
  StageLoopLinks.loadGameAssets = LoadGameAssets;
  StageLoopLinks.stageLoadBody = RunStageLoadThread;
  StageLoopLinks.stageFrameHook = RunStageFrameHook;
  StageLoopLinks.stageDraw = DrawCurrentStage;
  StageLoopLinks.stageUnloadAll = UnloadCurrentStageAll;
  StageLoopLinks.stageBaseKind = CurrentStageBaseKind;
  StageLoopLinks.resetBossRushWords = ClearRushRun;
  StageLoopLinks.bossRushShipLost = RushShipLost;
  StageLoopLinks.bossRushHold = RushHoldsGame;
  StageLoopLinks.updateWeaponStock = UpdateWeaponStock;
  StageLoopLinks.loadShop = LoadShop;
  StageLoopLinks.runStageClear = RunStageClear;
  StageLoopLinks.openShop = OpenShop;
  StageLoopLinks.runShop = RunShop;
  StageLoopLinks.shopEquipRequest = ShopEquipRequest;
  StageLoopLinks.bank = ChallengeBank;
  StageLoopLinks.setBank = SetChallengeBank;
  StageLoopLinks.labPurchases = LabPurchases;
  StageLoopLinks.savedGalleryMasks = SavedGalleryMasks;
  StageLoopLinks.mergeGalleryMasks = MergeGalleryMasks;
  StageLoopLinks.resetStockAndMoney = ResetStockAndMoney;
  StageLoopLinks.clearWeaponStock = ClearWeaponStock;
  StageLoopLinks.freeShop = FreeShop;
  StageLoopLinks.runEquipMenu = UpdateEquipMenu;
  StageLoopLinks.drawEquipMenu = DrawEquipMenu;
  StageLoopLinks.runChallengeHub = RunChallengeHub;
  StageLoopLinks.runRanking = RankingScreen;
  StageLoopLinks.rankingTopScore = RankingTopScore;
  StageLoopLinks.rankingPending = RankingIsPending;
  StageLoopLinks.setRankingPending = SetRankingPending;
  StageLoopLinks.runEnding = EndingScreen;
  StageLoopLinks.trySpawnBalloon = TrySpawnBalloon;
  StageLoopLinks.updateBalloon = UpdateBalloon;
  StageLoopLinks.drawBalloon = DrawBalloon;
  StageLoopLinks.balloonActive = IsBalloonShown;
  StageLoopLinks.resetBalloon = ResetBalloonWords;
  StageLoopLinks.removeBalloon = RemoveBalloon;
  StageLoopLinks.setBalloonThreshold = SetBalloonThreshold;
  StageLoopLinks.resetGameOverObjects = ResetGameOverObjects;
  StageLoopLinks.moveGameOverObjects = MoveGameOverObjects;
  StageLoopLinks.dropGameOverObjects = DropGameOverObjects;
  StageLoopLinks.drawGameOverObjects = DrawGameOverObjects;
  StageLoopLinks.playSe = PlaySe;
  StageLoopLinks.setDefaultView = SetDefaultView;
  StageLoopLinks.musicSilent = MusicIsSilent;
  StageLoopLinks.livesSetting = LivesSetting;
  StageLoopLinks.levelSetting = LevelSetting;
  StageLoopLinks.continueSetting = ContinueSetting;
}

// A stage's kinds: the small enemies and the bases load and unload through their rows. A kind
// whose module is not built yet (the bosses, the later small enemies) is left out with a line in
// the log, so the stage still plays with the kinds that exist.
void LoadStageKind(int kind) {
  if (const SmallKindRoutines* row = FindSmallKind(kind)) row->load();
  else if (const BossKindRoutines* boss = FindBossKind(kind)) boss->load();
  else if (const BaseKindRoutines* base = FindBaseKind(kind)) base->load();
  else platform::Printf("kind %d: not built yet, not loaded\n", kind);
}

void UnloadStageKind(int kind) {
  if (const SmallKindRoutines* row = FindSmallKind(kind)) row->unload();
  else if (const BossKindRoutines* boss = FindBossKind(kind)) boss->unload();
  else if (const BaseKindRoutines* base = FindBaseKind(kind)) base->unload();
}

void WireStages() { StageKindLinks = {LoadStageKind, UnloadStageKind}; }

// The stage-clear sequence's slots: the path objects, the built-in models of the game assets
// (the shadow and the eleven timer digits after the exhaust flame) and the boss kinds' models.
void* ClearShadowModel() { return BuiltInModels[kClearShadowModel]; }
void* ClearTimerDigitModel(int digit) {
  return digit >= 0 && digit < kTimerDigitModels ? BuiltInModels[kTimerDigitModel0 + digit] : nullptr;
}
void WireStageClear() {
  StageClearLinks.playSe = PlaySe;
  StageClearLinks.resumeAllMotions = ResumeAllMotions;
  StageClearLinks.resetClearObjects = ResetClearObjects;
  StageClearLinks.moveClearObjects = MoveClearObjects;
  StageClearLinks.drawClearObjects = DrawClearObjects;
  StageClearLinks.shadowModel = ClearShadowModel;
  StageClearLinks.timerDigitModel = ClearTimerDigitModel;
  StageClearLinks.bossModel = BossClearModel;
  StageClearLinks.resetBossChains = ResetBoss004Chains;
  StageClearLinks.stepBossChain = DrawBoss004ClearChain;
  StageClearLinks.drawBossChains = DrawBoss004ClearChains;
}

// The boss rush's slots: the bosses' texture reload and the final boss's fade and defeat.
int FinalBossDefeated() { return Boss008.defeated != 0 ? 1 : 0; }
void WireBossRush() {
  BossRushLinks.playSe = PlaySe;
  BossRushLinks.labPurchases = LabPurchases;
  BossRushLinks.reloadBossTextures = ReloadBossTextures;
  BossRushLinks.finalBossFade = Boss008FinalFade;
  BossRushLinks.finalBossDefeated = FinalBossDefeated;
}

// ---- The final boss ------------------------------------------------------------------------------
int RushApproach() { return RushApproachStep; }

void ClearRushBossAlive() { RushBossAlive = 0; }

// The final boss's trail in the hit code and the bullets, the rush words it reads and clears,
// and the screens after it.
void WireFinalBoss() {
  Boss008Links.rushApproachStep = RushApproach;
  Boss008Links.clearRushBossAlive = ClearRushBossAlive;
  Boss008Links.runTheEndScreen = RunTheEndScreen;
  Boss008Links.resetWrongEnd = ResetWrongEnd;
  Boss008Links.drawWrongEnd = DrawWrongEnd;
  Boss008Links.rankingScreen = RankingScreen;
  Boss008Links.rankingPending = RankingIsPending;
  BulletLinks.trailPieceStartZ = Boss008TrailStartZ;
  HitShapeLinks.trailCurrent = Boss008TrailCurrent;
  HitShapeLinks.trailDirection = Boss008TrailDirection;
  HitShapeLinks.trailLength = Boss008TrailLength;
  HitShapeLinks.trailCorner = Boss008TrailCorner;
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
  SceneLinks.runGallery = RunGallery;
  SceneLinks.saveFlow = SaveFlow;

  ShipLinks.pauseAllMotions = PauseAllMotions;
  ShipLinks.balloonShopWord = TouchedBalloonKind;
  ShipLinks.removeBalloon = RemoveBalloon;
  ShipLinks.buildEquipMenu = BuildEquipMenu;
  ShipLinks.buttonLayout = ButtonLayoutSetting;
  ShipLinks.autoRapid = AutoRapidSetting;

  HitShapeLinks.balloonFirst = HitFirstBalloon;
  HitShapeLinks.balloonNext = HitNextBalloon;
  HitShapeLinks.balloonView = HitViewBalloon;

  CameraLinks.shiftBalloonLeft = WrapBalloonLeft;
  CameraLinks.shiftBalloonRight = WrapBalloonRight;
  CoinLinks.unlockGalleryEntry = UnlockGalleryEntry;
  // The challenge hub, the lab and the gallery; the gallery's names for the "GET!!" line.
  HubLinks.playSe = PlaySe;
  GalleryNameTable = GalleryEntryNames;

  CardFlowLinks = {StartCardLoaderThread, PickLoadingScene};
  CardScreenLinks = {DrawSprite, ClearCardScreen};
  BalloonLinks.basesAlive = CheckBasesAlive;
  ShopLinks.playSe = PlaySe;
  WireStageLoop();
  WireStages();

  // The small enemies' and the bases' slots of the kind routine tables (kinds not built yet stay
  // empty: the framework creates nothing for them and skips them in its passes).
  InstallSmallKindRoutines();
  InstallBaseKindRoutines();
  SmallKindLinks.playSe = PlaySe;
  WireStageClear();
  WireBossRush();

  // The bosses' slots of the kind routine tables (bosses not built yet stay empty).
  InstallBossKindRoutines();
  BossKindLinks.playSe = PlaySe;
  BossKindLinks.rushBossDefeated = RushBossDefeated;
  WireFinalBoss();
}

namespace {

// --ending: the title's place in the boot goes straight to the ending of a NORMAL game that has
// played all twelve rounds.
void StartEndingRun() {
  StartGameAtStage(kBossRushStage);
  RoundCount = 11;
  SetDefaultView();
  GameState = kEnding;
}

}  // namespace

void WireEndingStart() { SceneLinks.titleLoop = StartEndingRun; }

void WireStageStart(int stage, int money, bool atBoss) {
  g_startStage = stage;
  g_startMoney = money;
  SceneLinks.titleLoop = StartChosenStage;
  g_bossStart = atBoss;
  if (atBoss) StageLoopLinks.stageFrameHook = StageFrameHookFromBoss;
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
      {"HubLinks", LinkSlots(HubLinks)},
      {"StageKindLinks", LinkSlots(StageKindLinks)},
      {"SmallKindLinks", LinkSlots(SmallKindLinks)},
      {"StageClearLinks", LinkSlots(StageClearLinks)},
      {"BossRushLinks", LinkSlots(BossRushLinks)},
      {"BossKindLinks", LinkSlots(BossKindLinks)},
      {"Boss008Links", LinkSlots(Boss008Links)},
      {"ShopLinks", LinkSlots(ShopLinks)},
  };
}

void CheckShooterWiring() {
  for (const ShooterLinkTableSlots& t : ShooterLinkTables()) platform::CheckLinks(t.table.c_str(), t.slots);
}

void RegisterShooterModules() {
  card::RegisterModules();
  sound::RegisterModules();
}
