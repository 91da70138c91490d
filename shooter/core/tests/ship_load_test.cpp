// The ship's boot load on a machine, over a VEXVEX pack made on the host: objects at their
// offsets and prepared, hierarchies relocated into the model block, the three motions at the
// first motion numbers in wings, drive, legs order, the texture sent and GsTexPointer advanced,
// the nine kept blocks; and a cut-short pack that loads what it holds without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "platform/system/console.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/core/world/motion.h"
#include "shooter/data/ship_tables.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"
#include "tools/tav/tav_writer.h"

namespace {

using coretest::RunOnMachine;

// The texture is the last part of the pack, which makes 0x2C400 bytes in all.
constexpr uint32_t kPackSize = 0x25C80 + 0x6780;
constexpr uint32_t kTextureAt = 0x25C80, kTextureSize = 0x6780;
// These offsets count from the start of the model block, which lies 0x80 bytes into the file:
// object 1 at 0x1F510 is at file offset 0x1F590. The tree and motion positions are file offsets.
const uint32_t kObjectOffsets[kShipObjects] = {0,       0x1F510, 0x1A3E0, 0x1BEF0,
                                               0x1DA00, 0xCC00,  0x100C0, 0x13B20};
const uint32_t kTreeAt[kShipHierarchies] = {0x22880, 0x23080, 0x23880, 0x24080, 0x24880};
// Wings, legs, drive files in pack order; each with its own frame count.
const uint32_t kMotionAt[3] = {0x25080, 0x25480, 0x25880};
// The counts differ so that a swapped motion shows: 2, 4, 3 in pack order become 2, 3, 4 once
// loaded as wings, drive, legs.
const int kMotionFrames[3] = {2, 4, 3};  // VEXB00, VEXC00, VEXD00

// One quad with one material. The same object stands at every offset, so the test tells objects
// apart by pointer, not by content.
std::vector<uint8_t> Square() {
  tavw::Object o;
  o.radius = 8;
  tavw::Material m;
  m.blocks.push_back(tavtest::Quad(2, 0, 0x80, 0x80, 0x80, 0x80, gs::kTriangleStrip));
  o.materials.push_back(m);
  return tavw::WriteObject(o);
}

std::vector<uint8_t> ShipPack() {
  std::vector<uint8_t> file(kPackSize, 0);
  const std::vector<uint8_t> square = Square();
  for (uint32_t offset : kObjectOffsets)
    std::memcpy(file.data() + 0x80 + offset, square.data(), square.size());
  for (int t = 0; t < kShipHierarchies; ++t) {
    std::vector<hierarchyfile::Node> nodes(1);
    // The file names the model by its offset; after loading, the node has to hold the address of
    // object t inside the model block.
    nodes[0].modelOffset = kObjectOffsets[t];
    std::vector<uint8_t> tree = hierarchyfile::Write(nodes);
    std::memcpy(file.data() + kTreeAt[t], tree.data(), tree.size());
  }
  for (int m = 0; m < 3; ++m) {
    motionfile::Motion motion;
    motion.nodes = 1;
    motion.frames.assign(size_t(kMotionFrames[m]), {{0, 0, 0}});
    std::vector<uint8_t> mtb = motionfile::WriteMtb2({motion});
    // The motion files start 0x400 apart, so a file of at most 0x3D0 bytes stays clear of the
    // next.
    EXPECT_LE(mtb.size(), 0x3D0u);
    std::memcpy(file.data() + kMotionAt[m], mtb.data(), mtb.size());
  }
  tavw::Image image;
  image.format = 2;
  image.log2Width = image.log2Height = 6;
  // In 16 bits, red 0xf8 becomes 0x1f and alpha 0xff sets the top bit, which gives the 0x801f read
  // back later.
  image.pixels.assign(64 * 64, 0xff0000f8u);  // red
  tavw::Pack pack = tavw::WritePack({image});
  EXPECT_LE(pack.file.size(), size_t(kTextureSize));
  // The writer has to arrive at the same layout as row 0 of ShipTextureTable, or file and table
  // would disagree.
  EXPECT_EQ(pack.rows[0].bufferWidth, ShipTextureTable[0].bufferWidth);
  EXPECT_EQ(pack.rows[0].blockOffset, ShipTextureTable[0].blockOffset);
  std::memcpy(file.data() + kTextureAt, pack.file.data(), pack.file.size());
  return file;
}

// Counts the filled slots of the heap; the blocks LoadShip leaves behind are the difference
// between two counts.
int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

bool Prepared(const void* object) {
  uint32_t flags;
  std::memcpy(&flags, static_cast<const uint8_t*>(object) + kTavObjFlags, 4);
  return (flags & kTavObjFlagPrepared) != 0;
}

class ShipLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::AssembleConsole(); }
};

TEST_F(ShipLoad, BootLoadPlacesObjectsTreesMotionsAndTexture) {
  coretest::MountDisc("ship", {{"TELVO/ETC00/VEXVEX.BIN", ShipPack()}});
  constexpr uint32_t kStart = 0x300000;
  uint32_t pointer = 0, texel = 0;
  int blocksAdded = -1, kept = 0, slots[3] = {-9, -9, -9}, frames[3] = {0, 0, 0};
  bool offsets = true, prepared = true, trees = true;
  int hitShape = 0;
  auto run = RunOnMachine([&] {
    GsTexPointer = kStart;
    // Starting from an empty table gives the motions the numbers 0, 1 and 2.
    MotionTableCount = 0;
    const int before = LiveBlocks();
    LoadShip();
    blocksAdded = LiveBlocks() - before;
    pointer = GsTexPointer;
    auto* block = static_cast<uint8_t*>(ShipModelBlock);
    for (int i = 0; i < kShipObjects; ++i) {
      offsets = offsets && ShipObjects[i] == block + kObjectOffsets[i];
      prepared = prepared && ShipObjects[i] != nullptr && Prepared(ShipObjects[i]);
    }
    for (int t = 0; t < kShipHierarchies; ++t)
      trees = trees && ShipHierarchies[t] != nullptr &&
              ShipHierarchies[t]->model.addr() == ee::AddrOf(block + kObjectOffsets[t]);
    for (int m = 0; m < 3; ++m) {
      slots[m] = Ship.motionSlots[m];
      frames[m] = Ship.motions[m] != nullptr ? Ship.motions[m]->frameCount : -1;
    }
    for (int i = 0; i < KeptCount; ++i) kept += KeptList[i] != nullptr;
    hitShape = Ship.hitShape;
    // ReadPixel takes a block number, hence the division: 0x300000 / 256 = 0x3000.
    texel = gs::Get().memory().ReadPixel(gs::kPSMCT16, kStart / 256, 1, 5, 5);
    MotionTableCount = 0;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_TRUE(offsets);
  EXPECT_TRUE(prepared);
  EXPECT_TRUE(trees);
  EXPECT_EQ(slots[0], 0);
  EXPECT_EQ(slots[1], 1);
  EXPECT_EQ(slots[2], 2);
  EXPECT_EQ(frames[0], 2) << "wings: VEXB00";
  EXPECT_EQ(frames[1], 3) << "drive: VEXD00";
  EXPECT_EQ(frames[2], 4) << "legs: VEXC00";
  // One model block, five hierarchies and three motions make nine.
  EXPECT_EQ(blocksAdded, 9) << "nine pack blocks stay; the texture pack is freed";
  EXPECT_EQ(kept, 9);
  // The pointer moves by the texture size rounded down to a multiple of 8; 0x6780 already is one,
  // so it ends at 0x306780.
  EXPECT_EQ(pointer, kStart + (kTextureSize & ~7u));
  EXPECT_EQ(texel, 0x801fu) << "the ship's texture reached its GS place";
  EXPECT_EQ(hitShape, 1);
}

TEST_F(ShipLoad, CutShortPackLoadsWhatItHolds) {
  std::vector<uint8_t> pack = ShipPack();
  // 0x23080 is where the second tree would start, so the file ends right after the space of the
  // first.
  pack.resize(0x23080);  // the model block and the wings tree only
  coretest::MountDisc("ship_short", {{"TELVO/ETC00/VEXVEX.BIN", pack}});
  uint32_t pointer = 0;
  bool body = false, wings = false, others = true, motions = true;
  auto run = RunOnMachine([&] {
    GsTexPointer = 0x300000;
    MotionTableCount = 0;
    LoadShip();
    pointer = GsTexPointer;
    body = ShipObjects[kShipBody] != nullptr;
    wings = ShipHierarchies[0] != nullptr;
    for (int t = 1; t < kShipHierarchies; ++t) others = others && ShipHierarchies[t] == nullptr;
    for (int m = 0; m < 3; ++m) motions = motions && Ship.motions[m] == nullptr;
    // The ship can still be drawn and steered without its motions.
    InitShip();
    // No check follows on the result; getting through with null motions, seen as kReturned below,
    // is what counts.
    SteerShip();
    MotionTableCount = 0;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_TRUE(body);
  EXPECT_TRUE(wings);
  EXPECT_TRUE(others);
  EXPECT_TRUE(motions);
  // With the texture cut off, GsTexPointer has to stay where the test put it.
  EXPECT_EQ(pointer, 0x300000u);
}

}  // namespace
