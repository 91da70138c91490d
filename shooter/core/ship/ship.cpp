/*
 * Runs the player's ship from loading to drawing, with the Ship record as the state shared by
 * every step. SetShipSpeeds and LoadShip come first, since InitShip copies the speeds and the draw
 * code needs the models and motion players. In play, SteerShip turns the pad into velocity, tilt
 * and shots, and UpdateShip then tests for hits and either applies that velocity or reacts to the
 * hit. DrawShip picks the models by engine, landing and barrier state and also advances some
 * animation counters. Shots, sounds and menus are reached through the function pointers in
 * ShipLinks, which must be set before these paths run.
 */
#include "shooter/core/ship/ship.h"

#include <cmath>

#include "platform/core/machine.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/particles.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/core/world/motion.h"
#include "shooter/data/ship_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nltexture.h"
#include "shooter/tav/nlview.h"

float ShipEngineSpeeds[kShipEngines];
float BaseShipSpeed;

int32_t ShipSteerHold;
int32_t ShipHitHold;
// At 1 the ship may turn left in the boss arena too, and UpdateShip leaves out the clamp around
// the camera target.
int32_t FacingLock;
// For engines 2 and 3 this is the age of the flame in frames; for engine 4 it is a flag that the
// trail has been started.
int32_t ExhaustLength;
void* FlameObject;
int32_t Weapon1Hold;
int32_t Weapon2Hold;

void* ShipModelBlock;
void* ShipObjects[kShipObjects];
HierarchyNode* ShipHierarchies[kShipHierarchies];

ShipLinkTable ShipLinks;

// One full swing in degrees. The ship rests on the ground at step 21, the +10 end, and takes off
// from step 8, the -10 end.
const float SwingTable[30] = {
    0,      -2.349f, -4.383f, -6.103f, -7.509f, -8.601f, -9.38f,  -9.846f, -10,     -9.661f,
    -8.722f, -7.292f, -5.48f, -3.396f, -1.147f, 1.155f,  3.403f,  5.487f,  7.298f,  8.726f,
    9.663f, 10,      9.805f, 9.255f,  8.403f,  7.298f,  5.994f,  4.542f,  2.993f,  1.4f,
};

namespace {

static_assert(kShipObjectCount == kShipObjects);
void* g_shipOutputs[kShipPackEntries];

const char* const kShipHierarchyPaths[kShipHierarchies] = {
    "cdrom0:\\TELVO\\ETC\\BIN\\H_VEX_0.BIN;1", "cdrom0:\\TELVO\\ETC\\BIN\\H_VEX_1.BIN;1",
    "cdrom0:\\TELVO\\ETC\\BIN\\H_VEX_2.BIN;1", "cdrom0:\\TELVO\\ETC\\BIN\\H_VEX_3.BIN;1",
    "cdrom0:\\TELVO\\ETC\\BIN\\H_VEX_4.BIN;1"};
// Wings, drive, legs: the order of the motion-player words.
const char* const kShipMotionPaths[3] = {"cdrom0:\\TELVO\\ETC\\MTB\\VEXB00.MTB;1",
                                         "cdrom0:\\TELVO\\ETC\\MTB\\VEXD00.MTB;1",
                                         "cdrom0:\\TELVO\\ETC\\MTB\\VEXC00.MTB;1"};

// Seconds each engine 1-5 needs to fly once round the ring.
const float kEngineLapSeconds[kShipEngines] = {0, 16.65f, 11.13f, 8.19f, 5.0f, 3.0f};

// Angles count 65536 to a turn, so the tilt changes by about 1.5 degrees a frame up to 45, and the
// barrier turns about 9 degrees per draw. Thirty tilt steps give 8190 and the 31st is cut to 8192.
constexpr int kTiltStep = 273;
constexpr int kTiltLimit = 8192;
constexpr int kBarrierSpinStep = 1638;
constexpr int kSwingSteps = 30;
constexpr int kShipEffectRow = 3;
constexpr int kEngine4Effect = 3;

// Within one layout the two weapons share no button, so a single button cannot fire both.
constexpr uint16_t kWeapon1Layout0 = kPadCircle | kPadSquare | kPadR2;
constexpr uint16_t kWeapon2Layout0 = kPadCross | kPadL2;
constexpr uint16_t kWeapon1Layout1 = kPadCross | kPadR2;
constexpr uint16_t kWeapon2Layout1 = kPadCircle | kPadSquare | kPadL2;
constexpr int kLaserKind = 1;
constexpr int kFastBombKind = 7;

void ResetShipModule() {
  Ship = ShipRecord{};
  ShipSteerHold = ShipHitHold = FacingLock = ExhaustLength = 0;
  Weapon1Hold = Weapon2Hold = 0;
  FlameObject = nullptr;
  ShipModelBlock = nullptr;
  for (void*& o : ShipObjects) o = nullptr;
  for (HierarchyNode*& h : ShipHierarchies) h = nullptr;
  for (void*& o : g_shipOutputs) o = nullptr;
}

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook(ResetShipModule);

int EngineIndex() {
  return Ship.engine >= 0 && Ship.engine < kShipEngines ? Ship.engine : 0;
}

void ShipSe(int number, int) { ShipLinks.playSe(number); }

// The boss rush's scripted approach runs while its final phase word is not 0.
bool RushHookRunning() { return RushFinalPhase != 0; }

MotionPlayer* Player(int which) { return Ship.motions[which]; }

// A player is null when LoadShip could not set up its motion, and the call then does nothing.
// SetSpeed follows the same rule.
void SetPaused(MotionPlayer* p, bool paused) {
  if (p == nullptr) return;
  if (paused)
    p->flags |= kMotionPaused;
  else
    p->flags &= ~uint32_t(kMotionPaused);
}

void SetSpeed(MotionPlayer* p, float speed) {
  if (p != nullptr) p->speed = speed;
}

void StepSwingCounter() {
  if (++Ship.counter >= kSwingSteps || Ship.counter < 0) Ship.counter = 0;
}

// A direction is held: the wings and drive run fast in the air, the legs walk on the ground.
void RunMovingPlayers() {
  if (!Ship.landed) {
    SetSpeed(Player(kShipWings), 2.0f);
    SetSpeed(Player(kShipDrive), 2.0f);
    if (Ship.engine == 5) StepSwingCounter();
  } else {
    SetPaused(Player(kShipLegs), false);
  }
}

void SteerHorizontal(uint16_t held) {
  const CameraRecord& camera = CameraRecords[0];
  // Ship.speed holds just the base speed on entry, so the engine's share counts only while a
  // direction is held: at 60 Hz with engine 0 that is 1.1 + 2.0 = 3.1 units a frame. Right is
  // tested first and wins when both are held.
  if (held & kPadRight) {
    Ship.facing = 0;
    Ship.speed += Ship.engineSpeed;
    if (BossArenaLock == 1) Ship.speed += camera.scrollSpeed;
    Ship.velocityX = Ship.speed;
    RunMovingPlayers();
  } else if (held & kPadLeft) {
    // In the boss arena the ship backs away without turning round, unless FacingLock is 1.
    Ship.facing = BossArenaLock == 1 ? 0 : 1;
    if (FacingLock == 1) Ship.facing = 1;
    Ship.speed += Ship.engineSpeed;
    Ship.velocityX = -Ship.speed;
    RunMovingPlayers();
  } else if (BossArenaLock == 0) {
    // With no direction held the ship glides on at base speed the way it faces; on the ground it
    // stops and the legs stop with it.
    Ship.velocityX = Ship.facing == 1 ? -Ship.speed : Ship.speed;
    if (Ship.landed) {
      Ship.velocityX = 0.0f;
      SetPaused(Player(kShipLegs), true);
    }
  } else {
    Ship.velocityX = 2.0f;
    SetPaused(Player(kShipLegs), false);
    if (FacingLock == 0) Ship.facing = 0;
  }
}

// The vertical step never carries the ship past the ground or the ceiling: the last step before
// a bound is shortened to end on it.
void SteerVertical(uint16_t held) {
  // Ship.speed is not used here, because SteerHorizontal may already have added the camera's
  // scroll to it.
  const float climb = Ship.baseSpeed + Ship.engineSpeed;
  if (held & kPadDown) {
    if (Ship.y <= kShipGround) {
      Ship.velocityY = 0.0f;
      Ship.y = kShipGround;
    } else {
      Ship.velocityY = -climb;
      // From 2 units above the ground with a climb of 3.1 the step becomes -2, so UpdateShip sets
      // the ship down on the bound and the next SteerShip sees it as landed.
      if (Ship.y + Ship.velocityY < kShipGround) Ship.velocityY = kShipGround - Ship.y;
      Ship.tilt = Ship.tilt + kTiltStep > kTiltLimit ? kTiltLimit : Ship.tilt + kTiltStep;
    }
  } else if (held & kPadUp) {
    if (Ship.y >= kShipCeiling) {
      Ship.velocityY = 0.0f;
      Ship.y = kShipCeiling;
    } else {
      Ship.velocityY = climb;
      if (Ship.y + Ship.velocityY > kShipCeiling) Ship.velocityY = kShipCeiling - Ship.y;
      Ship.tilt = Ship.tilt - kTiltStep < -kTiltLimit ? -kTiltLimit : Ship.tilt - kTiltStep;
    }
  } else {
    Ship.velocityY = 0.0f;
    // The tilt returns to level one step at a time, and a remainder of one step or less goes
    // straight to 0, so it cannot swing past and jitter.
    if (Ship.tilt > 0)
      Ship.tilt = Ship.tilt > kTiltStep ? Ship.tilt - kTiltStep : 0;
    else if (Ship.tilt < 0)
      Ship.tilt = Ship.tilt < -kTiltStep ? Ship.tilt + kTiltStep : 0;
  }
}

void SpawnShipShot(int kind) {
  ShipLinks.spawnShot(&Ship, kind);
}

void FireWeapon(int kind) {
  ShipLinks.playerFire(kind);
}

void SteerFire() {
  if (BossPhase == 2 && BossRushActive == 0) return;
  PadRecord& pad = GamePads[0];
  const int layout = ShipLinks.buttonLayout();
  const uint16_t bits1 = layout == 1 ? kWeapon1Layout1 : kWeapon1Layout0;
  const uint16_t bits2 = layout == 1 ? kWeapon2Layout1 : kWeapon2Layout0;
  int32_t& firing = FireHeld;
  firing = 0;
  // These are copies, so a change to pad.current further down affects later readers of the pad but
  // not the tests below.
  const uint16_t held = pad.current, pressed = pad.pressed;
  const bool autoRapid = ShipLinks.autoRapid() != 0;

  if (!autoRapid) {
    // Without auto-rapid the laser fires on every held frame, while another kind fires once per
    // press.
    if (Ship.weapon1 == kLaserKind) {
      if (held & bits1) {
        SpawnShipShot(kLaserKind);
        firing = 1;
      }
    } else if (pressed & bits1) {
      SpawnShipShot(Ship.weapon1);
      // At a FrameRate of 60 the count has to pass 30, so the hold branch below is first taken 31
      // frames after this press.
      Weapon1Hold = 0;
    } else if ((held & bits1) && Weapon1Hold > FrameRate / 2) {
      pad.current ^= bits1;
    }
  } else if (held & bits1) {
    FireWeapon(Ship.weapon1);
    firing = 1;
  }

  if (pressed & bits2) {
    FireWeapon(Ship.weapon2);
    Weapon2Hold = 0;
  } else if (held & bits2) {
    // The fast bomb waits half a second and other kinds a full one. Clearing the count afterwards
    // starts a new wait.
    const int wait = Ship.weapon2 == kFastBombKind ? FrameRate / 2 : FrameRate;
    if (Weapon2Hold > wait) {
      Weapon2Hold = 0;
      pad.current ^= bits2;
    }
  }

  // Each cap lies one above the longest wait, just enough for the tests above to succeed, and
  // keeps the counter from growing without end.
  if (Weapon2Hold < FrameRate + 1) ++Weapon2Hold;
  if (Weapon1Hold < FrameRate / 2 + 1) ++Weapon1Hold;
}

void ClampX(float centre, float range) {
  if (Ship.x < centre - range) Ship.x = centre - range;
  if (Ship.x > centre + range) Ship.x = centre + range;
}

// Puts one flame turned by a random y angle, then `turnX`, scaled by (s, 1, s).
void PutFlame(float s, bool turnX, bool turnZFirst, float alpha) {
  // The push and pop keep the turns away from the caller's matrix. 0x4000 is a quarter turn, and
  // the scale widens the flame without changing its length.
  nlMatPush(nullptr);
  if (turnZFirst) nlMatRotZ(0x4000);
  nlMatRotY(2 * nlRand());
  if (turnX) nlMatRotX(0x4000);
  nlMatScale(s, 1.0f, s);
  nlObjPutAlpha(FlameObject, alpha);
  nlMatPop(1);
}

void DrawExhaust(int engine) {
  // The floor of 1 avoids a division by zero. At 60 frames a second h is 30, so a layer is added
  // every half second and the flame is full with 15 layers after 450 frames.
  const int h = FrameRate / 2 > 0 ? FrameRate / 2 : 1;
  if (ExhaustLength < 15 * h) ++ExhaustLength;
  const int layers = ExhaustLength / h;
  // These are drawn before the null test, so the random sequence advances by the same three values
  // even when there is no flame to show.
  const float r1 = nlRandF(), r2 = nlRandF(), r3 = nlRandF();
  if (FlameObject == nullptr) return;
  if (engine == 2) {
    nlMatPush(nullptr);
    nlMatScale(2 + 0.1f * r1, 2 + 0.1f * r2, 2 + 0.1f * r3);
    nlMatRotZ(0x4000);
    for (int i = 0; i < layers; ++i) {
      nlMatPush(nullptr);
      // Integer division moves the layers in groups: 0 to 4 by nothing, 5 to 9 by 1 and 10 to 14
      // by 2.
      nlMatTranslate(float(i / 5), 0, 0);
      nlMatTranslate(0, float(10 + i), 4);
      for (int pair = 0; pair < 2; ++pair) {
        // Translations add up, so this goes from z 4 to z -4 and puts the second pair on the other
        // side of the centre line.
        if (pair == 1) nlMatTranslate(0, 0, -8);
        PutFlame(float(2 + i), false, false, 0.02f * float(15 - i));
        PutFlame(float(2 + i), true, false, 0.05f * float(15 - i));
      }
      nlMatPop(1);
    }
    nlMatPop(1);
  } else {
    nlMatPush(nullptr);
    nlMatScale(1 + 0.1f * r1, 1 + 0.1f * r2, 1 + 0.1f * r3);
    for (int i = 0; i < layers; ++i) {
      for (int k = 0; k < 2; ++k) {
        nlMatPush(nullptr);
        nlMatTranslate(float(-2 * i - 20), 0, 0);
        PutFlame(float(5 + i), k == 1, k == 0, (k == 0 ? 0.02f : 0.05f) * float(20 - i));
        nlMatPop(1);
      }
    }
    nlMatPop(1);
  }
}

void DrawTree(int tree, MotionPlayer* player) {
  HierarchyNode* root = ShipHierarchies[tree];
  if (root == nullptr) return;
  // Without a player the tree is drawn in the pose it already has.
  if (player != nullptr) AnimateHierarchy(player, root);
  DrawHierarchy(root);
}

void PutObject(int which) {
  if (ShipObjects[which] != nullptr) nlObjPut(ShipObjects[which]);
}

int SwingAngle(int step) {
  const float degrees = SwingTable[step >= 0 && step < kSwingSteps ? step : 0];
  // Degrees become 65536ths of a turn, and the mask wraps negative angles: step 21 (10 degrees)
  // gives 1820, and step 8 (-10 degrees) gives -1819, stored as 63717.
  return int(degrees * 65536.0f / 360.0f + 0.5f) & 0xffff;
}

bool RowHasLiveParticle(int row) {
  const EffectRow& r = EffectRows[row];
  if (r.particles == nullptr) return false;
  for (int i = 0; i < r.capacity; ++i)
    if (r.particles[i].frame != 0) return true;
  return false;
}

}  // namespace

// ---- speeds ---------------------------------------------------------------------------------

void SetShipSpeeds() {
  const bool hz60 = FrequencySetting == 1;
  const float f = hz60 ? 60.0f : 50.0f;
  BaseShipSpeed = hz60 ? 1.1f : 1.32f;
  ShipEngineSpeeds[0] = hz60 ? 2.0f : 2.4f;
  for (int e = 1; e < kShipEngines; ++e) {
    // A lap is 4096 units. The base speed is subtracted because steering adds it back, so it must
    // be set first. At 60 Hz engine 1 gets 4096 / (16.65 x 60) - 1.1, about 3.0.
    const float speed = 4096.0f / (kEngineLapSeconds[e] * f) - BaseShipSpeed;
    ShipEngineSpeeds[e] = hz60 ? speed : 1.2f * speed;
  }
}

// ---- loading --------------------------------------------------------------------------------

void LoadShip() {
  LoadPack("cdrom0:\\TELVO\\ETC00\\VEXVEX.BIN;1", ShipPackEntries, ShipPackNames, g_shipOutputs,
           kShipPackEntries);
  PackBlock models{};
  FindPackEntry(&models, "cdrom0:\\TELVO\\ETC\\BIN\\POL_VEX.BIN;1");
  ShipModelBlock = models.block;
  for (int i = 0; i < kShipObjects; ++i) {
    // An object that would not lie inside the block is left out (null draws nothing).
    const uint32_t offset = ShipObjectOffsets[i];
    ShipObjects[i] = PackModelAt(models, offset, "POL_VEX.BIN");
  }
  PackBlock trees[kShipHierarchies]{};
  for (int i = 0; i < kShipHierarchies; ++i) {
    FindPackEntry(&trees[i], kShipHierarchyPaths[i]);
    // A tree needs the model block as well, because relocation links its nodes to the models. If
    // either is absent the tree stays null and DrawTree skips it.
    ShipHierarchies[i] = trees[i].block != nullptr && models.block != nullptr &&
                                 trees[i].size >= sizeof(HierarchyNode)
                             ? static_cast<HierarchyNode*>(trees[i].block)
                             : nullptr;
    if (ShipHierarchies[i] != nullptr)
      RelocateHierarchy(ShipHierarchies[i], trees[i].block, trees[i].size, models.block,
                        models.size, kShipHierarchyPaths[i]);
  }

  PackBlock texture{};
  FindPackEntry(&texture, "cdrom0:\\TELVO\\ETC\\BIN\\VEXVEX.BIN;1");
  if (texture.block != nullptr) {
    // The output is cleared before the upload, so the KeepBlock loop at the end does not touch a
    // freed block.
    for (void*& out : g_shipOutputs)
      if (out == texture.block) out = nullptr;  // the block is freed once it is in GS memory
  }
  // The upload has to precede the two loops below, since both prepare their models with the base
  // it returns.
  const uint32_t base = UploadTexturePack(&texture, &GsTexPointer, ShipTextureTable, "VEXVEX.BIN");
  for (HierarchyNode* h : ShipHierarchies)
    if (h != nullptr) PrepareHierarchy(h, base, ShipTextureTable);
  for (void* o : ShipObjects)
    if (o != nullptr) nlObjPrepare(o, base, ShipTextureTable, nullptr, -1);

  for (int i = 0; i < 3; ++i) {
    PackBlock motion{};
    FindPackEntry(&motion, kShipMotionPaths[i]);
    // Null and -1 are set first, so a motion that fails at any step below leaves a player the
    // other functions can skip.
    Ship.motions[i] = nullptr;
    Ship.motionSlots[i] = -1;
    if (motion.block == nullptr) continue;
    const int n = AddMotionFile(motion.block, motion.size, kShipMotionPaths[i]);
    if (n < 0) continue;
    Ship.motions[i] = CreateMotionPlayer(n, 0);
    BindMotion(Ship.motions[i], n, 0, 0);
    Ship.motionSlots[i] = n;
  }
  Ship.hitShape = 1;
  for (void* out : g_shipOutputs)
    if (out != nullptr) KeepBlock(out);
}

// ---- stage start ----------------------------------------------------------------------------

void InitShip() {
  float start[3] = {0.0f, 288.0f, 0.0f};
  if (SceneState == 3 || SceneState == 6) {
    if (StageIndex == 0) {
      start[0] = 1200.0f;
    } else {
      int cursor = 299;
      float point[3];
      // The start comes from path 3 x stage + 2, so stage 2 uses path 8. If the lookup does not
      // return 0, the default start stays.
      if (NextPathPoint(point, 3 * StageIndex + 2, &cursor) == 0)
        for (int k = 0; k < 3; ++k) start[k] = point[k];
    }
  }
  // This comes after the stage lookup, so the boss rush approach overrides whatever position was
  // chosen there.
  if (RushHookRunning()) {
    start[0] = 6.8994f;
    start[1] = 256.0f;
    start[2] = 0.0f;
    Ship.velocityX = Ship.velocityY = 0.0f;
    ShipSteerHold = 1;
  }
  Ship.x = start[0];
  Ship.y = start[1];
  Ship.z = start[2];
  Ship.baseSpeed = BaseShipSpeed;
  // Engine, weapons and barrier strength are not reset here, so they carry over; only the speed is
  // looked up again for the engine in use.
  Ship.engineSpeed = ShipEngineSpeeds[EngineIndex()];
  Ship.barrierSpin = 0;
  Ship.yaw = 0;
  Ship.tilt = 0;
  Ship.facing = 0;
  Ship.landed = 0;
  Ship.counter = 0;
  ExhaustLength = 0;
}

void ResetShipMotions() {
  for (int which : {int(kShipWings), int(kShipDrive)}) {
    SetPaused(Player(which), false);
    SetSpeed(Player(which), 1.0f);
  }
  SetPaused(Player(kShipLegs), true);
}

void ApplyShipEngine() {
  // Clearing first removes the old trail when the engine changes, and lets engine 4 start a new
  // one below.
  EffectClear(kShipEffectRow);
  Ship.engineSpeed = ShipEngineSpeeds[EngineIndex()];
  if (Ship.engine == 4 && !RowHasLiveParticle(kShipEffectRow)) AddEffect(&Ship.x, kEngine4Effect);
}

// ---- per frame ------------------------------------------------------------------------------

void SteerShip() {
  float screen[2];
  // The projection reads x, y and z through one pointer, so the three must stay consecutive floats
  // in the record.
  nlViewProject(&Ship.x, screen);
  Ship.screenX = screen[0];
  Ship.screenY = screen[1];
  if (Ship.engine == 5 && (Ship.counter < 0 || Ship.counter >= kSwingSteps)) Ship.counter = 0;
  Ship.speed = Ship.baseSpeed;
  const uint16_t held = GamePads[0].current;

  // On the ground the wings and drive are frozen at frame 5. Holding up releases them and clears
  // landed before SteerHorizontal runs, so that call already treats the ship as flying.
  if (Ship.y <= kShipGround) {
    for (int which : {int(kShipWings), int(kShipDrive)}) {
      SetPaused(Player(which), true);
      if (Player(which) != nullptr) Player(which)->frame = 5.0f;
    }
    Ship.counter = 21;
    Ship.velocityY = 0.0f;
    Ship.landed = 1;
    if (held & kPadUp) {
      Ship.landed = 0;
      SetPaused(Player(kShipWings), false);
      SetPaused(Player(kShipDrive), false);
      Ship.velocityY = Ship.baseSpeed;
      Ship.counter = 8;
    }
    Ship.tilt = 0;
  }
  // The normal rate is set before steering, because RunMovingPlayers may raise it to 2.0 for this
  // frame.
  SetSpeed(Player(kShipWings), 1.0f);
  SetSpeed(Player(kShipDrive), 1.0f);

  SteerHorizontal(held);
  SteerVertical(held);
  SteerFire();
}

void UpdateShip() {
  if (ShipHitHold == 1) return;
  int result = TestShipHits();
  // An invincible ship treats both kinds of hit as no hit, so it also keeps moving; otherwise a
  // hit frame skips the velocity step.
  if (Ship.invincible == 1 && (result == 1 || result == 2)) result = 0;
  switch (result) {
    case 1:
      // Result 1 does not wear the barrier down, while result 2 takes one of its hits and drops it
      // when none is left.
      if (Ship.barrier)
        ShipSe(36, 0);
      else
        LoseShip();
      break;
    case 2:
      if (Ship.barrier) {
        ShipSe(36, 0);
        if (--Ship.barrierHits <= 0) {
          Ship.barrierHits = 0;
          Ship.barrier = 0;
        }
      } else {
        LoseShip();
      }
      break;
    case 4:
      // A word of 0 fades the music and goes to PauseState 3; another value removes the balloon
      // and opens the equip menu in PauseState 2.
      if (ShipLinks.balloonShopWord() == 0) {
        ShipSe(30, 0);
        FadeOutMusic();
        PauseState = 3;
        ShipLinks.pauseAllMotions();
      } else {
        ShipLinks.removeBalloon();
        ShipSe(30, 0);
        ShipLinks.buildEquipMenu();
        PauseState = 2;
      }
      break;
    case 0:
      Ship.x += Ship.velocityX;
      Ship.y += Ship.velocityY;
      if (RushHookRunning()) {
        if (Ship.y > 370.5f) Ship.y = 370.5f;
        // screenX was measured by SteerShip before this move, so the sideways step is simply taken
        // back once the ship is that far right.
        if (Ship.screenX >= 564.134f) Ship.x -= Ship.velocityX;
      } else if (BossArenaLock == 1 && FacingLock == 0) {
        ClampX(CameraRecords[0].target[0], 270.0f);
      }
      break;
    case -1:
      Ship.x += 2.0f;
      break;
    case -2:
      Ship.x -= 4.0f;
      ShipSe(21, 0);
      break;
    case -3:
      Ship.x += 4.0f;
      ShipSe(21, 0);
      break;
    default:  // 3, a coin: the coins pay for themselves
      break;
  }
  // This runs after the switch, so the pushes of results -1 to -3 are also held within 290 units
  // of the camera.
  if (BossArenaLock == 1) ClampX(CameraRecords[0].eye[0], 290.0f);
}

void LoseShip() {
  // The test is repeated here so that a direct call also spares an invincible ship.
  if (Ship.invincible == 1) return;
  *ShipLinks.stateTimer = 0;
  GameState = 11;
  PauseState = 3;
  EffectClear(kShipEffectRow);
  FreeAllPopups();
  ShipSe(30, 0);
  if (MusicSilent != 1) StopMusic();
}

// ---- drawing --------------------------------------------------------------------------------

void DrawShip() {
  nlMatPush(nullptr);
  nlMatTranslate(Ship.x, Ship.y, Ship.z);
  // The tilt is put on the stack before the yaw, so the ship leans to the same side of the world
  // whichever way it faces.
  if (PlayMode == 0 || PlayMode == 2) nlMatRotX(Ship.tilt);
  Ship.yaw = Ship.facing == 1 ? 0x8000 : 0;
  nlMatRotY(Ship.yaw);
  PutObject(kShipBody);

  switch (Ship.engine) {
    case 0:
      DrawTree(kWingsTree, Player(kShipWings));
      break;
    case 1:
      DrawTree(kDrive1Tree, Player(kShipDrive));
      break;
    case 5:
      // This tree is moved by the wings player, although engine 1's drive tree uses the drive
      // player.
      DrawTree(kDrive5Tree, Player(kShipWings));
      if (SceneState == 5) StepSwingCounter();
      nlMatPush(nullptr);
      nlMatRotZ(SwingAngle(Ship.counter));
      PutObject(kShipSwing);
      nlMatPop(1);
      break;
    case 2:
    case 3:
      PutObject(Ship.engine == 2 ? kShipEngine2 : kShipEngine3);
      if (GameState >= 3) DrawExhaust(Ship.engine);
      break;
    case 4:
      PutObject(kShipEngine4);
      // InitShip sets the length back to 0, so the trail starts once per stage and not while the
      // game is paused.
      if (ExhaustLength == 0 && PauseState == 0) {
        AddEffect(&Ship.x, kEngine4Effect);
        ExhaustLength = 1;
      }
      break;
    default:
      break;
  }

  if (Ship.landed) DrawTree(Ship.engine == 5 ? kLegs5Tree : kLegsTree, Player(kShipLegs));

  if (Ship.barrier) {
    nlMatPush(nullptr);
    nlMatRotX(Ship.barrierSpin);
    // The model shows the hits left: 3 or more, 2, or 1. The spin moves on with each draw and
    // wraps at a full turn.
    PutObject(Ship.barrierHits >= 3 ? kShipBarrier3
                                    : (Ship.barrierHits == 2 ? kShipBarrier2 : kShipBarrier1));
    nlMatPop(1);
    Ship.barrierSpin = (Ship.barrierSpin + kBarrierSpinStep) & 0xffff;
  }
  nlMatPop(1);
}

void DrawLoadingShip(LoadingActor* actor) {
  if (actor == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(actor->position[0], actor->position[1], actor->position[2]);
  if (actor->turned) nlMatRotY(0x8000);
  PutObject(kShipBody);
  // The actor brings its own players, so the ship's motions are left alone, but the trees are the
  // same ones DrawShip poses.
  DrawTree(kWingsTree, &actor->motions[0]);
  DrawTree(kLegsTree, &actor->motions[1]);
  nlMatPop(1);
}

int GetShipBlock() {
  // Clamp before truncating so that any float (NaN included) gives a block.
  float x = Ship.x;
  // A block is 512 units wide: x 1200 gives block 2, anything below 512 gives 0, and 4096 or more
  // gives 8.
  int ix = x >= 4096.0f ? 4096 : (x > 0.0f ? int(x) : 0);
  return ix >> 9;
}
