/*
 * Implements the create, update and draw steps of enemy shots on nodes supplied by the caller. A
 * create routine places the node at its owner, or near the camera for bubbles, and sets its speed
 * and hit shape. Updates then move it, and several free it once it has hit or left the screen,
 * after which the node must not be touched. The extra fields carry different state for each bullet
 * type, so a create routine and its update and draw must agree on them.
 */
#include "shooter/core/ship/bullets.h"

#include "platform/core/crt.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"

BulletLinkTable BulletLinks;

namespace {

constexpr int kLevelFiringShape = 18;
constexpr int kBeamMaxLength = 256;

const EnemyMember* OwnerOf(const void* owner) { return static_cast<const EnemyMember*>(owner); }

// An index outside the camera table falls back to camera 0.
const CameraRecord& Camera() {
  return CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
}

float ScrollSpeed() { return Camera().scrollSpeed; }

bool InBossRush() { return StageIndex == kBossRushStage; }

// Velocity, spin, phase and the extra fields are not reset here; a create routine sets those it
// relies on.
void Place(ShotNode* node, const EnemyMember* owner) {
  node->x = owner->x;
  node->y = owner->y;
  node->z = owner->z;
  node->hitFlag = 0;
  node->age = 0;
  node->facing = 0;
}

// Angles are 16-bit turns: 0 points along +x and 0x8000 along -x.
void SetVelocity(ShotNode* node, int angle, float speed) {
  float s, c;
  nlSinCos(angle & 0xffff, &s, &c);
  node->velocityX = c * speed;
  node->velocityY = s * speed;
}

// Frees the shot when it is off the screen or has hit; true when it was freed.
bool Leaves(ShotNode* node) {
  if (IsShotOnScreen(node) != 0 && node->hitFlag == 0) return false;
  // After this the caller has to return at once, since the node is gone.
  FreeShot(node);
  return true;
}

void Move(ShotNode* node) {
  node->x += node->velocityX;
  node->y += node->velocityY;
}

int Wrap(int angle) { return angle & 0xffff; }

}  // namespace

// ---- create ---------------------------------------------------------------------------------

ShotNode* CreateAimedBullet(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  int angle = AngleToShip(m);
  // This shape, when above y 40, ignores the ship and fires level towards the camera eye's x.
  if (m->hitShape == kLevelFiringShape && m->y > 40.0f) {
    angle = m->x < Camera().eye[0] ? 0 : 0x8000;
  }
  // Kinds 13 to 17 read speed entries 9 to 13; another kind starts from 0.
  float speed = node->kind >= 13 && node->kind <= 17 ? ShotSpeed(node->kind - 4) : 0.0f;
  if (BossArenaLock == 1) {
    // The right side ends just short of a quarter turn: 16199 gains speed, 16200 loses it.
    const bool right = (angle >= 0 && angle <= 16199) || (angle >= 0xbff5 && angle <= 0x10000);
    speed += right ? 1.0f : -1.0f;
  }
  SetVelocity(node, angle, speed);
  // The factor also scales the arena adjustment: a speed of 4 raised to 5 ends as 7.5.
  if (!InBossRush()) {
    node->velocityX *= 1.5f;
    node->velocityY *= 1.5f;
  }
  Place(node, m);
  node->hitShape = 101;
  ShotLinks.playSe(16, 0);
  return node;
}

ShotNode* CreateBendingBullet(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  // Place has to run first, because it would overwrite the offsets set below.
  Place(node, m);
  node->x = m->x - 70.0f;
  node->y = m->y - 5.0f;
  // Starts within an eighth of a half turn of straight left, from 0x7000 to 0x8fff; the update
  // turns this angle further.
  node->extra3 = 0x7000 + ee::Rand() % 0x2000;
  SetVelocity(node, node->extra3, ShotSpeed(14));
  node->hitShape = 105;
  return node;
}

ShotNode* CreateDriftBullet(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  Place(node, m);
  node->y = m->y + 80.0f;
  // The drift targets: 300 to 499 up and -500 to 289 sideways, which the update spreads over 120
  // steps.
  node->extra1 = float(300 + ee::Rand() % 200);
  node->extra2 = float(ee::Rand() % 790 - 500);
  node->hitShape = 106;
  return node;
}

ShotNode* CreateBeamBullet(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  Place(node, m);
  node->x = m->x - 44.0f;
  node->velocityX = ShotSpeed(16);
  node->velocityY = 0.0f;
  node->hitShape = 108;
  // The beam's length; 8 is the model's unscaled length, as the draw divides by 8.
  node->extra2 = 8.0f;
  node->extra3 = 0;
  node->spin = 0;
  return node;
}

ShotNode* CreateSpreadBullet(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  // Scatters the aim by up to 0x1000, a sixteenth of a turn, to either side.
  const int angle = AngleToShip(m) + ee::Rand() % 0x2000 - 0x1000;
  // Kind 23 gives 0, so kinds 23 to 26 use speeds 17 to 20 and shapes 109 to 112.
  const int index = node->kind - 23;
  SetVelocity(node, angle, ShotSpeed(17 + index));
  if (node->velocityX > 0.0f) node->velocityX += 1.0f + ScrollSpeed();
  Place(node, m);
  node->hitShape = 109 + index;
  return node;
}

ShotNode* CreateTrailPiece(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  // Place is not used: z comes from the link, and hitFlag, age and facing stay as the node brought
  // them.
  node->x = m->x;
  node->y = m->y;
  node->z = BulletLinks.trailPieceStartZ();
  node->hitShape = 113;
  return node;
}

ShotNode* CreateBoss009Bullet(const void* owner, ShotNode* node) {
  const EnemyMember* m = OwnerOf(owner);
  if (m == nullptr) return nullptr;
  Place(node, m);
  node->hitShape = 114;
  if (node->kind == 29) {
    SetVelocity(node, AngleToShip(m), InBossRush() ? ShotSpeed(22) : ShotSpeed(21));
  } else {
    // The offset runs from -2184 to 1911, roughly 12 degrees one way and 10.5 the other.
    SetVelocity(node, AngleToShip(m) + ee::Rand() % 4096 - 2184, ShotSpeed(22));
  }
  return node;
}

ShotNode* CreateBubble(const void* /*owner*/, ShotNode* node) {
  node->x = Camera().target[0] + float(ee::Rand() % 600 - 300);
  // Start heights lie between -20 and -290 in steps of 30, so bubbles rise in staggered order.
  node->y = -20.0f - 30.0f * float(ee::Rand() % 10);
  node->z = 0.0f;
  node->velocityY = ShotSpeed(23);
  node->hitShape = 118;
  node->hitFlag = 0;
  return node;
}

// ---- update ---------------------------------------------------------------------------------

void UpdateAimedBullet(ShotNode* node) {
  if (IsShotOnScreen(node) == 0 || node->hitFlag != 0 || node->age >= 600) {
    FreeShot(node);
    return;
  }
  Move(node);
  node->facing ^= 1;
  node->age += 1;
}

void UpdateBendingBullet(ShotNode* node) {
  if (Leaves(node)) return;
  const float bend = 4.0f + ScrollSpeed();
  if (node->phase == 0) {
    Move(node);
    // With a FrameRate of 60 the turn can start from age 67, and it waits until the ship is far
    // enough right.
    if (float(node->age) > 1.1f * float(FrameRate) && Ship.screenX > 363.0f) node->phase = 1;
  } else {
    // A shot that enters this phase after 1.3 times FrameRate skips the turn and flies on.
    if (float(node->age) < 1.3f * float(FrameRate)) {
      float s, c;
      nlSinCos(Wrap(node->extra3), &s, &c);
      node->velocityX = c * bend;
      // Turns about 18 degrees away from straight left, up or down by the starting side. The angle
      // is stored unwrapped, because a wrapped value could cross 0x8000 and reverse the turn.
      node->extra3 = node->extra3 <= 0x8000 ? node->extra3 - 3276 : node->extra3 + 3276;
    }
    if (node->age == 109 && node->velocityX < bend) node->velocityX = bend;
    Move(node);
  }
  node->age += 1;
}

void UpdateDriftBullet(ShotNode* node) {
  // Only the lower edge is tested, so the bullet may rise above the screen and come back.
  if (node->y < -10.0f || node->hitFlag != 0) {
    FreeShot(node);
    return;
  }
  if (node->age < 120) {
    const float tx = node->extra2, ty = node->extra1;
    // Speed falls linearly to zero at age 120. A target of 300 starts at 5 per step and covers
    // 302.5 in all, before scrolling is added.
    node->velocityX = 2.0f * tx / 120.0f - (2.0f * tx / 14400.0f) * float(node->age);
    node->velocityY = 2.0f * ty / 120.0f - (2.0f * ty / 14400.0f) * float(node->age);
  } else {
    node->velocityX = 0.0f;
    node->velocityY = InBossRush() ? -4096.0f / (11.13f * float(FrameRate)) : ShotSpeed(15);
  }
  node->x += ScrollSpeed();
  Move(node);
  node->age += 1;
}

void UpdateBeamBullet(ShotNode* node) {
  if (Leaves(node)) return;
  Move(node);
  // Growth from 8 reaches the cap of 256 on the eighth update.
  node->extra2 = node->extra2 + 32.0f > float(kBeamMaxLength) ? float(kBeamMaxLength)
                                                               : node->extra2 + 32.0f;
  // Flips every second update; the draw uses it to switch between two neighbouring models.
  if (node->age % 2 == 0) node->extra3 ^= 1;
  node->age += 1;
}

void UpdateTrailPiece(ShotNode* node) { node->x += 2.0f; }

void UpdateScrollingBullet(ShotNode* node) {
  if (Leaves(node)) return;
  Move(node);
  node->x += ScrollSpeed();
}

void UpdateBubble(ShotNode* node) {
  if (Leaves(node)) return;
  // A turn takes about 15 updates, over which the sideways sway cancels out and the scroll
  // remains.
  node->spin = Wrap(node->spin + 4369);
  float s, c;
  nlSinCos(node->spin, &s, &c);
  node->x += c * 1.6667f + ScrollSpeed();
  node->y += node->velocityY;
}

// ---- draw -----------------------------------------------------------------------------------

void DrawAimedBullet(ShotNode* node) {
  // Spin advances per draw, not per update: about 120 draws make a turn.
  node->spin = Wrap(node->spin + 546);
  PutShotModel(node->kind, node, node->facing != 0 ? 0x8000 : 0, node->spin);
}

void DrawSpinningBullet(ShotNode* node) {
  node->spin = Wrap(node->spin + 1638);
  PutShotModel(node->kind, node, 0, node->spin);
}

void DrawDriftBullet(ShotNode* node) {
  node->spin = Wrap(node->spin + 819);
  PutShotModel(node->kind, node, 0, node->spin);
}

void DrawBeamBullet(ShotNode* node) {
  int index = node->kind + (node->extra3 != 0 ? 1 : 0);
  // Keeps the second beam model of the last kind from indexing past the table.
  if (index >= kShotKinds) index = kShotKinds - 1;
  if (ShotModels[index] == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(node->x, node->y, node->z);
  nlMatScale(node->extra2 / 8.0f, 1.0f, 1.0f);
  nlObjPut(ShotModels[index]);
  nlMatPop(1);
}
