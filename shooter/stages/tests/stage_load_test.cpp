// Stages loading on the loader thread over their sample-disc packs: the stage file (both blocks
// kept, every model pointer at its offset and prepared, the texture pack placed at StageTexStart
// and the word raised past it), the kinds loaded boss, base, small kinds with KindTexPointer at
// the stage's texture end, the ten base groups, the thread gone; then the unload-all in the
// reverse order with the heap back at its level. Outside stage play only the file loads, and a
// body called directly returns; a pack cut short loads what it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/kernel.h"
#include "platform/system/console.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "shooter/stages/scenery.h"
#include "shooter/stages/stage_blocks.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/nlobject.h"
#include "tools/mkdisc/shooter_stages.h"

namespace {

using coretest::RunOnMachine;

constexpr uint32_t kTexStart = 0x2a0000;

struct KindCall {
  bool load;
  int kind;
  uint32_t texPointer;
};
std::vector<KindCall> g_calls;

void LoadKind(int kind) { g_calls.push_back({true, kind, KindTexPointer}); }
void UnloadKind(int kind) { g_calls.push_back({false, kind, KindTexPointer}); }

class StageLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::AssembleConsole();
    std::vector<coretest::DiscFile> files;
    for (int s = 0; s < kStages; ++s)
      if (s != 7)
        files.push_back({std::string("TELVO/ETC00/") + StageFiles[s].names[1] + ".BIN",
                         mkdisc::StagePackFile(s)});
    coretest::MountDisc("stages", files);
  }
  void SetUp() override {
    StageKindLinks.loadKind = LoadKind;
    StageKindLinks.unloadKind = UnloadKind;
    g_calls.clear();
  }
  void TearDown() override { StageKindLinks = {}; }
};

int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

bool Prepared(const void* object) {
  if (object == nullptr) return false;
  uint32_t flags;
  std::memcpy(&flags, static_cast<const uint8_t*>(object) + kTavObjFlags, 4);
  return (flags & kTavObjFlagPrepared) != 0;
}

// The stage's kinds in load order: boss, base, then the small kinds.
std::vector<int> LoadOrder(int s) {
  std::vector<int> kinds = {kFirstBossKind + s, StageBaseKindTable[s]};
  for (const int8_t* k = StageSmallKinds[s]; *k != 0; ++k) kinds.push_back(*k);
  return kinds;
}

// What one stage's load and unload showed.
struct StageRun {
  int frames = -1;
  int blocksDuring = -1, blocksAfter = -1;
  uint32_t texStart = 0;
  bool pointers = true, prepared = true, threadGone = false;
  int groups = -1, baseGroups = 0;
  std::vector<KindCall> loads, unloads;
  bool layers = false, layersFreed = false, blocksCleared = false;
};

void LoadBody(void*) {
  RunStageLoadThread();
  platform::Halt("the stage body returned to its starter");
}

StageRun LoadAndUnload(int s) {
  StageRun r;
  const StageFile& file = StageFiles[s];
  const int before = LiveBlocks();
  SceneState = 3;
  StageIndex = s;
  GsTexPointer = kTexStart;
  ResetLoaderThread();
  g_calls.clear();
  const int id = RunLoaderBody(LoadBody);
  r.frames = 0;
  while (LoaderBusy != 0 && r.frames < 400) {
    WakeLoaderThread();
    coretest::WaitFrame();
    ++r.frames;
  }
  r.threadGone = ee::ReferThreadStatus(id, nullptr) < 0;
  r.loads = g_calls;
  r.blocksDuring = LiveBlocks() - before;
  r.texStart = StageTexStart;
  auto* block = static_cast<uint8_t*>(StageModelBlock[s]);
  for (int t = 0; t < file.tableCount; ++t) {
    const StageModelTable& table = file.tables[size_t(t)];
    void* const* models = StageModels(s, t);
    for (int i = 0; i < table.count; ++i) {
      r.pointers = r.pointers && block != nullptr && models[i] == block + table.offsets[i];
      r.prepared = r.prepared && Prepared(models[i]);
    }
  }
  r.groups = EnemyGroupCount;
  for (const EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next)
    r.baseGroups += g->kind == StageBaseKindTable[s];
  for (SceneryStrip* layer : StageScenery) r.layers = r.layers || layer != nullptr;
  g_calls.clear();
  FreeAllEnemyGroups();
  UnloadCurrentStageAll();
  r.unloads = g_calls;
  r.layersFreed = true;
  for (SceneryStrip* layer : StageScenery) r.layersFreed = r.layersFreed && layer == nullptr;
  r.blocksCleared = StageModelBlock[s] == nullptr && StageTextureBlock[s] == nullptr;
  r.blocksAfter = LiveBlocks() - before;
  return r;
}

TEST_F(StageLoad, EachStageLoadsOnTheLoaderThreadAndUnloadsInReverse) {
  for (int s = 0; s < kStages; ++s) {
    if (s == 7) continue;
    SCOPED_TRACE("stage " + std::to_string(s));
    StageRun r;
    auto run = RunOnMachine([&] { r = LoadAndUnload(s); });
    ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
    const StageFile& file = StageFiles[s];
    // The pack is read a 32 KB chunk a frame.
    EXPECT_GE(r.frames, int((file.entries[1].offset + file.entries[1].size) / kLoadChunkSize));
    EXPECT_LT(r.frames, 400);
    EXPECT_TRUE(r.threadGone);
    EXPECT_EQ(r.texStart, kTexStart + (file.entries[1].size & ~7u));
    EXPECT_TRUE(r.pointers);
    EXPECT_TRUE(r.prepared);
    EXPECT_TRUE(r.layers);
    std::vector<int> loaded;
    for (const KindCall& c : r.loads) {
      EXPECT_TRUE(c.load);
      EXPECT_EQ(c.texPointer, r.texStart) << "kind textures follow the stage's";
      loaded.push_back(c.kind);
    }
    const std::vector<int> order = LoadOrder(s);
    EXPECT_EQ(loaded, order);
    EXPECT_EQ(r.groups, kBaseGroups);
    EXPECT_EQ(r.baseGroups, kBaseGroups);
    // Ten groups, two stage blocks and the layers were kept while the stage was loaded.
    EXPECT_GT(r.blocksDuring, 2 + kBaseGroups);
    std::vector<int> unloaded;
    for (const KindCall& c : r.unloads) {
      EXPECT_FALSE(c.load);
      unloaded.push_back(c.kind);
    }
    std::vector<int> reverse(order.begin() + 2, order.end());
    reverse.push_back(order[1]);
    reverse.push_back(order[0]);
    EXPECT_EQ(unloaded, reverse) << "small kinds lowest first, then the base, then the boss";
    EXPECT_TRUE(r.layersFreed);
    EXPECT_TRUE(r.blocksCleared);
    EXPECT_EQ(r.blocksAfter, 0) << "the heap is back at its level";
  }
}

TEST_F(StageLoad, OutsideStagePlayADirectCallLoadsTheFileOnlyAndReturns) {
  constexpr int kStage = 10;
  int kinds = -1, groups = -1, blocksDuring = -1, blocksAfter = -1;
  bool returned = false, file = false;
  auto run = RunOnMachine([&] {
    const int before = LiveBlocks();
    SceneState = 1;  // the title's background stage
    StageIndex = kStage;
    LoaderBusy = 0;
    RunStageLoadThread();
    returned = true;
    kinds = int(g_calls.size());
    groups = EnemyGroupCount;
    file = StageModelBlock[kStage] != nullptr && StageTextureBlock[kStage] != nullptr;
    blocksDuring = LiveBlocks() - before;
    FreeStageScenery();
    StageUnloadTable[kStage]();
    StageUnloadTable[kStage]();  // twice is harmless
    blocksAfter = LiveBlocks() - before;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_TRUE(returned);
  EXPECT_TRUE(file);
  EXPECT_EQ(kinds, 0);
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(blocksDuring, 2 + 2) << "the two pack blocks and the stage's two layers";
  EXPECT_EQ(blocksAfter, 0);
}

TEST_F(StageLoad, RepeatedTableEntriesShareOneModel) {
  // Stage 0's third table repeats its first sixteen entries; stage 8's fourth table is one model
  // sixteen times.
  const StageModelTable& repeated = StageFiles[0].tables[2];
  for (int i = 16; i < 32; ++i) EXPECT_EQ(repeated.offsets[i], repeated.offsets[i - 16]);
  const StageModelTable& single = StageFiles[8].tables[3];
  for (int i = 1; i < 16; ++i) EXPECT_EQ(single.offsets[i], single.offsets[0]);
}

}  // namespace

namespace {

// A stage pack cut short on the disc: what lies inside the file loads, the rest stays empty.
class CutStagePack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::AssembleConsole(); }
};

TEST_F(CutStagePack, LoadsWhatItHoldsAndUnloadsCleanly) {
  constexpr int kStage = 2;
  const StageFile& file = StageFiles[kStage];
  const std::vector<uint8_t> whole = mkdisc::StagePackFile(kStage);
  const struct {
    const char* name;
    uint32_t size;
    bool models;
  } cases[] = {
      {"without its texture entry", file.entries[1].offset + 100, true},
      {"cut inside its model entry", file.entries[0].offset + 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    coretest::MountDisc("cut_stage", {{std::string("TELVO/ETC00/") + file.names[1] + ".BIN",
                                       std::vector<uint8_t>(whole.begin(), whole.begin() + c.size)}});
    bool models = false, texture = true, pointers = true;
    uint32_t texStart = 0;
    int blocksAfter = -1;
    auto run = RunOnMachine([&] {
      const int before = LiveBlocks();
      SceneState = 1;
      StageIndex = kStage;
      GsTexPointer = kTexStart;
      RunStageLoadThread();
      models = StageModelBlock[kStage] != nullptr;
      texture = StageTextureBlock[kStage] != nullptr;
      texStart = StageTexStart;
      for (int t = 0; t < file.tableCount; ++t)
        for (int i = 0; i < file.tables[size_t(t)].count; ++i)
          pointers = pointers && (StageModels(kStage, t)[i] != nullptr) == c.models;
      FreeStageScenery();
      StageUnloadTable[kStage]();
      blocksAfter = LiveBlocks() - before;
    });
    ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
    EXPECT_EQ(models, c.models);
    EXPECT_FALSE(texture);
    EXPECT_TRUE(pointers);
    EXPECT_EQ(texStart, kTexStart) << "no texture pack, no GS memory taken";
    EXPECT_EQ(blocksAfter, 0);
  }
}

}  // namespace
