// The gallery on the machine over the sample disc's shooter files: its set-up loads the shop and
// its pictures, then every entry is chosen in turn; each kind loads on the loader thread as one
// group (one member for the enemies and bases, every part for the bosses), is drawn in the view
// (pixels read back) and goes again when the ship is chosen, the heap back at its level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/console.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/gallery.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/kinds/base_routines.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/tests/kind_viewer.h"
#include "tools/mkdisc/sample_disc.h"

namespace {

void MountShooterFiles() {
  mkdisc::DiscTree tree;
  mkdisc::AddShooterFiles(&tree);
  std::vector<coretest::DiscFile> files;
  for (const auto& [path, bytes] : tree.Files()) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    files.push_back({p, bytes});
  }
  coretest::MountDisc("gallery", files);
}

gs::Image g_head, g_body;
bool g_sameGroup;
int32_t g_variant = -1;

struct Shown {
  int entry = 0;
  int groups = 0, kind = 0, members = 0;
  int pixels = 0;
  int blocksAfter = 0;
};

// Chooses list entry `entry` with circle and waits for its load.
void Choose(int entry) {
  GalleryScroll = entry > kGalleryLines - 1 ? entry - (kGalleryLines - 1) : 0;
  GalleryCursorRow = entry - GalleryScroll;
  GamePads[0] = PadRecord{};
  GamePads[0].pressed = kPadCircle;
  GalleryUpdate();
  GamePads[0] = PadRecord{};
  for (int frames = 0; LoaderBusy != 0 && frames < 400; ++frames) {
    WakeLoaderThread();
    coretest::WaitFrame();
  }
}

// The frame buffer the library draws into this frame (the two alternate with the frame's parity).
gs::Image DrawnBuffer() {
  const uint32_t addr = (nlSysGetFrame() & 1) != 0 ? g_tavLayout.fb1Addr : g_tavLayout.fb0Addr;
  return kindtest::ReadDrawBuffer(addr / 8192);
}

int ViewPixels() {
  UpdateCamera();
  nlDmaStartMFifo();
  nlSceneClear(kindtest::kViewClear, kindtest::kViewClear, kindtest::kViewClear);
  nlSceneBegin(nlEnvGetDefault(), 0);
  nlObjPutReset();
  DrawGalleryView();
  nlObjPutFlush();
  nlSceneEnd();
  nlSceneClearZ();
  nlDmaStopMFifo(nullptr, nullptr);
  return kindtest::Cover(DrawnBuffer()).pixels;
}

TEST(GalleryMachine, EveryKindLoadsAsOneGroupIsDrawnAndGoesWithTheHeapBackAtItsLevel) {
  platform::AssembleConsole();
  MountShooterFiles();
  std::vector<Shown> shown;
  int base = -1;
  const platform::RunResult run = coretest::RunOnMachine([&] {
    kindtest::StartViewer(0);
    InstallSmallKindRoutines();
    InstallBaseKindRoutines();
    InstallBossKindRoutines();
    SmallKindLinks.playSe = [](int, int) {};
    BossKindLinks.playSe = [](int, int) {};
    BossKindLinks.rushBossDefeated = [] {};
    HubLinks.playSe = [](int, int) {};
    ResetLoaderThread();
    SceneState = 5;
    InitSaveDefaults();
    GameSave.galleryMaskLow = GameSave.galleryMaskHigh = 0xffffffffu;
    GalleryInit();
    BossPhase = 1;
    base = kindtest::LiveBlocks();
    for (int entry = 1; entry < kGalleryListEntries; ++entry) {
      Shown s;
      s.entry = entry;
      Choose(entry);
      s.groups = EnemyGroupCount;
      if (EnemyGroupHead != nullptr) {
        s.kind = EnemyGroupHead->kind;
        s.members = EnemyGroupHead->memberCount;
      }
      s.pixels = ViewPixels();
      Choose(0);
      s.blocksAfter = kindtest::LiveBlocks();
      shown.push_back(s);
    }
    // Entries 57 and 58 show the final boss's head and its body without a reload.
    Choose(57);
    const EnemyGroup* head = EnemyGroupHead;
    UpdateCamera();
    ViewPixels();
    g_head = DrawnBuffer();
    Choose(58);
    g_sameGroup = head != nullptr && EnemyGroupHead == head;
    g_variant = GalleryVariant;
    ViewPixels();
    g_body = DrawnBuffer();
    Choose(0);
    FreeShop();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message << run.log;
  ASSERT_EQ(shown.size(), size_t(kGalleryListEntries - 1));
  for (const Shown& s : shown) {
    SCOPED_TRACE(testing::Message() << "entry " << s.entry);
    int32_t variant = 0;
    const int row = GalleryEntryRow(s.entry, &variant);
    EXPECT_EQ(s.groups, 1);
    EXPECT_EQ(s.kind, GalleryRowKind(row));
    if (row < 46) {
      EXPECT_EQ(s.members, 1);
    } else {
      EXPECT_GE(s.members, 1);
    }
    EXPECT_GT(s.pixels, 0) << "kind " << s.kind << " drawn in the view";
    EXPECT_LT(s.pixels, kindtest::kViewWidth * kindtest::kViewHeight) << "kind " << s.kind << ": not the whole view";
    EXPECT_EQ(s.blocksAfter, base);
  }
  EXPECT_TRUE(g_sameGroup);
  EXPECT_EQ(g_variant, 0);
  EXPECT_NE(g_head.rgba, g_body.rgba) << "the head view and the body differ";
}

}  // namespace
