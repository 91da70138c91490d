#include "shooter/kinds/boss_common2.h"

#include <cstring>

#include "platform/core/console.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/fade.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"

Boss2LinkTable Boss2Links;

namespace {

constexpr int kGallery = 5;
constexpr int kKillEffect = 2;
constexpr int kBlockedSe = 21;
constexpr int kClearMusic = 2, kClearMusicSecond = 3;

void Prepare(const BossPackResource& res, BossAssets2* a, uint32_t base) {
  for (int i = 0; i < res.objectCount; ++i)
    if (a->objects[i] != nullptr) nlObjPrepare(a->objects[i], base, res.textureList, nullptr, -1);
}

}  // namespace

void LoadBossPack2(int kind, BossAssets2* a) {
  std::memset(a, 0, sizeof *a);
  const BossPackResource* res = BossPack2Resource(kind);
  if (res == nullptr) return;
  LoadPack(res->packPath, PackDirectory{res->entries, res->names, a->outputs, kBossPack2Entries});
  char path[64];
  BossPack2EntryPath(*res, 0, path);
  PackBlock models{};
  FindPackEntry(&models, path);
  a->model = models.block;
  for (int i = 0; i < res->objectCount; ++i) a->objects[i] = PackModelAt(models, res->objectOffsets[i], path);
  BossPack2EntryPath(*res, 1, path);
  PackBlock texture{};
  FindPackEntry(&texture, path);
  a->outputs[1] = nullptr;
  if (StageIndex == kBossRushStage && SceneState != kGallery) {
    a->texture = texture.block;  // placed by the rush's reload before the boss is created
    a->textureSize = texture.size;
    return;
  }
  Prepare(*res, a, UploadTexturePack(&texture, &KindTexPointer, res->textureList, path));
}

void UnloadBossPack2(BossAssets2* a) {
  for (void* block : a->outputs) MyFree(block);
  MyFree(a->texture);
  std::memset(a, 0, sizeof *a);
}

void ReloadBossPack2Textures(int kind, BossAssets2* a) {
  const BossPackResource* res = BossPack2Resource(kind);
  if (res == nullptr || a->texture == nullptr) return;
  const uint32_t base = KindTexPointer;
  SendTexturePack(base, a->texture, a->textureSize, res->textureList, res->packPath);
  KindTexPointer += a->textureSize & ~7u;
  Prepare(*res, a, base);
}

float BossCameraDx() { return CameraRecords[0].scrollSpeed; }
float BossEyeX() { return CameraRecords[0].eye[0]; }
float BossTargetX() { return CameraRecords[0].target[0]; }
float BossTargetY() { return CameraRecords[0].target[1]; }

void BossSe(int number) { Boss2Links.playSe(number, 0); }

void BossShipContact() {
  if (Ship.barrier == 0) {
    LoseShip();
    return;
  }
  BossSe(kBlockedSe);
  if (--Ship.barrierHits <= 0) {
    Ship.barrierHits = 0;
    Ship.barrier = 0;
  }
}

int BossShotDamage(int hitCode) { return GetHitDamage(hitCode); }

bool BossTouchesShip(const EnemyMember& m) {
  return TestShapes(&Ship.x, Ship.facing, Ship.barrierSpin, Ship.hitShape, &m.x, m.facing, m.yawOffset,
                    m.hitShape, Ship.velocityX, Ship.velocityY, m.velocityX, m.velocityY) != 0;
}

int BossShotHit(EnemyMember* part) {
  const int hit = HitEnemy(part);
  if (hit == 1) BossShipContact();
  return hit >= 2 ? hit : 0;
}

void ClearGroupShapes(EnemyGroup* group) {
  for (EnemyMember* m = group->firstMember; m != nullptr; m = m->next) m->hitShape = 0;
}

void BossKill(EnemyGroup* group, EnemyMember* at) {
  const float position[3] = {at->x, at->y, at->z};
  AddEffect(position, kKillEffect);
  FreeEnemyShots();
  FreePlayerShots();
  ClearGroupShapes(group);
  AddScore(group->kind);
}

bool DefeatByFade() { return PlayMode == kNormalPlay && BossRushActive == 0; }

int RunDefeatFade(BossDefeatWords* w, bool freeShots) {
  if (w->fadeStarted == 0) {
    if (freeShots) {
      FreeEnemyShots();
      FreePlayerShots();
    }
    FadeStart(0, 1, 1);
    BossSe(7);
    w->fadeStarted = 1;
  }
  if (FadeStep() != 0) return 2;
  EffectClearAll();
  w->fadeStarted = 0;
  GameState = kStageClear;
  return 0;
}

void StartBreakUp(BossDefeatWords* w, int sound) {
  if (w->soundPlayed != 0) return;
  if (BossRushActive == 0) {
    BossArenaLock = 0;
    GameState = kBossDefeat;
    StopMusic();
  }
  BossSe(sound);
  w->soundPlayed = 1;
}

void RollRushItemCoin(EnemyGroup* group) {
  if (BossRushActive != 0 && PlayMode == kChallengePlay && group->firstMember != nullptr)
    RollBossItemCoin(group->firstMember, group->kind);
}

int FallBossPiece(EnemyGroup* group, EnemyMember* p, float floor, bool coins, EnemyMember* coinAt) {
  float& alpha = PartAlpha(*p);
  int32_t& landing = PartLanding(*p);
  p->x += p->velocityX;
  p->y += p->velocityY;
  if (landing == 0) {
    if (p->y + PartFloorOffset(*p) <= floor) {
      p->y = floor;
      p->velocityY *= -0.85f;
      landing = 1;
      if (BossRushActive == 0) {
        p->facing = p->velocityX < 0 ? 1 : 0;
        if (coins) DropBossCoin(group->kind - kFirstBossKind, coinAt != nullptr ? coinAt : p, group->kind);
      }
    } else {
      p->velocityY -= 0.25f;
    }
  } else if (landing == 1) {
    alpha -= 0.05f;
    if (alpha <= 0) {
      alpha = 0;
      landing = 2;
    }
  }
  return landing == 2 ? 1 : 0;
}

int RunClosingCount(BossDefeatWords* w) {
  if (w->counter == 0 && BossRushActive == 0) RequestMusic(kClearMusic, kClearMusicSecond);
  if (w->counter == 4 * FrameRate && BossRushActive == 0) PauseState = 3;
  if (w->counter * 2 == 9 * FrameRate) {
    BossDefeatStep = 0;
    w->counter = 0;
    w->soundPlayed = 0;
    w->firstFall = 0;
    PauseState = 0;
    if (BossRushActive == 0) EndStage();
    else Boss2Links.rushBossDefeated();
    return 0;
  }
  ++w->counter;
  return 2;
}

float ObjectCentreX(const void* object) {
  float v = 0;
  if (object != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(object) + kTavObjSphere, 4);
  return v;
}

float ObjectCentreY(const void* object) {
  float v = 0;
  if (object != nullptr) std::memcpy(&v, static_cast<const uint8_t*>(object) + kTavObjSphere + 4, 4);
  return v;
}

bool RunBossPhase(EnemyGroup* g, const BossPhaseRoutines& r) {
  switch (BossPhase) {
    case 0: BossPhase = r.enter(g); return true;
    case 1: BossPhase = r.fight(g); return true;
    case 2: BossPhase = r.defeat(g); return BossPhase != 0;
    default: return true;
  }
}

void PutBossObject(void* object, float x, float y, float z, float alpha) {
  if (object == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(x, y, z);
  if (alpha >= 1.0f) nlObjPut(object);
  else nlObjPutAlpha(object, alpha);
  nlMatPop(1);
}
