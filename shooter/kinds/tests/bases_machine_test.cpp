// The eleven bases on the machine, over the packs the sample-disc writer makes: each loads its
// objects, hierarchies, motions and textures where its tables say and unloads clean; and on a
// scripted stage each stands in view, opens when the ship comes near (its models drawn open
// differ from closed), launches on the frames of its open state that its cycle gives, closes,
// rests and comes round, and once felled shows its wreck (BASE004 nothing).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/system/console.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/data/base_resources.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/kinds/base_routines.h"
#include "shooter/kinds/tests/kind_viewer.h"
#include "shooter/tav/nlobject.h"
#include "tools/mkdisc/base_packs.h"

namespace {

using kindtest::Cover;

// Both tests here follow one order: mount a disc, run the shooter's code inside RunOnMachine, and
// check afterwards, outside the machine, the plain values that run left behind.
class BasesMachine : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share one assembled console.
  static void SetUpTestSuite() { platform::AssembleConsole(); }
};

// Cuts the device prefix and the two-character version suffix and turns the slashes round:
// cdrom0:\TELVO\BOSUBE\BASE001.BIN;1 becomes TELVO/BOSUBE/BASE001.BIN. Neither end is checked, so
// packPath must carry both.
std::string DiscPath(const KindResource& res) {
  std::string path(res.packPath + std::strlen("cdrom0:\\"));
  path.resize(path.size() - 2);  // ";1"
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

// The paths come from the same resource table that describes the packs to the loads, so a base
// kind added to the range needs both a table row and a pack from the writer.
void MountBases(const std::string& name) {
  std::vector<coretest::DiscFile> files;
  for (int k = kBaseKindFirst; k <= kBaseKindLast; ++k)
    files.push_back({DiscPath(*BaseKindResource(k)), mkdisc::BasePackFile(k)});
  coretest::MountDisc(name, files);
}

// Copies the flag word out byte by byte, so the object's address need not be aligned for a 32-bit
// read.
bool Prepared(const void* object) {
  uint32_t flags;
  std::memcpy(&flags, static_cast<const uint8_t*>(object) + kTavObjFlags, 4);
  return (flags & kTavObjFlagPrepared) != 0;
}

// The count means something only as a difference: it is taken before the loads and again after the
// unloads.
int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

TEST_F(BasesMachine, EveryBaseLoadsWhereItsTablesSayAndUnloadsClean) {
  MountBases("bases_load");
  struct Seen {
    bool objects = true, trees = true;
    int hierarchies = 0, motions = 0, firstSlot = -1;
    uint32_t texBefore = 0, texAfter = 0;
  };
  std::vector<Seen> seen;
  // The starting values differ from each other and from any real count, so a run that never filled
  // them in cannot pass the comparisons at the end.
  int blocksBefore = -1, blocksAfter = -2, motionCount = -1;
  auto run = coretest::RunOnMachine([&] {
    // Motion slots are numbered from here; the expected slots below also start at 0.
    MotionTableCount = 0;
    KindTexPointer = 0x300000;
    blocksBefore = LiveBlocks();
    for (int k = kBaseKindFirst; k <= kBaseKindLast; ++k) {
      const BaseKindRoutines* r = FindBaseKind(k);
      Seen s;
      s.texBefore = KindTexPointer;
      r->load();
      s.texAfter = KindTexPointer;
      const KindResource& res = *BaseKindResource(k);
      const SmallKindAssets& a = *r->assets;
      // An object passes only if it lies at the model's start plus its table offset and has its
      // prepared flag set. One failure keeps the result false for the whole kind.
      for (int i = 0; i < res.objectCount; ++i)
        s.objects = s.objects && a.objects[i] == static_cast<uint8_t*>(a.model) + res.objectOffsets[i] &&
                    Prepared(a.objects[i]);
      for (int h = 0; h < a.hierarchyCount; ++h) s.trees = s.trees && a.hierarchies[h]->model;
      s.hierarchies = a.hierarchyCount;
      s.motions = a.motionCount;
      s.firstSlot = a.motionSlots[0];
      seen.push_back(s);
    }
    // Last loaded, first unloaded: each kind is the newest one still loaded when its turn comes.
    for (int k = kBaseKindLast; k >= kBaseKindFirst; --k) FindBaseKind(k)->unload();
    motionCount = MotionTableCount;
    blocksAfter = LiveBlocks();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  ASSERT_EQ(seen.size(), 11u);
  // The first motion slot the next kind should get: the sum of the motions of the kinds loaded
  // before it. After kinds with 2 and 3 motions it is 5.
  int slot = 0;
  for (int k = kBaseKindFirst; k <= kBaseKindLast; ++k) {
    const Seen& s = seen[size_t(k - kBaseKindFirst)];
    const KindResource& res = *BaseKindResource(k);
    int trees = 0, motions = 0;
    for (int e = 0; e < res.entryCount; ++e) {
      trees += KindEntryTypeOf(res, e) == kEntryHierarchy;
      motions += KindEntryTypeOf(res, e) == kEntryMotion;
    }
    EXPECT_TRUE(s.objects) << "kind " << k;
    EXPECT_TRUE(s.trees) << "kind " << k;
    EXPECT_EQ(s.hierarchies, trees) << "kind " << k;
    EXPECT_EQ(s.motions, motions) << "kind " << k;
    // A kind without motions owns no slot, so its firstSlot is not compared.
    if (motions > 0) {
      EXPECT_EQ(s.firstSlot, slot) << "kind " << k;
    }
    slot += motions;
    // The texture pointer must advance by the last entry's size rounded down to a multiple of 8; a
    // size of 1030 would move it by 1024.
    EXPECT_EQ(s.texAfter - s.texBefore, res.entries[res.entryCount - 1].size & ~7u) << "kind " << k;
  }
  EXPECT_EQ(motionCount, 0);
  EXPECT_EQ(blocksAfter, blocksBefore) << "the unloads free what the loads kept";
}

// What one base does on the scripted stage.
struct Cycle {
  int kind;
  // Also serves as an index: the states run upwards from 0, so this state is entry openState of
  // the list.
  int openState;              // the launch state that launches
  std::vector<int> launches;  // frames of the open state (from 1) with a launch
  int openFrames;
  // The last entry is the state the cycle returns to. It is watched until it changes too, and then
  // the run ends.
  std::vector<int> states;    // the launch states in the order the cycle runs them
  int frameRate = 60;
};

struct CycleSeen {
  std::vector<int> states;  // each run of one launch state, before the think
  std::vector<int> launches;
  int openFrames = 0;
  int standing = 0, openLook = 0, wreck = 0;  // pixels off the ground colour
  bool openDiffers = false;
  std::vector<uint8_t> closed;  // the standing base's picture
};

// Callers compare the count before and after a step, so older lines in the log do no harm.
int LogCount(const std::string& what) {
  int n = 0;
  for (size_t at = platform::ConsoleLog().find(what); at != std::string::npos;
       at = platform::ConsoleLog().find(what, at + 1))
    ++n;
  return n;
}

// Plays one base through a whole cycle, then fells it. Each frame moves, thinks and draws in that
// order, and the state is read before the think, so a state's frames are the thinks that began in
// it.
CycleSeen RunCycle(const Cycle& c) {
  const int kind = c.kind;
  const size_t stateRuns = c.states.size();
  CycleSeen out;
  auto run = coretest::RunOnMachine([&] {
    kindtest::StartViewMachine();
    if (c.frameRate == 50) {
      FrameRate = 50;
      FrequencySetting = 0;
      SetEnemySpeeds();
    }
    InstallBaseKindRoutines();
    BaseHoldTimer = 0;
    platform::ClearConsoleLog();
    const BaseKindRoutines* r = FindBaseKind(kind);
    r->load();
    // With the list emptied, the new base is both its head and its tail. The loop that frees
    // launched groups from the tail back to the base depends on that.
    EnemyGroupHead = EnemyGroupTail = nullptr;
    EnemyGroupCount = 0;
    CreateEnemyGroup(kind);
    EnemyGroup* base = EnemyGroupHead;
    EnemyMember* m = base->firstMember;
    m->x = 0;
    m->y = 150;
    m->z = 0;
    Ship.x = 0;  // near: it opens at once (the ship has no shape and cannot ram it)
    int openAt = -1;
    gs::Image closed;
    // 900 frames is a ceiling: a base that gets stuck ends with too few states and fails the
    // comparison.
    for (int f = 0; f < 900; ++f) {
      const int state = m->work;
      if (out.states.empty() || out.states.back() != state) {
        if (out.states.size() == stateRuns) break;  // the cycle came round
        out.states.push_back(state);
      }
      MoveEnemyGroups();
      const int groups = EnemyGroupCount;
      const int notBuilt = LogCount("nothing launched");
      ThinkEnemyGroups();
      // A launch shows either as a new group or as a fresh "nothing launched" line in the log. It
      // must be worked out before the launched groups are freed, or the count would be back where
      // it was.
      const bool launched = EnemyGroupCount > groups || LogCount("nothing launched") > notBuilt;
      while (EnemyGroupTail != base) FreeEnemyGroup(EnemyGroupTail);  // the launched groups
      // Counts the first opening only: with openState 2 the list then holds 3 states, and it is
      // longer by any later return.
      if (state == c.openState && out.states.size() <= size_t(c.openState) + 1) {
        if (openAt < 0) openAt = f;
        ++out.openFrames;
        // Counted from 1, so a launch 30 frames after the first open frame is entered as 31.
        if (launched) out.launches.push_back(f - openAt + 1);
      }
      kindtest::DrawViewLayer();
      if (f == 0) {
        closed = kindtest::ReadDrawBuffer();
        out.standing = Cover(closed).pixels;
        out.closed = closed.rgba;
      }
      if (f == openAt + 1) {
        const gs::Image open = kindtest::ReadDrawBuffer();
        out.openLook = Cover(open).pixels;
        out.openDiffers = open.rgba != closed.rgba;
        // The pictures are written only when the variable names a folder.
        if (const char* dir = std::getenv("KIND_VIEWER_DIR")) {
          gs::WritePng(dir + ("/BASE" + std::to_string(kind) + "_closed.png"), closed);
          gs::WritePng(dir + ("/BASE" + std::to_string(kind) + "_open.png"), open);
        }
      }
    }
    // Fells the base directly, without a shot. The 60 frames leave time for the fall: BASE001
    // sinks 3 a frame to 13, about 46 frames from a height of 150.
    DestroyBase(base, m);
    for (int f = 0; f < 60; ++f) {
      MoveEnemyGroups();
      ThinkEnemyGroups();
      kindtest::DrawViewLayer();
    }
    out.wreck = Cover(kindtest::ReadDrawBuffer()).pixels;
    FreeAllEnemyGroups();
    r->unload();
  });
  // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  return out;
}

TEST_F(BasesMachine, EveryBaseOpensLaunchesClosesAndRestsInView) {
  MountBases("bases_cycle");
  // Read the first row as: kind 47 launches in state 2, on its first frame only, stays open 51
  // frames, and after state 4 goes straight back to 1. Kinds 47 and 53 skip the idle state on
  // their return; the others pass through 0 again.
  const Cycle cycles[] = {
      {47, 2, {1}, 51, {0, 1, 2, 3, 4, 1}},           {48, 3, {1, 97}, 110, {0, 1, 2, 3, 4, 5, 0}},
      {49, 3, {1, 31}, 60, {0, 1, 2, 3, 4, 5, 0}},     {50, 2, {1}, 60, {0, 1, 2, 3, 4, 0}},
      {51, 3, {1, 31}, 50, {0, 1, 2, 3, 4, 5, 0}},     {52, 3, {1, 31}, 50, {0, 1, 2, 3, 4, 5, 0}},
      {53, 2, {1, 61}, 61, {0, 1, 2, 3, 4, 1}},        {54, 3, {1, 31}, 51, {0, 1, 2, 3, 4, 5, 0}},
      {55, 3, {1, 31}, 121, {0, 1, 2, 3, 4, 5, 6, 0}}, {56, 3, {1, 31}, 51, {0, 1, 2, 3, 4, 5, 0}},
      {57, 3, {1}, 51, {0, 1, 2, 3, 4, 5, 0}},
  };
  std::vector<std::vector<uint8_t>> looks;
  for (const Cycle& c : cycles) {
    const CycleSeen s = RunCycle(c);
    // Compared before its own picture is added, so a base is never matched against itself.
    for (const std::vector<uint8_t>& other : looks)
      EXPECT_NE(s.closed, other) << "kind " << c.kind << " looks like an earlier base";
    looks.push_back(s.closed);
    EXPECT_EQ(s.states, c.states) << "kind " << c.kind;
    EXPECT_EQ(s.openFrames, c.openFrames) << "kind " << c.kind;
    EXPECT_EQ(s.launches, c.launches) << "kind " << c.kind;
    EXPECT_GT(s.standing, 200) << "kind " << c.kind << ": the standing base is drawn";
    EXPECT_TRUE(s.openDiffers) << "kind " << c.kind << ": the open base looks open";
    if (c.kind == 50) {
      EXPECT_EQ(s.wreck, 0) << "BASE004 leaves nothing";
    } else {
      EXPECT_GT(s.wreck, 0) << "kind " << c.kind << ": its wreck is drawn";
    }
  }
}

// At 50 Hz the motions step 1.2 frames: the bases that wait for a motion frame still open and
// close, and the launches that count seconds come at 50 Hz's counts.
TEST_F(BasesMachine, TheMotionBasesComeRoundAt50Hz) {
  MountBases("bases_50hz");
  // The second launch keeps its time, not its frame: 30 frames after the first at 60 Hz become 25,
  // so 31 turns into 26, and kind 48's 96 become 80, so 97 turns into 81. The open frames are the
  // same as at 60 Hz.
  const Cycle cycles[] = {
      {48, 3, {1, 81}, 110, {0, 1, 2, 3, 4, 5, 0}, 50},
      {52, 3, {1, 26}, 50, {0, 1, 2, 3, 4, 5, 0}, 50},
      {54, 3, {1, 26}, 51, {0, 1, 2, 3, 4, 5, 0}, 50},
      {55, 3, {1, 26}, 121, {0, 1, 2, 3, 4, 5, 6, 0}, 50},
  };
  for (const Cycle& c : cycles) {
    const CycleSeen s = RunCycle(c);
    EXPECT_EQ(s.states, c.states) << "kind " << c.kind;
    EXPECT_EQ(s.openFrames, c.openFrames) << "kind " << c.kind;
    EXPECT_EQ(s.launches, c.launches) << "kind " << c.kind;
  }
}

}  // namespace
