/*
 * Runs the single balloon of play from arrival to removal. LoadBalloon fills the model tables;
 * TrySpawnBalloon lets a balloon in once money reaches BalloonThreshold, UpdateBalloon sinks it,
 * bobs it and drifts it off the screen, and DrawBalloon draws body and basket. They share one
 * record, Balloon, and the switch BalloonActive, without which nothing moves, draws or can be hit.
 * Leaving the screen and visiting the shop both set the next threshold above the current money.
 */
#include "shooter/frontend/balloon.h"

#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/frontend/balloon_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlview.h"

BalloonRecord Balloon;
int32_t BalloonActive;
int32_t BalloonVisits;
uint32_t BalloonThreshold;
int32_t BalloonBob;
int32_t BasketSwing;
int32_t BasketSwingFrame;
void* BalloonModels[kBalloonModels];
void* GameOverModels[2][kGameOverObjects];
void* ClearModels[2][kClearObjects];
BalloonLinkTable BalloonLinks;

namespace {

constexpr float kRing = 4096.0f;
constexpr int kWavePlay = 4;
constexpr float kStartHeight = 600.0f;
constexpr float kHoverHeight = 300.0f;
constexpr float kSinkSpeed = -2.5f;
constexpr int kDriftAge = 746;
constexpr float kDriftStep = 0.05f;
// Scales speedY, not the position. With kBobStep 0x222 = 546, one turn of 0x10000 takes about 120
// updates.
constexpr float kBobHeight = 2.0f;
constexpr int kBobStep = 0x222;
constexpr int kTurn = 0x10000;
constexpr int kSwingHalf = 60;
constexpr int kSwingStep = 124;
constexpr uint32_t kFirstThreshold = 2000;
constexpr uint32_t kVisitStep = 5000;
constexpr uint32_t kDelay = 2000;

void* g_packOutputs[2];

// Every run starts without a balloon and without the pack (the heap that held it is gone).
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  Balloon = BalloonRecord{};
  BalloonActive = BalloonVisits = 0;
  BalloonThreshold = 0;
  BalloonBob = BasketSwing = BasketSwingFrame = 0;
  // DrawBalloon tests these for null, so pointers into the old heap must not be left behind.
  for (void*& m : BalloonModels) m = nullptr;
  for (auto& set : GameOverModels)
    for (void*& m : set) m = nullptr;
  for (auto& set : ClearModels)
    for (void*& m : set) m = nullptr;
});

// money + step, held within the unsigned word.
uint32_t Above(uint64_t step) {
  const uint64_t money = Money < 0 ? 0u : uint64_t(Money);
  const uint64_t sum = money + step;
  return sum > 0xffffffffu ? 0xffffffffu : uint32_t(sum);
}

// 5000 for the first visit, 5000 x (n - 1) after; n below 1 is taken as none.
uint64_t VisitStep(int32_t n) { return n <= 1 ? kVisitStep : uint64_t(kVisitStep) * uint64_t(n - 1); }

// A model inside the block prepared for the texture at gsBase, or null when it would not lie
// inside it.
void* ModelAt(const PackBlock& block, uint32_t offset, uint32_t gsBase) {
  void* model = PackModelAt(block, offset, "POL_BAL.BIN");
  if (model != nullptr) nlObjPrepare(model, gsBase, BalloonTextureTable, nullptr, -1);
  return model;
}

}  // namespace

void LoadBalloon() {
  LoadPack("cdrom0:\\TELVO\\ETC00\\BALOON.BIN;1",
           PackDirectory{BalloonPackEntries, BalloonPackNames, g_packOutputs, 2});
  PackBlock models{}, texture{};
  FindPackEntry(&models, "cdrom0:\\TELVO\\ETC\\BIN\\POL_BAL.BIN;1");
  FindPackEntry(&texture, "cdrom0:\\TELVO\\ETC\\BIN\\BALOON.BIN;1");
  // Uploaded before the models are looked up, because ModelAt prepares each one with this base.
  const uint32_t base = UploadTexturePack(&texture, &GsTexPointer, BalloonTextureTable, "BALOON.BIN");
  for (int i = 0; i < kBalloonModels; ++i)
    BalloonModels[i] = ModelAt(models, BalloonModelOffsets[i], base);
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < kGameOverObjects; ++i)
      GameOverModels[s][i] = ModelAt(models, GameOverModelOffsets[s][i], base);
    for (int i = 0; i < kClearObjects; ++i)
      ClearModels[s][i] = ModelAt(models, ClearModelOffsets[s][i], base);
  }
  // The model tables point into this block, so it has to stay after loading.
  if (models.block != nullptr) KeepBlock(models.block);
}

void TrySpawnBalloon() {
  if (uint32_t(Money) < BalloonThreshold) return;
  if (GameState != kWavePlay || BalloonActive || Ship.weapon1 != 0) return;
  const int bases = BalloonLinks.basesAlive();
  if (bases == 0) return;
  SpawnBalloon(kBalloonShop);
}

// Overwrites any current balloon, which is why TrySpawnBalloon checks BalloonActive first.
// Sideways speed and drift direction are taken once here and do not follow later camera or ship
// changes.
void SpawnBalloon(int kind) {
  Balloon = BalloonRecord{};
  Balloon.x = CameraRecords[0].eye[0];
  Balloon.y = kStartHeight;
  Balloon.z = 0.0f;
  Balloon.speedX = StateTimer == 0 ? 0.0f : CameraRecords[0].scrollSpeed * 0.5f;
  Balloon.driftDirection = Ship.facing;
  Balloon.kind = kind;
  Balloon.hitShape = kBalloonHitShape;
  Balloon.phase = 0;
  BalloonBob = 0;
  BasketSwing = 0;
  BasketSwingFrame = 0;
  BalloonActive = 1;
}

void UpdateBalloon() {
  if (!BalloonActive) return;
  if (Balloon.phase == 0) {
    // From 600 at 2.5 a call, an untouched balloon stands at 300 after 120 calls; call 121
    // switches the phase but still sinks it to 297.5, and the bob starts on the next.
    Balloon.speedY = kSinkSpeed;
    if (Balloon.y <= kHoverHeight) {
      BalloonBob = 0;
      Balloon.phase = 1;
    }
  } else {
    // The sideways speed changes by 0.05 a call, 1.0 in 20 calls, until the balloon leaves the
    // screen and is removed below.
    if (Balloon.age >= kDriftAge) Balloon.speedX += Balloon.driftDirection == 0 ? kDriftStep : -kDriftStep;
    Balloon.speedY = kBobHeight * nlSin(BalloonBob);
    BalloonBob += kBobStep;
    if (BalloonBob >= kTurn) BalloonBob -= kTurn;
    if (!IsBalloonOnScreen()) {
      RemoveBalloon();
      DelayBalloon();
      return;  // a removed balloon's record stays all zero
    }
  }
  // HitViewBalloon hands out a pointer to touched. Once it is set, the balloon stays put while its
  // age runs on.
  if (!Balloon.touched) {
    Balloon.x += Balloon.speedX;
    Balloon.y += Balloon.speedY;
  }
  ++Balloon.age;
}

void DrawBalloon() {
  if (!BalloonActive) return;
  nlMatPush(nullptr);
  nlMatTranslate(Balloon.x, Balloon.y, Balloon.z);
  void* body = BalloonModels[Balloon.kind == kBalloonShop ? kBalloonShopBody : kBalloonEquipBody];
  if (body != nullptr) nlObjPut(body);
  nlMatTranslate(0.0f, -2.0f, 0.0f);
  // Sixty steps of 124 out and sixty back reach 7440 and return to exactly 0. The swing advances
  // per draw, not per update, so drawing twice a frame would double its pace.
  BasketSwing += BasketSwingFrame < kSwingHalf ? kSwingStep : -kSwingStep;
  if (++BasketSwingFrame >= 2 * kSwingHalf) BasketSwingFrame = 0;
  nlMatRotZ(BasketSwing);
  if (BalloonModels[kBalloonBasket] != nullptr) nlObjPut(BalloonModels[kBalloonBasket]);
  nlMatPop(1);
}

void RemoveBalloon() {
  BalloonActive = 0;
  Balloon = BalloonRecord{};
}

// Also stores the projected point in the record and selects matrix stack 1 without switching back.
// The limits are a 640 x 224 area widened by half its size on every side: 640 + 320 = 960, 224 +
// 112 = 336.
int IsBalloonOnScreen() {
  float screen[2];
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  nlViewProject(&Balloon.x, screen);
  Balloon.screenX = screen[0];
  Balloon.screenY = screen[1];
  return screen[0] >= -320.0f && screen[0] <= 960.0f && screen[1] >= -112.0f &&
         screen[1] <= 336.0f;
}

void* HitFirstBalloon() { return BalloonActive ? &Balloon : nullptr; }
void* HitNextBalloon(void*) { return nullptr; }
// Position, shape and flag point into the live record, so writes through them reach the balloon;
// the velocities are copies.
void HitViewBalloon(void* node, HitBody* out) {
  auto* b = static_cast<BalloonRecord*>(node);
  out->position = &b->x;
  out->shape = &b->hitShape;
  out->flag = &b->touched;
  out->velocityX = b->speedX;
  out->velocityY = b->speedY;
}

void WrapBalloonLeft() {
  if (BalloonActive) Balloon.x -= kRing;
}

void WrapBalloonRight() {
  if (BalloonActive) Balloon.x += kRing;
}

// Ignores current money, unlike CountShopVisit: 2000 with no visits, 5000 after one or two, 10000
// after three.
void SetBalloonThreshold() {
  if (BalloonVisits <= 0) {
    BalloonThreshold = kFirstThreshold;
  } else {
    const uint64_t t = VisitStep(BalloonVisits);
    BalloonThreshold = t > 0xffffffffu ? 0xffffffffu : uint32_t(t);
  }
}

// Counts first, so the step belongs to the visit just made: with 3000 money the first visit sets
// 8000.
void CountShopVisit() {
  ++BalloonVisits;
  BalloonThreshold = Above(VisitStep(BalloonVisits));
}

void DelayBalloon() { BalloonThreshold = Above(kDelay); }
