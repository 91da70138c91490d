#include "shooter/core/ship/effects.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlview.h"

EffectNode* EffectHead;
EffectNode* EffectTail;
int32_t EffectCount;
int32_t StateTimer;

namespace {

constexpr int kKindTrail = 3;
constexpr int kKindRing = 5;
constexpr int kKindSmoke = 8;
constexpr float kRing = 4096.0f;

// The particle size of each kind; kind 4 (no caller) takes the trail's.
constexpr float kKindSize[kEffectRows] = {0.5f, 0.7f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 2.5f};

// Where the two smoke anchors of a destroyed base stand, from the base's position.
constexpr float kSmokeOffset[2][3] = {{20.0f, 5.0f, 0.0f}, {-14.0f, 0.0f, 0.0f}};

// Every run starts with an empty list; the heap that held the old one is gone.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  EffectHead = nullptr;
  EffectTail = nullptr;
  EffectCount = 0;
  StateTimer = 0;
});

// The screen position of a world point on matrix stack 1 (field lines vertically).
void Project(EffectNode* anchor) {
  float screen[2];
  nlMatSelectStack(1);
  nlViewSetScreenMatrix();
  nlViewProject(&anchor->x, screen);
  anchor->screenX = screen[0];
  anchor->screenY = screen[1];
}

void Kill(EffectNode* anchor) {
  if (anchor->particle != nullptr) anchor->particle->frame = 0;
}

// The next kind-8 anchor from `from` on (null at the end of the list).
EffectNode* NextSmoke(EffectNode* from) {
  while (from != nullptr && from->kind != kKindSmoke) from = from->next;
  return from;
}

// Every destroyed base, in group order, holds the next two smoke anchors in list order.
void PlaceBaseSmoke() {
  EffectNode* cursor = EffectHead;
  const EnemyGroup* group = EnemyGroupHead;
  for (int g = 0; g < kBaseGroups && group != nullptr && cursor != nullptr;
       ++g, group = group->next) {
    const EnemyMember* base = group->firstMember;
    if (base == nullptr || base->hitPoints != 0) continue;
    for (const float* offset : kSmokeOffset) {
      EffectNode* smoke = NextSmoke(cursor);
      if (smoke == nullptr) {
        cursor = nullptr;
        break;
      }
      smoke->x = base->x + offset[0];
      smoke->y = base->y + offset[1];
      smoke->z = base->z + offset[2];
      cursor = smoke->next;
    }
  }
}

}  // namespace

EffectNode* AddEffect(const float position[3], int kind) {
  if (kind < 0 || kind >= kEffectRows) return nullptr;
  if (kind == kKindRing) StartRingBurst(position);
  if (kind == kKindTrail) platform::Printf("kita");
  auto* anchor = static_cast<EffectNode*>(MyMalloc(sizeof(EffectNode)));
  std::memset(anchor, 0, sizeof *anchor);
  anchor->prev = EffectTail;
  if (EffectTail != nullptr) EffectTail->next = anchor;
  else EffectHead = anchor;
  EffectTail = anchor;
  EffectCount += 1;
  anchor->kind = kind;
  anchor->x = position[0];
  anchor->y = position[1];
  anchor->z = position[2];
  Project(anchor);
  // Effect sprites stand on the 448-line screen; the projection gives 224-line field lines.
  anchor->particle = EffectSpawn(kind, 0, anchor->screenX, 2.0f * anchor->screenY, 1.0f,
                                 kKindSize[kind], 1.0f, 0.0f);
  return anchor;
}

void FreeEffect(EffectNode* anchor) {
  if (anchor == nullptr) return;
  if (anchor->prev != nullptr) anchor->prev->next = anchor->next;
  else EffectHead = anchor->next;
  if (anchor->next != nullptr) anchor->next->prev = anchor->prev;
  else EffectTail = anchor->prev;
  anchor->prev = nullptr;
  anchor->next = nullptr;
  Kill(anchor);
  MyFree(anchor);
  EffectCount -= 1;
}

void FreeEffectsKeepSmoke() {
  for (EffectNode* a = EffectTail; a != nullptr;) {
    EffectNode* prev = a->prev;
    if (a->kind != kKindSmoke) FreeEffect(a);
    a = prev;
  }
}

void FreeAllEffects() {
  for (EffectNode* a = EffectTail; a != nullptr;) {
    EffectNode* prev = a->prev;
    Kill(a);
    MyFree(a);
    a = prev;
  }
  EffectHead = nullptr;
  EffectTail = nullptr;
  EffectCount = 0;
}

void UpdateEffects() {
  if (StageIndex != kBossRushStage) PlaceBaseSmoke();
  for (EffectNode* a = EffectHead; a != nullptr;) {
    EffectNode* next = a->next;
    if (a->kind == kKindTrail) {
      a->x = Ship.x;
      a->y = Ship.y;
      a->z = Ship.z;
      if (a->particle != nullptr) a->particle->variant = Ship.facing == 0 ? 0 : 0x8000;
    }
    Project(a);
    if (a->particle != nullptr) {
      a->particle->p0 = a->screenX;
      a->particle->p1 = 2.0f * a->screenY;
    }
    if (a->particle == nullptr || a->particle->frame == 0) FreeEffect(a);
    a = next;
  }
  EffectUpdate();
}

void ShiftEffectsLeft() {
  for (EffectNode* a = EffectHead; a != nullptr; a = a->next) a->x -= kRing;
}

void ShiftEffectsRight() {
  for (EffectNode* a = EffectHead; a != nullptr; a = a->next) a->x += kRing;
}

int WaitShipBurst() {
  StateTimer += 1;
  EffectNode* ring = EffectHead;
  while (ring != nullptr && ring->kind != kKindRing) ring = ring->next;
  if (StateTimer >= 3 * FrameRate) {
    if (ring != nullptr) Kill(ring);
    return 1;
  }
  if (ring == nullptr || ring->particle == nullptr) return 0;
  return ring->particle->frame == 0 ? 1 : 0;
}
