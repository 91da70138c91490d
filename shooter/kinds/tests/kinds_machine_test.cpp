// The small kinds on the machine, over the packs the sample-disc writer makes: every built kind
// loads its models, hierarchies, motions and textures where its tables say and unloads in the
// reverse order; and the viewer shows each kind drawn in its own colour where it flies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/system/console.h"
#include "shooter/core/base/heap.h"
#include "shooter/data/kind_resources.h"
#include "shooter/kinds/bobbing_fliers.h"
#include "shooter/kinds/tests/kind_viewer.h"
#include "shooter/tav/nlobject.h"

namespace {

using kindtest::Cover;
using kindtest::ViewKind;

// Checks loading, unloading and drawing of the built kinds on the console, using packs made in
// memory and mounted as a disc. Work on the machine runs inside RunOnMachine or ViewKind and
// leaves its findings in plain locals; the expectations follow once the run is known to have
// returned. The motion table, the texture pointer and the tracked heap are shared between kinds,
// so the load order decides where a kind's motions and textures land. The suite set-up must
// assemble the console before the first test.
class KindsMachine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::AssembleConsole(); }
};

// Ascending kind numbers, skipping those without routines. The load test depends on this order:
// motion slots and texture addresses add up along it, and the unloads walk it backwards.
std::vector<int> BuiltKinds() {
  std::vector<int> v;
  for (int k = 1; k <= kSmallKindCount; ++k)
    if (FindSmallKind(k) != nullptr) v.push_back(k);
  return v;
}

using kindtest::LiveBlocks;
using kindtest::Prepared;

TEST_F(KindsMachine, EveryKindLoadsWhereItsTablesSayAndUnloadsInReverse) {
  std::vector<coretest::DiscFile> files;
  for (int k : BuiltKinds()) {
    const KindResource* res = SmallKindResource(k);
    ASSERT_NE(res, nullptr) << k;
    // The mounted name has no device prefix, no version suffix and forward slashes, so kind 1's
    // pack becomes TELVO/ZAKO01/ENE001.BIN.
    std::string path(res->packPath + std::strlen("cdrom0:\\"));
    path.resize(path.size() - 2);  // ";1"
    for (char& ch : path)
      if (ch == '\\') ch = '/';
    files.push_back({path, mkdisc::KindPackFile(k)});
  }
  coretest::MountDisc("kinds", files);
  // Values copied out straight after a kind's load, because the unloads later in the same run free
  // the blocks they were read from.
  struct Seen {
    int kind;
    bool objects, trees;
    int hierarchies, motions, firstSlot;
    uint32_t texBefore, texAfter;
  };
  std::vector<Seen> seen;
  // The two block counts start unequal, so they cannot match unless the run has set both.
  int blocksBefore = -1, blocksAfter = -2, motionCount = -1;
  auto run = coretest::RunOnMachine([&] {
    MotionTableCount = 0;
    KindTexPointer = 0x300000;
    blocksBefore = LiveBlocks();
    for (int k : BuiltKinds()) {
      const SmallKindRoutines* r = FindSmallKind(k);
      const uint32_t before = KindTexPointer;
      r->load();
      const KindResource* res = SmallKindResource(k);
      const SmallKindAssets& a = *r->assets;
      // The first motion slot is copied even for a kind without motions; the check below ignores
      // it in that case.
      Seen s{k, true, true, a.hierarchyCount, a.motionCount, a.motionSlots[0], before, KindTexPointer};
      // An object must sit at the model block's base plus its table offset. The address is
      // compared first, so the flags are read only through a pointer already found right.
      for (int i = 0; i < res->objectCount; ++i)
        s.objects = s.objects && a.objects[i] == static_cast<uint8_t*>(a.model) + res->objectOffsets[i] &&
                    Prepared(a.objects[i]);
      for (int h = 0; h < a.hierarchyCount; ++h) s.trees = s.trees && a.hierarchies[h]->model;
      seen.push_back(s);
    }
    const std::vector<int> kinds = BuiltKinds();
    for (auto k = kinds.rbegin(); k != kinds.rend(); ++k) FindSmallKind(*k)->unload();
    motionCount = MotionTableCount;
    blocksAfter = LiveBlocks();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  // Running total of the motions of the kinds loaded so far. Motions take consecutive slots, so a
  // kind's first slot equals the total before it.
  int slot = 0;
  for (const Seen& s : seen) {
    const KindResource* res = SmallKindResource(s.kind);
    int trees = 0, motions = 0;
    for (int e = 0; e < res->entryCount; ++e) {
      trees += KindEntryTypeOf(*res, e) == kEntryHierarchy;
      motions += KindEntryTypeOf(*res, e) == kEntryMotion;
    }
    EXPECT_TRUE(s.objects) << "kind " << s.kind;
    EXPECT_TRUE(s.trees) << "kind " << s.kind;
    EXPECT_EQ(s.hierarchies, trees) << "kind " << s.kind;
    EXPECT_EQ(s.motions, motions) << "kind " << s.kind;
    if (motions > 0) {
      EXPECT_EQ(s.firstSlot, slot) << "kind " << s.kind;
    }
    slot += motions;
    // The texture pointer advances by the pack size rounded down to a multiple of 8: a size of
    // 0x1005 would move it by 0x1000.
    EXPECT_EQ(s.texAfter - s.texBefore, res->entries[res->entryCount - 1].size & ~7u)
        << "kind " << s.kind << ": the next kind's textures follow";
  }
  EXPECT_EQ(motionCount, 0);
  EXPECT_EQ(blocksAfter, blocksBefore) << "the unloads free what the loads kept";
}

TEST_F(KindsMachine, ACutShortPackLoadsWhatItHoldsAndUnloadsClean) {
  const KindResource& res = *SmallKindResource(2);
  std::vector<uint8_t> pack = mkdisc::KindPackFile(2);
  // Cutting at the offset of entry 2 keeps entries 0 and 1 whole and drops the motions and the
  // texture pack, which is the last entry.
  pack.resize(res.entries[2].offset);  // the model block and the first hierarchy only
  coretest::MountDisc("kind_short", {{"TELVO/ZAKO01/ENE002.BIN", pack}});
  int trees = -1, motions = -1, members = -1, blocksBefore = -1, blocksAfter = -2;
  uint32_t tex = 0;
  auto run = coretest::RunOnMachine([&] {
    MotionTableCount = 0;
    KindTexPointer = 0x300000;
    InstallSmallKindRoutines();
    blocksBefore = LiveBlocks();
    FindSmallKind(2)->load();
    trees = Ene002Assets.hierarchyCount;
    motions = Ene002Assets.motionCount;
    tex = KindTexPointer;
    // The second value asks for two members, and the group must still get both although the
    // motions are absent.
    CurrentSpawnParams = SpawnParams{1, 2, 0, 200.0f};
    CreateEnemyGroup(2);
    members = EnemyGroupTail->memberCount;
    ThinkEnemyGroups();
    DrawEnemyGroups();  // without players nothing is posed, and nothing breaks
    FreeAllEnemyGroups();
    FindSmallKind(2)->unload();
    blocksAfter = LiveBlocks();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(trees, 1);
  EXPECT_EQ(motions, 0);
  EXPECT_EQ(tex, 0x300000u) << "no texture pack, nothing placed";
  EXPECT_EQ(members, 2);
  EXPECT_EQ(blocksAfter, blocksBefore);
}

TEST_F(KindsMachine, ViewerShowsEachKindInItsOwnColourWhereItStands) {
  std::vector<kindtest::Coverage> looks;
  for (int k : BuiltKinds()) {
    // Members are placed level with the camera's eye in x. The move pass stays off, so only one
    // think pass comes between this placing and the drawing.
    const kindtest::ViewRun v = ViewKind(k, 1, [](EnemyGroup* g) {
      for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
        m->x = CameraRecords[0].eye[0];
        m->y = 216;
        m->z = 0;
      }
    });
    ASSERT_EQ(v.run.end, platform::RunEnd::kReturned) << v.run.message;
    ASSERT_EQ(v.frames.size(), 1u) << k;
    const kindtest::Coverage c = Cover(v.frames[0]);
    EXPECT_GT(c.pixels, 30) << "kind " << k << " drawn";
    // Column 320 is the middle of the 640-pixel picture, so the drawn pixels must reach to both
    // sides of it.
    EXPECT_LT(c.minX, 320) << "kind " << k << " at the centre";
    EXPECT_GT(c.maxX, 320) << "kind " << k << " at the centre";
    looks.push_back(c);
  }
  // Compares each pair once by the summed differences of the mean red, green and blue. Means of
  // (100, 50, 20) and (110, 60, 25) differ by 25 and just pass.
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = i + 1; j < looks.size(); ++j)
      EXPECT_GT(std::abs(looks[i].r - looks[j].r) + std::abs(looks[i].g - looks[j].g) +
                    std::abs(looks[i].b - looks[j].b),
                24)
          << "kinds " << BuiltKinds()[i] << " and " << BuiltKinds()[j] << " look alike";
}

TEST_F(KindsMachine, ViewerFollowsAWaveAcrossTheScreen) {
  // ENE001 comes in from the right of the camera at 4 units a frame: it enters the picture
  // after some 30 frames and then crosses it towards -x.
  const kindtest::ViewRun v = ViewKind(1, 60, {}, true);
  ASSERT_EQ(v.run.end, platform::RunEnd::kReturned) << v.run.message;
  // ViewKind stops early when no group is left, so 60 frames also prove that the wave was still
  // alive at the end.
  ASSERT_EQ(v.frames.size(), 60u);
  EXPECT_EQ(Cover(v.frames[0]).pixels, 0) << "it starts outside the picture";
  // Indices count from 0: these are the 40th and 60th frames, both after the wave has entered the
  // picture.
  const kindtest::Coverage first = Cover(v.frames[39]), last = Cover(v.frames[59]);
  EXPECT_GT(first.pixels, 0);
  EXPECT_GT(last.pixels, 0);
  EXPECT_LT(last.minX, first.minX) << "it flies towards -x";
}

}  // namespace
