// Coins and pop-ups without a machine: where a coin starts and how it moves, bounces, fades and
// expires, the drop rules with the item roll, the boss showers, the item marks, the ring shifts,
// the pick-up test of TestShipHits, and the pop-ups' climb, blink and sparkle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

namespace {

// SceneState values. Item coins are rolled for in the first and not in the second.
constexpr int kChallenge = 6;
constexpr int kNormal = 3;

// Facing 0 looks along +x and 1 along -x. All other fields stay zero.
EnemyMember Member(float x, float y, int facing = 0, float vx = 0.0f) {
  EnemyMember m{};
  m.x = x;
  m.y = y;
  m.facing = facing;
  m.velocityX = vx;
  return m;
}

// Walks from the head. New coins join at the tail, so the result is in spawn order and the tests
// can compare whole sequences.
std::vector<CoinNode*> CoinList() {
  std::vector<CoinNode*> out;
  for (CoinNode* c = CoinHead; c != nullptr; c = c->next) out.push_back(c);
  return out;
}

std::vector<int> CoinKinds() {
  std::vector<int> out;
  for (CoinNode* c : CoinList()) out.push_back(c->kind);
  return out;
}

// Sets the standard generator so that its next value mod 100 is below 50 (low) or not.
void NextRoll(bool low) {
  // Tries successive states from the current one. Rand itself advances the state, so the one that
  // fits is set again before returning; the code under test then draws the very value examined
  // here.
  for (uint64_t s = ee::RandState();; ++s) {
    ee::SetRandState(s);
    const bool isLow = ee::Rand() % 100 < 50;
    if (isLow == low) {
      ee::SetRandState(s);
      return;
    }
  }
}

// The coins, marks, money and random state are globals, so each test starts from the same words
// and seed, in a normal scene outside the boss fight.
class Coins : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetModules();
    ResetCoinWords();
    ResetItemMasks(0, 0);
    SceneState = kNormal;
    GameState = 4;
    ItemBonus = 0;
    BaseCoinKind = 5;
    Money = MoneyEarned = 0;
    ee::SetRandState(1);
  }
  // Coins and pop-ups hang on global lists and would be seen by the next test if they stayed.
  void TearDown() override {
    FreeAllCoins();
    FreeAllPopups();
  }
};

// ---- spawning -------------------------------------------------------------------------------

TEST_F(Coins, CoinStartsAtTheMemberWithItsFacingsSpeed) {
  const struct {
    float y;
    int facing;
    float vx;
    float wantY, wantVx;
  } cases[] = {
      {50, 0, 0.5f, 50, 1.5f},     // slow members throw the coin at 1.5
      {50, 0, 3.0f, 50, 3.0f},     // fast ones at their own speed
      {50, 0, -3.0f, 50, 1.5f},    // facing +x, the member's backward speed is not taken
      {50, 1, -0.5f, 50, -1.5f},
      {50, 1, -2.0f, 50, -2.0f},
      {0, 0, 0.0f, 10, 1.5f},      // on the ground or below: starts at 10
      {-7, 1, 0.0f, 10, -1.5f},
  };
  for (const auto& c : cases) {
    EnemyMember m = Member(300, c.y, c.facing, c.vx);
    m.z = 40;  // coins always lie on the play plane
    CoinNode* coin = SpawnCoin(4, &m, -1);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->x, 300.0f);
    EXPECT_EQ(coin->y, c.wantY) << c.y;
    EXPECT_EQ(coin->z, 0.0f);
    EXPECT_EQ(coin->velocityX, c.wantVx) << c.facing << " " << c.vx;
    EXPECT_EQ(coin->velocityY, 2.0f);
    EXPECT_EQ(coin->facing, c.facing);
    EXPECT_EQ(coin->life, 360);
    EXPECT_EQ(coin->alpha, 1.0f);
    EXPECT_EQ(coin->hitShape, 127);
    EXPECT_EQ(coin->itemKind, -1);
  }
  // One coin from each of the seven cases; none is freed in between. The refused spawns below must
  // leave this count alone.
  EXPECT_EQ(CoinCount, 7);
  // Kinds outside 0-9 and a missing member make no coin.
  EnemyMember m = Member(0, 50);
  EXPECT_EQ(SpawnCoin(10, &m, -1), nullptr);
  EXPECT_EQ(SpawnCoin(-1, &m, -1), nullptr);
  EXPECT_EQ(SpawnCoin(0, nullptr, -1), nullptr);
  EXPECT_EQ(CoinCount, 7);
}

TEST_F(Coins, DuringTheBossFightCoinsBurstOut) {
  GameState = 6;
  // SpawnCoin goes by the BossCoinBurst word, which this call derives from GameState, so it has to
  // run after each change of state.
  UpdateBossCoinBurst();
  ASSERT_EQ(BossCoinBurst, 1);
  for (int facing : {0, 1}) {
    for (float y : {5.0f, 16.0f, 120.0f}) {
      EnemyMember m = Member(10, y, facing, 4.0f);
      const uint64_t state = ee::RandState();
      // Peeks at the draw SpawnCoin will make, then puts the state back. The operators work left
      // to right: a draw of 47 gives 47 % 30 = 17, 17 / 10 = 1, and so a speed of 2. The member's
      // own speed of 4 plays no part.
      const float speed = float(1 + ee::Rand() % 30 / 10);
      ee::SetRandState(state);
      CoinNode* c = SpawnCoin(2, &m, 37);
      EXPECT_EQ(c->y, y < 16 ? 16.0f : y);
      EXPECT_EQ(c->velocityX, facing == 0 ? speed : -speed);
      EXPECT_TRUE(speed == 1 || speed == 2 || speed == 3);
      EXPECT_EQ(c->velocityY, 10.0f);
    }
  }
  GameState = 7;
  UpdateBossCoinBurst();
  EXPECT_EQ(BossCoinBurst, 0);
  ResetCoinWords();
  EXPECT_EQ(BossCoinBurst, 0);
  EXPECT_EQ(ShowerStep, 0);
}

// ---- motion ---------------------------------------------------------------------------------

TEST_F(Coins, CoinFallsBouncesDriftsFadesAndExpires) {
  EnemyMember m = Member(1000, 100, 0, 0.0f);
  CoinNode* c = SpawnCoin(0, &m, -1);
  bool bounced = false;
  // Runs 359 of the coin's 360 frames, so that the coin is still there to be read after the loop;
  // the last update follows separately.
  for (int frame = 1; frame <= 359; ++frame) {
    // The velocity after this frame's gravity, before any bounce. If it would carry the coin below
    // 15, the update must turn it and keep 85 percent.
    const float vyBefore = c->velocityY - 0.25f, yBefore = c->y;
    UpdateCoins();
    ASSERT_EQ(CoinCount, 1) << frame;
    if (yBefore + vyBefore < 15.0f) {
      EXPECT_FLOAT_EQ(c->velocityY, vyBefore * -0.85f) << frame;
      bounced = true;
    }
    EXPECT_GE(c->y, 15.0f) << "a coin from above never sinks below the bounce line, frame " << frame;
    EXPECT_GE(c->velocityX, 0.0f);
    if (frame == 17) {
      // 0xff00 equals 17 steps of 0xf00. An 18th would give 0x10e00, which cut to 16 bits is
      // 0x0e00, but the spin is expected to start again at exactly 0.
      EXPECT_EQ(c->spin, 0xff00);
    }
    if (frame == 18) {
      EXPECT_EQ(c->spin, 0);
    }
    if (frame == 299) {
      EXPECT_EQ(c->alpha, 1.0f);
    }
    if (frame == 300) {
      // The fade begins on frame 300 with 0.016 a frame. By frame 359 that is 60 steps, 0.96 in
      // all, leaving about 0.04, which is why the alpha is checked between 0 and 0.1 below.
      EXPECT_FLOAT_EQ(c->alpha, 1.0f - 0.016f);
    }
  }
  EXPECT_TRUE(bounced);
  // The drag stopped the coin after 150 frames of 0.01.
  EXPECT_EQ(c->velocityX, 0.0f);
  // The speeds 1.50, 1.49 and so on down to 0.01 add up to 0.01 x 150 x 151 / 2 = 113.25. The
  // first frame still moves at the full 1.5, so the drag acts after the move.
  EXPECT_NEAR(c->x, 1000.0f + 1.5f * 151 / 2, 0.5f);
  EXPECT_GT(c->alpha, 0.0f);
  EXPECT_LT(c->alpha, 0.1f);
  UpdateCoins();  // the 360th frame: gone, no pop-up and no money
  EXPECT_EQ(CoinCount, 0);
  EXPECT_EQ(CoinHead, nullptr);
  EXPECT_EQ(PopupCount, 0);
  EXPECT_EQ(Money, 0);
}

TEST_F(Coins, CoinOnTheGroundBouncesAtOnce) {
  EnemyMember m = Member(0, 0);
  CoinNode* c = SpawnCoin(1, &m, -1);
  EXPECT_EQ(c->y, 10.0f);
  UpdateCoins();
  // 2.0 - 0.25 would take it to 11.75, below 15: it turns with 85 percent.
  EXPECT_FLOAT_EQ(c->velocityY, -1.75f * 0.85f);
  // The turned velocity is applied in the same frame, so a coin that starts below the bounce line
  // first sinks, to 8.5125. Only coins from above stay over 15.
  EXPECT_FLOAT_EQ(c->y, 10.0f - 1.75f * 0.85f);
}

TEST_F(Coins, RingShiftsMoveEveryCoin) {
  EnemyMember a = Member(100, 50), b = Member(4000, 50);
  SpawnCoin(0, &a, -1);
  SpawnCoin(0, &b, -1);
  // A shift moves every coin by 4096 without wrapping any: 100 becomes -3996. One shift left and
  // two right then leave each coin 4096 above its start.
  ShiftCoinsLeft();
  EXPECT_EQ(CoinHead->x, 100.0f - 4096);
  EXPECT_EQ(CoinTail->x, 4000.0f - 4096);
  ShiftCoinsRight();
  ShiftCoinsRight();
  EXPECT_EQ(CoinHead->x, 100.0f + 4096);
  EXPECT_EQ(CoinTail->x, 4000.0f + 4096);
}

TEST_F(Coins, FreeingUnlinksFromAnyPlace) {
  EnemyMember m = Member(0, 50);
  CoinNode* c[3] = {SpawnCoin(0, &m, -1), SpawnCoin(1, &m, -1), SpawnCoin(2, &m, -1)};
  // Takes out the middle coin, then the head, then the rest, so that the neighbours' links and
  // both list ends are each put to the test. Freeing null at the end must do nothing.
  FreeCoin(c[1]);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{0, 2}));
  EXPECT_EQ(c[0]->next, c[2]);
  EXPECT_EQ(c[2]->prev, c[0]);
  FreeCoin(c[0]);
  EXPECT_EQ(CoinHead, c[2]);
  EXPECT_EQ(c[2]->prev, nullptr);
  FreeAllCoins();
  EXPECT_EQ(CoinCount, 0);
  EXPECT_EQ(CoinTail, nullptr);
  FreeCoin(nullptr);
}

// ---- the ship touches a coin ----------------------------------------------------------------

TEST_F(Coins, TestShipHitsPicksUpOnlyTheTouchedCoin) {
  // Gives the hit test a known camera, viewport and trigonometry state instead of whatever an
  // earlier test left behind.
  nlVu0LoadTrigConsts();
  nlMatIdentity();
  g_tavCamera = nlMatIdentityValue();
  g_tavCamera.m[1][1] = 0.5f;
  g_tavViewport.offsetX = g_tavViewport.offsetY = 0.0f;
  Ship = ShipRecord{};
  Ship.hitShape = 1;
  Ship.x = 500;
  Ship.y = 100;
  // One member is 400 away from the ship, the other 5 across and 2 up. Both are in the list, so
  // the test shows that the touch is judged for each coin.
  EnemyMember far = Member(900, 100), near = Member(505, 102);
  CoinNode* a = SpawnCoin(3, &far, -1);
  CoinNode* b = SpawnCoin(3, &near, -1);
  EXPECT_EQ(TestShipHits(), 3);
  EXPECT_EQ(a->picked, 0);
  EXPECT_EQ(b->picked, 1);
  FreeCoin(b);
  // With the touched coin freed the far one remains, and it must not count as a hit.
  EXPECT_EQ(TestShipHits(), 0);
}

// ---- drops ----------------------------------------------------------------------------------

struct DropCase {
  int scene;
  int rule;
  int members;
  bool lowRoll;
  bool collected;
  // The kinds expected in the list, in spawn order. 9 is the item coin; 2 is the group's own coin.
  std::vector<int> coins;
  // Whether the drop must set the run mark. It is not checked in a row with collected set, where
  // the mark is there beforehand.
  bool marked;
};

TEST_F(Coins, DropRulesAndTheItemCoinOfTheLastMember) {
  constexpr int kKind = 5;
  const DropCase cases[] = {
      {kNormal, 1, 3, true, false, {2}, false},     // no item outside CHALLENGE
      {kNormal, 2, 3, true, false, {}, false},      // rule 2 waits for the last member
      {kNormal, 2, 1, true, false, {2}, false},
      {kNormal, 0, 1, true, false, {}, false},
      {kChallenge, 1, 1, true, false, {9}, true},   // the last member's item replaces the coin
      {kChallenge, 2, 1, true, false, {9}, true},
      {kChallenge, 0, 1, true, false, {9}, true},   // whatever the rule
      {kChallenge, 1, 3, true, false, {2}, false},  // an item for a member not the last: nothing extra
      {kChallenge, 2, 3, true, false, {}, false},
      {kChallenge, 2, 1, false, false, {2}, false},  // the roll failed
      {kChallenge, 1, 1, true, true, {2}, false},   // already collected
  };
  for (const DropCase& c : cases) {
    // Coins and marks from the previous row would change the result. A row that starts collected
    // is marked after the masks are cleared, or the mark would be lost.
    FreeAllCoins();
    ResetItemMasks(0, 0);
    if (c.collected) MarkItemCollected(kKind);
    SceneState = c.scene;
    ItemBonus = 100;  // the chance is capped at 50
    EnemyGroup group{};
    group.dropRule = c.rule;
    group.coinKind = 2;
    group.memberCount = c.members;
    EnemyMember m = Member(10, 50);
    // Placed right before the drop, because any other draw in between would use up the chosen
    // roll.
    NextRoll(c.lowRoll);
    DropCoin(&group, &m, kKind);
    EXPECT_EQ(CoinKinds(), c.coins) << "scene " << c.scene << " rule " << c.rule << " members "
                                    << c.members << " low " << c.lowRoll;
    if (!c.collected) {
      EXPECT_EQ(IsItemCollected(kKind), c.marked ? 1 : 0);
    }
    if (c.marked) {
      EXPECT_EQ(CoinHead->itemKind, kKind);
    }
  }
}

TEST_F(Coins, TheItemChanceIsCappedAtFifty) {
  SceneState = kChallenge;
  ItemBonus = 1000;
  EnemyGroup group{};
  group.dropRule = 1;
  group.memberCount = 1;
  // Each pass drops exactly one coin, kind 0 or the item kind 9, so CoinHead can be read without a
  // null test.
  group.coinKind = 0;
  int items = 0;
  for (int i = 0; i < 400; ++i) {
    FreeAllCoins();
    ResetItemMasks(0, 0);
    EnemyMember m = Member(10, 50);
    DropCoin(&group, &m, 3);
    items += CoinHead->kind == 9;
  }
  // At 50 percent, 400 drops should give about 200 items with a standard deviation of 10, so these
  // bounds lie six deviations away. Without the cap, a bonus of 1000 would give 400.
  EXPECT_GT(items, 140);
  EXPECT_LT(items, 260);
}

TEST_F(Coins, ExpiredItemCoinMayDropAgain) {
  SceneState = kChallenge;
  ItemBonus = 100;
  EnemyGroup group{};
  group.dropRule = 1;
  group.memberCount = 1;
  EnemyMember m = Member(10, 50);
  NextRoll(true);
  DropCoin(&group, &m, 12);
  ASSERT_EQ(CoinKinds(), (std::vector<int>{9}));
  EXPECT_EQ(IsItemCollected(12), 1);
  // Nobody picks the coin up, so it runs out after its 360 frames. Its end must also clear the run
  // mark, or the item could not drop a second time.
  for (int i = 0; i < 360; ++i) UpdateCoins();
  EXPECT_EQ(CoinCount, 0);
  EXPECT_EQ(IsItemCollected(12), 0);
  NextRoll(true);
  DropCoin(&group, &m, 12);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{9}));
}

TEST_F(Coins, BaseDropsTheBaseCoinOrItsItem) {
  EnemyMember m = Member(10, 0);
  BaseCoinKind = 7;
  SceneState = kNormal;
  DropBaseCoin(nullptr, &m, 50);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{7}));
  // The plain base coin carries the item kind as well, even in a scene that rolls for no item.
  EXPECT_EQ(CoinHead->itemKind, 50);
  FreeAllCoins();
  SceneState = kChallenge;
  ItemBonus = 100;
  NextRoll(false);
  DropBaseCoin(nullptr, &m, 50);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{7}));
  FreeAllCoins();
  NextRoll(true);
  // With a low roll the item coin takes the place of the base coin, and the item is marked at
  // once.
  DropBaseCoin(nullptr, &m, 50);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{9}));
  EXPECT_EQ(IsItemCollected(50), 1);
}

TEST_F(Coins, BossShowersGiveOneOrTwoCoinsPerStep) {
  const struct {
    int row;
    int perStep;
  } cases[] = {{7, 2}, {1, 1}};  // BOSS008 and BOSS002
  for (const auto& c : cases) {
    FreeAllCoins();
    ResetCoinWords();
    EnemyMember m = Member(10, 80);
    std::vector<int> want;
    for (int step = 0; step < 30; ++step) {
      DropBossCoin(c.row, &m, 36 + c.row);
      // The shower lasts 25 steps. The loop makes five more calls, which must add no coin and
      // leave ShowerStep at 25. Row 7 puts down two coins of the same kind a step, so 50 in all;
      // row 1 gives 25.
      if (step < 25)
        for (int k = 0; k < c.perStep; ++k) want.push_back(BossCoinShowerTable[c.row][step]);
    }
    EXPECT_EQ(ShowerStep, 25);
    EXPECT_EQ(CoinKinds(), want) << "row " << c.row;
  }
  // A row outside the table drops nothing.
  FreeAllCoins();
  ResetCoinWords();
  EnemyMember m = Member(10, 80);
  DropBossCoin(12, &m, 1);
  DropBossCoin(-1, &m, 1);
  EXPECT_EQ(CoinCount, 0);
}

TEST_F(Coins, BossItemCoinsComeOnlyFirstAndUnmarked) {
  SceneState = kChallenge;
  ItemBonus = 100;
  EnemyMember m = Member(10, 80);
  NextRoll(true);
  // Step 0 with a low roll gives the item coin instead of the shower's first coin. Unlike
  // DropCoin, the boss drops leave the run mark unset.
  DropBossCoin(1, &m, 36);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{9}));
  EXPECT_EQ(IsItemCollected(36), 0);
  NextRoll(true);
  DropBossCoin(1, &m, 36);  // step 1: the shower's coin even with the item rolled
  EXPECT_EQ(CoinKinds(), (std::vector<int>{9, BossCoinShowerTable[1][1]}));
  FreeAllCoins();
  NextRoll(true);
  // The roll called by itself behaves the same way: an item coin and no mark.
  RollBossItemCoin(&m, 36);
  EXPECT_EQ(CoinKinds(), (std::vector<int>{9}));
  EXPECT_EQ(IsItemCollected(36), 0);
}

TEST_F(Coins, Boss008ItemRollHasNoCap) {
  EnemyMember m = Member(10, 80);
  ItemBonus = 80;  // 20 + 80: every roll succeeds
  SceneState = kNormal;
  DropBoss8ItemCoin(&m);
  EXPECT_EQ(CoinCount, 0);
  SceneState = kChallenge;
  // Were the chance capped at 50 as in DropCoin, twenty successes in a row would come up about
  // once in a million, so the loop shows that the full 100 counts.
  for (int i = 0; i < 20; ++i) {
    FreeAllCoins();
    ResetItemMasks(0, 0);
    // This drop does set the mark, so the masks have to be cleared in each pass. The extra call
    // after the loop finds it set and adds nothing.
    DropBoss8ItemCoin(&m);
    ASSERT_EQ(CoinKinds(), (std::vector<int>{9})) << i;
    EXPECT_EQ(CoinHead->itemKind, 42);
    EXPECT_EQ(IsItemCollected(42), 1);
  }
  DropBoss8ItemCoin(&m);  // collected now
  EXPECT_EQ(CoinCount, 1);
}

TEST_F(Coins, ItemBitsFollowTheGalleryNumbering) {
  // The bits do not follow the kinds in one run: 35 to 41 move up by 11, 47 to 57 move down by 12,
  // and 42 takes the last bit, 57, out of order.
  const struct {
    int kind, bit;
  } cases[] = {{1, 1},   {34, 34}, {35, 46}, {41, 52}, {42, 57}, {43, 53}, {46, 56},
               {47, 35}, {57, 45}, {0, -1},  {58, -1}, {-3, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ItemBitOf(c.kind), c.bit) << c.kind;
    if (c.bit < 0) {
      // A kind without a bit reads as collected.
      EXPECT_EQ(IsItemCollected(c.kind), 1) << c.kind;
    }
  }
  // Bits from 32 on sit in the second word, so 57 is bit 25 there.
  ResetItemMasks(1u << 20, 1u << (57 - 32));  // saved: kind 20 and BOSS008
  EXPECT_EQ(IsItemCollected(20), 1);
  EXPECT_EQ(IsItemCollected(42), 1);
  EXPECT_EQ(IsItemCollected(43), 0);
  MarkItemCollected(43);
  // An exact comparison: the saved bit 25 must not show up in the run mask, which holds only the
  // new mark.
  EXPECT_EQ(ItemRunMask[1], 1u << (53 - 32));
  EXPECT_EQ(IsItemCollected(43), 1);
  ClearItemMark(43);
  ClearItemMark(20);  // the saved mask is not touched
  EXPECT_EQ(IsItemCollected(43), 0);
  EXPECT_EQ(IsItemCollected(20), 1);
}

// ---- pop-ups --------------------------------------------------------------------------------

TEST_F(Coins, ValuePopupClimbsBlinksThenSparkles) {
  PopupNode* p = SpawnPopup(PopupSource{20, 40, 0, 3});
  EXPECT_EQ(p->life, 60);
  EXPECT_EQ(p->size, 1.0f);
  EXPECT_EQ(p->rise, -0.5f);
  std::vector<int> states;
  for (int frame = 1; frame <= 60; ++frame) {
    UpdatePopups();
    ASSERT_EQ(PopupCount, 1);
    states.push_back(p->state);
    // Each frame climbs by 0.5 without a pause, also through the change from value to sparkle.
    EXPECT_FLOAT_EQ(p->y, 40.0f + 0.5f * float(frame));
    if (frame == 28) {
      EXPECT_EQ(p->size, 1.0f);
    }
    if (frame == 29) {
      EXPECT_EQ(p->size, 0.0f) << "life 31: the value gives way to the sparkle";
    }
    if (frame == 49) {
      // 49 of the 60 frames are used, so 11 are left. The size has reached 1.0 in phase 1, and in
      // those 11 frames it grows on to a little over 2.
      EXPECT_EQ(p->life, 11);
      EXPECT_EQ(p->phase, 1);
      EXPECT_EQ(p->size, 1.0f);
    }
  }
  // A colour change every 3 frames while the value shows, then the sparkle.
  const std::vector<int> head(states.begin(), states.begin() + 12);
  // The colour flips on frames 3, 6, 9 and 12. The first run is only two long because the third
  // frame already flips.
  EXPECT_EQ(head, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0}));
  for (int i = 29; i < 60; ++i) EXPECT_EQ(states[size_t(i)], 2) << i;
  EXPECT_GT(p->size, 2.0f);
  EXPECT_LT(p->size, 2.2f);
  // The life reaches 0 on frame 60 with the pop-up still listed; the next update removes it, after
  // which p must not be read.
  UpdatePopups();
  EXPECT_EQ(PopupCount, 0);
}

TEST_F(Coins, SparkleAloneLivesThirtyFrames) {
  // A value of -1 skips the number and begins with the sparkle, at half the life of a value
  // pop-up.
  PopupNode* p = SpawnPopup(PopupSource{0, 0, 0, -1});
  EXPECT_EQ(p->life, 30);
  EXPECT_EQ(p->size, 0.0f);
  UpdatePopups();
  EXPECT_EQ(p->state, 2);
  EXPECT_FLOAT_EQ(p->size, 0.066f);
  // With the update above this makes 30, and the pop-up is still listed. The 31st frees it.
  for (int i = 0; i < 29; ++i) UpdatePopups();
  EXPECT_EQ(PopupCount, 1);
  UpdatePopups();
  EXPECT_EQ(PopupCount, 0);
}

}  // namespace
