#include "shooter/stages/boss_rush.h"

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
float RushScrollSpeed;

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

void ApproachStep(bool slowing) {
  HoldHeight();
  if (slowing && Ship.x > 3500) RushScrollSpeed = RushScrollSpeed - 0.5f < 2 ? 2 : RushScrollSpeed - 0.5f;
  else RushScrollSpeed = RushScrollSpeed + 1 > 20 ? 20 : RushScrollSpeed + 1;
  CameraHeightsTowards216();
}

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
      Ship.velocityX = RushScrollSpeed = Ship.baseSpeed;
      Ship.velocityY = Ship.y >= kApproachHeight ? -Ship.baseSpeed : Ship.baseSpeed;
      Ship.facing = 0;
      g_slowing = false;
      RushApproachStep = 2;
      break;
    case 2:
      ApproachStep(false);
      if (Ship.x >= 100 && Ship.x <= 3000) RushApproachStep = 3;
      break;
    case 3:
      if (Ship.x > 3500) g_slowing = true;
      ApproachStep(g_slowing);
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
      RushSceneryMode = 1;
      CreateEnemyGroup(kFinalBossKind);
      RushApproachStep = 5;
      BossPhase = 0;
      RushFinalPhase += 1;
      break;
    default:
      break;
  }
}

void RunRush() {
  if (RushBossActive == 1) {
    if (RushBossAlive == 1) return;
    RushBossActive = 0;
    FreeAllEnemyGroups();
    FreeEnemyShots();
    KindTexPointer = StageTexStart;
    BossRushLinks.reloadBossTextures(RushBossIndex);
    if (RushBossIndex == kRushFinalApproach) {
      RushApproachStep = 0;
      RushFinalPhase = 1;
      RequestMusic(26, 27);
      BossRushLinks.playSe(kRushSe, 0);
      FinalBossFlag = 1;
    } else {
      FinalBossFlag = 0;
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

void PutRecord(const SceneryStrip& r, float dy, bool flat, void* model, float alpha) {
  nlMatSet(&GameViewMatrix);
  if (flat)
    nlMatTranslate(r.x, dy, 0);
  else
    nlMatTranslate(r.x, r.y + dy, r.z);
  PutStripModel(model, alpha);
}

void DrawSetA() {
  for (int i = 0; i < kSlotRecords[3]; ++i)
    PutRecord(StageScenery[3][i], -48, false, Model(kFourFramePiece, g_frameD), RushAlphaA);
  for (int i = 0; i < kSlotRecords[4]; ++i)
    PutRecord(StageScenery[4][i], -48, false, Model(kThreeFrameRow, kFrameB[g_frameStepB] * 8 + i), RushAlphaA);
  for (int i = 0; i < kSlotRecords[5]; ++i)
    PutRecord(StageScenery[5][i], -48, true, Model(kTwoFrameRow, g_frameC * 7 + i), RushAlphaA);
  for (int i = 0; i < kSlotRecords[6]; ++i)
    PutRecord(StageScenery[6][i], -48, false, Model(kStaticRow, i), RushAlphaA);
  nlMatIdentity();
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
  nlMatIdentity();
  g_pulseTick = (g_pulseTick + 1) % 8;
}

}  // namespace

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
  for (int s = 0; s < 3; ++s) {
    for (int i = 0; i < kSlotRecords[s]; ++i) {
      SceneryStrip& r = StageScenery[s][i];
      const int d = b - int(r.x / 512.0f);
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
  ResetRushWords();
}

void ResetRushWords() {
  BossRushActive = 1;
  RushBossIndex = 0;
  RushBossActive = 1;
  RushBossAlive = 0;
  RushFinalPhase = 0;
  RushApproachStep = 0;
  RushSceneryMode = 0;
  RushAlphaA = 1.0f;
  RushAlphaB = 0.0f;
  RushScrollSpeed = 2.0f;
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
      DrawSetA();
      nlObjPutFlush();
      nlSceneEnd();
      nlSceneClearZ();
      nlSceneBegin(nlEnvGetDefault(), 0);
      nlObjPutReset();
      DrawSetB();
      if (PauseState == 0) {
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
