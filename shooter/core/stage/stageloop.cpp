/*
 * Runs the game one frame at a time as a state machine. GameLoop clears the screen, RunGameState
 * calls the handler that GameState selects from a table, and the stage is drawn if the resulting
 * state shows it. Handlers move on by writing GameState, so the next handler runs a frame later,
 * while DrawnState tells which one ran in this frame. Several handlers share StateTimer, so a
 * transition into a timed state has to reset it. PauseState decides inside a handler whether the
 * world, the equip menu or neither is updated.
 */
#include "shooter/core/stage/stageloop.h"

#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/game_assets.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/core/world/motion.h"
#include "shooter/data/stage_view.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

StageLoopLinkTable StageLoopLinks;

// Indexed by stage. WavePlay lowers the kind by one each 16 seconds, down to 0 at the least: stage
// 6 starts at 8 and gets there after 128 seconds of unbroken wave play.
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
constexpr int32_t kSceneGameWord = 3;  // SceneState of NORMAL and ARCADE play
constexpr uint32_t kBlack = 0x80000000u;
constexpr int kInvincibleOnSe = 24;
constexpr int kInvincibleOffSe = 13;
constexpr int kPauseSe = 30;
// The invincibility toggle while paused: L1, L2 and R1 held with R2 up, and TRIANGLE and SQUARE
// pressed on the same frame.
constexpr uint16_t kCheatHeld = kPadL1 | kPadL2 | kPadR1;
constexpr uint16_t kCheatUp = kPadR2;
constexpr uint16_t kCheatPressed = kPadTriangle | kPadSquare;
// The ARCADE fly-in's fixed camera depths and heights.
constexpr float kArcadeEyeZ = 1850.0f, kArcadeTargetZ = 150.0f;
constexpr float kArcadeFirstY = 280.0f, kArcadeLaterY = 299.0f;
constexpr float kArcadeStartX = 1200.0f, kArcadeShipY = 288.0f;
constexpr int kLastPathPoint = 299;

// The fly-in's path cursors (eye, target, ship) and the frames of a jump-in.
int g_flyCursor[3];
int g_flyFrames;

// The cursors carry a path position from frame to frame, so a leftover value would start the next
// entry partway along its paths.
void ResetFlyIn() {
  g_flyCursor[0] = g_flyCursor[1] = g_flyCursor[2] = 0;
  g_flyFrames = 0;
}

bool StartPressed() { return (GamePads[0].pressed & kPadStart) != 0; }

bool PauseToggleState(int32_t s) {
  return s == kWavePlay || s == kBasesDestroyed || s == kBossFight || s == kBossDefeat ||
         s == kBossRush || s == kRespawn;
}

// For the states left out, such as kShop and kStageClear, GameLoop opens no scene of its own.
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

// A music request: a scene id and its second argument (two rows given directly).
struct MusicChoice {
  int id, second;
};
// Stage 4 plays its own music with the country setting 0, else rows 46 and 47.
constexpr MusicChoice kStage4Export{46, 47};

// The stage's music at its start: the boss-rush stage plays its own or the boss's, stage 0 its
// intro in the first round, every other stage its own.
MusicChoice StageMusic() {
  if (StageIndex == kBossRushStage) return {BossRushMusic == 1 ? 0 : kBossMusic, 0};
  if (StageIndex == 4 && CountrySetting != 0) return kStage4Export;
  if (StageIndex == 0 && RoundCount == 0) return {kIntroMusic, 0};
  return {0, 0};
}

// The music after a ship loss (or a continue): the boss-rush stage's own when its music word is
// set, else the boss's unless the shop opens first (a continue always takes the boss's).
void RequestRestartMusic(bool continuing) {
  if (StageIndex == kBossRushStage) {
    if (!continuing && BossRushMusic == 1) RequestMusic(0, 0);
    else if (continuing || Money == 0) RequestMusic(kBossMusic, 0);
    return;
  }
  const MusicChoice m = StageIndex == 4 && CountrySetting != 0 ? kStage4Export : MusicChoice{0, 0};
  RequestMusic(m.id, m.second);
}

void CountRound() {
  if (PlayMode == kChallengePlay) {
    // CHALLENGE play derives the round from the stage, so repeated rounds do not add up: stage 6
    // gives 6, stage 8 gives 7, stage 11 gives 10, and the boss rush 11. The other modes count the
    // stages started.
    RoundCount = StageIndex == kBossRushStage ? 11 : (StageIndex >= 8 ? StageIndex - 1 : StageIndex);
  } else if (StageIndex == 0) {
    // Stage 0 means a new game and round 0, unless EndStage has set LoopFlag on the wrap from the
    // boss rush; then the count goes on. The flag is used up here, so it marks a single wrap.
    RoundCount = LoopFlag != 0 ? RoundCount + 1 : 0;
    LoopFlag = 0;
  } else {
    ++RoundCount;
  }
  if (RoundCount > kRoundCap) RoundCount = kRoundCap;
}

// The fade drawn and reset, and the screen cleared to black, as a game or a boss rush ends.
void ClearScreenToBlack() {
  nlSceneBegin(nlEnvGetDefault(), 0);
  FadeDraw();
  nlSceneClear(kBlack, kBlack, kBlack);
  nlSceneEnd();
  FadeReset();
}

void ResetRunGalleryMasks() {
  uint32_t low = 0, high = 0;
  StageLoopLinks.savedGalleryMasks(&low, &high);
  ResetItemMasks(low, high);
}

void EnterGameOver() {
  StageLoopLinks.resetGameOverObjects();
  RequestMusic(kGameOverMusic, 0);
  ContinueWindow = 0;
  // GameOver times its whole sequence from this zero.
  StateTimer = 0;
  GameState = kGameOver;
}

// What a respawn and a continue share: the ship and camera back at the start, the stage's own
// music, and the respawn state (the shop first in the boss-rush stage with money).
void RestartShip(bool continuing) {
  FreePlayerShots();
  FreeEnemyShots();
  FreeAllEffects();
  EffectClear(5);
  EffectClear(3);
  CaptionAlpha = 1.0f;
  InitShip();
  InitStageCamera();
  StageLoopLinks.clearWeaponStock();
  RequestRestartMusic(continuing);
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
  Ship.weapon1 = 0;
  Ship.weapon2 = 6;
  Ship.engine = 0;
  ResetShipMotions();
  Lives = StageLoopLinks.livesSetting();
  GameLevel = StageLoopLinks.levelSetting();
  Score = 0;
  HighScore = StageLoopLinks.rankingTopScore(PlayMode);
  ShopMusicFlag = 0;
  StageLoopLinks.resetBalloon();
  StageIndex = 0;
  GameState = PlayMode == kChallengePlay ? kChallengeHub : kStageStart;
  StageLoopLinks.setRankingPending(1);
  ContinueTimer = 0;
}

void StageStart() {
  DrawnState = kStageStart;
  StageLoopLinks.setDefaultView();
  CaptionAlpha = 1.0f;
  CaptionClock = 0;
  BossPhase = 0;
  ResetRoundTimeline();
  StateTimer = 0;
  PauseState = 0;
  BossArenaLock = 0;
  SpawnClock = StageClock = 0;
  StageLoopLinks.resetBossRushWords();
  // Needs StageClock already cleared: BaseHoldStart subtracts it from ten seconds, so a new stage
  // gets the full 10 * FrameRate frames.
  BaseHoldTimer = BaseHoldStart();
  CountRound();
  BaseCoinKind = StageStartCoinKind();
  SetupFireLevels();
  AddShotHeadStart();
  PickLoadingScene();
  if (PlayMode == kChallengePlay) ResetRunGalleryMasks();
  ShopMusicFlag = 0;
  BossEntryPhase = 0;
  ResetFlyIn();
  GameState = kLoading;
  RunLoaderBody(RunStageLoad);
}

// Polls LoaderBusy each frame and shows the loading scene until it is 0. The set-up after the
// check runs once, because GameState leaves kLoading in the same call.
void Loading() {
  DrawnState = kLoading;
  if (LoaderBusy != 0) {
    RunLoadingScene();
    return;
  }
  // With money in hand the boss rush opens the shop before any flying. The ship, camera and music
  // are set up below on either path.
  if (StageIndex == kBossRushStage && Money != 0) {
    GameState = kShop;
    StageLoopLinks.openShop();
  } else {
    GameState = kFlyIn;
  }
  const MusicChoice music = StageMusic();
  QueueMusic(music.id, music.second);
  InitShip();
  InitStageCamera();
  StageLoopLinks.setDefaultView();
  UpdateCamera();
}

void PlaceShip(const float at[3]) {
  Ship.x = at[0];
  Ship.y = at[1];
  Ship.z = at[2];
}

// One point of each entry path; 1 when the ship's path has ended.
int FollowEntryPaths(CameraRecord& cam, int ship_path) {
  NextPathPoint(cam.eye, ship_path - 2, &g_flyCursor[0]);
  NextPathPoint(cam.target, ship_path - 1, &g_flyCursor[1]);
  float at[3];
  // The point goes through a local array, so at the path's end the ship keeps its last position.
  // The results of the eye and target paths are ignored; the ship's path alone decides when the
  // entry is over.
  if (NextPathPoint(at, ship_path, &g_flyCursor[2]) != 0) return 1;
  PlaceShip(at);
  return 0;
}

// ARCADE play: the first round of stage 0 flies the ship in under a level camera; every other
// start jumps to the paths' ends and holds for a second.
int ArcadeFlyIn(CameraRecord& cam, int ship_path) {
  int done;
  if (StageIndex == 0 && RoundCount == 0) {
    float at[3];
    done = NextPathPoint(at, ship_path, &g_flyCursor[2]);
    if (done == 0) PlaceShip(at);
    cam.eye[0] = cam.target[0] = Ship.x;
    cam.eye[1] = cam.target[1] = kArcadeFirstY;
  } else {
    if (StageIndex == 0) {
      const float at[3] = {kArcadeStartX, kArcadeShipY, 0.0f};
      PlaceShip(at);
      cam.eye[0] = cam.target[0] = kArcadeStartX;
      cam.eye[1] = cam.target[1] = kArcadeLaterY;
    } else {
      // The cursor is passed by address and may be moved by the call, so it is set again before
      // each path. The running cursors in g_flyCursor are not used for a jump.
      int last = kLastPathPoint;
      NextPathPoint(cam.eye, ship_path - 2, &last);
      last = kLastPathPoint;
      NextPathPoint(cam.target, ship_path - 1, &last);
      last = kLastPathPoint;
      float at[3];
      if (NextPathPoint(at, ship_path, &last) == 0) PlaceShip(at);
    }
    // With FrameRate 60 the hold ends on the 60th call.
    done = ++g_flyFrames >= FrameRate ? 1 : 0;
  }
  // Written last, so these depths replace the ones that the path points put into the eye and
  // target above.
  cam.eye[2] = kArcadeEyeZ;
  cam.target[2] = kArcadeTargetZ;
  return done;
}

void FlyIn() {
  DrawnState = kFlyIn;
  CameraRecord& cam = CameraRecords[CurrentCamera];
  // Each stage owns three paths in a row, for eye, target and ship. Stage 2 has paths 6, 7 and 8,
  // so its ship path is 3 * 2 + 2 = 8.
  const int ship_path = 3 * StageIndex + 2;
  const int done = PlayMode == kArcadePlay ? ArcadeFlyIn(cam, ship_path)
                                           : FollowEntryPaths(cam, ship_path);
  UpdateCamera();
  if (done == 0) return;
  GameState = kWavePlay;
  // PauseState 2 makes WavePlay run the equip menu. As WavePlay moves on to kBossRush only at
  // PauseState 0, the rush waits until the menu has closed.
  if (StageIndex == kBossRushStage && StageLoopLinks.shopEquipRequest() == 1) PauseState = 2;
  ResetFlyIn();
}

// The ship has entered the shop balloon: once the game is frozen and the music has faded out,
// the shop opens.
bool EnterShopFromBalloon() {
  if (StageLoopLinks.musicSilent() != 1 || PauseState != 3) return false;
  StageLoopLinks.removeBalloon();
  StageLoopLinks.openShop();
  GameState = kShop;
  return true;
}

void WavePlay() {
  DrawnState = kWavePlay;
  if (EnterShopFromBalloon()) return;
  // The boss rush has no bases to destroy, so its first unpaused frame of wave play hands over to
  // kBossRush. The world is still updated below in that frame.
  if (StageIndex == kBossRushStage && PauseState == 0) {
    GameState = kBossRush;
    BossArenaLock = 1;
  } else if (PauseState == 0) {
    ++StateTimer;
    if (StateTimer % (16 * FrameRate) == 0 && BaseCoinKind > 0) --BaseCoinKind;
    if (BaseHoldTimer > 0) --BaseHoldTimer;
    // CheckBasesAlive also returns -1, for an empty group list or the boss rush, so the test must
    // be for exactly 0.
    if (CheckBasesAlive() == 0 && GameState != kRespawn) GameState = kBasesDestroyed;
  }
  if (PauseState == 0 || PauseState == 3) UpdateGame();
  else if (PauseState == 2) StageLoopLinks.runEquipMenu();
}

// Brings the boss in over several frames. While something still blocks the entry nothing advances;
// after that the music is faded until silent. The first silent frame stops it and sets phase 1,
// the next sets phase 2 and, if the game is not paused, starts the fight in the same call. A pause
// holds phase 2 until play resumes.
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
      // Boss kinds must follow each other in stage order from kFirstBossKind: stage 3 creates
      // kFirstBossKind + 3.
      CreateEnemyGroup(kFirstBossKind + StageIndex);
      QueueMusic(kBossMusic, 0);
    }
    if (StageIndex >= 5) LateBossFlag = 1;
    BossScrollSpeed = 2.0f;
  } else {
    ++StateTimer;
  }
  // The state test keeps this from fading the boss music that may have been queued a few lines
  // above.
  if (StageLoopLinks.musicSilent() == 0 && GameState != kBossFight) FadeOutMusic();
}

void BasesDestroyed() {
  DrawnState = kBasesDestroyed;
  if (EnterShopFromBalloon()) return;
  BossEntry();
  if (PauseState == 0) UpdateGame();
  else if (PauseState == 2) StageLoopLinks.runEquipMenu();
}

// Serves three states. The defeat counts StateTimer on each frame, paused or not, and also updates
// at PauseState 3; the fight and the rush leave the timer alone, and the equip menu can run in the
// rush only.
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
  // The link is called once a frame until it returns something other than 0. That result is
  // stored, so the clean-up runs one frame later, and it is zeroed at the end so that the next
  // stage's sequence can run.
  if (StageClearDone == 0) {
    StageClearDone = StageLoopLinks.runStageClear();
    return;
  }
  FreeAllEnemyGroups();
  FreeEnemyShots();
  FreePlayerShots();
  FreeAllEffects();
  EffectClearAll();
  nlFogReset();
  EndStage();
  StageClearDone = 0;
}

void ShipLost() {
  DrawnState = kShipLost;
  ++StateTimer;
  // Holds for half a second: with FrameRate 60 and a timer starting at 0, the 31st call is the
  // first with 2 * 31 > 60.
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
  // What follows runs once, on the frame the burst is over, because each path below leaves this
  // state.
  if (WaitShipBurst() == 0) return;
  if (StageIndex == kBossRushStage) StageLoopLinks.bossRushShipLost();
  BossArenaLock = 0;
  --Lives;
  ResetShipMotions();
  FreeAllPopups();
  BossEntryPhase = 0;
  ResetRunGalleryMasks();
  if (Lives <= 0) {
    StageLoopLinks.resetBossRushWords();
    // CHALLENGE play gets the continue screen whatever the setting says; there it offers another
    // try at the round.
    if (PlayMode == kChallengePlay || StageLoopLinks.continueSetting() == 1) GameState = kContinue;
    else EnterGameOver();
  } else {
    FreeNonBaseGroups();
    if (StageIndex != kBossRushStage) ResetBases(StageIndex);
    RestartShip(false);
    if (StageLoopLinks.balloonActive() != 0) StageLoopLinks.removeBalloon();
    else StageLoopLinks.setBalloonThreshold();
  }
  // Respawn counts its one second from here.
  StateTimer = 0;
}

void Respawn() {
  DrawnState = kRespawn;
  if (StateTimer == FrameRate) {
    PauseState = 0;
    GameState = kWavePlay;
    BaseHoldTimer = BaseHoldStart();
    // The increment at the end of this call turns -1 into 0, so wave play starts its count from 0.
    StateTimer = -1;
  }
  UpdateCamera();
  ++StateTimer;
}

void GameOver() {
  DrawnState = kGameOver;
  // Timer values 0 to 539 move the objects and 540 to 600 drop them. The timer then rests at 601,
  // so later frames go to the ranking until it is no longer pending, and then to the clean-up.
  // CHALLENGE play skips the ranking.
  if (StateTimer < 601) {
    if (StateTimer < 540) StageLoopLinks.moveGameOverObjects();
    else StageLoopLinks.dropGameOverObjects();
    ++StateTimer;
    return;
  }
  if (StageLoopLinks.rankingPending() != 0 && PlayMode != kChallengePlay) {
    StageLoopLinks.runRanking();
    return;
  }
  StopMusic();
  ClearScreenToBlack();
  FreeAllEnemyGroups();
  FreeEnemyShots();
  FreePlayerShots();
  FreeAllEffects();
  FreeAllCoins();
  FreeAllPopups();
  StageLoopLinks.stageUnloadAll();
  StageLoopLinks.freeShop();
  UnloadShotModel();
  FreeStageMotions();
  FreeAllButKept();
  // The temporary keeps are dropped when a game ends, not between stages, because the common
  // assets are loaded in GameStart and not per stage.
  DropTemporaryKeeps();
  GameState = kGameStart;
  BossRushActive = 0;
  SceneState = 7;
  StageLoopLinks.resetBossRushWords();
  BossRushMusic = 0;
  PauseState = 0;
  LateBossFlag = 0;
  StageLoopLinks.resetStockAndMoney();
}

// CHALLENGE play's "try again": the round restarts from its fly-in with fresh bases, the bank's
// money and one life.
void TryAgain() {
  StageLoopLinks.resetBalloon();
  FreeAllEnemyGroups();
  if (StageIndex != kBossRushStage) {
    const int kind = StageLoopLinks.stageBaseKind();
    // The group list has just been emptied, so the bases are its first groups again.
    // CheckBasesAlive depends on that: it takes the first kBaseGroups entries as the bases.
    for (int i = 0; i < kBaseGroups; ++i) CreateEnemyGroup(kind);
    ResetBasePositionsX(StageIndex);
  }
  FreePlayerShots();
  FreeEnemyShots();
  FreeAllCoins();
  FreeAllPopups();
  FreeAllEffects();
  for (int row : {5, 8, 3}) EffectClear(row);
  InitStageCamera();
  StageLoopLinks.clearWeaponStock();
  StageLoopLinks.resetStockAndMoney();
  Lives = 1;
  StageLoopLinks.setDefaultView();
  InitShip();
  CaptionAlpha = 1.0f;
  LoaderBusy = 0;
  ResetRoundTimeline();
  Score = 0;
  // Comes after resetStockAndMoney, which would otherwise undo the amount taken from the bank.
  Money = MoneyEarned = StageLoopLinks.bank();
  StageLoopLinks.removeBalloon();
  GameState = kFlyIn;
  StateTimer = PauseState = BossArenaLock = SpawnClock = StageClock = 0;
  BaseHoldTimer = BaseHoldStart();
  BaseCoinKind = StageStartCoinKind();
  BossEntryPhase = 0;
  ResetFlyIn();
  // Replaces the kFlyIn set above. On this path no music is requested here.
  if (StageIndex == kBossRushStage && Money != 0) {
    GameState = kShop;
    StageLoopLinks.openShop();
  } else {
    const MusicChoice music = StageMusic();
    RequestMusic(music.id, music.second);
  }
  ContinueTimer = ContinueWindow = 0;
  StageLoopLinks.resetBossRushWords();
  // Cleared after StageMusic has read it to choose the boss rush's music.
  BossRushMusic = 0;
}

void Continue() {
  DrawnState = kContinue;
  // With FrameRate 60 the player has 600 frames; running out of time has the same effect as
  // choosing NO.
  if (ContinueTimer >= kContinueSeconds * FrameRate) {
    EnterGameOver();
    return;
  }
  ++ContinueTimer;
  ContinueWindow = 1;
  const uint16_t pressed = GamePads[0].pressed;
  // Directions are read before the confirm buttons, so one pressed on the same frame still counts.
  // If both arrive together, right wins and the choice is NO.
  if (pressed & kPadLeft) ContinueChoice = 0;
  if (pressed & kPadRight) ContinueChoice = 1;
  if ((pressed & (kPadCross | kPadCircle)) == 0) return;
  if (ContinueChoice == 1) {
    EnterGameOver();
  } else if (PlayMode == kChallengePlay) {
    TryAgain();
  } else {
    Score = 0;
    Lives = StageLoopLinks.livesSetting();
    FreeNonBaseGroups();
    EffectClear(8);
    RestartShip(true);
    ContinueTimer = StateTimer = ContinueWindow = 0;
  }
  ContinueChoice = 0;
}

void Shop() {
  DrawnState = kShop;
  // Entering from the balloon leaves PauseState at 3; clearing it lets play run again after the
  // shop.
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
// Indexed by GameState, so the order must match the enum. Slots 3 and 15 do nothing; 15 has no
// name, but its slot keeps the later handlers at their own numbers. RunGameState's bound of 20 has
// to change together with this table.
const StateHandler kStateHandlers[20] = {
    GameStart,  StageStart, FlyIn,    Nothing,  WavePlay,  BasesDestroyed, BossStates,
    BossStates, BossStates, StageClear, Shop,   ShipLost,  ShipExplosion,  GameOver,
    Respawn,    Nothing,    ChallengeHub, Loading, Continue, Ending};

void TogglePause() {
  if (!PauseToggleState(GameState) || !StartPressed()) return;
  if (StageIndex == kBossRushStage && StageLoopLinks.bossRushHold() > 0) return;
  // Only 0 and 1 are swapped. At 2 (equip menu) or 3 (balloon freeze) START has no effect.
  if (PauseState == 0) {
    PauseState = 1;
    PauseAllMotions();
  } else if (PauseState == 1) {
    PauseState = 0;
    ResumeAllMotions();
  }
}

void PausedButtons() {
  if (PauseState != 1) return;
  const PadRecord& pad = GamePads[0];
  if ((pad.current & kCheatHeld) == kCheatHeld && (pad.current & kCheatUp) == 0 &&
      (pad.pressed & kCheatPressed) == kCheatPressed) {
    Ship.invincible = Ship.invincible == 0 ? 1 : 0;
    StageLoopLinks.playSe(Ship.invincible == 1 ? kInvincibleOnSe : kInvincibleOffSe, 1);
  }
  // A request made during play stays pending until a frame with PauseState 1 plays it.
  if (PauseSePending == 1) {
    StageLoopLinks.playSe(kPauseSe, 5);
    PauseSePending = 0;
  }
}

void ClearToStageColour() {
  if (StageIndex < 0 || StageIndex >= kStages) return;
  const uint64_t colour = StageViewTable[StageIndex].clearColour;
  // All 64 bits set means that the stage has no clear colour. The test must come before the
  // narrowing, since 0xffffffff alone is a possible 32-bit colour.
  if (colour == ~uint64_t(0)) return;
  const auto rgba = static_cast<uint32_t>(colour);
  nlSceneClear(rgba, rgba, rgba);
}

void SetMotionsPaused(MotionPlayer* const* players, bool paused) {
  // The list ends at its first null entry or after kShipMotionPlayers entries. Enemy members go
  // through the same bound, so their lists have to fit it too.
  for (int i = 0; i < kShipMotionPlayers && players[i] != nullptr; ++i) {
    if (paused) players[i]->flags |= kMotionPaused;
    else players[i]->flags &= ~uint32_t(kMotionPaused);
  }
}

void SetAllMotionsPaused(bool paused) {
  SetMotionsPaused(Ship.motions, paused);
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next) {
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) SetMotionsPaused(m->motions, paused);
  }
}

}  // namespace

void RunGameState() {
  // The pause is settled before the handler runs, so START takes effect in the frame it is
  // pressed.
  TogglePause();
  PausedButtons();
  ClearShotHitFlags();
  if (GameState >= 0 && GameState < 20) kStateHandlers[GameState]();
}

void GameLoop() {
  ClearToStageColour();  // the frame starts with the stage's fill colour
  RunGameState();
  // GameState is already the new state here, DrawnState the one whose handler ran. When Loading
  // switches to kFlyIn, the new state would be drawn, but DrawnState is still kLoading, so the
  // stage first appears a frame later.
  if (DrawsStage(GameState) && DrawnState != kGameStart && DrawnState != kStageStart &&
      DrawnState != kLoading) {
    nlSceneBegin(nlEnvGetDefault(), 0);
    nlObjPutReset();
    DrawGame();
    nlObjPutFlush();
    nlSceneEnd();
    nlSceneClearZ();
  }
  // Comes after the drawing, so the shots removed here could still be drawn in this frame.
  RemoveLaserShots();
}

// With labPurchases 0x5, stage 6 leads to 8 by bit 0x1, but stage 8 finds bit 0x2 clear and goes
// to the rush, so bit 0x4 is not looked at. A stage that no rule covers gives -1, which EndStage
// takes as the end of the game.
int NextNormalStage(int stage, int labPurchases) {
  // After stages 6, 8, 9 and 10 the next extra round when its lab bit is set, else the rush.
  const struct {
    int after, bit, next;
  } extras[] = {{6, 0x1, 8}, {8, 0x2, 9}, {9, 0x4, 10}, {10, 0x8, 11}};
  if (stage >= 0 && stage <= 5) return stage + 1;
  if (stage == 11) return kBossRushStage;
  for (const auto& e : extras) {
    if (stage == e.after) return (labPurchases & e.bit) != 0 ? e.next : kBossRushStage;
  }
  return -1;
}

namespace {

// After the boss rush in NORMAL play: the ending when all twelve rounds were played, else the
// save scene.
void EndNormalGame() {
  BossRushActive = 0;
  GameState = kGameStart;
  StageLoopLinks.freeShop();
  UnloadShotModel();
  // Rounds count from 0: stages 0 to 6, the four extra rounds and the rush make rounds 0 to 11.
  // Skipping any extra round leaves the count below 11.
  if (RoundCount == 11) {
    GameState = kEnding;
  } else {
    SceneState = 7;
    StageLoopLinks.resetStockAndMoney();
  }
  ClearScreenToBlack();
  FreeAllButKept();
  DropTemporaryKeeps();
}

// The end of a CHALLENGE round: the money goes to the bank, the run's gallery finds to the save,
// and the game hands over to the save scene with everything reset.
void EndChallengeRound() {
  GameState = kGameStart;
  // The money and the finds are handed over before resetStockAndMoney, or the bank would get the
  // reset amount.
  StageLoopLinks.setBank(Money);
  StageLoopLinks.mergeGalleryMasks(ItemRunMask[0], ItemRunMask[1]);
  StopMusic();
  StageLoopLinks.resetStockAndMoney();
  SceneState = 7;
  Ship.weapon2 = 6;
  Ship.weapon1 = Ship.engine = 0;
  BossRushActive = LateBossFlag = StateTimer = 0;
  ResetShipMotions();
  StageLoopLinks.resetBalloon();
  ContinueTimer = 0;
  StageLoopLinks.setRankingPending(1);
  StageLoopLinks.freeShop();
  UnloadShotModel();
  FreeStageMotions();
  FreeAllButKept();
  DropTemporaryKeeps();
}

}  // namespace

// Clears the stage away, then chooses what follows. ARCADE play steps through the stages and wraps
// from the boss rush to stage 0, and NORMAL play asks NextNormalStage. The rest, including a
// SceneState other than kSceneGameWord, ends as a CHALLENGE round.
void EndStage() {
  FreeAllEnemyGroups();
  FreeEnemyShots();
  FreePlayerShots();
  FreeAllEffects();
  EffectClearAll();
  FreeAllCoins();
  FreeAllPopups();
  StageLoopLinks.stageUnloadAll();
  ShopMusicFlag = 0;
  FreeAllButKept();
  ResetShipMotions();
  StageLoopLinks.resetBossRushWords();
  if (SceneState == kSceneGameWord && PlayMode == kArcadePlay) {
    GameState = kStageStart;
    if (StageIndex != kBossRushStage) {
      ++StageIndex;
      return;
    }
    StageIndex = 0;
    LoopFlag = 1;
    BossRushActive = 0;
    FreeAllButKept();
    ClearScreenToBlack();
  } else if (SceneState == kSceneGameWord && PlayMode == kNormalPlay) {
    const int next = NextNormalStage(StageIndex, StageLoopLinks.labPurchases());
    if (next < 0) {
      EndNormalGame();
    } else {
      StageIndex = next;
      GameState = kStageStart;
    }
  } else {
    EndChallengeRound();
  }
}

void PauseAllMotions() { SetAllMotionsPaused(true); }
void ResumeAllMotions() { SetAllMotionsPaused(false); }

void AddFinalBonus() {
  if (StageLoopLinks.continueSetting() == 1) return;
  // Summed in 64 bits so that the cap is tested before anything can overflow. A score of 5,000,000
  // with 3 lives and 2,000 money gives 5,000,000 + 3,000,000 + 20,000 = 8,020,000.
  const int64_t score = int64_t(Score) + int64_t(Lives) * 1000000 + int64_t(Money) * 10;
  Score = score >= kScoreCap ? kScoreCap : int32_t(score);
  Money = 0;
  Lives = 1;
  StageLoopLinks.resetBalloon();
}

void StartGameAtStage(int stage) {
  PlayMode = kNormalPlay;
  SceneState = kSceneGameWord;
  // Reads PlayMode for the top score and the first state, so the mode is set before it. It also
  // writes StageIndex and GameState, so the wanted values have to follow it.
  GameStart();
  StageIndex = stage;
  GameState = kStageStart;
}

void DrawContinueText() {
  const auto text = [](const char* s, float x, float y, int row) {
    TextStyle style{x, y, uint8_t(row), {}, 0.0f, 1.0f, 1.0f, 1.0f};
    DrawText(s, &style);
  };
  if (PlayMode == kChallengePlay) text("TRY AGAIN ?", 232, 224, 1);
  else text("CONTINUE ?", 240, 224, 1);
  text("TIME", 296, 240, 3);
  TextStyle number{264, 240, 0, {}, 0.0f, 1.0f, 1.0f, 1.0f};
  // Whole seconds left, rounded down. Continue counts before the drawing, so with FrameRate 60 the
  // first number shown is (600 - 1) / 60 = 9.
  DrawNumber((kContinueSeconds * FrameRate - ContinueTimer) / FrameRate, &number);
  text("YES", 264, 272, ContinueChoice == 0 ? 4 : 6);
  text("NO", 344, 272, ContinueChoice == 1 ? 4 : 6);
}

void DrawContinueWindow() {
  // Each row: its y, its y stretch and its three glyphs (left, middle 11 times wide, right).
  const struct {
    float y, scaleY;
    const char* glyphs;
  } rows[3] = {{208, 1, "bce"}, {224, 4, "fgh"}, {288, 1, "ijk"}};
  // The pieces meet for cells of 16: the middle one spans 232 + 11 * 16 = 408, where the right one
  // starts, and the middle row spans 224 + 4 * 16 = 288. A change to a stretch must move the piece
  // after it.
  const float xs[3] = {216, 232, 408}, scaleX[3] = {1, 11, 1};
  for (const auto& row : rows) {
    for (int i = 0; i < 3; ++i) {
      const char glyph[2] = {row.glyphs[i], 0};
      TextStyle style{xs[i], row.y, 7, {}, 0.0f, 0.7f, scaleX[i], row.scaleY};
      DrawText(glyph, &style);
    }
  }
}

void UpdateGame() {
  // While the game is frozen for the balloon, ARCADE and CHALLENGE play only move the enemies, and
  // the clocks stand still. NORMAL play goes on with the full update.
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
  UpdatePopups();
  StageLoopLinks.updateBalloon();
  StageLoopLinks.updateWeaponStock();
  // StageClock advances under SpawnClock's limit, so both stop together at 65,536.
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
  // In kShipLost the enemies, shots and coins are already hidden but the ship is still drawn; it
  // disappears when the explosion state begins.
  if (GameState != kShipExplosion && GameState != kGameOver && GameState != kContinue) DrawShip();
  if (GameState == kGameOver && StateTimer < 901) StageLoopLinks.drawGameOverObjects();
  DrawHud();
  DrawPopups();
  DrawStageCaption();
  DrawBaseRadar();
  // Effects are updated from the drawing pass, which also runs on paused frames.
  if (GameState != kGameOver && GameState != kContinue) UpdateEffects();
  if (PauseState == 2) StageLoopLinks.drawEquipMenu();
  else if (PauseState == 1) DrawPauseOrGameOver(1);
  if (ContinueWindow == 1) {
    DrawContinueWindow();
    DrawContinueText();
  }
}

void RunStageLoad(void*) {
  StageLoopLinks.stageLoadBody();
  // Comes last, because Loading must not go on before the stage's data is in place.
  FinishLoaderBody();
}

// Looks at the first kBaseGroups groups, so the bases must head the list. Only a group's first
// member counts, and a group without members is taken as destroyed. In a shorter list the last
// group is simply checked again.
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
  // Destroyed bases may keep their groups in the list, so up to kBaseGroups groups do not block;
  // one more means that other enemies are still there.
  return EnemyGroupCount > kBaseGroups || EnemyShots.head != nullptr || CoinHead != nullptr ||
         StageLoopLinks.balloonActive() != 0;
}

int32_t BaseHoldStart() {
  // Early in a stage the hold lasts until the ten-second mark: with FrameRate 60 and StageClock
  // 240, it is 600 - 240 = 360 frames. After that mark, stage 0 gives 120 frames and the others
  // 180.
  if (StageClock <= 10 * FrameRate) return 10 * FrameRate - StageClock;
  return (StageIndex == 0 ? 2 : 3) * FrameRate;
}

void UpdateEnemyFire(EnemyGroup* group, EnemyMember* member) {
  if (group->canFire != 1) return;
  // A negative result holds the member's counters where they are for this frame.
  if (AdvanceFireLevel() < 0) return;
  if (member->fireCounter < member->fireWait) {
    ++member->fireCounter;
    return;
  }
  // Once the wait is over, a step is added on wind-up frames 0, 4, 8 and so on. The 13th comes on
  // frame 48, so a wind-up from 0 fires on its 49th call.
  if (member->windUpFrames % 4 == 0) {
    ++member->windUpStep;
    // The difference is 0 when the counter has just reached the wait, so the sound plays on the
    // first wind-up frame.
    if (member->windUpFrames == member->fireWait - member->fireCounter) ShotLinks.playSe(kWindUpSound, 0);
  }
  ++member->windUpFrames;
  if (member->windUpStep >= kWindUpSteps) {
    member->windUpStep = member->fireCounter = member->windUpFrames = 0;
    FireLevelShot(member);
  }
}
