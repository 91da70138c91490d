// The gallery's list and keys: entries to rows and kinds to bits, the run's finds carried into
// the save record, the list moving and wrapping with its repeat and sound, a choice of an unseen
// entry, the zoom within the row's limits, the keys that still act while a kind loads, and the
// ship's engines.
#include <gtest/gtest.h>

#include <vector>

#include "shooter/core/base/loader.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/gallery.h"
#include "shooter/frontend/tests/shop_fixture.h"
#include "shooter/frontend/title.h"
#include "shooter/tav/nldma.h"

namespace {

using shoptest::g_sounds;

class Gallery : public shoptest::Visit {
 protected:
  void SetUp() override {
    Visit::SetUp();
    HubLinks.playSe = [](int number, int) { g_sounds.push_back(number); };
    InitSaveDefaults();
    GallerySeenMask = 1;
    GalleryState = 1;
    GalleryRow = -1;
    GalleryCursorRow = GalleryScroll = GalleryRepeat = GallerySoundGate = 0;
    GalleryYaw = 0;
    GalleryZoom = 0.0f;
    LoaderBusy = 0;
  }
  void TearDown() override {
    HubLinks = {};
    LoaderBusy = 0;
    Visit::TearDown();
  }
  // One update with `held` down (pressed on its first frame, released after).
  void Frame(uint16_t held, uint16_t pressed = 0, uint16_t released = 0) {
    GamePads[0].current = held;
    GamePads[0].pressed = pressed;
    GamePads[0].released = released;
    GalleryUpdate();
    GamePads[0] = PadRecord{};
  }
  int Entry() const { return GalleryCursorRow + GalleryScroll; }
};

TEST(GalleryTables, EntriesGiveRowsAndKindsGiveBits) {
  const struct {
    int entry, row, variant;
  } entries[] = {{0, 0, 0}, {34, 34, 0}, {52, 52, 0}, {53, 54, 0}, {56, 57, 0},
                 {57, 53, 1}, {58, 53, 0}, {59, -1, 0}};
  for (const auto& e : entries) {
    int32_t variant = 0;
    EXPECT_EQ(GalleryEntryRow(e.entry, &variant), e.row) << "entry " << e.entry;
    EXPECT_EQ(variant, e.variant) << "entry " << e.entry;
  }
  const struct {
    int kind, bit, row;
  } kinds[] = {{0, 0, 0},    {1, 1, 1},    {34, 34, 34}, {35, 46, 46}, {41, 52, 52}, {42, 57, 53},
               {43, 53, 54}, {46, 56, 57}, {47, 35, 35}, {57, 45, 45}, {58, -1, 0}};
  for (const auto& k : kinds) {
    EXPECT_EQ(GalleryBitOfKind(k.kind), k.bit) << "kind " << k.kind;
    if (k.row > 0) {
      EXPECT_EQ(GalleryRowKind(k.row), k.kind) << "row " << k.row;
    }
  }
}

TEST_F(Gallery, AnItemCoinsKindIsFoundInTheRunAndCarriedIntoTheSave) {
  StartGalleryRun(GameSave.galleryMaskLow, GameSave.galleryMaskHigh);
  for (int kind : {3, 42, 47}) UnlockGalleryEntry(kind);
  EXPECT_EQ(GameSave.galleryMaskLow, 1u) << "the save changes only at the end of the round";
  CarryGalleryRun();
  EXPECT_EQ(GameSave.galleryMaskLow, 1u | 1u << 3);
  EXPECT_EQ(GameSave.galleryMaskHigh, 1u << (57 - 32) | 1u << (35 - 32));
  // The next set-up sees them, entry 58 with entry 57.
  ReadGallerySeenMask();
  EXPECT_EQ(GallerySeenMask, 1u | 1u << 3 | uint64_t(1) << 35 | uint64_t(3) << 57);
}

TEST_F(Gallery, TheListMovesAtOnceThenEveryTenthFrameWithASoundAndWraps) {
  // Held Down for 21 frames: moves on frames 0, 10 and 20, each with sound 25.
  for (int f = 0; f < 21; ++f) Frame(kPadDown, f == 0 ? kPadDown : 0);
  EXPECT_EQ(Entry(), 3);
  EXPECT_EQ(g_sounds, (std::vector<int>{25, 25, 25}));
  Frame(0, 0, kPadDown);
  EXPECT_EQ(GalleryRepeat, 0);
  const struct {
    int32_t line, scroll;
    uint16_t key;
    int32_t wantLine, wantScroll;
  } cases[] = {
      {0, 0, kPadUp, 23, 35},    // the top wraps to the last entry
      {23, 35, kPadDown, 0, 0},  // the last wraps to the first
      {23, 0, kPadDown, 23, 1},  // the bottom line scrolls the list
      {0, 5, kPadUp, 0, 4},
      {10, 5, kPadUp, 9, 5},
  };
  for (const auto& c : cases) {
    GalleryCursorRow = c.line;
    GalleryScroll = c.scroll;
    GalleryRepeat = GallerySoundGate = 0;
    Frame(c.key, c.key);
    EXPECT_EQ(GalleryCursorRow, c.wantLine) << c.line << "/" << c.scroll;
    EXPECT_EQ(GalleryScroll, c.wantScroll) << c.line << "/" << c.scroll;
  }
}

TEST_F(Gallery, AnUnseenEntryEmptiesTheViewAndZoomKeepsToTheRowsLimits) {
  GalleryCursorRow = 5;
  Frame(kPadCircle, kPadCircle);
  EXPECT_EQ(GalleryRow, -1);
  for (int f = 0; f < 5; ++f) Frame(kPadR2);
  EXPECT_EQ(GalleryZoom, 0.0f) << "no zoom without a row";
  GalleryCursorRow = 0;
  Frame(kPadCross, kPadCross);
  EXPECT_EQ(GalleryRow, 0);
  EXPECT_EQ(LoaderBusy, 0) << "the ship needs no load";
  for (int f = 0; f < 100; ++f) Frame(kPadR2);
  EXPECT_EQ(GalleryZoom, 700.0f);
  for (int f = 0; f < 400; ++f) Frame(kPadL2);
  EXPECT_EQ(GalleryZoom, -2000.0f);
  // Choosing it again resets zoom and turn.
  GalleryYaw = 0x1234;
  Frame(kPadCircle, kPadCircle);
  EXPECT_EQ(GalleryZoom, 0.0f);
  EXPECT_EQ(GalleryYaw, 0);
}

TEST_F(Gallery, WhileAKindLoadsOnlyTurnAndZoomActAndTheLoadSoundPlays) {
  GalleryRow = 1;
  GalleryZoomMax = 700.0f;
  GalleryZoomMin = -2000.0f;
  LoaderBusy = 1;
  Frame(kPadR1 | kPadDown | kPadCircle, kPadCircle | kPadDown);
  Frame(kPadR2 | kPadTriangle, kPadTriangle);
  EXPECT_EQ(GalleryYaw, 0x100);
  EXPECT_EQ(GalleryZoom, 10.0f);
  EXPECT_EQ(Entry(), 0);
  EXPECT_EQ(GalleryRow, 1);
  EXPECT_EQ(GalleryState, 1);
  EXPECT_TRUE(g_sounds.empty());
  GalleryState = 9;  // a state that draws nothing: the frame's sound alone
  nlDmaStartMFifo();
  RunGallery();
  nlDmaStopMFifo(nullptr, nullptr);
  EXPECT_EQ(g_sounds, std::vector<int>{30});
  // L1 turns back to zero, which is kept as a whole turn.
  LoaderBusy = 0;
  Frame(kPadL1);
  EXPECT_EQ(GalleryYaw, 0x10000);
  Frame(kPadL1);
  EXPECT_EQ(GalleryYaw, 0xff00);
}

TEST_F(Gallery, RightCyclesTheShipsEnginesOnePressAtATime) {
  const struct {
    uint32_t lab;
    std::vector<int32_t> engines;
  } cases[] = {{0, {1, 2, 3, 4, 0, 1}}, {0x200, {1, 2, 3, 4, 5, 0}}};
  for (const auto& c : cases) {
    GameSave.LabPurchaseMask = c.lab;
    Ship.engine = 0;
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.engines.size(); ++i) {
      Frame(kPadRight, kPadRight);
      Frame(kPadRight);  // held: no second step
      seen.push_back(Ship.engine);
      Frame(0, 0, kPadRight);
    }
    EXPECT_EQ(seen, c.engines) << "lab " << c.lab;
  }
  // Left flips the ship's extra hierarchy; triangle leaves with the engine back at 0.
  Frame(kPadLeft, kPadLeft);
  EXPECT_EQ(Ship.landed, 1);
  Frame(kPadTriangle, kPadTriangle);
  EXPECT_EQ(GalleryState, 3);
  EXPECT_EQ(Ship.engine, 0);
}

}  // namespace
