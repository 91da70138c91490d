// The shot system without a machine: the view maps world x to screen x and world y to half of
// it, so the screen spans x 0..640. Spawning by kind family, the lists' order and freeing while
// walking, the speed table at 60 and 50 Hz, the ring shifts, the fire gates and the weapons'
// patterns, the laser beam, the enemy bullets' aims and paths, and hits through HitEnemy and
// TestShipHits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/bullets.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

namespace {

// Sound numbers in the order they were played. SetUp empties the list, and a test that spawns
// other shots first may clear it again so that its expected list starts at the step under test.
std::vector<int> g_sounds;
// Takes the place of ShotLinks.playSe for the length of a test. The second argument is dropped, so
// the expectations cover which sounds play and in what order.
void Listen(int number, int /*second*/) { g_sounds.push_back(number); }

// Copies the node pointers out of the list, so a test can free or flag shots while it loops
// without following a link of a freed node. The copy does not follow later changes: once a shot is
// freed its pointer here dangles, and a fresh call is needed to see what is left.
std::vector<ShotNode*> Nodes(const ShotList& list) {
  std::vector<ShotNode*> out;
  for (ShotNode* s = list.head; s != nullptr; s = s->next) out.push_back(s);
  return out;
}

std::vector<int> Kinds(const ShotList& list) {
  std::vector<int> out;
  for (ShotNode* s : Nodes(list)) out.push_back(s->kind);
  return out;
}

// A list whose links agree both ways and with its count.
void ExpectConsistent(const ShotList& list) {
  // The trailing prev pointer checks each back link and ends on the last node, which must be the
  // tail. On an empty list the loop does not run, so the same two checks require a null tail and a
  // count of 0.
  int n = 0;
  ShotNode* prev = nullptr;
  for (ShotNode* s = list.head; s != nullptr; s = s->next, ++n) {
    EXPECT_EQ(s->prev, prev);
    prev = s;
  }
  EXPECT_EQ(list.tail, prev);
  EXPECT_EQ(list.count, n);
}

// Builds a member that belongs to no group, with its other fields zero. It is enough to pass as
// the owner of an enemy bullet or as the target of HitEnemy.
EnemyMember Owner(float x, float y, int shape = 2) {
  EnemyMember m{};
  m.x = x;
  m.y = y;
  m.hitShape = shape;
  return m;
}

class Shots : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    nlVu0LoadTrigConsts();
    nlMatIdentity();
    g_tavCamera = nlMatIdentityValue();
    g_tavCamera.m[1][1] = 0.5f;
    g_tavViewport.offsetX = g_tavViewport.offsetY = 0.0f;
    // Many expected numbers rest on this eye: the smart bomb starts at its x of 320, the laser's
    // right limit of 680 is 360 past it, and level-firing enemies choose their side by it.
    CameraRecords[0].eye[0] = CameraRecords[0].target[0] = 320.0f;
    CameraRecords[0].eye[1] = CameraRecords[0].target[1] = 224.0f;
    FrequencySetting = 1;
    FrameRate = 60;
    // Must come after FrequencySetting, because the speed table is scaled from that word. A test
    // that changes the word has to call this again.
    SetShotSpeeds();
    StageIndex = 0;
    BossArenaLock = 0;
    RushFinalPhase = 0;
    // The toggle flips with each beam and the first beam after 0 is the one that can hit, so the
    // laser tests need this known start.
    LaserBeamToggle = 0;
    Score = 0;
    Ship = ShipRecord{};
    Ship.hitShape = 1;
    Ship.x = 200.0f;
    Ship.y = 100.0f;
    g_sounds.clear();
    ShotLinks.playSe = Listen;
  }
  // The lists are globals that outlive the fixture object, so what a test spawned has to be freed
  // here or the next test would begin with it. The sound link goes back to the real function as
  // well.
  void TearDown() override {
    ShotLinks.playSe = ShotPlaySe;
    FreePlayerShots();
    FreeEnemyShots();
    FreeAllEnemyGroups();
    FreeAllEffects();
    FreeAllCoins();
  }
};

// ---- spawning by kind family ------------------------------------------------------------------

TEST_F(Shots, TwinShotMakesTwoShotsAtForwardEight) {
  for (int facing : {0, 1}) {
    FreePlayerShots();
    Ship.facing = facing;
    // Mirrors the expected x offset and x velocity for a ship facing -x; the heights stay the same
    // in both facings.
    const float f = facing == 0 ? 1.0f : -1.0f;
    ASSERT_NE(SpawnShot(&Ship, 0), nullptr);
    std::vector<ShotNode*> s = Nodes(PlayerShots);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(PlayerShots.count, 2);
    // The ship's y of 100 minus and plus 7.5.
    const float ys[2] = {92.5f, 107.5f};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(s[i]->kind, 0);
      EXPECT_EQ(s[i]->x, 200.0f + 8.0f * f);
      EXPECT_EQ(s[i]->y, ys[i]);
      EXPECT_EQ(s[i]->velocityX, 25.0f * f);
      EXPECT_EQ(s[i]->velocityY, 0.0f);
      EXPECT_EQ(s[i]->hitShape, 93);
      EXPECT_EQ(s[i]->facing, facing);
    }
  }
  // Two calls made four shots but two sounds: a pair plays its sound once.
  EXPECT_EQ(g_sounds, (std::vector<int>{20, 20}));
}

TEST_F(Shots, SevenWayFanAroundForward) {
  // Degrees from forward of the seven shots, in list order, facing +x (upward first).
  const float fan[7] = {45, 22.5f, 11.25f, 0, -11.25f, -22.5f, -45};
  for (int facing : {0, 1}) {
    FreePlayerShots();
    Ship.facing = facing;
    const float f = facing == 0 ? 1.0f : -1.0f;
    SpawnShot(&Ship, 3);
    std::vector<ShotNode*> s = Nodes(PlayerShots);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(PlayerShots.count, 7);
    for (int i = 0; i < 7; ++i) {
      const float rad = fan[i] * 3.14159265f / 180.0f;
      EXPECT_EQ(s[i]->kind, 3);
      EXPECT_EQ(s[i]->x, 200.0f + 20.0f * f);
      EXPECT_EQ(s[i]->hitShape, 93);
      // Facing mirrors x and leaves y alone. For i = 1 the angle is 22.5 degrees, so the velocity
      // is about (23.1, 9.6) facing +x and (-23.1, 9.6) facing -x.
      EXPECT_NEAR(s[i]->velocityX, 25.0f * std::cos(rad) * f, 0.05f) << i;
      EXPECT_NEAR(s[i]->velocityY, 25.0f * std::sin(rad), 0.05f) << i;
    }
  }
}

// The ship faces -x here, yet the first seven shots still start at 200 + 20 and fly right, and the
// last seven start at 200 - 20 and fly left. The nodes carry kind 3, so code that looks for kind 5
// in the list finds none.
TEST_F(Shots, FourteenWayFiresBothWaysAsKindThree) {
  Ship.facing = 1;
  SpawnShot(&Ship, 5);
  std::vector<ShotNode*> s = Nodes(PlayerShots);
  ASSERT_EQ(s.size(), 14u);
  EXPECT_EQ(PlayerShots.count, 14);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(s[i]->kind, 3);
    EXPECT_EQ(s[i]->x, i < 7 ? 220.0f : 180.0f);
    EXPECT_EQ(s[i]->velocityX > 0.0f, i < 7) << i;
  }
}

TEST_F(Shots, BeamsBombsAndRains) {
  // A moving ship tells apart the shots that inherit its speed from those that do not: the wide
  // beam keeps its own 30, while the bomb gets 3 + 2.
  Ship.velocityX = 3.0f;
  ShotNode* wide = SpawnShot(&Ship, 2);
  EXPECT_EQ(wide->velocityX, 30.0f);
  EXPECT_EQ(wide->hitShape, 96);
  ShotNode* wild = SpawnShot(&Ship, 4);
  EXPECT_EQ(wild->hitShape, 122);
  ShotNode* bomb = SpawnShot(&Ship, 6);
  EXPECT_EQ(bomb->x, 220.0f);
  EXPECT_EQ(bomb->velocityX, 5.0f);  // the ship's 3 + 2
  EXPECT_EQ(bomb->velocityY, 0.25f);
  EXPECT_EQ(bomb->hitShape, 94);
  ShotNode* heavy = SpawnShot(&Ship, 10);
  EXPECT_EQ(heavy->x, 170.0f);
  EXPECT_EQ(heavy->y, 500.0f);
  // The fall is set by time: at this velocity, 0.55 of a second at 60 frames a second covers 448
  // units, which is about -13.6 a frame.
  EXPECT_NEAR(heavy->velocityY * 0.55f * 60.0f, -448.0f, 0.01f);
  ShotNode* smart = SpawnShot(&Ship, 12);
  // Kind 12 is stored as kind 9. It has no hit shape because it strikes from its own update, not
  // through the hit test.
  EXPECT_EQ(smart->kind, 9);
  EXPECT_EQ(smart->hitShape, 0);
  EXPECT_EQ(smart->phase, -1);
  EXPECT_EQ(smart->x, 320.0f);
  EXPECT_EQ(Kinds(PlayerShots), (std::vector<int>{2, 4, 6, 10, 9}));
  ExpectConsistent(PlayerShots);
}

TEST_F(Shots, HeavyBombRainSpreadsOverTheScreen) {
  SpawnShot(&Ship, 11);
  std::vector<ShotNode*> s = Nodes(PlayerShots);
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(PlayerShots.count, 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(s[i]->kind, 11);
    // Twelve steps of 53.333 make the screen's 640, so the first bomb is at x 0 and the last near
    // 586.7.
    EXPECT_NEAR(s[i]->x, float(i) * 53.333f, 0.001f);
    EXPECT_EQ(s[i]->hitShape, 99);
  }
}

TEST_F(Shots, BadKindsAndOwnersCreateNothing) {
  EXPECT_EQ(SpawnShot(&Ship, -1), nullptr);
  EXPECT_EQ(SpawnShot(&Ship, 32), nullptr);
  EXPECT_EQ(SpawnShot(nullptr, 15), nullptr);
  EXPECT_EQ(PlayerShots.count + EnemyShots.count, 0);
  EXPECT_EQ(EnemyShots.head, nullptr);
  // A null owner of a player kind is the ship.
  EXPECT_NE(SpawnShot(nullptr, 2), nullptr);
  EXPECT_EQ(PlayerShots.head->x, Ship.x);
}

// ---- lists ------------------------------------------------------------------------------------

TEST_F(Shots, ListsKeepOrderAndSurviveFreeingWhileWalking) {
  EnemyMember owner = Owner(300, 100);
  // The kind picks the list: these four go to EnemyShots, and kind 2 below goes to PlayerShots.
  // New shots are appended at the tail.
  for (int kind : {13, 18, 14, 20}) SpawnShot(&owner, kind);
  SpawnShot(&Ship, 2);
  EXPECT_EQ(Kinds(EnemyShots), (std::vector<int>{13, 18, 14, 20}));
  EXPECT_EQ(Kinds(PlayerShots), (std::vector<int>{2}));
  std::vector<ShotNode*> e = Nodes(EnemyShots);
  // Takes a node from the middle, so both neighbours have to be joined to each other. The null
  // call after it must change nothing.
  FreeShot(e[1]);
  FreeShot(nullptr);
  EXPECT_EQ(Kinds(EnemyShots), (std::vector<int>{13, 14, 20}));
  ExpectConsistent(EnemyShots);
  // Every bullet that has hit is freed by its own update, head and tail included.
  for (ShotNode* s : Nodes(EnemyShots)) s->hitFlag = 1;
  // Spares kind 20, so the update frees the two nodes before it, and head and tail must both end
  // on this one node.
  EnemyShots.tail->hitFlag = 0;
  UpdateShots();
  EXPECT_EQ(Kinds(EnemyShots), (std::vector<int>{20}));
  ExpectConsistent(EnemyShots);
  ClearShotHitFlags();
  FreeEnemyShots();
  EXPECT_EQ(EnemyShots.head, nullptr);
  EXPECT_EQ(EnemyShots.count, 0);
  ExpectConsistent(PlayerShots);
}

TEST_F(Shots, ShotsLeaveAtTheScreenEdgeNotWithAMargin) {
  const struct {
    float x, y;
    bool stays;
  } cases[] = {
      {0.0f, 100.0f, true},   {640.0f, 100.0f, true},   {-0.5f, 100.0f, false},
      {641.0f, 100.0f, false}, {300.0f, 572.0f, true},  {300.0f, 574.0f, false},
      {300.0f, -204.0f, true}, {300.0f, -206.0f, false},
  };
  for (const auto& c : cases) {
    ShotNode* s = SpawnShot(&Ship, 2);
    s->x = c.x;
    s->y = c.y;
    // With no x speed the update cannot carry the shot over the edge, so IsShotOnScreen and
    // UpdateShots judge the same x.
    s->velocityX = 0.0f;
    EXPECT_EQ(IsShotOnScreen(s), c.stays ? 1 : 0) << c.x << " " << c.y;
    UpdateShots();
    EXPECT_EQ(PlayerShots.count, c.stays ? 1 : 0) << c.x << " " << c.y;
    FreePlayerShots();
  }
  EXPECT_EQ(IsShotOnScreen(nullptr), 0);
}

TEST_F(Shots, RingShiftsMoveBothLists) {
  EnemyMember owner = Owner(300, 100);
  SpawnShot(&owner, 13);
  SpawnShot(&Ship, 0);
  ShiftShotsLeft();
  for (ShotNode* s : Nodes(PlayerShots)) EXPECT_EQ(s->x, 208.0f - 4096.0f);
  EXPECT_EQ(EnemyShots.head->x, 300.0f - 4096.0f);
  ShiftShotsRight();
  // One shift left and two right add up to one ring length of 4096 to the right.
  ShiftShotsRight();
  EXPECT_EQ(EnemyShots.head->x, 300.0f + 4096.0f);
}

// ---- speeds -----------------------------------------------------------------------------------

TEST_F(Shots, SpeedTableAtSixtyAndFiftyHertz) {
  const float at60[kShotSpeeds] = {25, 25, 25, 30, 30, 2, 2, 22, 2, 3, 4, 5,
                                   6, 4, -3.5f, -20.5f, 1, 1.5f, 2, 2.5f, 2, 4, 2};
  // The order matters: 50 Hz comes last and stays in force for the spawns after the loop.
  for (int setting : {1, 0}) {
    FrequencySetting = setting;
    SetShotSpeeds();
    for (int i = 0; i < kShotSpeeds; ++i) {
      // ShotSpeed counts from 1, so entry i of the array is speed i + 1, and 0 and 24 lie just
      // outside the 23 speeds. The factor 1.2 is 60 / 50, which keeps the distance per second
      // equal at both rates.
      EXPECT_FLOAT_EQ(ShotSpeed(i + 1), at60[i] * (setting == 1 ? 1.0f : 1.2f)) << i + 1;
    }
  }
  EXPECT_EQ(ShotSpeed(0), 0.0f);
  EXPECT_EQ(ShotSpeed(24), 0.0f);
  // The shots take the scaled constants.
  EXPECT_FLOAT_EQ(SpawnShot(&Ship, 0)->velocityX, 30.0f);
  EnemyMember owner = Owner(Ship.x + 100.0f, Ship.y);
  // Outside this stage an aimed bullet gets a further factor of 1.5. Here it is just 4 x 1.2 =
  // 4.8, negative because the ship is to the owner's left.
  StageIndex = kBossRushStage;
  EXPECT_FLOAT_EQ(SpawnShot(&owner, 15)->velocityX, -4.8f);
}

// ---- fire gates -------------------------------------------------------------------------------

TEST_F(Shots, HeldMainGunFiresAPairEveryThreeFrames) {
  std::vector<int> fired;
  for (int frame = 0; frame < 12; ++frame) {
    // The count is taken right around PlayerFire, so a shot freed by UpdateShots cannot hide a new
    // pair. The first three requests fire nothing, which puts the first pair at frame 3.
    const int before = PlayerShots.count;
    PlayerFire(0);
    if (PlayerShots.count > before) fired.push_back(frame);
    UpdateShots();
  }
  EXPECT_EQ(fired, (std::vector<int>{3, 6, 9}));
}

TEST_F(Shots, TwoBombsAtATime) {
  BombCooldown = 31;
  // High enough that the bombs are still falling through all four frames; a bomb that reached the
  // ground would free its place under the limit of two.
  Ship.y = 300.0f;
  std::vector<int> counts;
  for (int frame = 0; frame < 4; ++frame) {
    PlayerFire(7);
    counts.push_back(PlayerShots.count);
    UpdateShots();
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 2}));
  // 1.BOMB is refused while any bomb of kind 6 or 7 flies.
  BombCooldown = 31;
  PlayerFire(6);
  EXPECT_EQ(PlayerShots.count, 2);
  EXPECT_EQ(BombCooldown, 0);  // the refused request still closed the gate
  FreePlayerShots();
  PlayerFire(6);
  // No bomb is flying now, so it is the closed gate alone that refuses this request.
  EXPECT_EQ(PlayerShots.count, 0);
  BombCooldown = 30;
  PlayerFire(6);
  EXPECT_EQ(Kinds(PlayerShots), (std::vector<int>{6}));
  EXPECT_EQ(BombCooldown, 0);
}

TEST_F(Shots, SpecialBombsTakeFromTheStockAndWaitForTheCooldown) {
  Ship.weaponStock[10] = 3;
  Ship.weaponStock[12] = 3;
  BombCooldown = 29;
  PlayerFire(10);
  EXPECT_EQ(PlayerShots.count, 0);
  // The gate opens at exactly 30: the same request was refused at 29, and that refusal left
  // nothing in the list.
  BombCooldown = 30;
  PlayerFire(10);
  EXPECT_EQ(Ship.weaponStock[10], 2);
  EXPECT_EQ(BombCooldown, 0);
  // The shot of kind 10 closed the gate, so it has to be opened again before the next request.
  BombCooldown = 30;
  PlayerFire(12);
  // Unlike kind 10, this request leaves the stock count as it was.
  EXPECT_EQ(Ship.weaponStock[12], 3);
  EXPECT_EQ(Kinds(PlayerShots), (std::vector<int>{10, 9}));
}

// ---- the laser --------------------------------------------------------------------------------

TEST_F(Shots, LaserBeamReachesTheScreenEdgeAndLivesOneFrame) {
  // The beam belongs to the selected weapon: UpdateShots frees its segments once weapon1 is no
  // longer 1.
  Ship.weapon1 = 1;
  Ship.weaponTime = 7;
  // Facing +x at x 200 with the eye at 320: (680 - 200) / 64 = 7.5, seven segments.
  PlayerFire(1);
  std::vector<ShotNode*> s = Nodes(PlayerShots);
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(PlayerShots.count, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(s[i]->x, 250.0f + 64.0f * float(i));
    // The phase pattern starts from the weapon time, so at time 7 the segments run 1, 2, 0, 1 and
    // so on.
    EXPECT_EQ(s[i]->phase, (7 + i) % 3);
    // In a laser segment velocityX holds its place in the beam, 0 to 6, and not a speed.
    EXPECT_EQ(s[i]->velocityX, float(i));
    EXPECT_EQ(s[i]->hitShape, 97);
    EXPECT_EQ(s[i]->age, 7);
  }
  EXPECT_EQ(LaserBeamToggle, 1);
  EXPECT_EQ(LaserSoundOn, 1);
  // One sound for the whole beam, not one per segment.
  EXPECT_EQ(g_sounds, (std::vector<int>{19}));
  FireHeld = 1;
  UpdateShots();
  EXPECT_EQ(PlayerShots.count, 7);
  RemoveLaserShots();
  EXPECT_EQ(PlayerShots.count, 0);
  // Every other beam cannot hit.
  PlayerFire(1);
  EXPECT_EQ(PlayerShots.head->hitShape, 0);
  RemoveLaserShots();
  // Facing -x from near the left edge leaves no room: nothing is left in the list.
  Ship.facing = 1;
  Ship.x = -30.0f;
  // Less than one 64-unit segment fits, so the call returns null and the count must be back at 0.
  EXPECT_EQ(SpawnShot(&Ship, 1), nullptr);
  EXPECT_EQ(PlayerShots.head, nullptr);
  EXPECT_EQ(PlayerShots.count, 0);
}

TEST_F(Shots, LaserHeightGrowsWithTheWeaponTime) {
  Ship.weapon1 = 1;
  // From time 1 to 300 the half height is 24 - 32 / time: 24 - 16 = 8 at time 2 and 24 - 2 = 22 at
  // time 16. Time 0 gives the same -8 as time 1, and from 301 the height is the full 24.
  const struct {
    int time;
    float halfHeight;
  } cases[] = {{0, -8.0f}, {1, -8.0f}, {2, 8.0f}, {16, 22.0f}, {300, 24.0f - 32.0f / 300.0f},
               {301, 24.0f}};
  for (const auto& c : cases) {
    Ship.weaponTime = c.time;
    SpawnShot(&Ship, 1);
    // SpawnShot writes the height into the shared table entry for shape 97, so one box serves all
    // segments. It is written for the beams that cannot hit too, as the toggle flips between these
    // cases.
    const HitBox& box = HitShapeTable[97].boxes[0];
    EXPECT_EQ(box.form, 1);
    EXPECT_EQ(box.halfWidth, 32.0f);
    EXPECT_FLOAT_EQ(box.halfHeight, c.halfHeight) << c.time;
    RemoveLaserShots();
  }
}

TEST_F(Shots, LaserHitFreesTheRestOfTheBeamAndFlashesOnce) {
  Ship.weapon1 = 1;
  FireHeld = 1;
  SpawnShot(&Ship, 1);
  SpawnShot(&Ship, 2);  // a shot after the beam is not updated this frame
  std::vector<ShotNode*> s = Nodes(PlayerShots);
  // Marks the fourth segment as the hit code would. It and the three beyond it go, and the three
  // nearer the ship stay.
  s[3]->hitFlag = 1;
  const float wideX = s.back()->x;
  UpdateShots();
  EXPECT_EQ(Kinds(PlayerShots), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(PlayerShots.tail->x, wideX);
  ASSERT_NE(EffectHead, nullptr);
  EXPECT_EQ(EffectHead->kind, 6);
  EXPECT_EQ(EffectHead->x, 250.0f + 3 * 64.0f);
  EXPECT_EQ(EffectCount, 1);
  // Changing weapon frees the beam and ends the loop sound.
  Ship.weapon1 = 0;
  UpdateShots();
  EXPECT_EQ(Kinds(PlayerShots), (std::vector<int>{2}));
  EXPECT_EQ(LaserSoundOn, 0);
  EXPECT_EQ(g_sounds, (std::vector<int>{19, 22, 30}));
}

// ---- bombs ------------------------------------------------------------------------------------

TEST_F(Shots, BombFallsThenBlastsAtTheGround) {
  Ship.y = 30.0f;
  ShotNode* b = SpawnShot(&Ship, 6);
  int frames = 0;
  // The limit of 100 frames turns a bomb that never lands into a failed check instead of an
  // endless loop.
  while (PlayerShots.count > 0 && frames < 100) {
    UpdateShots();
    ++frames;
  }
  EXPECT_LT(frames, 100);
  ASSERT_NE(EffectHead, nullptr);
  EXPECT_EQ(EffectHead->kind, 7);
  EXPECT_LE(EffectHead->y, 5.0f);
  (void)b;
}

TEST_F(Shots, FireBombSplitsOnTheGroundIntoTwoRunningFires) {
  Ship.y = 40.0f;
  SpawnShot(&Ship, 8);
  // While it falls the fire bomb has no hit shape; it gets shape 119 once it burns on the ground.
  EXPECT_EQ(PlayerShots.head->hitShape, 0);
  for (int frame = 0; frame < 100 && PlayerShots.count == 1; ++frame) UpdateShots();
  std::vector<ShotNode*> s = Nodes(PlayerShots);
  ASSERT_EQ(s.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s[i]->kind, 8);
    EXPECT_EQ(s[i]->phase, 1);
    EXPECT_EQ(s[i]->y, 15.0f);
    EXPECT_EQ(s[i]->hitShape, 119);
    EXPECT_EQ(s[i]->facing, i);
    EXPECT_EQ(s[i]->velocityX, i == 0 ? 22.0f : -22.0f);
  }
  // Both fires start from the same x, so this one value serves for the pair: one update later they
  // are 22 to either side of it.
  const float x = s[0]->x;
  s[0]->hitFlag = 1;  // the fires do not stop at a hit
  UpdateShots();
  EXPECT_EQ(s[0]->x, x + 22.0f);
  EXPECT_EQ(s[1]->x, x - 22.0f);
}

// ---- the smart bomb ---------------------------------------------------------------------------

int MakeGroup(int kind, std::vector<EnemyMember*> members, int dropRule, int coinKind) {
  auto* g = static_cast<EnemyGroup*>(MyMalloc(sizeof(EnemyGroup)));
  *g = EnemyGroup{};
  g->kind = kind;
  g->dropRule = dropRule;
  g->coinKind = coinKind;
  // The old tail has to be read before EnemyGroupTail is overwritten; an empty list makes the
  // group the head as well.
  g->prev = EnemyGroupTail;
  if (EnemyGroupTail != nullptr) EnemyGroupTail->next = g;
  else EnemyGroupHead = g;
  EnemyGroupTail = g;
  ++EnemyGroupCount;
  for (EnemyMember* src : members) {
    EnemyMember* m = AddEnemyMember(g);
    // Copying the pattern overwrites the whole member, links included. The links that
    // AddEnemyMember set are kept aside and put back, or the group's member list would break.
    EnemyMember* links[2] = {m->next, m->prev};
    *m = *src;
    m->next = links[0];
    m->prev = links[1];
  }
  return EnemyGroupCount;
}

TEST_F(Shots, SmartBombStrikesWhatIsOnTheScreen) {
  EnemyMember a = Owner(300, 100), b = Owner(340, 120), far = Owner(2000, 100);
  a.hitPoints = b.hitPoints = far.hitPoints = 1;
  MakeGroup(1, {&a, &b}, 1, 2);        // on the screen: scored, coins, freed
  MakeGroup(2, {&far}, 1, 2);          // off the screen: left alone
  EnemyMember base = Owner(400, 0, 40), base12 = Owner(420, 0, 40);
  base.hitPoints = 3;
  base12.hitPoints = 3;
  MakeGroup(47, {&base}, 0, 0);
  MakeGroup(57, {&base12}, 0, 0);
  EnemyMember part = Owner(500, 100, 115), core = Owner(520, 100, 60);
  part.hitPoints = 2;
  core.hitPoints = 10;
  MakeGroup(36, {&part, &core}, 0, 0);
  EnemyMember owner = Owner(300, 100);
  // The strike clears bullets of kinds below 18, so of these four just 18 and 31 remain
  // afterwards.
  for (int kind : {13, 17, 18, 31}) SpawnShot(&owner, kind);
  ShotNode* small = EnemyShots.head;
  small->y = 100;  // the bubble's start is random; only its kind matters
  // Drops whatever the bullets played when they were spawned, leaving the bomb's own sounds.
  g_sounds.clear();
  SpawnShot(&Ship, 9);
  UpdateShots();
  // The flash, a burst sound per small enemy, the base's hit and nothing for BASE012.
  EXPECT_EQ(g_sounds, (std::vector<int>{2, 15, 15, 14}));
  std::vector<int> kinds;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next) kinds.push_back(g->kind);
  EXPECT_EQ(kinds, (std::vector<int>{2, 47, 57, 36}));
  EXPECT_EQ(CoinCount, 2);
  EXPECT_EQ(Score, 2 * GetKindScore(1));
  // The strike takes 2 hit points: this base goes from 3 to 1 and the core below from 10 to 8,
  // while the part that had 2 is removed.
  EXPECT_EQ(EnemyGroupHead->next->firstMember->hitPoints, 1);
  EXPECT_EQ(EnemyGroupHead->next->next->firstMember->hitPoints, 3);
  EnemyGroup* boss = EnemyGroupTail;
  EXPECT_EQ(boss->memberCount, 1);  // the shape-115 part reached 0 and is gone
  EXPECT_EQ(boss->firstMember->hitPoints, 8);
  for (ShotNode* s : Nodes(EnemyShots)) EXPECT_GE(s->kind, 18);
  // Nothing more until its frame 5, when the bomb goes.
  Score = 0;
  // The bomb stays in the list through its strike and four more updates, and the fifth frees it.
  // The score stays 0, so it strikes once and not on each frame it lives.
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(PlayerShots.count, 1);
    UpdateShots();
  }
  EXPECT_EQ(PlayerShots.count, 0);
  EXPECT_EQ(Score, 0);
}

TEST_F(Shots, SmartBombDestroysAWeakBase) {
  EnemyMember base = Owner(400, 0, 40);
  // Exactly the bomb's damage, so the base reaches 0.
  base.hitPoints = 2;
  MakeGroup(50, {&base}, 0, 0);
  SpawnShot(&Ship, 9);
  UpdateShots();
  // A destroyed base stays in its group, unlike a small enemy. Its hit shape of 0 keeps later
  // shots from touching it.
  const EnemyMember* m = EnemyGroupHead->firstMember;
  EXPECT_EQ(m->hitPoints, 0);
  EXPECT_EQ(m->hitShape, 0);
  EXPECT_EQ(Score, GetKindScore(50));
  // The coin comes from the destruction of the base itself, as the group was made with drop rule 0
  // and coin kind 0.
  ASSERT_EQ(CoinCount, 1);
  EXPECT_EQ(CoinHead->kind, 1);
  std::vector<int> effects;
  for (EffectNode* e = EffectHead; e != nullptr; e = e->next) effects.push_back(e->kind);
  EXPECT_EQ(effects, (std::vector<int>{1, 8, 8}));
}

// ---- enemy bullets ----------------------------------------------------------------------------

TEST_F(Shots, AimedBulletSpeedByStageAndArena) {
  const struct {
    int stage, arena;
    float dx, speed;
  } cases[] = {
      {0, 0, 100, 6.0f},            // 4 x 1.5 outside the boss rush
      {kBossRushStage, 0, 100, 4.0f},
      {0, 1, 100, 7.5f},            // heading right: 4 + 1
      {0, 1, -100, 4.5f},           // heading left: 4 - 1
  };
  // The arena's 1 goes in before the factor of 1.5, which still applies at stage 0: (4 + 1) x 1.5
  // = 7.5 to the right and (4 - 1) x 1.5 = 4.5 to the left.
  for (const auto& c : cases) {
    StageIndex = c.stage;
    BossArenaLock = c.arena;
    EnemyMember owner = Owner(Ship.x - c.dx, Ship.y);
    ShotNode* s = SpawnShot(&owner, 15);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(std::hypot(s->velocityX, s->velocityY), c.speed, 0.01f) << c.stage << c.arena;
    EXPECT_EQ(s->velocityX > 0.0f, c.dx > 0.0f);
    EXPECT_EQ(s->hitShape, 101);
    const float x = s->x;
    UpdateShots();
    EXPECT_NEAR(s->x - x, s->velocityX, 0.0001f);
    EXPECT_EQ(s->facing, 1);
    FreeEnemyShots();
  }
}

TEST_F(Shots, AimedBulletAimsAtTheShip) {
  EnemyMember owner = Owner(Ship.x + 300, Ship.y + 300);
  ShotNode* s = SpawnShot(&owner, 13);
  EXPECT_LT(s->velocityX, 0.0f);
  // Equal distances in x and y give equal parts: at speed 3 each is about -2.12.
  EXPECT_NEAR(s->velocityX, s->velocityY, 0.01f);  // 45 degrees down and left
  EXPECT_NEAR(std::hypot(s->velocityX, s->velocityY), 3.0f, 0.01f);
}

TEST_F(Shots, LevelFiringOwnerShootsTowardsTheCentreLine) {
  const struct {
    float x, y;
    float vx, vy;
  } cases[] = {
      {100, 300, 6.0f, 0.0f},   // left of the eye: rightward, not up at a ship below
      {500, 300, -6.0f, 0.0f},
  };
  // Far below both owners, so an aimed bullet would have a clear downward part and could not pass
  // for a level one.
  Ship.y = 30.0f;
  for (const auto& c : cases) {
    EnemyMember owner = Owner(c.x, c.y, 18);
    ShotNode* s = SpawnShot(&owner, 15);
    EXPECT_NEAR(s->velocityX, c.vx, 0.001f);
    EXPECT_NEAR(s->velocityY, c.vy, 0.001f);
  }
  // At y 40 or below it aims at the ship.
  EnemyMember low = Owner(100, 40, 18);
  Ship.y = 0.0f;
  EXPECT_LT(SpawnShot(&low, 15)->velocityY, 0.0f);
}

TEST_F(Shots, AimedBulletExpiresAtSixHundredFrames) {
  EnemyMember owner = Owner(Ship.x, Ship.y);
  ShotNode* s = SpawnShot(&owner, 13);
  // Standing still, the bullet can neither leave the screen nor be steered off it, so its age is
  // what ends it: 600 updates keep it and the next one frees it.
  s->velocityX = s->velocityY = 0.0f;
  for (int f = 0; f < 600; ++f) UpdateShots();
  EXPECT_EQ(EnemyShots.count, 1);
  UpdateShots();
  EXPECT_EQ(EnemyShots.count, 0);
}

TEST_F(Shots, DriftBulletReachesItsTargetThenFalls) {
  EnemyMember owner = Owner(300, 100);
  ShotNode* s = SpawnShot(&owner, 19);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->y, 180.0f);
  // The target is stored as an offset from the start at (300, 180), with x in extra2 and y in
  // extra1.
  const float tx = s->extra2, ty = s->extra1;
  EXPECT_GE(ty, 300.0f);
  EXPECT_LT(ty, 500.0f);
  for (int f = 0; f < 120; ++f) UpdateShots();
  // The 0.01 keeps the tolerance above zero when the random x offset is close to 0.
  EXPECT_NEAR(s->x - 300.0f, tx, std::fabs(tx) * 0.01f + 0.01f);
  EXPECT_NEAR(s->y - 180.0f, ty, ty * 0.01f);
  const float y = s->y;
  UpdateShots();
  EXPECT_FLOAT_EQ(s->y, y - 3.5f);
  // It falls even off the screen until it is below -10.
  s->x = 5000.0f;
  s->y = -9.0f;
  // The limit is checked before the move: -9 is still above -10, so the bullet drops to -12.5 and
  // the update after this one frees it.
  UpdateShots();
  EXPECT_EQ(EnemyShots.count, 1);
  UpdateShots();
  EXPECT_EQ(EnemyShots.count, 0);
}

TEST_F(Shots, BeamGrowsToItsFullLength) {
  EnemyMember owner = Owner(600, 100);
  ShotNode* s = SpawnShot(&owner, 20);
  EXPECT_EQ(s->x, 556.0f);
  EXPECT_EQ(s->velocityX, -20.5f);
  std::vector<float> lengths;
  for (int f = 0; f < 9; ++f) {
    UpdateShots();
    lengths.push_back(s->extra2);
  }
  // The beam starts at 40 and grows by 32 a frame; 232 + 32 would be 264, so the last step is cut
  // to 256.
  EXPECT_EQ(lengths, (std::vector<float>{40, 72, 104, 136, 168, 200, 232, 256, 256}));
  // The hit code builds its box from the beam length.
  HitBody body{};
  HitViewShot(s, &body);
  EXPECT_EQ(body.length, 256.0f);
}

TEST_F(Shots, BossSpreadAndBubbleStarts) {
  EnemyMember owner = Owner(Ship.x + 200, Ship.y);
  for (int kind = 23; kind <= 26; ++kind) {
    ShotNode* s = SpawnShot(&owner, kind);
    EXPECT_EQ(s->hitShape, 109 + kind - 23);
    EXPECT_LT(s->velocityX, 0.0f);  // within 22.5 degrees of the aim: still leftward
  }
  // The start is random, so twenty tries check its range. It ignores the owner's position: y is
  // -20 less a multiple of 30, down to -290, and the bubble rises from there.
  for (int i = 0; i < 20; ++i) {
    ShotNode* b = SpawnShot(&owner, 31);
    EXPECT_GE(b->x, 20.0f);
    EXPECT_LT(b->x, 620.0f);
    EXPECT_LE(b->y, -20.0f);
    EXPECT_GE(b->y, -290.0f);
    EXPECT_EQ(std::fmod(-20.0f - b->y, 30.0f), 0.0f);
    EXPECT_EQ(b->velocityY, 2.0f);
  }
}

// ---- hits -------------------------------------------------------------------------------------

TEST_F(Shots, PlayerShotsHitAMemberThroughHitEnemy) {
  SpawnShot(&Ship, 0);  // at x 208, y 92.5 and 107.5
  Ship.hitShape = 0;    // only the shots touch
  EnemyMember target = Owner(220, 107, 2);
  const int code = HitEnemy(&target);
  EXPECT_EQ(code, 2);
  std::vector<ShotNode*> s = Nodes(PlayerShots);
  // The target's y of 107 is half a unit from the upper shot and 14.5 from the lower one, so one
  // of the pair touches.
  EXPECT_EQ(s[0]->hitFlag + s[1]->hitFlag, 1);
  ShotNode* hit = s[0]->hitFlag ? s[0] : s[1];
  EXPECT_EQ(hit->hitShape, 0);  // a twin shot hits once
  UpdateShots();
  EXPECT_EQ(PlayerShots.count, 1);
}

TEST_F(Shots, LaserSegmentsHitEveryOtherFrame) {
  Ship.weapon1 = 1;
  EnemyMember target = Owner(400, 100, 2);
  SpawnShot(&Ship, 1);
  // The beam covers x 218 to 666, from 250 - 32 to 634 + 32, so the target at 400 lies well
  // inside. The second beam covers the same place but has no hit shape.
  EXPECT_EQ(HitEnemy(&target), 3);
  RemoveLaserShots();
  SpawnShot(&Ship, 1);
  EXPECT_EQ(HitEnemy(&target), 0);
}

TEST_F(Shots, EnemyBulletsHitTheShip) {
  EnemyMember owner = Owner(Ship.x + 2, Ship.y + 1);
  ShotNode* s = SpawnShot(&owner, 13);
  EXPECT_EQ(TestShipHits(), 2);
  EXPECT_EQ(s->hitFlag, 1);
  FreeEnemyShots();
  EnemyMember far = Owner(Ship.x + 300, Ship.y);
  SpawnShot(&far, 13);
  EXPECT_EQ(TestShipHits(), 0);
  // The beam hits through its run-time box, the length it has grown to.
  FreeEnemyShots();
  // The beam starts 44 to the left of its owner, which leaves it 100 to the right of the ship. At
  // its first length it falls short, and at 256 it reaches past the ship.
  EnemyMember boss = Owner(Ship.x + 44 + 100, Ship.y);
  ShotNode* beam = SpawnShot(&boss, 20);
  EXPECT_EQ(TestShipHits(), 0);
  beam->extra2 = 256.0f;
  EXPECT_EQ(TestShipHits(), 2);
  // The box made for the beam must not stay linked after the hit test returns.
  EXPECT_EQ(LaserHitBox, nullptr);
}

}  // namespace
