/*
 * Runs the boss rush as two state machines under StageFrameHook08: RunRush clears up, reloads and
 * creates bosses while RushFinalPhase is 0, and RunApproach then flies the ship to its stop and
 * creates the final boss. Defeat and ship loss just change the shared words, and the next hook
 * acts on them. DrawStage08 follows RushSceneryMode, which the approach sets to 1 and the draw
 * itself moves on to 2 when the cross-fade ends. A load must bring in the stage pack before the
 * recolouring, which writes into the loaded models.
 */
#include "shooter/stages/boss_rush.h"

#include <cmath>

#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/world/camera.h"
#include "shooter/stages/model_colours.h"
#include "shooter/stages/scenery.h"
#include "shooter/stages/stage_blocks.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsys.h"

BossRushLinkTable BossRushLinks;

int32_t RushBossIndex;
int32_t RushBossActive;
int32_t RushBossAlive;
int32_t RushApproachStep;
int32_t RushSceneryMode;
float RushAlphaA = 1.0f, RushAlphaB;
int32_t RushPulseRising = 1;
int32_t RushPulseCount;

namespace {

constexpr int kStage = kBossRushStage;
constexpr int kPlayArcade = 1;
constexpr int kRushSe = 30;
constexpr float kApproachHeight = 256.0f;

// Model tables of the stage file, in load order.
enum RushTable { kStaticRow, kTwoFrameRow, kThreeFrameRow, kFourFramePiece, kArena1, kArena2, kArena3 };
// Records per slot 0..6.
constexpr int kSlotRecords[kScenerySlots] = {8, 8, 8, 4, 8, 7, 8};

int32_t g_animTick, g_frameC, g_frameStepB, g_frameD, g_pulseTick;
// B runs 0, 1, 2, 2, 1, 0 and again: one extra step at each end.
constexpr int32_t kFrameB[6] = {0, 1, 2, 2, 1, 0};

// Clamps once the ship has reached or passed the height in its direction of travel, so y lands on
// exactly 256; step 3 of RunApproach compares for equality and relies on that.
void HoldHeight() {
  if ((Ship.velocityY >= 0 && Ship.y >= kApproachHeight) || (Ship.velocityY < 0 && Ship.y <= kApproachHeight))
    Ship.y = kApproachHeight;
}

void CameraHeightsTowards216() {
  CameraRecord& cam = CameraRecords[0];
  for (float* h : {&cam.eye[1], &cam.target[1]}) {
    if (*h < 216) *h = *h + 1 > 216 ? 216 : *h + 1;
    if (*h > 216) *h = *h - 1 < 216 ? 216 : *h - 1;
  }
}

// The approach's scroll speed is the camera's arena scroll speed: the camera scrolls at it, and
// the arena's hold keeps the ship within reach of the camera, so the ship is carried along.
void ApproachStep(bool slowing) {
  float& speed = BossScrollSpeed;
  HoldHeight();
  if (slowing) speed = speed - 0.5f < 2 ? 2 : speed - 0.5f;
  else speed = speed + 1 > 20 ? 20 : speed + 1;
  CameraHeightsTowards216();
}

// Latched when x passes 3500 and cleared in step 1, so the slowing goes on after x has come round
// the ring to small values, where the test no longer holds.
bool g_slowing = false;

void RunApproach() {
  switch (RushApproachStep) {
    case 0:
      if (LoaderBusy != 0) return;
      BossRushLinks.playSe(kRushSe, 0);
      RushApproachStep = 1;
      ShipSteerHold = 1;
      break;
    case 1:
      // The ship levels out (its steering's pitch 0) and faces the way the scroll runs, which
      // starts again for the flight round the ring.
      Ship.velocityX = BossScrollSpeed = Ship.baseSpeed;
      Ship.velocityY = Ship.y >= kApproachHeight ? -Ship.baseSpeed : Ship.baseSpeed;
      Ship.facing = 0;
      Ship.tilt = 0;
      CameraHold = 0;
      g_slowing = false;
      RushApproachStep = 2;
      break;
    case 2:
      ApproachStep(false);
      // Having to be between 100 and 3000 first keeps a ship that starts near the stop, say at x
      // 8, from ending the approach before it has gone round.
      if (Ship.x >= 100 && Ship.x <= 3000) RushApproachStep = 3;
      break;
    case 3:
      if (Ship.x > 3500) g_slowing = true;
      ApproachStep(g_slowing);
      // The stop window is 4 units wide, twice the lowest scroll speed. Inside it the horizontal
      // stop is repeated on each call until the height is right too; then the step advances.
      if (Ship.x >= 6 && Ship.x <= 10) {
        Ship.velocityX = 0;
        CameraHold = 1;
        if (Ship.y == kApproachHeight) {
          Ship.velocityY = 0;
          RushSceneryMode = 1;
          RushApproachStep = 4;
        }
      }
      break;
    case 4:
      // Also the step a ship loss in the approach returns to: the final phase is 2 however often
      // the final boss is created.
      RushSceneryMode = 1;
      CreateEnemyGroup(kFinalBossKind);
      RushApproachStep = 5;
      BossPhase = 0;
      RushFinalPhase = 2;
      break;
    default:
      break;
  }
}

// Active 1 with alive 1 waits for the fight to end; active 1 with alive 0 clears up and reloads
// textures; active 0 waits for the loader and creates the boss. ResetRushWords and RushShipLost
// leave active 1 with alive 0, so a first boss and a retried one take the same path.
void RunRush() {
  if (RushBossActive == 1) {
    if (RushBossAlive == 1) return;
    RushBossActive = 0;
    // RushBossDefeated has freed the groups already, but RushShipLost does not, so they are freed
    // here before the textures are replaced.
    FreeAllEnemyGroups();
    FreeEnemyShots();
    KindTexPointer = StageTexStart;
    BossRushLinks.reloadBossTextures(RushBossIndex);
    if (RushBossIndex == kRushFinalApproach) {
      RushApproachStep = 0;
      RushFinalPhase = 1;
      RequestMusic(26, 27);
      BossRushLinks.playSe(kRushSe, 0);
      FinalBossFlag = BossRushMusic = 1;
    } else {
      FinalBossFlag = BossRushMusic = 0;
    }
  } else if (LoaderBusy == 0) {
    RushBossActive = 1;
    if (RushBossIndex != kRushFinalApproach) {
      CreateEnemyGroup(kFirstBossKind + RushBossIndex);
      RushBossAlive = 1;
    }
  }
}

void* Model(int table, int entry) { return StageModels(kStage, table)[entry]; }

// Each record from the view matrix; the caller's matrix is kept for the draws that follow.
void PutRecord(const SceneryStrip& r, float dy, bool flat, void* model, float alpha) {
  nlMatPush(nullptr);
  nlMatSet(&GameViewMatrix);
  if (flat)
    nlMatTranslate(r.x, dy, 0);
  else
    nlMatTranslate(r.x, r.y + dy, r.z);
  PutStripModel(model, alpha);
  nlMatPop(1);
}

void DrawSetA() {
  for (int i = 0; i < kSlotRecords[3]; ++i)
    PutRecord(StageScenery[3][i], -48, false, Model(kFourFramePiece, g_frameD), RushAlphaA);
  // The models lie frame after frame, 8 to a frame: step 3 picks frame 2, so record i draws model
  // 16 + i. The two-frame row below does the same with 7.
  for (int i = 0; i < kSlotRecords[4]; ++i)
    PutRecord(StageScenery[4][i], -48, false, Model(kThreeFrameRow, kFrameB[g_frameStepB] * 8 + i), RushAlphaA);
  for (int i = 0; i < kSlotRecords[5]; ++i)
    PutRecord(StageScenery[5][i], -48, true, Model(kTwoFrameRow, g_frameC * 7 + i), RushAlphaA);
  for (int i = 0; i < kSlotRecords[6]; ++i)
    PutRecord(StageScenery[6][i], -48, false, Model(kStaticRow, i), RushAlphaA);
  // Frames change after the draws at ticks 0 and 6 of 8, so they are held for 6 draws and 2 draws
  // in turn.
  if (g_animTick == 0 || g_animTick == 6) {
    g_frameC ^= 1;
    g_frameStepB = (g_frameStepB + 1) % 6;
    g_frameD = (g_frameD + 1) % 4;
  }
  g_animTick = (g_animTick + 1) % 8;
}

void DrawSetB() {
  const float fade = BossRushLinks.finalBossFade();
  const float alpha = fade != 1.0f ? fade : RushAlphaB;
  const int tables[3] = {kArena1, kArena2, kArena3};
  for (int s = 2; s >= 0; --s)
    for (int i = 0; i < kSlotRecords[s]; ++i)
      PutRecord(StageScenery[s][i], -32, false, Model(tables[2 - s], i), alpha);
  if (g_pulseTick % 2 == 0) PulseArena08();
  g_pulseTick = (g_pulseTick + 1) % 8;
}

// ---- Arena colours -----------------------------------------------------------------------------
void SetColour(uint32_t* colour, void* value) { *colour = *static_cast<const uint32_t*>(value); }

struct ChannelStep {
  float step, rise, fall;  // the step, the rising bound, the falling bound
};
constexpr ChannelStep kPulseChannels[3] = {{1.5f, 107, 60}, {1.2f, 102, 50}, {1.0f, 112, 80}};

void PulseColour(uint32_t* colour, void* rising) {
  const bool up = *static_cast<const bool*>(rising);
  uint32_t out = 0x80u << 24;
  for (int c = 0; c < 3; ++c) {
    const ChannelStep& ch = kPulseChannels[c];
    float v = float((*colour >> (8 * c)) & 0xff);
    // Clamps at the bound; the cast below then drops the fraction, so the stored step depends on
    // the direction. Red 60 + 1.5 is stored as 61, while 107 - 1.5 is stored as 105: rising red
    // gains 1 a pulse, falling red loses 2, and both reach their bounds within 60 pulses.
    v = up ? std::fmin(v + ch.step, ch.rise) : std::fmax(v - ch.step, ch.fall);
    out |= uint32_t(int(v)) << (8 * c);
  }
  *colour = out;
}

void ForArenaRow(int table, void (*visit)(uint32_t*, void*), void* context) {
  for (int i = 0; i < kArenaPulseModels; ++i) ForEachVertexColour(Model(table, i), visit, context);
}

// Set B's reference block: the ship's, or while the final boss is dying the block of the first
// member of the first group.
int ArenaReferenceBlock() {
  const bool dying = BossPhase == 2 && BossRushLinks.finalBossDefeated() != 0;
  const EnemyMember* first = EnemyGroupHead != nullptr ? EnemyGroupHead->firstMember : nullptr;
  if (!dying || first == nullptr) return GetShipBlock();
  const float x = first->x < 0 ? 0 : (first->x > kRingWidth ? kRingWidth : first->x);
  return int(x) / 512;
}

}  // namespace

// Index 8 tests bit 1, 9 bit 2 and 10 bit 3, so the first item not bought ends the extra bosses:
// with bits 0b1011, 6 leads to 8, 8 to 9, and 9 to the final approach although bit 3 is set. The
// play mode is tested at 6, the one way into 8.
int NextRushBoss(int index, int labBits, int playMode) {
  switch (index) {
    case 6:
      return (labBits & 1) && playMode != kPlayArcade ? 8 : kRushFinalApproach;
    case 8:
    case 9:
    case 10:
      return (labBits >> (index - 7)) & 1 ? index + 1 : kRushFinalApproach;
    case 11:
      return kRushFinalApproach;
    default:
      return index >= 0 && index < 6 ? index + 1 : kRushFinalApproach;
  }
}

void RushBossDefeated() {
  RushBossIndex = NextRushBoss(RushBossIndex, BossRushLinks.labPurchases(), PlayMode);
  RushBossAlive = 0;
  FreeAllEnemyGroups();
}

void BuildScenery08() {
  for (int s = 0; s < kScenerySlots; ++s) {
    SceneryStrip* strips = AllocSceneryLayer(s, kSlotRecords[s]);
    if (s > 2) continue;
    for (int i = 0; i < kSlotRecords[s]; ++i) {
      strips[i].x = 512.0f * float(i);
      if (s == 0) strips[i].z = 1.0f;
    }
  }
}

void WrapScenery08() {
  const int b = GetShipBlock();
  for (int s = 3; s < kScenerySlots; ++s) {
    for (int i = 0; i < kSlotRecords[s]; ++i) {
      float x = 0;
      if (b - i >= 3) x += kRingWidth;
      if (b - i < -2) x -= kRingWidth;
      StageScenery[s][i].x = x;
    }
  }
  const int reference = ArenaReferenceBlock();
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < kSlotRecords[s]; ++i) {
      SceneryStrip& r = StageScenery[s][i];
      const int d = reference - int(r.x / 512.0f);
      // Unlike the slots above, these x values carry over between calls. d is taken before both
      // tests, so a record shifts by at most one ring width a call.
      if (d >= 3) r.x += kRingWidth;
      if (d < -2) r.x -= kRingWidth;
    }
  }
}

void StageLoadThread08() {
  LoadStageFile08();
  if (SceneState == 3 || SceneState == 6) {
    KindTexPointer = StageTexStart;
    for (int k = 0; k < 12; ++k) StageKindLinks.loadKind(kFirstBossKind + k);
    RushBossAlive = 0;
  }
  FinishLoaderBody();
}

void LoadStageFile08() {
  LoadStagePack(kStage);
  BuildScenery08();
  RecolourArena08();
  ResetRushWords();
}

// Row 1 starts at the falling bounds 60, 50 and 80 and brightens first. Row 2 starts at 127, 122
// and 127, above the rising bounds, and does not return there once it has darkened.
void RecolourArena08() {
  uint32_t row1 = kArenaRow1Colour, row2 = kArenaRow2Colour;
  ForArenaRow(kArena1, SetColour, &row1);
  ForArenaRow(kArena2, SetColour, &row2);
}

void PulseArena08() {
  bool row1 = RushPulseRising == 1, row2 = !row1;
  ForArenaRow(kArena1, PulseColour, &row1);
  ForArenaRow(kArena2, PulseColour, &row2);
  if (++RushPulseCount >= 60) {
    RushPulseCount = 0;
    RushPulseRising ^= 1;
  }
}

void ClearRushRun() {
  RushFinalPhase = 0;
  RushApproachStep = 0;
  RushBossIndex = 0;
  ShipSteerHold = 0;
  BossRushMusic = 0;
}

namespace {

// Set A opaque and set B clear, not cross-fading.
void ShowSetA() {
  RushSceneryMode = 0;
  RushAlphaA = 1.0f;
  RushAlphaB = 0.0f;
}

}  // namespace

// Step 4 matters when the final phase is 1 or 2: RunApproach then creates the boss straight away.
// During the rush it has no effect, because RunRush sets the step to 0 before the approach begins.
void RushShipLost() {
  if (RushFinalPhase != 0) ShowSetA();
  RushApproachStep = 4;
  RushBossActive = 1;
  RushBossAlive = 0;
  BossPhase = 0;
}

int RushHoldsGame() { return RushFinalPhase == 1 ? 1 : 0; }

void ResetRushWords() {
  BossRushActive = 1;
  RushBossIndex = 0;
  RushBossActive = 1;
  RushBossAlive = 0;
  RushFinalPhase = 0;
  RushApproachStep = 0;
  ShowSetA();
  RushPulseRising = 1;
  RushPulseCount = 0;
  BossScrollSpeed = 2.0f;
}

void StageFrameHook08() {
  if (LoaderBusy == 1) BossRushLinks.playSe(kRushSe, 0);
  if (RushFinalPhase == 0)
    RunRush();
  else
    RunApproach();
}

void DrawStage08() {
  WrapScenery08();
  switch (RushSceneryMode) {
    case 0:
      DrawSetA();
      break;
    case 2:
      DrawSetB();
      break;
    default:
      // Set A is flushed and its scene ended before the depth buffer is cleared, so set B is drawn
      // over it without being depth-tested against it.
      DrawSetA();
      nlObjPutFlush();
      nlSceneEnd();
      nlSceneClearZ();
      nlSceneBegin(nlEnvGetDefault(), 0);
      nlObjPutReset();
      DrawSetB();
      if (PauseState == 0) {
        // At 0.005 a draw the cross-fade lasts about 200 draws; a pause holds both alphas.
        RushAlphaA = RushAlphaA - 0.005f < 0 ? 0 : RushAlphaA - 0.005f;
        RushAlphaB += 0.005f;
        if (RushAlphaB >= 1.0f) {
          RushAlphaB = 1.0f;
          RushSceneryMode = 2;
        }
      }
      break;
  }
}

void UnloadStage08() { UnloadStagePack(kStage); }

void UnloadStageAll08() {
  for (int k = 0; k < 12; ++k) StageKindLinks.unloadKind(kFirstBossKind + k);
  UnloadStage08();
}
