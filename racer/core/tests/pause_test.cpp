// The pause menu with scripted input: cursor moves and wraps, pausing and confirming with the
// race's routines, the sound effects queued for each, the players of the play mode, and the menu
// drawn over a grey frame and read back as pixels, with and without its picture.
#include "racer/core/pause.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/core/sound.h"
#include "racer/qdx/qdx_file.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"
#include "racer/qdx/tests/fake_disc.h"
#include "tools/tim2/tim2_writer.h"

namespace {

using rhmtest::Rgba;

int g_toggles = 0;
int g_confirms = 0;
void Toggle() {
  ++g_toggles;
  Pause_SetMenu(PauseMenu.shown ^ 1);
}
void Confirm() { ++g_confirms; }
// What the race does on "continue": the menu goes away.
void ConfirmAndHide() {
  ++g_confirms;
  Pause_SetMenu(0);
}

// Colours of the picture's regions, and of the texels around them.
constexpr uint32_t kItemColour[3] = {0x800000c0u, 0x8000c000u, 0x80c00000u};
constexpr uint32_t kCursorColour = 0x80c0c0c0u;
constexpr uint32_t kOtherColour = 0x80101010u;

// A 256 x 128 32-bit picture with each item's and the cursor's rectangle in its own colour.
std::vector<uint8_t> PausePicture() {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = 256;
  p.height = 128;
  std::vector<uint32_t> texels(256 * 128, kOtherColour);
  auto fill = [&](const RhmTexRect& r, uint32_t c) {
    for (int v = r.v; v < r.v + r.height; ++v)
      for (int u = r.u; u < r.u + r.width; ++u) texels[size_t(v * 256 + u)] = c;
  };
  for (int i = 0; i < 3; ++i) fill(kPauseItemTexels[i], kItemColour[i]);
  fill(kPauseCursorTexels, kCursorColour);
  std::vector<uint8_t> bytes(texels.size() * 4);
  std::memcpy(bytes.data(), texels.data(), bytes.size());
  p.levels.push_back(bytes);
  return tools::tim2::WritePicture(p);
}

using Effects = std::vector<uint32_t>;

constexpr const char* kPausePath = "cdrom0:\\ZEPT\\DATA\\PAUSE.TM2;1";

class PauseTest : public rhmtest::RhmGfxTest {
 protected:
  void SetUp() override {
    RhmGfxTest::SetUp();
    disc_ = &qdxtest::InstallFakeDisc();
    QdxFile_Init();
    SoundClient = SoundClientState{};
    SoundRows = nullptr;
    Input = InputModule{};
    Input.pressure_present[0] = 1;
    Settings_SetPlayMode(0);
    g_toggles = g_confirms = 0;
    PauseMenu.texture = nullptr;
    Pause_Reset();
  }
  void TearDown() override {
    qdxtest::RemoveFakeDisc();
    RhmGfxTest::TearDown();
  }

  // One frame with the players' pressed buttons and sources.
  void Frame(uint32_t p0, uint32_t p1 = 0, PauseRoutine confirm = Confirm, int src0 = kInputSourcePad,
             int src1 = kInputSourcePad) {
    Input.player[0].state.pressed = p0;
    Input.player[0].state.source = src0;
    Input.player[1].state.pressed = p1;
    Input.player[1].state.source = src1;
    Pause_Update(1, Toggle, PauseMenu.shown ? confirm : nullptr);
  }
  // The effects queued since the last call.
  Effects Heard() {
    Effects ids;
    for (int i = 0; i < Sound_QueueCount(1); ++i) {
      voicesrv::SeSqSeParam p;
      std::memcpy(&p, SoundRows[100 + i].send_copy, sizeof p);
      ids.push_back(p.effect_id);
    }
    SoundClient.count[1] = 0;
    return ids;
  }

  qdxtest::FakeDisc* disc_ = nullptr;
};

TEST_F(PauseTest, TheCursorMovesAndWrapsWhileShown) {
  Pause_SetMenu(1);
  struct Step {
    uint32_t pressed;
    int cursor, previous;
  };
  const Step steps[] = {
      {kVbDown, 0, 2},  // down on the last item wraps to the first
      {kVbDown, 1, 0},
      {kVbUp, 0, 1},
      {kVbUp, 2, 0},    // up on the first wraps to the last
      {kVbUp | kVbDown, 1, 2},  // up is looked at first
      {kVbLeft | kVbRight, 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.pressed);
    Frame(s.pressed);
    EXPECT_EQ(Pause_GetCursor(), s.cursor);
    EXPECT_EQ(PauseMenu.previous, s.previous);
    EXPECT_EQ(Heard(), s.pressed & (kVbUp | kVbDown) ? Effects{0} : Effects{});
  }
  EXPECT_EQ(g_toggles + g_confirms, 0);
}

TEST_F(PauseTest, OnlyAShownMenuWithAPadOrWheelMovesTheCursor) {
  Frame(kVbDown);  // hidden
  EXPECT_EQ(Pause_GetCursor(), 2);
  Pause_SetMenu(1);
  Frame(kVbDown, 0, Confirm, kInputSourceNone);
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(Heard(), Effects{});
  Frame(kVbDown, 0, Confirm, kInputSourceWheel);
  EXPECT_EQ(Pause_GetCursor(), 0);
  EXPECT_EQ(Heard(), Effects{0});
}

TEST_F(PauseTest, PauseTogglesAndResetsTheCursor) {
  Frame(kVbPause | kVbDecide | kVbDown);  // pause wins the frame
  EXPECT_EQ(g_toggles, 1);
  EXPECT_EQ(g_confirms, 0);
  EXPECT_EQ(PauseMenu.shown, 1);
  EXPECT_EQ(Heard(), Effects{2});
  Frame(kVbDown);
  Frame(kVbDown);
  EXPECT_EQ(Pause_GetCursor(), 1);
  Heard();
  Frame(kVbPause);  // resume
  EXPECT_EQ(g_toggles, 2);
  EXPECT_EQ(PauseMenu.shown, 0);
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(PauseMenu.previous, 0);
  EXPECT_EQ(Heard(), Effects{2});
  // Without a toggle routine only the sound.
  Pause_SetMenu(1);
  Frame(kVbDown);
  Heard();
  Input.player[0].state.pressed = kVbPause;
  Pause_Update(1, nullptr, nullptr);
  EXPECT_EQ(Pause_GetCursor(), 0);
  EXPECT_EQ(Heard(), Effects{2});
}

TEST_F(PauseTest, DecideConfirmsTheItemAndContinueResetsTheCursor) {
  Pause_SetMenu(1);
  Frame(kVbDown);  // retry
  Heard();
  Frame(kVbDecide | kVbDown);
  EXPECT_EQ(g_confirms, 1);
  EXPECT_EQ(Pause_GetCursor(), 0);  // kept for the race to read; the move was not made
  EXPECT_EQ(Heard(), Effects{1});
  Frame(kVbUp);
  Heard();
  PauseMenu.previous = 1;
  Frame(kVbDecide, 0, ConfirmAndHide);  // continue: the race hides the menu
  EXPECT_EQ(g_confirms, 2);
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(PauseMenu.previous, 0);
  EXPECT_EQ(PauseMenu.shown, 0);
  EXPECT_EQ(Heard(), Effects{1});  // the menu had been shown
  // Hidden, the race gives no confirm routine: nothing happens, nothing is heard.
  Frame(kVbDecide);
  EXPECT_EQ(g_confirms, 2);
  EXPECT_EQ(Heard(), Effects{});
}

TEST_F(PauseTest, TheSecondPlayerActsOnlyInTwoPlayerModeAndTheFirstWinsTheFrame) {
  Pause_SetMenu(1);
  Frame(0, kVbDown);
  EXPECT_EQ(Pause_GetCursor(), 2);  // one player in play mode 0
  Settings_SetPlayMode(2);
  Frame(0, kVbDown);
  EXPECT_EQ(Pause_GetCursor(), 0);
  Heard();
  Frame(kVbUp, kVbDown);  // both move: only the first player's move is made
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(Heard(), Effects{0});
  Frame(0, kVbPause);
  EXPECT_EQ(g_toggles, 1);
  EXPECT_EQ(PauseMenu.shown, 0);
  // A first player without a device does not stop the second.
  Pause_SetMenu(1);
  Frame(kVbDown, kVbUp, Confirm, kInputSourceNone);
  EXPECT_EQ(Pause_GetCursor(), 1);
}

TEST_F(PauseTest, PullingOutEveryControllerPausesTheRace) {
  Input.pressure_present[0] = 0;
  Pause_SetMenu(0);
  PauseMenu.cursor = 1;
  Frame(kVbDecide | kVbDown);
  EXPECT_EQ(g_toggles, 1);
  EXPECT_EQ(g_confirms, 0);
  EXPECT_EQ(PauseMenu.shown, 1);
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(Heard(), Effects{});
  // Paused already: the buttons act as usual and the toggle is not called again.
  Frame(kVbDown);
  EXPECT_EQ(g_toggles, 1);
  EXPECT_EQ(Pause_GetCursor(), 0);
  EXPECT_EQ(Heard(), Effects{0});
  // Without a toggle routine nothing happens.
  Pause_Reset();
  Input.player[0].state.pressed = kVbPause;
  Pause_Update(1, nullptr, nullptr);
  EXPECT_EQ(Heard(), Effects{});
  EXPECT_EQ(PauseMenu.shown, 0);
  // A wheel alone counts as a device.
  Input.wheel_serves[1] = 1;
  Frame(0);
  EXPECT_EQ(g_toggles, 1);
}

class PauseDrawTest : public PauseTest {
 protected:
  void SetUp() override {
    PauseTest::SetUp();
    gs::Get().WriteRegister(gs::kCOLCLAMP, 1);
    frame_ = Target(kRhmPsmCt32, 640, 224);
    ASSERT_EQ(RhmTarget_Set(frame_, nullptr), 0);
  }
  void Draw() {
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x80};
    ASSERT_EQ(RhmScreen_Clear(grey, 0, 1), 0);
    Pause_Draw();
    Run();
  }
  uint32_t At(uint32_t x, uint32_t y) { return Pixel(frame_, x, y) & 0xffffff; }
  RhmTexture* frame_ = nullptr;
};

constexpr uint32_t kDark = 0x404040;  // grey under black with alpha 0x40

TEST_F(PauseDrawTest, TheItemsAndTheCursorOverTheDarkLayer) {
  disc_->files[kPausePath] = PausePicture();
  Pause_LoadTexture();
  ASSERT_NE(PauseMenu.texture, nullptr);
  EXPECT_STREQ(RhmTexMgr_GetDir(), "cdrom0:\\ZEPT\\DATA\\");
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(PauseMenu.shown, 0);
  Draw();
  // The layer: alpha test never passing with frame-buffer-only, depth always; ordinary blending.
  EXPECT_EQ(gs_.Values(0x47).back(), 0x31001u);
  EXPECT_EQ(gs_.Values(0x42).back(), RhmBlendTable[0]);
  for (auto [x, y] : {std::pair{0u, 0u}, {639u, 223u}, {250u, 94u}, {420u, 94u}, {300u, 140u}})
    EXPECT_EQ(At(x, y), kDark) << x << "," << y;
  // Items at x 253 on rows 87, 105 and 123, half their texel height; texels a third of the way
  // in and at the far edge.
  const uint32_t rows[3] = {87, 105, 123};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const uint32_t w = uint32_t(kPauseItemTexels[i].width);
    EXPECT_EQ(At(253, rows[i] + 1), kItemColour[i] & 0xffffff);
    EXPECT_EQ(At(253 + w - 1, rows[i] + 13), kItemColour[i] & 0xffffff);
    EXPECT_EQ(At(253 + w + 1, rows[i] + 7), kDark);
  }
  EXPECT_EQ(At(300, 103), kDark);  // between items 0 and 1
  // The cursor beside item 2 (from row 122.75 for 14.5 rows).
  EXPECT_EQ(At(230, 130), kCursorColour & 0xffffff);
  EXPECT_EQ(At(230, 94), kDark);
  // Moved up twice: beside item 0.
  Pause_SetMenu(1);
  Frame(kVbUp);
  Frame(kVbUp);
  Draw();
  EXPECT_EQ(At(230, 94), kCursorColour & 0xffffff);
  EXPECT_EQ(At(230, 130), kDark);
  EXPECT_EQ(At(253, 130), kItemColour[2] & 0xffffff);

  Pause_FreeTexture();
  EXPECT_EQ(PauseMenu.texture, nullptr);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
  Draw();
  EXPECT_EQ(At(253, 88), kDark);
}

TEST_F(PauseDrawTest, AFailedLoadKeepsTheHandleNullAndDrawsTheLayerAlone) {
  disc_->files[kPausePath] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', 0, 0, 0};
  PauseMenu.cursor = 0;
  PauseMenu.shown = 1;
  Pause_LoadTexture();
  EXPECT_EQ(PauseMenu.texture, nullptr);
  EXPECT_EQ(Pause_GetCursor(), 2);
  EXPECT_EQ(PauseMenu.shown, 0);
  Draw();
  for (auto [x, y] : {std::pair{10u, 10u}, {253u, 88u}, {300u, 112u}, {300u, 130u}, {230u, 130u}})
    EXPECT_EQ(At(x, y), kDark) << x << "," << y;
  Pause_FreeTexture();  // nothing to free
  EXPECT_EQ(PauseMenu.texture, nullptr);
}

}  // namespace
