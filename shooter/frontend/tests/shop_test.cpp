// The shop: what a purchase takes and gives (money, stock, the row's bytes, the sound) and how
// its label is then drawn, read back as pixels; prices with and without INFLATION; the shelf for
// each play mode and lab state; the countdown, closing and the shop music's two tracks.
#include <gtest/gtest.h>

#include <vector>

#include "shooter/data/shop_tables.h"
#include "shooter/frontend/tests/shop_fixture.h"

namespace {

using shoptest::g_sounds;

using shoptest::kEngineBlue;
using shoptest::kSoldRed;

class Shop : public shoptest::Visit {};

TEST_F(Shop, APurchaseTakesTheMoneyFillsTheStockAndMarksTheLabelSold) {
  UploadPictures();
  Open();
  const int wings = EntryOf(kBigWings), jet = EntryOf(kJetEngine);
  PressOver(wings);
  EXPECT_EQ(Money, 2900);
  EXPECT_EQ(Ship.engine, 1);
  EXPECT_EQ(Ship.weaponStock[14], 1);
  EXPECT_EQ(ShopItemTable[kBigWings].sold, 1);
  EXPECT_EQ(ShopItemTable[kBigWings].owned, 1);
  EXPECT_EQ(ShopPurchaseMade, 1);
  EXPECT_EQ(g_sounds, std::vector<int>{23});
  // A sold item refuses the next press, silently.
  PressOver(wings);
  EXPECT_EQ(Money, 2900);
  EXPECT_EQ(g_sounds.size(), 1u);

  // The sold mark covers the middle of BIG WINGS's panel; JET ENGINE's panel shows the window.
  BeginFrame();
  DrawShopHud();
  EndFrame();
  const auto mark = [&](int k) { return At(ShopList[k].labelX, ShopList[k].labelY - 51.0f); };
  EXPECT_EQ(mark(wings), kSoldRed);
  EXPECT_EQ(mark(jet), kEngineBlue);
  // Below the mark the panel shows the engines' quarter.
  EXPECT_EQ(At(ShopList[wings].labelX, ShopList[wings].labelY - 21.0f), kEngineBlue);
}

TEST_F(Shop, PricesRiseWithTimesBoughtOnlyUnderInflation) {
  const struct {
    int id;
    int inflation;
    std::vector<uint32_t> prices;  // shown before each purchase
  } cases[] = {
      {kLaserBeam, 0, {1000, 1000}},
      {kLaserBeam, 1, {1000, 1800}},
      {kExtraShip, 1, {5000, 20000, 50000, 100000, 100000}},
      {kExtraShip, 0, {5000, 5000, 5000}},
      {kFireBomb, 1, {2000, 2500, 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.id << " inflation " << c.inflation);
    ResetShopItems();
    Ship = ShipRecord{};
    Ship.weapon2 = 6;
    GameSave.settings.inflation = uint8_t(c.inflation);
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < c.prices.size(); ++i) {
      // A new visit each time (the single-purchase items are sold until the stock runs out).
      ClearWeaponStock();
      Money = 1000000;
      Open();
      const int k = EntryOf(c.id);
      seen.push_back(ShopList[k].priceShown);
      PressOver(k);
      EXPECT_EQ(Money, int32_t(1000000 - seen.back()));
    }
    EXPECT_EQ(seen, c.prices);
  }
}

TEST_F(Shop, CountedBombsSellTenAVisitAtARisingPrice) {
  GameSave.settings.inflation = 1;
  Money = 1000000;
  Open();
  const int k = EntryOf(kFireBomb);
  std::vector<uint32_t> shown;
  for (int i = 0; i < 11; ++i) {
    shown.push_back(ShopList[k].priceShown);
    PressOver(k);
  }
  EXPECT_EQ(Ship.weaponStock[8], 10);
  EXPECT_EQ(Ship.weapon2, 8);
  EXPECT_EQ(ShopItemTable[kFireBomb].owned, 10);
  EXPECT_EQ(ShopItemTable[kFireBomb].sold, 1);
  EXPECT_EQ(shown.front(), 2000u);
  EXPECT_EQ(shown[9], 6500u);
  EXPECT_EQ(g_sounds.size(), 10u);  // the eleventh press is refused
}

TEST_F(Shop, TheShelfFollowsThePlayModeTheLabAndTheVisits) {
  constexpr uint32_t kAllExtras = 0x3f00;
  const struct {
    int32_t mode;
    uint32_t lab;
    int32_t visits;
    int shelf, extras, seconds;
    uint8_t extraShipSold;
  } cases[] = {
      {kNormalPlay, 0, 0, 12, 0, 30, 0},
      {kNormalPlay, kAllExtras, 3, 18, 6, 30, 0},
      {kNormalPlay, 0x100 | 0x2000, 0, 14, 2, 30, 0},
      {kArcadePlay, kAllExtras, 0, 12, 0, 30, 0},
      {kArcadePlay, kAllExtras, 1, 12, 0, 20, 0},
      {kArcadePlay, kAllExtras, 2, 12, 0, 10, 0},
      {kChallengePlay, 0, 0, 12, 0, 30, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " lab " << c.lab << " visits " << c.visits);
    PlayMode = c.mode;
    GameSave.LabPurchaseMask = c.lab;
    BalloonVisits = c.visits;
    Open();
    EXPECT_EQ(ShelfSize(), c.shelf);
    EXPECT_EQ(ExtraItemCount, c.extras);
    EXPECT_EQ(ShopTimeLeft, c.seconds * 60);
    EXPECT_EQ(ShopItemTable[kExtraShip].sold, c.extraShipSold);
  }
}

TEST_F(Shop, ABarrierWithThreeHitsLeftCannotBeBought) {
  GameSave.LabPurchaseMask = 0x100;
  const struct {
    int32_t barrier, hits;
    uint8_t sold;
  } cases[] = {{1, 3, 1}, {1, 2, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    Ship.barrier = c.barrier;
    Ship.barrierHits = c.hits;
    Open();
    EXPECT_EQ(ShopItemTable[kBarrier].sold, c.sold) << "hits " << c.hits;
  }
  Money = 100000;
  PressOver(EntryOf(kBarrier));
  EXPECT_EQ(Ship.barrier, 1);
  EXPECT_EQ(Ship.barrierHits, 3);
  EXPECT_EQ(ShopItemTable[kBarrier].sold, 1);
}

TEST_F(Shop, WithoutMoneyTheShopClosesOnItsFirstShoppingFrame) {
  Money = 0;
  Open();
  MapScreen();
  UpdateShop();
  EXPECT_EQ(ShopState, kShopClosing);
  EXPECT_EQ(ExitHighlighted, 1);
  // Money that buys nothing keeps it open.
  Money = 10;
  Open();
  MapScreen();
  UpdateShop();
  EXPECT_EQ(ShopState, kShopShopping);
}

TEST_F(Shop, TheCountdownTicksEachSecondAndClosesTheShopAtZero) {
  Open();
  MapScreen();
  ShopTimeLeft = 2 * 60 + 1;
  for (int i = 0; i < 2 * 60 + 1; ++i) UpdateShop();
  EXPECT_EQ(g_sounds, (std::vector<int>{25, 25}));  // at 120 and 60 frames left; none at 0
  EXPECT_EQ(ShopState, kShopShopping);
  UpdateShop();
  EXPECT_EQ(ShopState, kShopClosing);
}

// The shop music: the first visit of a stage plays the first shop track, later visits the
// second (the stage start clears the flag); the close waits for the music, then hands over.
TEST_F(Shop, ClosingWaitsForTheMusicAndHandsBackWithTheEquipMenu) {
  ShopMusicFlag = 0;
  Open();
  ShopState = kShopOpening;
  nlDmaStartMFifo();
  RunShop();
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(MusicRequests.queued[0], 32);
  EXPECT_EQ(ShopMusicFlag, 1);
  ShopState = kShopOpening;
  nlDmaStartMFifo();
  RunShop();
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(MusicRequests.queued[0], 48);

  PressOver(EntryOf(kWideBeam));
  ShopState = kShopClosing;
  MusicSilent = 1;
  const int32_t visits = BalloonVisits;
  for (int frame = 0; frame < 2; ++frame) {
    nlDmaStartMFifo();
    RunShop();
    nlDmaStopMFifo(nullptr, nullptr);
    EXPECT_EQ(GameState, frame == 0 ? kShop : kWavePlay) << "frame " << frame;
  }
  EXPECT_EQ(PauseState, 2);
  EXPECT_EQ(BalloonVisits, visits + 1);
  EXPECT_EQ(MusicSilent, 0);
  EXPECT_EQ(EquipMenuRows[3].entry, kWideBeam);
}

TEST_F(Shop, TheBossRushsFirstShopHandsOverToTheFlyIn) {
  StageIndex = 7;
  for (int visit = 0; visit < 2; ++visit) {
    Open();
    PressOver(EntryOf(kTwinBombs));
    ShopState = kShopClosing;
    ShopMusicStopped = 1;
    MusicSilent = 1;
    PauseState = 0;
    nlDmaStartMFifo();
    RunShop();
    nlDmaStopMFifo(nullptr, nullptr);
    EXPECT_EQ(GameState, visit == 0 ? kFlyIn : kWavePlay);
    EXPECT_EQ(PauseState, visit == 0 ? 0 : 2);
    EXPECT_EQ(ShopEquipRequest(), 1);
  }
}

}  // namespace
