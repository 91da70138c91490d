/*
 * Takes a boss from the loading of its pack to the hand-over after its defeat. LoadBossKind fills
 * one asset record, whose textures are placed at once or held until ReloadBossTextures places
 * them. Each frame DispatchBossPhase calls the routine for BossPhase and stores what it returns,
 * so a routine changes phase through its return value. Once the defeat runs, RunBossDefeat follows
 * BossDefeatStep through break-up, fall and closing count, or runs only a fade in the NORMAL
 * ending. The latches and the counter of that sequence live in the boss's own BossDefeat record.
 */
#include "shooter/kinds/boss_frame.h"

#include <cstdio>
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
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"

// BOSS001-BOSS005
#include "shooter/kinds/boss001.h"
#include "shooter/kinds/boss002.h"
#include "shooter/kinds/boss003.h"
#include "shooter/kinds/boss004.h"
#include "shooter/kinds/boss005.h"



// BOSS006-BOSS012
#include "shooter/kinds/boss006.h"
#include "shooter/kinds/boss007.h"
#include "shooter/kinds/boss008.h"
#include "shooter/kinds/boss009.h"
#include "shooter/kinds/boss010.h"
#include "shooter/kinds/boss011.h"
#include "shooter/kinds/boss012.h"



BossKindLinkTable BossKindLinks;

// ---- the routine table -------------------------------------------------------------------------

#define BOSS_KIND(n) {LoadBoss##n, UnloadBoss##n, SpawnBoss##n, MoveBoss##n, DrawBoss##n, &Boss##n##Assets}

// The order is fixed: lookups use kind - kFirstBossKind, a boss number from 0 or a stage index
// directly as the row, so a row out of place would give one boss another's routines and assets.
const BossKindRoutines BossKindTable[kBossKindCount] = {
    BOSS_KIND(001),  // kind 35

    BOSS_KIND(002),  // kind 36

    BOSS_KIND(003),  // kind 37

    BOSS_KIND(004),  // kind 38

    BOSS_KIND(005),  // kind 39

    BOSS_KIND(006),  // kind 40

    BOSS_KIND(007),  // kind 41

    BOSS_KIND(008),  // kind 42

    BOSS_KIND(009),  // kind 43

    BOSS_KIND(010),  // kind 44

    BOSS_KIND(011),  // kind 45

    BOSS_KIND(012),  // kind 46
};

const BossKindRoutines* FindBossKind(int kind) {
  const int n = kind - kFirstBossKind;
  if (n < 0 || n >= kBossKindCount) return nullptr;
  const BossKindRoutines& r = BossKindTable[n];
  return r.spawn != nullptr ? &r : nullptr;
}

void InstallBossKindRoutines() {
  for (int kind = kFirstBossKind; kind <= kLastBossKind; ++kind) {
    const BossKindRoutines* r = FindBossKind(kind);
    if (r == nullptr) continue;
    // The kind tables have no slot for kind 0, so kind 35 goes into slot 34.
    KindSpawnTable[kind - 1] = r->spawn;
    KindThinkTable[kind - 1] = NoThink;
    KindMoveTable[kind - 1] = r->move;
    KindDrawTable[kind - 1] = r->draw;
  }
}

// ---- load, unload, texture reload ------------------------------------------------------------

namespace {

int BossNumber(const BossResource& res) { return res.kind - kFirstBossKind + 1; }

// A hierarchy that is missing keeps its place (null), so the looks index the directory order.
void LoadHierarchy(const BossResource& res, int entry, BossKindAssets* a) {
  char path[64], owner[16];
  BossEntryPath(res, entry, path);
  // The remainder keeps the number to three digits, so the name takes at most 12 bytes with its
  // terminator and fits the buffer.
  std::snprintf(owner, sizeof owner, "LoadBoss%03d", BossNumber(res) % 1000);
  a->hierarchies[a->hierarchyCount++] =
      LoadKindHierarchy(path, res.names[entry], PackBlock{a->model, a->modelSize}, owner);
}

void LoadMotion(const BossResource& res, int entry, BossKindAssets* a) {
  char path[64];
  BossEntryPath(res, entry, path);
  if (a->motionCount >= kBossMotionsMax) return;
  // The count advances only on success, so a motion that fails leaves no gap: the next one takes
  // its index. Hierarchies behave the other way and keep a null place.
  if (LoadKindMotion(path, res.names[entry], &a->players[a->motionCount], &a->motionSlots[a->motionCount])) ++a->motionCount;
}

// Every object, and the hierarchies the boss draws, against the textures at `base`.
void PrepareBoss(BossKindAssets* a, uint32_t base) {
  const BossResource& res = *a->res;
  for (int i = 0; i < res.objectCount; ++i)
    if (a->objects[i] != nullptr) nlObjPrepare(a->objects[i], base, res.textureList, nullptr, -1);
  // Bit h of the mask selects hierarchy h; a mask of 5, for example, prepares hierarchies 0 and 2
  // and skips 1.
  for (int h = 0; h < a->hierarchyCount; ++h)
    if (a->hierarchies[h] != nullptr && (res.preparedHierarchies >> h & 1u) != 0)
      PrepareHierarchy(a->hierarchies[h], base, res.textureList);
  a->textureBase = base;
  a->prepared = 1;
}

bool RushLoad() { return StageIndex == kBossRushStage && SceneState != kGallerySceneState; }

}  // namespace

// The order of the steps matters. The model block must be known before the objects and hierarchies
// are resolved against it, and both must exist before PrepareBoss binds them to the textures. On
// an unknown kind the record stays zeroed, with a null res that the later lookups test for.
void LoadBossKind(int kind, BossKindAssets* a) {
  std::memset(a, 0, sizeof *a);
  const BossResource* res = BossKindResource(kind);
  if (res == nullptr) {
    platform::Printf("LoadBoss: kind %d has no pack description\n", kind);
    return;
  }
  a->res = res;
  LoadPack(res->packPath, PackDirectory{res->entries, res->names, a->outputs, res->entryCount});
  char path[64];
  BossEntryPath(*res, 0, path);
  PackBlock models{};
  FindPackEntry(&models, path);
  a->model = models.block;
  a->modelSize = models.size;
  for (int i = 0; i < res->objectCount; ++i) a->objects[i] = PackModelAt(models, res->objectOffsets[i], path);
  for (int e = 0; e < res->entryCount; ++e)
    if (BossEntryTypeOf(*res, e) == kEntryHierarchy) LoadHierarchy(*res, e, a);

  BossEntryPath(*res, res->textureEntry, path);
  PackBlock texture{};
  FindPackEntry(&texture, path);
  // The texture block must have one owner. Left in the outputs as well, it would be freed a second
  // time by UnloadBossKind after a rush load.
  for (void*& out : a->outputs)
    if (out != nullptr && out == texture.block) out = nullptr;  // owned by the texture record
  if (RushLoad()) {
    a->texture = texture;  // placed by ReloadBossTextures before the boss is created
  } else {
    const uint32_t base = UploadTexturePack(&texture, &KindTexPointer, res->textureList, path);
    PrepareBoss(a, base);
  }

  for (int e = 0; e < res->entryCount; ++e)
    if (BossEntryTypeOf(*res, e) == kEntryMotion) LoadMotion(*res, e, a);
}

void UnloadBossKind(BossKindAssets* a) {
  // The motions go first, while their count and slots are still in the record. The model has no
  // free of its own, because its block is among the outputs.
  FreeKindMotions(a->players, a->motionSlots, a->motionCount);
  for (void* block : a->outputs) MyFree(block);
  MyFree(a->texture.block);
  std::memset(a, 0, sizeof *a);
}

void ReloadBossTextures(int n) {
  if (n < 0 || n >= kBossKindCount) {
    platform::Printf("ReloadBossTextures: no boss %d\n", n);
    return;
  }
  BossKindAssets* a = BossKindTable[n].assets;
  if (a == nullptr || a->res == nullptr || a->texture.block == nullptr) {
    platform::Printf("ReloadBossTextures: BOSS%03d has no texture block\n", n + 1);
    return;
  }
  char path[64];
  BossEntryPath(*a->res, a->res->textureEntry, path);
  // The base is read before the pointer moves, since the upload and the preparation must use the
  // same address. The advance drops the low three bits of the size: 4102 moves the pointer by
  // 4096.
  const uint32_t base = KindTexPointer;
  SendTexturePack(base, a->texture.block, a->texture.size, a->res->textureList, path);
  PrepareBoss(a, base);
  KindTexPointer += a->texture.size & ~7u;
}

void* BossClearModel(int stage, int row) {
  // The stage index serves as the table row here. The rush stage is refused explicitly, because
  // its index is also the row of an ordinary boss.
  if (stage < 0 || stage >= kBossKindCount || stage == kBossRushStage) return nullptr;
  const BossKindAssets* a = BossKindTable[stage].assets;
  if (a == nullptr || a->res == nullptr || row < 0 || row >= a->res->objectCount) return nullptr;
  return a->objects[row];
}

// ---- parts and the move frame ------------------------------------------------------------------

EnemyMember* AddBossPart(EnemyGroup* group) { return AddEnemyMember(group); }

float CameraMoveX() { return CameraRecords[0].scrollSpeed; }

void MoveBossPart(EnemyMember* m) {
  m->x += m->velocityX + CameraMoveX();
  m->y += m->velocityY;
}

bool DispatchBossPhase(EnemyGroup* group, const BossPhaseRoutines& r) {
  const int32_t before = BossPhase;
  // The kind is copied before the call, because a defeat routine that ends may have freed the
  // group and the log line below still needs it.
  const int kind = group->kind;
  int32_t next = before;
  switch (before) {
    case 0: next = r.enter(group); break;
    case 1: next = r.fight(group); break;
    case 2: next = r.defeat(group); break;
    default: return true;
  }
  BossPhase = next;
  if (next != before) platform::Printf("BOSS%03d: phase %d -> %d\n", kind - kFirstBossKind + 1, before, next);
  // Only leaving phase 2 gives false. A defeat that returns 0 sets BossPhase back to the entrance
  // and tells the caller to stop, while a change from 1 to 2 still gives true.
  return !(before == 2 && next != 2);
}

// ---- hit rules ---------------------------------------------------------------------------------

void PlayBossSe(int number) { BossKindLinks.playSe(number, 0); }

void AnswerShipContact() {
  if (Ship.barrier == 0) {
    LoseShip();
    return;
  }
  PlayBossSe(kBossBlockedSe);
  // With one hit left, this contact uses it up and ends the barrier but spares the ship; the next
  // contact loses it.
  if (--Ship.barrierHits <= 0) {
    Ship.barrierHits = 0;
    Ship.barrier = 0;
  }
}

int BossShotDamage(int hitCode) { return GetHitDamage(hitCode); }

// ---- kill and defeat ---------------------------------------------------------------------------

void KillBoss(const EnemyMember* at, int kind) {
  const float position[3] = {at->x, at->y, at->z};
  AddEffect(position, kBossKillEffect);
  FreeEnemyShots();
  FreePlayerShots();
  AddScore(kind);
}

void ClearBossShapes(EnemyGroup* group) {
  for (EnemyMember* m = group->firstMember; m != nullptr; m = m->next) m->hitShape = 0;
}

bool NormalBossEnding() { return PlayMode == 0 && BossRushActive == 0; }

int RunNormalBossEnding(BossDefeat* d, bool freeShots) {
  // The latch lets the fade, the sound and the freeing of shots happen once, although this runs
  // every frame. It is cleared again at the end so that a later defeat can start its own fade.
  if (d->fadeStarted == 0) {
    FadeStart(0, 1, 1);
    PlayBossSe(kBossDefeatSe);
    d->fadeStarted = 1;
    if (freeShots) {
      FreeEnemyShots();
      FreePlayerShots();
    }
  }
  if (FadeStep() != 0) return 2;
  EffectClearAll();
  d->fadeStarted = 0;
  GameState = 9;
  return 0;
}

void StartBossBreakUp(BossDefeat* d, int se) {
  if (BossRushActive == 0) {
    BossArenaLock = 0;
    GameState = 7;
    StopMusic();
  }
  if (d->soundPlayed == 0 && se != 0) PlayBossSe(se);
  // The latch is set even when no sound was asked for, so a later call with a sound number stays
  // silent too.
  d->soundPlayed = 1;
}

void StartBossFall(BossDefeat* d, EnemyMember* first, int kind) {
  if (d->fallStarted != 0) return;
  d->fallStarted = 1;
  PlayBossSe(kBossFallSe);
  if (BossRushActive != 0 && PlayMode == 2 && first != nullptr) RollBossItemCoin(first, kind);
}

void EndBossBreakUp(BossDefeat* d) {
  // The closing count reads this same counter, so whatever the break-up counted must not carry
  // over into it.
  d->counter = 0;
  BossDefeatStep = 1;
}

// The piece moves first and is tested afterwards, so a landing is seen on the frame it reaches the
// floor. Landing at a vertical velocity of -4 turns it to 3.4, and since the fall is applied only
// in landing state 0, the piece then rises at that steady speed while it fades. From an alpha of
// 1.0 the fade takes about 20 frames.
bool FallBossPiece(EnemyMember* p, float floorOffset, const BossFallRule& rule, EnemyMember* coinAt) {
  p->x += p->velocityX;
  p->y += p->velocityY;
  int32_t& landing = PartLanding(*p);
  if (landing == 0) {
    if (p->y + floorOffset <= rule.floor) {
      if (!rule.keepY) p->y = rule.floor;
      p->velocityY *= -0.85f;
      landing = 1;
      if (BossRushActive == 0) {
        p->facing = p->velocityX < 0.0f ? 1 : 0;
        if (rule.coin) {
          // The part handed to DropBossCoin takes over the piece's facing first, even when it is a
          // different part.
          EnemyMember* at = coinAt != nullptr ? coinAt : p;
          at->facing = p->facing;
          DropBossCoin(rule.coinRow, at, rule.coinKind);
        }
      }
    } else {
      p->velocityY -= 0.25f;
    }
  } else if (landing == 1) {
    PartAlpha(*p) -= 0.05f;
    if (PartAlpha(*p) <= 0.0f) {
      // Repeated steps of 0.05 can end slightly below zero, so the alpha is set to exactly 0.
      PartAlpha(*p) = 0.0f;
      landing = 2;
    }
  }
  return landing == 2;
}

int RunBossClosingCount(BossDefeat* d, int musicAt) {
  const bool rush = BossRushActive != 0;
  // The counter is compared before it is raised, so a musicAt of 0 matches on the first frame of
  // the count.
  if (d->counter == musicAt && !rush) RequestMusic(2, 3);
  if (d->counter == 4 * FrameRate && !rush) PauseState = 3;
  // Multiplying before dividing keeps the half second in whole numbers: at a FrameRate of 60 this
  // is frame 270.
  if (d->counter == FrameRate * 9 / 2) {
    // The step, counter and latches are reset before the hand-over, so the next boss or stage does
    // not find a finished defeat in them.
    BossDefeatStep = 0;
    d->counter = 0;
    d->fallStarted = 0;
    d->soundPlayed = 0;
    PauseState = 0;
    if (rush) BossKindLinks.rushBossDefeated();
    else EndStage();
    return 0;
  }
  ++d->counter;
  return 2;
}

// Loosens at most one piece per call, so the order of the array is the order in which the boss
// comes apart.
bool LoosenNextPiece(EnemyMember* const* pieces, int count) {
  for (int i = 0; i < count; ++i)
    if (pieces[i]->state == 0) {
      pieces[i]->state = 1;
      return true;
    }
  return false;
}

void ThrowPieces(EnemyMember* const* pieces, void* const* objects, int count, float* floorOffsets,
                 const BossThrow& rule) {
  for (int i = 0; i < count; ++i) {
    float cx, cy;
    ObjectCentre(objects[i], &cx, &cy);
    // Pieces fly away from the model's origin, faster the further out they sit: a centre at (60,
    // -30) gives a velocity of (2, -1). With a floorBase of 0 its floor offset is -30, so over a
    // floor of 20 it lands once its y is 50 or less. A missing object has centre (0, 0) and gets
    // no sideways speed.
    pieces[i]->velocityX = cx / 30.0f;
    pieces[i]->velocityY = rule.fromCentre ? cy / 30.0f : rule.vy;
    floorOffsets[i] = rule.floorBase + cy;
    PartPieceIndex(*pieces[i]) = i;
  }
}

int RunBossDefeat(EnemyGroup* g, BossDefeat* d, const BossDefeatSteps& steps) {
  // The NORMAL ending is decided before the step is looked at, so neither breakUp nor fall runs in
  // it.
  if (NormalBossEnding()) return RunNormalBossEnding(d, steps.freeShotsAtFade);
  switch (BossDefeatStep) {
    case 0:
      StartBossBreakUp(d, kBossDefeatSe);
      // The callback itself must move the step on through EndBossBreakUp; otherwise the defeat
      // stays in step 0.
      steps.breakUp(g);
      break;
    case 1:
      StartBossFall(d, g->firstMember, g->kind);
      if (steps.fall(g)) BossDefeatStep = 2;
      break;
    case 2:
      return RunBossClosingCount(d, steps.musicAt);
    default:
      break;
  }
  return 2;
}

void ObjectCentre(const void* object, float* cx, float* cy) {
  *cx = *cy = 0.0f;
  if (object == nullptr) return;
  std::memcpy(cx, static_cast<const uint8_t*>(object) + kTavObjSphere, 4);
  std::memcpy(cy, static_cast<const uint8_t*>(object) + kTavObjSphere + 4, 4);
}

// ---- swings and shakes -------------------------------------------------------------------------

bool RunBossSwing(BossSwing* s, const BossSwingRule& rule) {
  // One state runs per call, so the yaw rests between legs: the frame that picks a new target does
  // not step towards it. The start frame does not step either.
  switch (s->state) {
    case 0:
      s->legsDone = 0;
      s->yaw = rule.start();
      s->state = 1;
      break;
    case 1:
      if (StepValueToTarget(&s->yaw) != 0) {
        ++s->legsDone;
        if (rule.arrived != nullptr) rule.arrived(s);
        s->state = 2;
      }
      break;
    case 2:
      if (s->legsDone == rule.legs) {
        s->state = 0;
        return true;
      }
      rule.next(s);
      s->state = 1;
      break;
    default:
      break;
  }
  return false;
}

void NextShakeLeg(BossSwing* s, int amplitude, int last) {
  if (s->legsDone < 10) {
    // With 3 legs done the next target is -amplitude, and the step changes sign to head back
    // there.
    s->yaw.target = s->legsDone % 2 == 0 ? amplitude : -amplitude;
    s->yaw.step = -s->yaw.step;
  } else {
    s->yaw.target = last;
  }
}

// At a FrameRate of 60 a quarter turn of 16384 gives 546.1, cut to 546, so 30 steps cover 16380
// units.
int32_t HalfSecondStep(int turn) { return static_cast<int32_t>(float(turn) / (float(FrameRate) * 0.5f)); }

// ---- draw helpers ------------------------------------------------------------------------------

bool BossInGallery() { return SceneState == kGallerySceneState; }

bool BossShakePlay() { return PlayMode == 0 || PlayMode == 2; }

void PutBossObject(void* object, float alpha) {
  if (object == nullptr) return;
  if (alpha >= 1.0f) nlObjPut(object);
  else nlObjPutAlpha(object, alpha);
}

void PutBossObjectAt(float x, float y, float z, void* object, float alpha) {
  // The push and pop keep the translation from reaching whatever is drawn next.
  nlMatPush(nullptr);
  nlMatTranslate(x, y, z);
  PutBossObject(object, alpha);
  nlMatPop(1);
}

void PutBossObjectAtMember(const EnemyMember* m, void* object, float alpha) {
  PutBossObjectAt(m->x, m->y, m->z, object, alpha);
}

int32_t DegreesToAngle(float degrees) {
  // 90 degrees gives 16384, while 360 gives 65536, which the mask wraps to 0.
  return static_cast<int32_t>(degrees * 65536.0f / 360.0f + 0.5f) & 0xffff;
}
