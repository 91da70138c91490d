// The challenge hub and the lab: which rounds a press over a round's label chooses (the unlock
// mask, the first second), the item bonus of a round chosen again, the round's start, the
// shelves' ends, leaving through EXIT; the lab's offers and purchases with the bank, the chain
// of NEWROUND items opening rounds in the hub, the extra items reaching the shop's shelf, the
// sold mark read back as pixels, and the way back to the hub.
#include <gtest/gtest.h>

#include <vector>

#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/draw/fade.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/lab.h"
#include "shooter/frontend/shelf.h"
#include "shooter/frontend/tests/shop_fixture.h"
#include "shooter/tav/nldma.h"

namespace {

using shoptest::g_sounds;

// Drives the challenge hub and the lab through their real per-frame functions and checks the
// global state they leave behind. Each test puts a screen directly into a chosen state, aims a
// cursor, sets newly pressed buttons on pad 0 and runs one update, one label draw or whole frames.
// The Lab fixture builds on Hub, so both screens share one save record, bank and sound log, and a
// purchase in the lab can be checked in the hub. Panel presses go through the update functions,
// but EXIT and STORE are pressed while the labels are drawn.
constexpr float kUpperPanelY = 185.0f, kLowerPanelY = 361.0f;

// Panels run down each column before moving right: items 4 and 5 share x = 96 + 176 * 2 = 448,
// with 4 in the upper row and 5 in the lower.
float PanelY(int i) { return i % 2 == 0 ? kUpperPanelY : kLowerPanelY; }
float LabX(int i) { return 96.0f + 176.0f * float(i / 2); }

class Hub : public shoptest::Visit {
 protected:
  void SetUp() override {
    Visit::SetUp();
    // Sound numbers go into the log instead of being played, so an empty log means that a press
    // was refused.
    HubLinks.playSe = [](int number, int) { g_sounds.push_back(number); };
    PlayMode = kChallengePlay;
    InitSaveDefaults();
    InitChallengeHub();
    HubState = kHubShelf;
    // A full second has already passed on the shelf, so presses count from the first update.
    HubFrame = FrameRate;
    HubLastRound = -1;
    ItemBonus = 0;
    MusicSilent = 0;
    FadeReset();
  }
  void TearDown() override {
    // Drops the recording hook so that it cannot outlast the test.
    HubLinks = {};
    Visit::TearDown();
  }
  // A cursor that the test's screen mapping shows at screen point (sx, sy).
  static void Aim(float* cursor, float sx, float sy) {
    cursor[0] = sx + 16.0f;
    cursor[1] = 2.0f * sy;
    cursor[2] = 200.0f;
  }
  void PressOverRound(int round, uint16_t pressed = kPadCircle) {
    // The shelf's scroll is added to the panel's own x, so the aim holds at any offset. For the
    // upper row y is 185 / 2 - 15.5 = 77, which Aim stores as 154.
    Aim(HubCursor, HubOffset + RoundPlaceX[round], PanelY(round) / 2.0f - 15.5f);
    GamePads[0].pressed = pressed;
    MapScreen();
    UpdateChallengeHub();
    // Cleared so that a later frame does not see the same press again.
    GamePads[0].pressed = 0;
  }
  void PressOverItem(int item) {
    Aim(LabCursor, LabOffset + LabX(item), PanelY(item) / 2.0f - 15.5f);
    GamePads[0].pressed = kPadCross;
    MapScreen();
    UpdateLab();
    GamePads[0].pressed = 0;
  }
  // One frame of the hub as the stage loop runs it.
  void HubFrameRun() {
    nlDmaStartMFifo();
    RunChallengeHub();
    nlDmaStopMFifo(nullptr, nullptr);
  }
  // The labels drawn with the cursor at (sx, sy) and `pressed` newly pressed.
  void DrawLabelsPressing(float* cursor, void (*labels)(), float sx, float sy, uint16_t pressed) {
    Aim(cursor, sx, sy);
    GamePads[0].pressed = pressed;
    BeginFrame();
    MapScreen();
    // Drawing the labels also reads the pad, so this call can change the screen's state.
    labels();
    EndFrame();
    GamePads[0].pressed = 0;
  }
};

TEST_F(Hub, APressOverARoundChoosesItOnlyWhenTheUnlockMaskHoldsIt) {
  for (int round = 0; round < kHubRounds; ++round) {
    SCOPED_TRACE(round);
    g_sounds.clear();
    HubState = kHubShelf;
    SelectedRound = -1;
    PressOverRound(round);
    // For example, 0x87f >> 7 is 0x10, whose low bit is 0, so index 7 is closed; 0x87f >> 11 is 1,
    // so index 11 is open.
    const bool open = ((0x87fu >> round) & 1) != 0;  // rounds 1-7 and 12 on a new save
    EXPECT_EQ(RoundUnlocked(round), open);
    // A locked round still reacts to the cursor; only the choice is refused.
    EXPECT_EQ(RoundHover[round], 1);
    EXPECT_EQ(HubState, open ? kHubToRound : kHubShelf);
    EXPECT_EQ(SelectedRound, open ? round : -1);
    EXPECT_EQ(g_sounds, open ? std::vector<int>{23} : std::vector<int>{});
  }
}

TEST_F(Hub, InputIsIgnoredForTheFirstSecondOfTheShelf) {
  // One frame short of the second, the last frame on which both panels and labels must ignore a
  // press.
  HubFrame = FrameRate - 1;
  PressOverRound(0);
  EXPECT_EQ(HubState, kHubShelf);
  DrawLabelsPressing(HubCursor, DrawHubLabels, 264.0f, 130.0f, kPadCircle);  // over EXIT
  EXPECT_EQ(HubState, kHubShelf);
  HubFrame = FrameRate;
  DrawLabelsPressing(HubCursor, DrawHubLabels, 376.0f, 130.0f, kPadCircle);  // over STORE
  EXPECT_EQ(HubState, kHubToLab);
}

TEST_F(Hub, ChoosingTheSameRoundAgainRaisesTheItemBonus) {
  const struct {
    int round;
    int32_t bonus;
  } steps[] = {{2, 0}, {2, 10}, {2, 20}, {4, 0}, {4, 10}};
  for (const auto& s : steps) {
    // The previous choice left the shelf state, so it is restored before each press.
    HubState = kHubShelf;
    PressOverRound(s.round);
    EXPECT_EQ(ItemBonus, s.bonus) << "round " << s.round;
    EXPECT_EQ(HubLastRound, s.round);
  }
}

// Stage numbers do not simply follow round indexes: index 7 plays stage 8, and stage 7 belongs to
// the last round, index 11.
TEST_F(Hub, TheChosenRoundStartsWithTheBankOneLifeAndTheNormalLevel) {
  const struct {
    int round;
    int32_t stage;
  } cases[] = {{0, 0}, {6, 6}, {7, 8}, {10, 11}, {11, 7}};
  for (const auto& c : cases) {
    GameSave.bank = 12345;
    // Lives and level start at values other than the expected 1, so the checks fail if the round
    // start leaves them alone.
    Lives = 3;
    GameLevel = 2;
    SelectedRound = c.round;
    HubState = kHubStartRound;
    HubFrameRun();
    EXPECT_EQ(GameState, kStageStart);
    EXPECT_EQ(StageIndex, c.stage) << "round " << c.round;
    EXPECT_EQ(Money, 12345);
    EXPECT_EQ(MoneyEarned, 12345);
    EXPECT_EQ(Lives, 1);
    EXPECT_EQ(GameLevel, 1);
    EXPECT_EQ(HubState, kHubStartLoad);
    EXPECT_EQ(BalloonThreshold, 2000u);
  }
}

TEST_F(Hub, TheShelvesScrollToTheirEndsAndBack) {
  const struct {
    bool lab;
    float end;
  } cases[] = {{false, -432.0f}, {true, -612.0f}};
  for (const auto& c : cases) {
    float* cursor = c.lab ? LabCursor : HubCursor;
    float* offset = c.lab ? &LabOffset : &HubOffset;
    ShopPlace* places = c.lab ? LabPlace : RoundPlace;
    const int count = c.lab ? kLabItems : kHubRounds;
    // Hub's SetUp prepares only the hub's shelf.
    if (c.lab) InitLab();
    // Taken before scrolling, because steering moves the places together with the offset.
    const float first = places[0].x;
    GamePads[0].current = kPadRight;
    // Far more frames than the scroll needs, so this also checks that offset and cursor stop at
    // their limits.
    for (int i = 0; i < 600; ++i) SteerShelfCursor(cursor, offset, places, count, c.end);
    EXPECT_EQ(*offset, c.end);
    EXPECT_EQ(cursor[0], 584.0f);
    EXPECT_EQ(places[0].x, first + c.end);
    GamePads[0].current = kPadLeft;
    for (int i = 0; i < 600; ++i) SteerShelfCursor(cursor, offset, places, count, c.end);
    EXPECT_EQ(*offset, 0.0f);
    EXPECT_EQ(cursor[0], 53.0f);
    GamePads[0].current = 0;
  }
}

TEST_F(Hub, ExitFadesOutAndHandsOverToTheSaveSceneInNormalPlay) {
  DrawLabelsPressing(HubCursor, DrawHubLabels, 264.0f, 130.0f, kPadCross);
  ASSERT_EQ(HubState, kHubToLeave);
  MusicSilent = 1;
  // Stops at the hand-over; the three-second cap turns a stuck fade into a failed check instead of
  // an endless loop.
  for (int frame = 0; frame < 3 * FrameRate && HubState != kHubStartLoad; ++frame) HubFrameRun();
  EXPECT_EQ(HubState, kHubStartLoad);
  EXPECT_EQ(SceneState, 7);
  EXPECT_EQ(PlayMode, kNormalPlay);
  EXPECT_EQ(GameState, kGameStart);
  EXPECT_EQ(HubLastRound, -1);
}

// ---- The lab -------------------------------------------------------------------------------------

class Lab : public Hub {
 protected:
  void SetUp() override {
    Hub::SetUp();
    InitLab();
    LabState = kLabShopping;
  }
};

TEST_F(Lab, ANewSaveOffersTheFirstNewRoundAndEveryOtherItem) {
  // Items 0 to 3 form a chain in which each purchase offers the next, so only its head is on
  // offer; items from 4 up do not depend on it.
  for (int i = 0; i < kLabItems; ++i)
    EXPECT_EQ(LabItemOffered(i), i == 0 || i >= 4) << "item " << i;
}

TEST_F(Lab, AnItemOnOfferIsBoughtWithTheBankWhenItHoldsThePrice) {
  const struct {
    int item;
    uint32_t bank;
    bool bought;
  } cases[] = {
      {0, 10000, true}, {0, 9999, false}, {4, 20000, true}, {7, 499999, false},
      {1, 100000, false},  // not on offer yet
      {13, 9999990, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " bank " << c.bank);
    // Purchases live in the save, so each case starts from a fresh one.
    InitSaveDefaults();
    g_sounds.clear();
    GameSave.bank = c.bank;
    PressOverItem(c.item);
    EXPECT_EQ(LabItemBought(c.item), c.bought);
    EXPECT_EQ(GameSave.bank, c.bought ? c.bank - uint32_t(LabItemTable[c.item].price) : c.bank);
    EXPECT_EQ(g_sounds, c.bought ? std::vector<int>{23} : std::vector<int>{});
    // A bought item refuses the next press.
    PressOverItem(c.item);
    // The log is not cleared between the two presses, so a count of 1 means that the second made
    // no sound.
    EXPECT_EQ(g_sounds.size(), c.bought ? 1u : 0u);
  }
}

TEST_F(Lab, TheNewRoundChainOffersTheNextItemAndOpensItsRoundInTheHub) {
  GameSave.bank = 1000000;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(RoundUnlocked(7 + i));
    PressOverItem(i);
    EXPECT_TRUE(RoundUnlocked(7 + i));
    // Item 3 ends the chain; item 4 is on offer from the start and would prove nothing.
    if (i < 3) {
      EXPECT_TRUE(LabItemOffered(i + 1));
    }
  }
  // The four purchases add bits 7 to 10: 0x87f | 0x780 = 0xfff.
  EXPECT_EQ(GameSave.roundUnlockMask, 0xfffu);
  EXPECT_EQ(GameSave.LabPurchaseMask, 0xfu);
  // Back in the hub, round 8 is chosen like any other.
  HubState = kHubShelf;
  PressOverRound(7);
  EXPECT_EQ(SelectedRound, 7);
}

TEST_F(Lab, TheExtraItemsBoughtReachTheShopsShelf) {
  GameSave.bank = 20000000;
  PressOverItem(8);   // BARRIER
  PressOverItem(13);  // mSMART BOMB
  // The fixture starts in challenge play, so the mode is switched before the shop opens.
  PlayMode = kNormalPlay;
  Open();
  EXPECT_NE(FindShelfEntry(kBarrier), nullptr);
  EXPECT_NE(FindShelfEntry(kMicroSmartBomb), nullptr);
  EXPECT_EQ(FindShelfEntry(kEvilWings), nullptr);
  EXPECT_EQ(ShelfSize(), 14);
}

TEST_F(Lab, ABoughtItemShowsTheSoldMarkOverItsPanel) {
  UploadPictures();
  GameSave.bank = 20000;
  PressOverItem(4);
  DrawLabelsPressing(LabCursor, DrawLabLabels, 0.0f, 0.0f, 0);
  // Items 4 and 6 are both in the upper row, so the two samples share y = 149.5 and differ only in
  // x, 448 against 624.
  const auto mark = [](int i) { return PanelY(i) - 35.5f; };
  EXPECT_EQ(At(LabX(4), mark(4)), shoptest::kSoldRed);
  EXPECT_NE(At(LabX(6), mark(6)), shoptest::kSoldRed);
}

TEST_F(Lab, ExitFadesOutAndHandsTheHubBackInItsFadeIn) {
  DrawLabelsPressing(LabCursor, DrawLabLabels, 320.0f, 129.5f, kPadCircle);
  ASSERT_EQ(LabState, kLabFadeOut);
  MusicSilent = 1;
  // The hub's frame runs the lab only in this state, and the fixture left it on the shelf.
  HubState = kHubLab;
  for (int frame = 0; frame < 3 * FrameRate && HubState == kHubLab; ++frame) HubFrameRun();
  EXPECT_EQ(HubState, kHubFromLab);
  EXPECT_EQ(LabState, kLabSetUp);
  EXPECT_EQ(MusicRequests.queued[0], 44);
}

}  // namespace
