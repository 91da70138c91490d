// The bosses on the machine, over the packs the sample-disc writer makes: each loads its objects,
// hierarchies, motions and textures where its tables say and unloads clean; in the boss rush the
// loads keep their texture blocks and leave the objects unprepared until ReloadBossTextures
// places them; and the picture of a boss changes where its phase changes what is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/console.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/heap.h"
#include "shooter/data/boss_resources.h"
#include "shooter/kinds/boss001.h"
#include "shooter/kinds/boss002.h"
#include "shooter/kinds/boss_frame.h"
// BOSS006-BOSS012
#include "shooter/kinds/boss006.h"
#include "shooter/kinds/boss007.h"
#include "shooter/kinds/boss012.h"
#include "shooter/kinds/tests/kind_viewer.h"
#include "shooter/tav/nlobject.h"
#include "tools/mkdisc/boss_packs.h"

namespace {

// The loads follow this order and the unloads run it backwards. The rush test also pairs its two
// result lists by position in it.
constexpr int kBuilt[] = {35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};

// Assembles the console once for the suite and mounts a fresh disc for each test, filled with
// packs built in memory. The bodies then run inside RunOnMachine and mostly gather values, which
// are checked after it returns.
class BossMachine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::AssembleConsole(); }
  void SetUp() override {
    std::vector<coretest::DiscFile> files;
    for (int k : kBuilt) {
      std::string path = mkdisc::BossPackPath(k);
      for (char& ch : path)
        if (ch == '\\') ch = '/';
      files.push_back({path, mkdisc::BossPackFile(k)});
    }
    coretest::MountDisc("bosses", files);
  }
};

using kindtest::LiveBlocks;
using kindtest::Prepared;

// What one load left behind, copied as plain values because the boss is unloaded again before the
// checks run.
struct Loaded {
  int kind = 0;
  bool objects = false, prepared = false, trees = false, kept = false;
  int hierarchies = 0, motions = 0;
  uint32_t texBefore = 0, texAfter = 0;
};

// Loads one boss and leaves it loaded, so the caller must unload it. KindTexPointer has to be set
// beforehand, since the load may place textures from there.
Loaded LoadOne(int kind) {
  Loaded s;
  s.kind = kind;
  const BossKindRoutines* r = FindBossKind(kind);
  const BossResource& res = *BossKindResource(kind);
  s.texBefore = KindTexPointer;
  r->load();
  s.texAfter = KindTexPointer;
  const BossKindAssets& a = *r->assets;
  s.objects = s.prepared = true;
  for (int i = 0; i < res.objectCount; ++i) {
    // An object pointer must be the start of the loaded model plus the offset in the resource
    // table.
    s.objects = s.objects && a.objects[i] == static_cast<uint8_t*>(a.model) + res.objectOffsets[i];
    // The null test comes first, so a missing object fails the check instead of being followed.
    s.prepared = s.prepared && a.objects[i] != nullptr && Prepared(a.objects[i]);
  }
  s.trees = true;
  for (int h = 0; h < a.hierarchyCount; ++h) s.trees = s.trees && a.hierarchies[h] != nullptr && a.hierarchies[h]->model;
  s.hierarchies = a.hierarchyCount;
  s.motions = a.motionCount;
  s.kept = a.texture.block != nullptr;
  return s;
}

TEST_F(BossMachine, EveryBossLoadsWhereItsTablesSayAndUnloadsClean) {
  std::vector<Loaded> seen;
  // The start values differ from each other and from 0, so counts that were never taken cannot
  // pass as equal.
  int before = -1, after = -2, motions = -1;
  bool clearModels = true;
  auto run = coretest::RunOnMachine([&] {
    MotionTableCount = 0;
    KindTexPointer = 0x300000;
    // Any stage but the rush stage makes the loads place their textures at once and free the
    // blocks.
    StageIndex = 0;
    SceneState = 3;
    before = LiveBlocks();
    for (int k : kBuilt) seen.push_back(LoadOne(k));
    for (int k : kBuilt) {
      const BossKindAssets& a = *FindBossKind(k)->assets;
      const int stage = k - kFirstBossKind;
      if (stage == kBossRushStage) continue;  // the final boss has no stage of its own
      // Three rows are tried for each stage: the first, the last, and one past the end, which must
      // give null.
      clearModels = clearModels && BossClearModel(stage, 0) == a.objects[0] &&
                    BossClearModel(stage, a.res->objectCount - 1) == a.objects[a.res->objectCount - 1] &&
                    BossClearModel(stage, a.res->objectCount) == nullptr;
    }
    // The rush stage has no clear model even while every boss is loaded; after the unloads, stage
    // 0 has none either.
    clearModels = clearModels && BossClearModel(kBossRushStage, 0) == nullptr;
    for (auto k = std::rbegin(kBuilt); k != std::rend(kBuilt); ++k) FindBossKind(*k)->unload();
    clearModels = clearModels && BossClearModel(0, 0) == nullptr;
    motions = MotionTableCount;
    after = LiveBlocks();
  });
  // A run that stopped early may leave `seen` short, so nothing below is worth checking without a
  // normal return.
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  for (const Loaded& s : seen) {
    const BossResource& res = *BossKindResource(s.kind);
    EXPECT_TRUE(s.objects) << s.kind;
    EXPECT_TRUE(s.prepared) << s.kind;
    EXPECT_TRUE(s.trees) << s.kind;
    EXPECT_FALSE(s.kept) << s.kind << ": the texture block is freed once in GS memory";
    EXPECT_EQ(s.hierarchies, res.hierarchyCount) << s.kind;
    EXPECT_EQ(s.motions, res.motionCount) << s.kind;
    // The texture pointer advances by the entry's size rounded down to a multiple of 8: a size of
    // 1003 would move it by 1000.
    EXPECT_EQ(s.texAfter - s.texBefore, res.entries[res.textureEntry].size & ~7u) << s.kind;
  }
  EXPECT_EQ(motions, 0);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(clearModels) << "the stage-clear scenes find the stage boss's objects by row";
}

TEST_F(BossMachine, InTheRushTheTexturesWaitForTheReloadWhichPlacesThemAtTheStagesEnd) {
  std::vector<Loaded> seen;
  struct Reload {
    bool prepared = false, kept = false;
    uint32_t base = 0, end = 0, again = 0;
  };
  std::vector<Reload> reloads;
  int before = -1, after = -2;
  auto run = coretest::RunOnMachine([&] {
    MotionTableCount = 0;
    StageTexStart = 0x300000;
    KindTexPointer = StageTexStart;
    // The stage number alone switches the loads to keeping their blocks; BossRushActive is not
    // touched here.
    StageIndex = kBossRushStage;
    SceneState = 3;
    before = LiveBlocks();
    for (int k : kBuilt) seen.push_back(LoadOne(k));
    for (int k : kBuilt) {
      const int n = k - kFirstBossKind;
      const BossKindAssets& a = *FindBossKind(k)->assets;
      Reload r;
      // The pointer goes back to the stage's start before each reload, so every boss gets the same
      // texture space in turn instead of being stacked above the last one.
      KindTexPointer = StageTexStart;
      ReloadBossTextures(n);
      r.end = KindTexPointer;
      // These values are read before the second reload, so they describe what the first one did.
      r.base = a.textureBase;
      r.kept = a.texture.block != nullptr;
      r.prepared = true;
      for (int i = 0; i < a.res->objectCount; ++i) r.prepared = r.prepared && Prepared(a.objects[i]);
      KindTexPointer = StageTexStart;
      // A second reload from the same start must end at the same address, which also shows that
      // the kept block can be used again.
      ReloadBossTextures(n);
      r.again = KindTexPointer;
      reloads.push_back(r);
    }
    for (auto k = std::rbegin(kBuilt); k != std::rend(kBuilt); ++k) FindBossKind(*k)->unload();
    after = LiveBlocks();
    // StageIndex is global; left at the rush stage, it would change how later tests load their
    // bosses.
    StageIndex = 0;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  for (size_t i = 0; i < seen.size(); ++i) {
    const Loaded& s = seen[i];
    const BossResource& res = *BossKindResource(s.kind);
    EXPECT_FALSE(s.prepared) << s.kind << ": no textures until the reload";
    EXPECT_TRUE(s.kept) << s.kind;
    // In the rush a load takes no texture space, so the pointer must not move until the reload.
    EXPECT_EQ(s.texAfter, s.texBefore) << s.kind;
    // Both lists were filled in the order of kBuilt, so the same index means the same boss.
    const Reload& r = reloads[i];
    EXPECT_TRUE(r.prepared) << s.kind;
    EXPECT_TRUE(r.kept) << s.kind << ": the block stays for the next rush";
    EXPECT_EQ(r.base, 0x300000u) << s.kind << ": above the rush stage's own textures";
    EXPECT_EQ(r.end - r.base, res.entries[res.textureEntry].size & ~7u) << s.kind;
    EXPECT_EQ(r.again, r.end) << s.kind << ": the same layout a second time";
  }
  EXPECT_EQ(after, before) << "the unloads free the kept texture blocks too";
}

// The boss viewer: the boss loaded and spawned in front of the gallery camera; the logic runs
// `frames` frames and the frames in `draw` are drawn and read back.
struct BossView {
  platform::RunResult run;
  std::vector<gs::Image> frames;
};

// `draw` must be in ascending order and below `frames`: only its next entry is compared with the
// current frame, so one that is never met blocks all after it. `before` runs ahead of the move
// pass, so a change it makes at frame f can already show in the picture of frame f.
BossView ViewBoss(int kind, int frames, const std::vector<int>& draw,
                  const std::function<void(EnemyGroup*, int)>& before = {}) {
  BossView out;
  out.run = coretest::RunOnMachine([&] {
    kindtest::StartViewer(1);
    BossRushActive = 0;
    InstallBossKindRoutines();
    BossKindLinks.playSe = [](int, int) {};
    const BossKindRoutines* routines = FindBossKind(kind);
    routines->load();
    CreateEnemyGroup(kind);
    EnemyGroup* g = EnemyGroupTail;
    size_t next = 0;
    for (int f = 0; f < frames; ++f) {
      if (before) before(g, f);
      MoveEnemyGroups();
      if (next >= draw.size() || draw[next] != f) continue;
      ++next;
      out.frames.push_back(kindtest::DrawViewerFrame());
    }
    // The spawned group and its shots go first, then the loaded assets they were made from.
    FreeAllEnemyGroups();
    FreeEnemyShots();
    routines->unload();
    // The view usually stops in the middle of a fight; the phase is global and the next boss has
    // to start with its entrance.
    BossPhase = 0;
  });
  // With this variable set, the pictures are also written as PNG files: kind 36 at frame 400
  // becomes BOSS2_400.png.
  if (const char* dir = std::getenv("KIND_VIEWER_DIR"))
    for (size_t f = 0; f < out.frames.size(); ++f)
      gs::WritePng(std::string(dir) + "/BOSS" + std::to_string(kind - kFirstBossKind + 1) + "_" +
                       std::to_string(draw[f]) + ".png",
                   out.frames[f]);
  return out;
}

TEST_F(BossMachine, Boss001IsDrawnOnlyOnceItsPiecesHaveFallenIntoThePicture) {
  const BossView v = ViewBoss(kBoss001Kind, 300, {0, 299});
  ASSERT_EQ(v.run.end, platform::RunEnd::kReturned) << v.run.message;
  // Guards the indexing below: both requested frames must have been drawn.
  ASSERT_EQ(v.frames.size(), 2u);
  EXPECT_EQ(kindtest::Cover(v.frames[0]).pixels, 0) << "the pieces start above the screen";
  const kindtest::Coverage joined = kindtest::Cover(v.frames[1]);
  EXPECT_GT(joined.pixels, 500) << "the joined figure with its core and mouth";
}

TEST_F(BossMachine, Boss002LosesAnOuterPartFromThePictureWhenItBreaks) {
  // Frames 400 (all eight outer parts) and 401 (after the first one was emptied).
  const BossView v = ViewBoss(kBoss002Kind, 402, {400, 401}, [](EnemyGroup* g, int f) {
    // The hit points are emptied before the move pass of frame 401, so that same pass breaks the
    // part and the picture of 401 is already without it.
    if (f == 401) g->lastMember->hitPoints = 0;
  });
  ASSERT_EQ(v.run.end, platform::RunEnd::kReturned) << v.run.message;
  ASSERT_EQ(v.frames.size(), 2u);
  const kindtest::Coverage whole = kindtest::Cover(v.frames[0]), broken = kindtest::Cover(v.frames[1]);
  EXPECT_GT(whole.pixels, 500);
  EXPECT_LT(broken.pixels, whole.pixels - 20) << "one outer part fewer";
}

// ---- BOSS006-BOSS012 --------------------------------------------------------------------------

// A boss put in its fight in front of the camera at full hit points (frame 1) and at low ones
// (frame 3): its damage look turns its body towards red.
struct LookCase {
  int kind;
  int lowHitPoints;
  // Finds the part whose hit points drive the look. It is a function because the part exists only
  // once the boss has been spawned.
  std::function<EnemyMember*(EnemyGroup*)> core;
};

// The parameter is an index into the test's own case table, while the disc and the console come
// from BossMachine.
class BossLooks : public BossMachine, public ::testing::WithParamInterface<int> {};

TEST_P(BossLooks, TheDamageLookTurnsTheBodyRed) {
  static const LookCase kCases[] = {
      {40, 4, [](EnemyGroup* g) { return g->firstMember; }},
      {46, 30, [](EnemyGroup*) { return Boss012.body[0]; }},
  };
  const LookCase& c = kCases[GetParam()];
  const BossView v = ViewBoss(c.kind, 4, {1, 3}, [&](EnemyGroup* g, int f) {
    EnemyMember* core = c.core(g);
    if (f == 0) {
      // Phase 1 is set before the first move pass, so the entrance is skipped and the boss is in
      // its fight at once.
      BossPhase = 1;
      if (c.kind == 40) Boss006.lidBusy = 1;  // no shot reaches it anyway
      if (c.kind == 46) Boss012.hover = 100;
    }
    // The part is put back in front of the camera before every move pass, so that both pictures
    // show it in nearly the same place and differ mainly in colour.
    core->x = CameraRecords[0].eye[0];
    core->y = 222;
    core->z = 0;
    if (f == 2) core->hitPoints = c.lowHitPoints;
  });
  ASSERT_EQ(v.run.end, platform::RunEnd::kReturned) << v.run.message;
  ASSERT_EQ(v.frames.size(), 2u);
  const kindtest::Coverage whole = kindtest::Cover(v.frames[0]), hurt = kindtest::Cover(v.frames[1]);
  EXPECT_GT(whole.pixels, 300);
  // Red is measured against green, so a picture that is only brighter does not count. If red leads
  // by 20 at full hit points, it must lead by more than 30 at low ones.
  EXPECT_GT(hurt.r - hurt.g, whole.r - whole.g + 10) << "redder with fewer hit points";
}

// These are row numbers of kCases; a new row is tested only when its index is added here.
INSTANTIATE_TEST_SUITE_P(Bosses, BossLooks, ::testing::Values(0, 1));

TEST_F(BossMachine, Boss007IsDrawnWholeOnlyWhenItsBlocksHaveGathered) {
  // Frame 1 scattered (the blocks twice as far out as their places), then the gathered body.
  const BossView v = ViewBoss(41, 4, {1, 3}, [](EnemyGroup* g, int f) {
    EnemyMember* core = g->firstMember;
    // Runs before every frame, so the body stays centred on the camera in both pictures.
    core->x = CameraRecords[0].eye[0];
    core->y = 222;
    if (f == 2) {
      // Step 2 with no travel time left lets this frame's move pass finish the gather, so frame 3
      // shows the whole body and the step has gone on to 3.
      Boss007.step = 2;
      Boss007.travelTime = 0;  // the gather ends this frame: every block back in its place
    }
    if (f == 0)
      for (EnemyMember* b = Boss007.firstBlock; b != nullptr; b = b->next) b->x *= 2, b->y *= 2;
  });
  ASSERT_EQ(v.run.end, platform::RunEnd::kReturned) << v.run.message;
  ASSERT_EQ(v.frames.size(), 2u);
  const kindtest::Coverage apart = kindtest::Cover(v.frames[0]), whole = kindtest::Cover(v.frames[1]);
  // The same blocks are drawn in both pictures, so the scattered one covers less only because part
  // of them lies outside the view.
  EXPECT_GT(whole.pixels, 2 * apart.pixels) << "gathered, the blocks fill the picture";
  EXPECT_GT(apart.pixels, 1000) << "apart, some blocks are still in view";
  // Boss007 is a global, so its step can still be read after the run has freed the group.
  EXPECT_EQ(Boss007.step, 3);
}

}  // namespace
