/*
 * Decides when the player's weapons may fire, then fills in, moves and draws their shots.
 * PlayerFire tests the FireRepeat and BombCooldown counters and calls SpawnShot; a create routine
 * fills the node it is handed and takes more from NewShotNode when a weapon needs several. After
 * that the node carries the state: update routines change its position, phase and age or free it,
 * and draw routines read the same fields, a few of which hold something other than a speed or an
 * age. The laser also depends on state outside its nodes: LaserBeamToggle and one hit box in
 * HitShapeTable.
 */
#include "shooter/core/ship/weapons.h"

#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

int32_t RushFinalPhase;
int32_t LaserBeamToggle;

namespace {

int32_t g_boss005Flag;
int32_t g_boss006Flag;

// Row of HitShapeTable whose box CreateLaser rewrites, so a new box size applies to every segment
// using this shape, not just to new ones.
constexpr int kLaserSegmentShape = 97;
// Twice the 32 that CreateLaser stores in the segment's hit box. Change the two together, or
// neighbouring boxes no longer meet.
constexpr float kSegmentLength = 64.0f;
constexpr int kBoss005Kind = 39;
constexpr int kBoss006Kind = 40;
constexpr int kLastBombedBase = 56;  // BASE012 (57) is left alone

// The cast is unchecked, so a non-null owner must really point at a ShipRecord.
const ShipRecord& ShipOf(const void* owner) {
  return owner != nullptr ? *static_cast<const ShipRecord*>(owner) : Ship;
}

float Forward(const ShipRecord& ship) { return ship.facing == 0 ? 1.0f : -1.0f; }

// An index outside the table falls back to record 0, so callers can use the result without a range
// check.
const CameraRecord& Camera() {
  return CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras ? CurrentCamera : 0];
}

// The projected screen position, y in the 640 x 448 space.
void ScreenOf(const float* position, float* sx, float* sy) {
  float screen[2];
  nlViewSetScreenMatrix();
  nlViewProject(position, screen);
  *sx = screen[0];
  *sy = 2.0f * screen[1];
}

// Starts from a zeroed record and shows the whole texture. DrawLaser and DrawFireBomb narrow the u
// and v range afterwards.
SpriteRecord ShotSprite(const ShotNode* node, int texture, float scaleX, float scaleY,
                        float depth, float alpha, uint32_t flags) {
  SpriteRecord s{};
  ScreenOf(&node->x, &s.x, &s.y);
  s.textureId = texture;
  s.scaleX = scaleX;
  s.scaleY = scaleY;
  s.depth = depth;
  s.alpha = alpha;
  s.drawFlags = flags;
  s.uLeft = 0.0f;
  s.vTop = 0.0f;
  s.uRight = 1.0f;
  s.vBottom = 1.0f;
  return s;
}

// The fans of 7 WAY and 14WAY: seven angles from `start`, stepping by `sign` x 0x1000 after the
// first and the sixth shot and by 0x800 after the others.
void Fan(ShotNode* first, int kind, float x, float y, int start, int sign, float speed,
         int8_t facing) {
  // With start 0x2000 and sign 1 the angles are 0x2000, 0x3000, 0x3800, 0x4000, 0x4800, 0x5000 and
  // 0x6000: dense around 0x4000 and wider at both ends.
  int angle = start;
  ShotNode* node = first;
  for (int i = 0; i < 7; ++i) {
    // The first pass uses the caller's node and later passes take new ones. A null `first` makes
    // all seven new, which the second fan of CreateFourteenWay relies on.
    if (node == nullptr) node = NewShotNode(kind);
    node->kind = kind;
    node->x = x;
    node->y = y;
    node->z = 0.0f;
    node->hitShape = 93;
    node->hitFlag = 0;
    node->facing = facing;
    float s, c;
    // 0x10000 is a full turn and the sine goes to x, so 0x4000 flies straight towards +x and
    // 0xc000 straight towards -x.
    nlSinCos(angle & 0xffff, &s, &c);
    node->velocityX = speed * s;
    node->velocityY = speed * c;
    ShotLinks.playSe(18, 0);
    angle += sign * (i == 0 || i == 5 ? 0x1000 : 0x800);
    node = nullptr;
  }
}

// Shared by WIDE and WILD, which differ at creation only in speed and hit shape.
ShotNode* Beam(const void* owner, ShotNode* node, float speed, int shape) {
  const ShipRecord& ship = ShipOf(owner);
  node->x = ship.x;
  node->y = ship.y;
  node->z = ship.z;
  node->velocityX = speed * Forward(ship);
  node->hitShape = shape;
  node->hitFlag = 0;
  node->facing = int8_t(ship.facing);
  ShotLinks.playSe(22, 0);
  return node;
}

void DrawBeamSprite(ShotNode* node, float scaleX, float scaleY) {
  SpriteRecord s =
      ShotSprite(node, kWideTexture, scaleX, scaleY, 1850.0f, 0.8f, node->facing == 1 ? 0x1a : 10);
  DrawSprite(&s);
}

// The thrown bombs' start: forward 20 at the ship's height, velocity x from the ship's.
void Throw(const ShipRecord& ship, ShotNode* node, float speed) {
  node->x = ship.x + 20.0f * Forward(ship);
  node->y = ship.y;
  node->z = 0.0f;
  // The ship's own speed is added so that the bomb leaves at the same relative speed however fast
  // the ship moves.
  node->velocityX = ship.velocityX + speed * Forward(ship);
  node->velocityY = 0.25f;
  node->facing = int8_t(ship.facing);
  node->age = 0;
}

// Falling: move, drag on a forward throw, gravity.
void Fall(ShotNode* node) {
  // The position moves before the velocity changes. A thrown bomb starts with velocity y 0.25, so
  // it rises by 0.25, then by 0.05, and sinks from the third step on.
  node->x += node->velocityX;
  node->y += node->velocityY;
  if (node->velocityX > 0.0f) node->velocityX -= 0.01f;
  node->velocityY -= 0.2f;
}

bool HasEffectOfKind(int kind) {
  for (EffectNode* e = EffectHead; e != nullptr; e = e->next) {
    if (e->kind == kind) return true;
  }
  return false;
}

// Turns a falling fire bomb into two flames running apart along height y: the bomb itself becomes
// the one going right and a new node goes left. Phase 1 is what switches UpdateFireBomb and
// DrawFireBomb to the flame behaviour.
void SplitFireBomb(ShotNode* bomb, float y) {
  const float speed = ShotSpeed(8);
  bomb->y = y;
  bomb->phase = 1;
  bomb->age = 0;
  bomb->facing = 0;
  bomb->velocityX = speed;
  bomb->velocityY = 0.0f;
  bomb->hitShape = 119;
  ShotNode* other = NewShotNode(8);
  other->x = bomb->x;
  other->y = y;
  other->z = bomb->z;
  other->phase = 1;
  other->facing = 1;
  other->velocityX = -speed;
  other->hitShape = 119;
  // Index of the base that was hit, when UpdateFireBomb stored one; both flames carry the same
  // value.
  other->extra4 = bomb->extra4;
  ShotLinks.playSe(0, 0);
}

// ---- the smart bomb's strike ----------------------------------------------------------------

void StrikeSmallEnemies(EnemyGroup* group) {
  EnemyMember* first = group->firstMember;
  // The first member decides for the whole group: if it is off screen nobody is struck, otherwise
  // members outside the view die too.
  if (first == nullptr || IsOnScreen(first) == 0) return;
  for (EnemyMember* m = first; m != nullptr; m = m->next) {
    AddScore(group->kind);
    AddEffect(&m->x, 0);
    ShotLinks.playSe(15, 0);
  }
  // Rule 1 drops a coin for each member, rule 2 a single coin at the first member, and other
  // values drop nothing. Coins are spawned before the freeing because SpawnCoin takes the member.
  if (group->dropRule == 1) {
    for (EnemyMember* m = group->firstMember; m != nullptr;) {
      EnemyMember* next = m->next;
      SpawnCoin(group->coinKind, m, -1);
      FreeEnemyMember(group, m);
      m = next;
    }
  } else if (group->dropRule == 2) {
    SpawnCoin(group->coinKind, first, -1);
  }
  // Comes last, since the steps above still read the group's kind, drop rule and coin kind.
  FreeEnemyGroup(group);
}

void StrikeBase(EnemyGroup* group) {
  EnemyMember* base = group->firstMember;
  // A base at 0 hit points stays in the list, so this test keeps a later strike from scoring it
  // again.
  if (base == nullptr || IsOnScreen(base) == 0 || base->hitPoints <= 0) return;
  // A base with 3 points drops to 1 and only sounds the hit; one with 1 or 2 points is destroyed,
  // and its count is set to exactly 0.
  base->hitPoints -= 2;
  if (base->hitPoints > 0) {
    ShotLinks.playSe(14, 0);
    return;
  }
  base->hitPoints = 0;
  AddEffect(&base->x, 1);
  const float right[3] = {base->x + 20.0f, base->y + 5.0f, base->z};
  const float left[3] = {base->x - 14.0f, base->y, base->z};
  AddEffect(right, 8);
  AddEffect(left, 8);
  ShotLinks.playSe(13, 0);
  base->hitShape = 0;
  AddScore(group->kind);
  SpawnCoin(1, base, -1);
}

void StrikeBoss(EnemyGroup* group) {
  for (EnemyMember* m = group->firstMember; m != nullptr;) {
    EnemyMember* next = m->next;
    // Parts without hit points or without a hit shape are left as they are.
    if (m->hitPoints > 0 && m->hitShape != 0) {
      if (group->kind == kBoss006Kind) {
        int32_t* flag = Boss006SmartBombFlag != nullptr ? Boss006SmartBombFlag : &g_boss006Flag;
        // The flag is shared by the whole group, so after the first part loses its point the
        // others lose none until the word is cleared.
        if (*flag == 0) {
          m->hitPoints -= 1;
          *flag = 1;
        }
      } else if (group->kind == kBoss005Kind) {
        // For this boss the strike only raises the flag; its hit points are not touched here.
        int32_t* flag = Boss005SmartBombFlag != nullptr ? Boss005SmartBombFlag : &g_boss005Flag;
        *flag = 1;
      } else {
        m->hitPoints -= 2;
        // Just the parts with these two shapes are removed on reaching zero. Other parts stay in
        // the group with their count at or below zero.
        if (m->hitPoints <= 0 && (m->hitShape == 115 || m->hitShape == 116)) {
          FreeEnemyMember(group, m);
        }
      }
    }
    m = next;
  }
}

void Strike() {
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr;) {
    // Read before the strike, because StrikeSmallEnemies may free the group.
    EnemyGroup* next = g->next;
    if (g->kind >= 1 && g->kind < kFirstBossKind) {
      StrikeSmallEnemies(g);
    } else if (g->kind >= kFirstBaseKind && g->kind <= kLastBombedBase) {
      StrikeBase(g);
    } else if (g->kind >= kFirstBossKind && g->kind <= kLastBossKind) {
      StrikeBoss(g);
    }
    g = next;
  }
  for (ShotNode* s = EnemyShots.head; s != nullptr;) {
    ShotNode* next = s->next;
    // Enemy shots of kinds 13 to 17 are wiped out as well; other kinds fly on.
    if (s->kind >= 13 && s->kind <= 17) FreeShot(s);
    s = next;
  }
}

}  // namespace

int32_t* Boss005SmartBombFlag = &g_boss005Flag;
int32_t* Boss006SmartBombFlag = &g_boss006Flag;

// ---- the fire gates -------------------------------------------------------------------------

void PlayerFire(int kind) {
  switch (kind) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
      // These guns share one counter. A call below the threshold does nothing and leaves the
      // counter alone, so holding fire does not delay the next shot.
      if (FireRepeat >= kFireRepeatThreshold) {
        SpawnShot(&Ship, kind);
        FireRepeat = 0;
      }
      return;
    // The laser has no gate: each call lays the beam anew from the ship's current position.
    case 1:
      SpawnShot(&Ship, 1);
      return;
    case 6:
      if (BombCooldown >= kBombReady) {
        SpawnShot(&Ship, 6);
        BombCooldown = 0;
      }
      return;
    case 7:
      // With PairCount below 2 the bomb ignores the cooldown. PairCount is read again after
      // SpawnShot, and if it is still below 2 the cooldown is left ready; otherwise the full wait
      // begins.
      if (BombCooldown >= kBombReady || PairCount < 2) {
        SpawnShot(&Ship, 7);
        BombCooldown = PairCount < 2 ? kBombReady : 0;
      }
      return;
    default:
      break;
  }
  if (kind >= 8 && kind <= 12 && BombCooldown >= kBombReady) {
    // Stock is taken only once the gate has opened, so a refused call costs nothing. Kind 12 takes
    // no stock here.
    if (kind <= 11) Ship.weaponStock[kind] -= 1;
    SpawnShot(&Ship, kind);
    BombCooldown = 0;
  }
}

// ---- create ---------------------------------------------------------------------------------

ShotNode* CreateTwinShot(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  const float f = Forward(ship);
  // The pair flies 15 units apart, centred on the ship. The second node is not returned, only
  // linked through NewShotNode.
  ShotNode* second = NewShotNode(0);
  const float ys[2] = {ship.y - 7.5f, ship.y + 7.5f};
  ShotNode* shots[2] = {node, second};
  for (int i = 0; i < 2; ++i) {
    ShotNode* s = shots[i];
    s->x = ship.x + 8.0f * f;
    s->y = ys[i];
    s->z = 0.0f;
    s->velocityX = ShotSpeed(1) * f;
    s->hitShape = 93;
    s->hitFlag = 0;
    s->facing = int8_t(ship.facing);
  }
  ShotLinks.playSe(20, 0);
  return node;
}

// Builds the beam as a row of separate segments from the ship to 360 units beyond the camera's
// eye. With the ship at the eye's x, 360 / 64 = 5.625 gives 5 segments, at 50, 114, 178, 242 and
// 306 units ahead.
ShotNode* CreateLaser(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  const float f = Forward(ship);
  const float eyeX = Camera().eye[0];
  const float reach = ship.facing == 0 ? eyeX + 360.0f - ship.x : ship.x - (eyeX - 360.0f);
  const float count = reach / kSegmentLength;
  // A ship far outside the view gives no segment rather than an absurd count.
  const int n = count > 0.0f && count < 64.0f ? int(count) : 0;
  // A create that finds the toggle at 0 makes segments that can hit and leaves it at 1, the value
  // at which DrawLaser draws.
  const int shape = LaserBeamToggle == 0 ? kLaserSegmentShape : 0;
  // Picks which third of the texture the first segment shows; the next ones follow in turn. At
  // weaponTime 4 the phases run 1, 2, 0, 1, 2, and they shift by one as the time advances.
  int phase = ship.weaponTime % 3;
  if (phase < 0) phase += 3;
  for (int i = 0; i < n; ++i) {
    ShotNode* s = i == 0 ? node : NewShotNode(1);
    s->kind = 1;
    s->x = ship.x + (50.0f + kSegmentLength * float(i)) * f;
    s->y = ship.y;
    s->z = ship.z;
    s->hitShape = shape;
    s->hitFlag = 0;
    s->phase = phase;
    s->facing = int8_t(ship.facing);
    // Holds the segment's index, not a speed; UpdateLaser does not move segments.
    s->velocityX = float(i);
    // DrawLaser takes the beam's height from this.
    s->age = ship.weaponTime;
    phase = phase == 2 ? 0 : phase + 1;
  }
  LaserBeamToggle ^= 1;
  HitBox* box = HitShapeTable[kLaserSegmentShape].boxes;
  if (box != nullptr) {
    float halfHeight = 24.0f;
    if (ship.weaponTime <= 5 * FrameRate) {
      // The box grows with firing time: half height 8 at time 2, 16 at 4, 23 at 32, and a flat 24
      // after five seconds' worth of frames. The divisor is held at 1 or more so that time 0 does
      // not divide by zero.
      const int divisor = ship.weaponTime >= 1 ? ship.weaponTime : 1;
      halfHeight = 24.0f - 32.0f / float(divisor);
    }
    *box = HitBox{1, 0.0f, 0.0f, 0.0f, 0.0f, 32.0f, halfHeight};
  }
  // The flag keeps repeated creates from restarting the sound while the beam is held.
  if (LaserSoundOn == 0) {
    LaserSoundOn = 1;
    ShotLinks.playSe(19, 0);
  }
  // Null tells the caller that no segment was made and the node was not filled in.
  return n > 0 ? node : nullptr;
}

ShotNode* CreateWide(const void* owner, ShotNode* node) {
  return Beam(owner, node, ShotSpeed(4), 96);
}

ShotNode* CreateWild(const void* owner, ShotNode* node) {
  return Beam(owner, node, ShotSpeed(5), 122);
}

ShotNode* CreateSevenWay(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  const float f = Forward(ship);
  const int8_t facing = int8_t(ship.facing);
  // The left fan mirrors the right one: it starts at 0xe000 and steps down through 0xc000.
  if (ship.facing == 0) {
    Fan(node, 3, ship.x + 20.0f * f, ship.y, 0x2000, 1, ShotSpeed(2), facing);
  } else {
    Fan(node, 3, ship.x + 20.0f * f, ship.y, 0xe000, -1, ShotSpeed(2), facing);
  }
  return node;
}

ShotNode* CreateFourteenWay(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  const int8_t facing = int8_t(ship.facing);
  // Both fans are fired whichever way the ship faces; facing is only stored in the shots.
  Fan(node, 3, ship.x + 20.0f, ship.y, 0x2000, 1, ShotSpeed(3), facing);
  Fan(nullptr, 3, ship.x - 20.0f, ship.y, 0xe000, -1, ShotSpeed(3), facing);
  return node;
}

ShotNode* CreateBomb(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  Throw(ship, node, ShotSpeed(6));
  // Here the bomb starts at the ship's own x and speed instead of being thrown backwards. The
  // comparison is exact, so it holds only for a velocity of precisely 2.
  if (RushFinalPhase != 0 && ship.facing == 1 && ship.velocityX == 2.0f) {
    node->x = ship.x;
    node->velocityX = 2.0f;
  }
  node->hitShape = 94;
  ShotLinks.playSe(1, 0);
  return node;
}

ShotNode* CreateFireBomb(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  Throw(ship, node, ShotSpeed(7));
  float positions[10][3] = {};
  int hitPoints[10] = {};
  GetBaseStatus(positions, hitPoints);
  // Takes the depth of the first base entry, so that the bomb falls in the plane of the bases.
  node->z = positions[0][2];
  // No hit shape while falling; SplitFireBomb gives the flames theirs.
  node->hitShape = 0;
  node->phase = 0;
  ShotLinks.playSe(1, 0);
  return node;
}

ShotNode* CreateSmartBomb(const void* /*owner*/, ShotNode* node) {
  const CameraRecord& cam = Camera();
  node->kind = 9;
  node->hitShape = 0;
  node->x = cam.eye[0];
  node->y = cam.eye[1];
  node->z = 0.0f;
  // The first update raises this to 0, which is the step that strikes.
  node->phase = -1;
  // Used as the flash's opacity, which DrawSmartBomb lowers.
  node->velocityX = 1.0f;
  ShotLinks.playSe(2, 0);
  return node;
}

namespace {
void Drop(ShotNode* node, int kind, float x) {
  node->kind = kind;
  node->x = x;
  node->y = 500.0f;
  node->z = 0.0f;
  // Covers 448 units in 0.55 seconds: at 60 frames per second that is 33 updates of about 13.6
  // units. A frame rate of zero or less counts as 60.
  node->velocityY = -448.0f / (0.55f * float(FrameRate > 0 ? FrameRate : 60));
  node->hitShape = 99;
  node->facing = 0;
  ShotLinks.playSe(1, 0);
}
}  // namespace

ShotNode* CreateHeavyBomb(const void* owner, ShotNode* node) {
  const ShipRecord& ship = ShipOf(owner);
  // Dropped 30 units behind the ship, on the side it faces away from.
  Drop(node, 10, ship.facing == 0 ? ship.x - 30.0f : ship.x + 30.0f);
  return node;
}

ShotNode* CreateHeavyBombs(const void* /*owner*/, ShotNode* node) {
  const float left = Camera().target[0] - 320.0f;
  for (int i = 0; i < 12; ++i) {
    // Twelve steps of 53.333 span the 640 units around the camera target, the first bomb falling
    // at the left edge.
    Drop(i == 0 ? node : NewShotNode(11), 11, left + float(i) * 53.333f);
  }
  return node;
}

// ---- update ---------------------------------------------------------------------------------

void UpdateCommonShot(ShotNode* node) { CommonShotUpdate(node); }

void UpdateLaser(ShotNode* node) {
  // The beam lives on while this segment has hit nothing and the laser is still weapon 1.
  if (node->hitFlag == 0 && Ship.weapon1 == 1) return;
  if (!HasEffectOfKind(6)) AddEffect(&node->x, 6);
  // One spent segment takes down itself and the laser segments after it in the list, so none of
  // those nodes may be used after this call.
  for (ShotNode* s = node; s != nullptr;) {
    ShotNode* next = s->next;
    if (s->kind == 1) FreeShot(s);
    s = next;
  }
}

void UpdateBomb(ShotNode* node) {
  // A hit, the ground at height 5 and leaving the view all end the flight the same way, with
  // effect 7.
  if (IsShotOnScreen(node) != 0 && node->hitFlag == 0 && node->y > 5.0f) {
    Fall(node);
    node->age += 1;
    return;
  }
  AddEffect(&node->x, 7);
  FreeShot(node);
}

void UpdateFireBomb(ShotNode* node) {
  if (IsShotOnScreen(node) == 0) {
    FreeShot(node);
    return;
  }
  if (node->phase != 0) {
    node->x += node->velocityX;
    // Cycles 0 to 4, five updates per round; DrawFireBomb picks the flame picture from it.
    node->age = node->age >= 4 ? 0 : node->age + 1;
    return;
  }
  Fall(node);
  if (node->y < 15.0f) {
    SplitFireBomb(node, 15.0f);
    return;
  }
  float positions[10][3] = {};
  int hitPoints[10] = {};
  if (EnemyGroupHead == nullptr) return;
  GetBaseStatus(positions, hitPoints);
  float bombX, bombY;
  ScreenOf(&node->x, &bombX, &bombY);
  // Undoes the doubling in ScreenOf, so the tolerance of 3 below is in undoubled screen units.
  bombY *= 0.5f;
  for (int i = 0; i < kBaseGroups; ++i) {
    float baseX, baseY;
    ScreenOf(positions[i], &baseX, &baseY);
    baseY *= 0.5f;
    // Needs a living base within the screen's width and the bomb within 3 of its screen height: a
    // base at 180 matches from 177 to 183. kBaseGroups must not exceed the ten entries of the
    // arrays.
    if (baseX >= 0.0f && baseX <= 640.0f && hitPoints[i] > 0 && bombY >= baseY - 3.0f &&
        bombY <= baseY + 3.0f) {
      node->extra4 = i;
      SplitFireBomb(node, positions[i][1]);
      return;
    }
  }
}

void UpdateSmartBomb(ShotNode* node) {
  node->phase += 1;
  // Phase starts at -1, so the strike happens once, on the first update. The node then lives on
  // for the flash and is freed on the sixth.
  if (node->phase == 0) Strike();
  if (node->phase >= 5) FreeShot(node);
}

// hitFlag is not consulted, so a hit does not stop the bomb. IsShotOnScreen has to accept the
// start height of 500, or the bomb would vanish on its first update.
void UpdateHeavyBomb(ShotNode* node) {
  if (IsShotOnScreen(node) == 0) {
    FreeShot(node);
    return;
  }
  node->y += node->velocityY;
}

// ---- draw -----------------------------------------------------------------------------------

void DrawFacingShot(ShotNode* node) { CommonShotDraw(node, true); }

void DrawPlainShot(ShotNode* node) { CommonShotDraw(node, false); }

void DrawNothing(ShotNode* /*node*/) {}

void DrawLaser(ShotNode* node) {
  if (LaserBeamToggle != 1) return;
  // The beam thickens with firing time: 0.13 at age 100, 0.39 at 300, then a fixed 0.4.
  const float h = node->age <= 300 ? 0.0013f * float(node->age) : 0.4f;
  SpriteRecord s = ShotSprite(node, kLaserTexture, 1.0f, h, 1850.0f, 1.0f, 10);
  static constexpr float kBands[4] = {0.0f, 0.3f, 0.7f, 1.0f};
  int band = node->phase >= 0 && node->phase <= 2 ? node->phase : 0;
  // Facing left, the segments run the other way across the screen, so the outer thirds change
  // places to keep the pattern in order.
  if (node->facing == 1) band = 2 - band;
  s.uLeft = kBands[band];
  s.uRight = kBands[band + 1];
  DrawSprite(&s);
}

void DrawWide(ShotNode* node) { DrawBeamSprite(node, 1.0f, 1.0f); }

void DrawWild(ShotNode* node) { DrawBeamSprite(node, 1.5f, 5.75f); }

void DrawFireBomb(ShotNode* node) {
  if (node->phase == 0) {
    CommonShotDraw(node, true);
    return;
  }
  SpriteRecord s = ShotSprite(node, kFireTexture, 1.2f, 0.6f, 1500.0f, 0.7f, 0x800a);
  s.vTop = node->age < 2 ? 0.0f : 0.5f;
  s.vBottom = node->age < 2 ? 0.5f : 1.0f;
  // Swapping the u edges mirrors the flame for the one running left.
  if (node->facing == 1) {
    s.uLeft = 1.0f;
    s.uRight = 0.0f;
  }
  DrawSprite(&s);
}

void DrawSmartBomb(ShotNode* node) {
  SpriteRecord s{};
  s.textureId = 18;
  s.x = -64.0f;
  s.y = -32.0f;
  s.scaleX = 48.0f;
  s.scaleY = 32.0f;
  s.depth = 0.2f;
  s.alpha = node->velocityX;
  s.blend = 2;
  s.drawFlags = 0x1005;
  s.uRight = 1.0f;
  s.vBottom = 1.0f;
  DrawSprite(&s);
  // Drawing itself fades the flash: successive draws use 1.0, 0.8, 0.6, 0.4 and 0.2. An extra draw
  // per frame would make it fade faster.
  node->velocityX -= 0.2f;
}
