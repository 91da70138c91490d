#include "shooter/core/stage/stageloop.h"

#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"

StageLoopLinkTable StageLoopLinks;

const int32_t BaseCoinKindStart[12] = {5, 5, 6, 6, 7, 7, 8, 0, 8, 8, 8, 8};

namespace {

constexpr int32_t kClockLimit = 65536;
constexpr int kWindUpSteps = 13;
constexpr int kWindUpSound = 17;
constexpr int kBossMusic = 6;
constexpr int kIntroMusic = 12;
constexpr int kShipLossMusic = 8;
constexpr int kGameOverMusic = 10;
constexpr int kShipExplosionEffect = 5;
constexpr int kRoundCap = 98;
constexpr int kContinueSeconds = 10;

bool StartPressed() { return (GamePads[0].pressed & kPadStart) != 0; }

bool PauseToggleState(int32_t s) {
  return s == kWavePlay || s == kBasesDestroyed || s == kBossFight || s == kBossDefeat ||
         s == kBossRush || s == kRespawn;
}

bool DrawsStage(int32_t s) {
  switch (s) {
    case kFlyIn: case kIdle: case kWavePlay: case kBasesDestroyed: case kBossFight:
    case kBossDefeat: case kBossRush: case kShipLost: case kShipExplosion: case kGameOver:
    case kRespawn: case kContinue:
      return true;
    default:
      return false;
  }
}

int32_t StageStartCoinKind() {
  return StageIndex >= 0 && StageIndex < 12 ? BaseCoinKindStart[StageIndex] : 0;
}

// The stage's music: the boss-rush stage plays its own or the boss's, stage 0 its intro in the
// first round, every other stage its own.
int StageMusic() {
  if (StageIndex == kBossRushStage) return BossRushMusic == 1 ? 0 : kBossMusic;
  if (StageIndex == 0 && RoundCount == 0) return kIntroMusic;
  return 0;
}

void CountRound() {
  if (PlayMode == kChallengePlay) {
    RoundCount = StageIndex == kBossRushStage ? 11 : (StageIndex >= 8 ? StageIndex - 1 : StageIndex);
  } else if (StageIndex == 0) {
    RoundCount = LoopFlag != 0 ? RoundCount + 1 : 0;
    LoopFlag = 0;
  } else {
    ++RoundCount;
  }
  if (RoundCount > kRoundCap) RoundCount = kRoundCap;
}

void EnterGameOver() {
  RequestMusic(kGameOverMusic, 0);
  ContinueWindow = 0;
  StateTimer = 0;
  GameState = kGameOver;
}

// What a respawn and a continue share: the ship and camera back at the start, the stage's own
// music, and the respawn state (the shop first in the boss-rush stage with money).
void RestartShip() {
  FreePlayerShots();
  FreeEnemyShots();
  FreeAllEffects();
  CaptionAlpha = 1.0f;
  InitShip();
  InitStageCamera();
  RequestMusic(StageIndex == kBossRushStage ? kBossMusic : 0, 0);
  if (StageIndex == kBossRushStage && Money != 0) {
    GameState = kShop;
    StageLoopLinks.openShop();
  } else {
    GameState = kRespawn;
  }
}

// ---- The state handlers ------------------------------------------------------------------
void GameStart() {
  DrawnState = kGameStart;
  StateTimer = 0;
  StageLoopLinks.loadGameAssets();
  EquipShot = 0;
  EquipBomb = 6;
  EquipEngine = 0;
  ResetShipMotions();
  Lives = StageLoopLinks.livesSetting();
  GameLevel = StageLoopLinks.levelSetting();
  Score = 0;
  StageIndex = 0;
  GameState = PlayMode == kChallengePlay ? kChallengeHub : kStageStart;
  StageLoopLinks.setRankingPending(1);
  ContinueTimer = 0;
}

void StageStart() {
  DrawnState = kStageStart;
  CaptionAlpha = 1.0f;
  CaptionClock = 0;
  BossPhase = 0;
  ResetRoundTimeline();
  StateTimer = 0;
  PauseState = 0;
  BossArenaLock = 0;
  SpawnClock = StageClock = 0;
  BaseHoldTimer = BaseHoldStart();
  CountRound();
  BaseCoinKind = StageStartCoinKind();
  SetupFireLevels();
  AddShotHeadStart();
  PickLoadingScene();
  BossEntryPhase = 0;
  GameState = kLoading;
  RunLoaderBody(RunStageLoad);
}

void Loading() {
  DrawnState = kLoading;
  if (LoaderBusy != 0) {
    RunLoadingScene();
    return;
  }
  if (StageIndex == kBossRushStage && Money != 0) {
    GameState = kShop;
    StageLoopLinks.openShop();
  } else {
    GameState = kFlyIn;
  }
  QueueMusic(StageMusic(), 0);
  InitShip();
  InitStageCamera();
  UpdateCamera();
}

void FlyIn() {
  DrawnState = kFlyIn;
  if (StageLoopLinks.flyIn() != 0) GameState = kWavePlay;
}

void WavePlay() {
  DrawnState = kWavePlay;
  if (StageIndex == kBossRushStage && PauseState == 0) {
    GameState = kBossRush;
    BossArenaLock = 1;
  } else if (PauseState == 0) {
    ++StateTimer;
    if (StateTimer % (16 * FrameRate) == 0 && BaseCoinKind > 0) --BaseCoinKind;
    if (BaseHoldTimer > 0) --BaseHoldTimer;
    if (CheckBasesAlive() == 0 && GameState != kRespawn) GameState = kBasesDestroyed;
  }
  if (PauseState == 0 || PauseState == 3) UpdateGame();
  else if (PauseState == 2) StageLoopLinks.runEquipMenu();
}

void BossEntry() {
  if (BossEntryBlocked() != 0) return;
  if (StageLoopLinks.musicSilent() == 1 && BossEntryPhase == 0) {
    StopMusic();
    BossEntryPhase = 1;
  } else if (BossEntryPhase == 1) {
    BossEntryPhase = 2;
  }
  if (PauseState == 0 && BossEntryPhase == 2) {
    StateTimer = 0;
    GameState = kBossFight;
    BossArenaLock = 1;
    if (StageIndex != kBossRushStage) {
      CreateEnemyGroup(kFirstBossKind + StageIndex);
      QueueMusic(kBossMusic, 0);
    }
    if (StageIndex >= 5) LateBossFlag = 1;
    BossScrollSpeed = 2.0f;
  } else {
    ++StateTimer;
  }
  if (StageLoopLinks.musicSilent() == 0 && GameState != kBossFight) FadeOutMusic();
}

void BasesDestroyed() {
  DrawnState = kBasesDestroyed;
  BossEntry();
  if (PauseState == 0) UpdateGame();
  else if (PauseState == 2) StageLoopLinks.runEquipMenu();
}

void BossStates() {
  DrawnState = GameState;
  if (GameState == kBossDefeat) {
    if (PauseState == 0 || PauseState == 3) UpdateGame();
    ++StateTimer;
  } else if (PauseState == 0) {
    UpdateGame();
  } else if (PauseState == 2 && GameState == kBossRush) {
    StageLoopLinks.runEquipMenu();
  }
}

void StageClear() {
  DrawnState = kStageClear;
  if (StageClearDone == 0) {
    StageClearDone = StageLoopLinks.runStageClear();
    return;
  }
  FreeAllEnemyGroups();
  FreeEnemyShots();
  FreePlayerShots();
  FreeAllEffects();
  StageLoopLinks.endStage();
  StageClearDone = 0;
}

void ShipLost() {
  DrawnState = kShipLost;
  ++StateTimer;
  if (StateTimer * 2 <= FrameRate) return;
  GameState = kShipExplosion;
  StateTimer = 0;
  QueueMusic(kShipLossMusic, 0);
  const float at[3] = {Ship.x, Ship.y, Ship.z};
  AddEffect(at, kShipExplosionEffect);
  ResetFireLevel();
}

void ShipExplosion() {
  DrawnState = kShipExplosion;
  CaptionAlpha = 0.0f;
  if (WaitShipBurst() == 0) return;
  BossArenaLock = 0;
  --Lives;
  ResetShipMotions();
  BossEntryPhase = 0;
  if (Lives <= 0) {
    if (PlayMode == kChallengePlay || StageLoopLinks.continueSetting() == 1) GameState = kContinue;
    else EnterGameOver();
  } else {
    FreeNonBaseGroups();
    if (StageIndex != kBossRushStage) ResetBases(StageIndex);
    RestartShip();
  }
  StateTimer = 0;
}

void Respawn() {
  DrawnState = kRespawn;
  if (StateTimer == FrameRate) {
    PauseState = 0;
    GameState = kWavePlay;
    BaseHoldTimer = BaseHoldStart();
    StateTimer = -1;
  }
  UpdateCamera();
  ++StateTimer;
}

void GameOver() {
  DrawnState = kGameOver;
  if (StateTimer < 601) {
    ++StateTimer;
    return;
  }
  if (StageLoopLinks.rankingPending() != 0 && PlayMode != kChallengePlay) {
    StageLoopLinks.runRanking();
    return;
  }
  StopMusic();
  FreeAllEnemyGroups();
  FreeEnemyShots();
  FreePlayerShots();
  FreeAllEffects();
  FreeAllCoins();
  StageLoopLinks.stageUnloadAll();
  GameState = kGameStart;
  BossRushActive = 0;
  SceneState = 7;
  PauseState = 0;
  LateBossFlag = 0;
}

void Continue() {
  DrawnState = kContinue;
  if (ContinueTimer >= kContinueSeconds * FrameRate) {
    EnterGameOver();
    return;
  }
  StageLoopLinks.drawContinue();
  ++ContinueTimer;
  ContinueWindow = 1;
  const uint16_t pressed = GamePads[0].pressed;
  if (pressed & kPadLeft) ContinueChoice = 0;
  if (pressed & kPadRight) ContinueChoice = 1;
  if ((pressed & (kPadCross | kPadCircle)) == 0) return;
  if (ContinueChoice == 1) {
    EnterGameOver();
  } else {
    Score = 0;
    Lives = StageLoopLinks.livesSetting();
    FreeNonBaseGroups();
    RestartShip();
    ContinueTimer = StateTimer = ContinueWindow = 0;
  }
  ContinueChoice = 0;
}

void Shop() {
  DrawnState = kShop;
  PauseState = 0;
  StageLoopLinks.runShop();
}

void ChallengeHub() {
  DrawnState = kChallengeHub;
  StageLoopLinks.runChallengeHub();
}

void Ending() {
  DrawnState = kEnding;
  StageLoopLinks.runEnding();
}

void Nothing() { DrawnState = GameState; }

using StateHandler = void (*)();
const StateHandler kStateHandlers[20] = {
    GameStart,  StageStart, FlyIn,    Nothing,  WavePlay,  BasesDestroyed, BossStates,
    BossStates, BossStates, StageClear, Shop,   ShipLost,  ShipExplosion,  GameOver,
    Respawn,    Nothing,    ChallengeHub, Loading, Continue, Ending};

void TogglePause() {
  if (!PauseToggleState(GameState) || !StartPressed()) return;
  if (PauseState == 0) PauseState = 1;
  else if (PauseState == 1) PauseState = 0;
}

}  // namespace

void RunGameState() {
  TogglePause();
  if (GameState >= 0 && GameState < 20) kStateHandlers[GameState]();
}

void GameLoop() {
  RunGameState();
  if (DrawsStage(GameState) && DrawnState != kGameStart && DrawnState != kStageStart &&
      DrawnState != kLoading) {
    DrawGame();
  }
}

void UpdateGame() {
  if (PauseState == 3 && PlayMode != kNormalPlay) {
    MoveEnemyGroups();
    return;
  }
  StageLoopLinks.trySpawnBalloon();
  StageLoopLinks.stageFrameHook();
  if (CameraHold == 0) UpdateScroll();
  UpdateCamera();
  if (ShipSteerHold == 0) SteerShip();
  UpdateShip();
  MoveEnemyGroups();
  UpdateShots();
  UpdateCoins();
  ThinkEnemyGroups();
  StageLoopLinks.updateBalloon();
  StageLoopLinks.updateWeaponStock();
  if (SpawnClock < kClockLimit) {
    ++SpawnClock;
    ++StageClock;
  }
}

void DrawGame() {
  FadeDraw();
  StageLoopLinks.stageDraw();
  const bool lost = GameState == kShipLost || GameState == kShipExplosion ||
                    GameState == kGameOver || GameState == kContinue;
  if (!lost) {
    DrawEnemyGroups();
    DrawShots();
    DrawCoins();
    StageLoopLinks.drawBalloon();
  }
  if (GameState != kShipExplosion && GameState != kGameOver && GameState != kContinue) DrawShip();
  StageLoopLinks.drawHud();
  if (PauseState == 1) StageLoopLinks.drawPause();
}

void RunStageLoad(void*) {
  StageLoopLinks.stageLoadBody();
  FinishLoaderBody();
}

int CheckBasesAlive() {
  if (EnemyGroupHead == nullptr || StageIndex == kBossRushStage) return -1;
  const EnemyGroup* g = EnemyGroupHead;
  for (int i = 0; i < kBaseGroups; ++i) {
    if (g->firstMember != nullptr && g->firstMember->hitPoints != 0) return 1;
    if (g->next != nullptr) g = g->next;
  }
  return 0;
}

int BossEntryBlocked() {
  return EnemyGroupCount > kBaseGroups || EnemyShots.head != nullptr || CoinHead != nullptr ||
         StageLoopLinks.balloonActive() != 0;
}

int32_t BaseHoldStart() {
  if (StageClock <= 10 * FrameRate) return 10 * FrameRate - StageClock;
  return (StageIndex == 0 ? 2 : 3) * FrameRate;
}

void UpdateEnemyFire(EnemyGroup* group, EnemyMember* member) {
  if (group->canFire != 1) return;
  if (AdvanceFireLevel() < 0) return;
  if (member->fireCounter < member->fireWait) {
    ++member->fireCounter;
    return;
  }
  if (member->windUpFrames % 4 == 0) {
    ++member->windUpStep;
    if (member->windUpFrames == member->fireWait - member->fireCounter) ShotLinks.playSe(kWindUpSound, 0);
  }
  ++member->windUpFrames;
  if (member->windUpStep >= kWindUpSteps) {
    member->windUpStep = member->fireCounter = member->windUpFrames = 0;
    FireLevelShot(member);
  }
}
