// The shooter's own loaders on a machine over the sample disc: the I/O reset image and the
// modules load, the resident packs give every model prepared at its place, the image files
// bind their textures with readable glyphs in GS memory, every music row opens with its file's
// size, and the effect bank loads and plays.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/card/modules.h"
#include "platform/sound/modules.h"
#include "platform/disc/drive.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"
#include "platform/sound/synth.h"
#include "platform/system/console.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/world/motion.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/sound/soundkit.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "shooter/data/boot_files.h"
#include "shooter/data/coin_tables.h"
#include "shooter/data/ending_tables.h"
#include "shooter/data/image_tables.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/cardscreen.h"
#include "shooter/frontend/logo.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nltext.h"
#include "shooter/tav/nltexture.h"
#include "tools/mkdisc/tests/disc_fixture.h"

namespace {

using coretest::RunOnMachine;

// The modules are registered and the disc mounted once for the suite, and its tests share both.
// Each test gathers results in locals inside RunOnMachine and checks them afterwards, so a run
// that ends early is reported with its own message before any value is judged.
class SampleDiscMachine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::AssembleConsole();
    card::RegisterModules();   // the card and sound modules, which the program registers at start-up
    sound::RegisterModules();
    std::string error;
    ASSERT_TRUE(disc::Mount(mkdisctest::SampleTree(), &error)) << error;
  }
};

// A null model counts as not prepared, so an empty slot fails the test instead of crashing it. The
// flags word is read with memcpy, which needs no alignment.
bool Prepared(const void* object) {
  if (object == nullptr) return false;
  uint32_t flags;
  std::memcpy(&flags, static_cast<const uint8_t*>(object) + kTavObjFlags, 4);
  return (flags & kTavObjFlagPrepared) != 0;
}

TEST_F(SampleDiscMachine, ResetImageAndModulesLoadInOrder) {
  int reboot = -1;
  std::vector<int> ids;
  auto run = RunOnMachine([&] {
    sceSifInitRpc(0);
    reboot = sceSifRebootIop(kIopImagePath);
    // The call above only starts the reset. This loop waits until it is done, and RPC is
    // initialised again afterwards because the reset drops the earlier connection.
    while (!sceSifSyncIop()) {
    }
    sceSifInitRpc(0);
    for (const char* m : IopModuleNames)
      ids.push_back(sceSifLoadModule(("cdrom0:\\MODULES\\" + std::string(m) + ";1").c_str(), 0, nullptr));
    ids.push_back(sceSifLoadModule(kPadModulePath, 0, nullptr));
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(reboot, 1);
  // One id per name plus the pad module, so 14 means that IopModuleNames holds 13. An id is stored
  // even for a failed load, so it is the loop below that proves the loads.
  ASSERT_EQ(ids.size(), 14u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_GE(ids[i], 1) << "module " << i;
}

TEST_F(SampleDiscMachine, ResidentPacksGiveEveryModelPrepared) {
  // The ship, trees, coins and balloon flags start true and are only and-ed, so a single bad model
  // keeps its flag false to the end.
  bool ship = true, trees = true, coins = true, balloon = true, ending = true;
  int motions[3] = {-1, -1, -1};
  uint32_t start = 0, after = 0;
  auto run = RunOnMachine([&] {
    start = GsTexPointer = 0x200000;
    // With the count at zero, the ship's three motions are expected in slots 0, 1 and 2. The -1
    // that each local starts from cannot pass for a slot.
    MotionTableCount = 0;
    LoadShip();
    for (void* o : ShipObjects) ship = ship && Prepared(o);
    for (HierarchyNode* h : ShipHierarchies) trees = trees && h != nullptr;
    for (int m = 0; m < 3; ++m) motions[m] = Ship.motionSlots[m];
    LoadCoins();
    for (void* o : CoinModels) coins = coins && Prepared(o);
    LoadBalloon();
    for (void* o : BalloonModels) balloon = balloon && Prepared(o);
    for (auto& set : GameOverModels)
      for (void* o : set) balloon = balloon && Prepared(o);
    for (auto& set : ClearModels)
      for (void* o : set) balloon = balloon && Prepared(o);
    // The ending pack as the start-up loads it.
    void* outputs[2] = {nullptr, nullptr};
    LoadPack("cdrom0:\\TELVO\\ETC00\\THEEND.BIN;1", EndingPackEntries, EndingPackNames, outputs, 2);
    PackBlock models{}, texture{};
    FindPackEntry(&models, "cdrom0:\\TELVO\\ETC00\\POL_END.BIN;1");
    FindPackEntry(&texture, "cdrom0:\\TELVO\\ETC00\\THEEND.BIN;1");
    // The sizes are compared with the pack's own table, so an entry found by name but with another
    // length fails. The chain also keeps a null block away from the steps below.
    ending = models.block != nullptr && texture.block != nullptr &&
             models.size == EndingPackEntries[0].size && texture.size == EndingPackEntries[1].size;
    ending = ending && nlTexPackFault(texture.block, texture.size, EndingTextureTable) == nullptr;
    if (ending) {
      // The relocation and each nlObjPrepare below are given the same base, GsTexPointer, and the
      // same table, so that the models' texture references match where the textures go.
      nlTexRelocate(GsTexPointer, texture.block, EndingTextureTable);
      nlTexSend(texture.block);
      for (uint32_t offset : EndingModelOffsets) {
        void* model = static_cast<uint8_t*>(models.block) + offset;
        nlObjPrepare(model, GsTexPointer, EndingTextureTable, nullptr, -1);
        ending = ending && Prepared(model);
      }
    }
    after = GsTexPointer;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_TRUE(ship);
  EXPECT_TRUE(trees);
  EXPECT_EQ(motions[0], 0);
  EXPECT_EQ(motions[1], 1);
  EXPECT_EQ(motions[2], 2);
  EXPECT_TRUE(coins);
  EXPECT_TRUE(balloon);
  EXPECT_TRUE(ending);
  EXPECT_GT(after, start);
}

// Texels of a 16-bit picture uploaded at `block` that are not clear, inside a picture-space
// rectangle (pictures are stored bottom row first).
int LitTexels(uint32_t block, uint32_t bw, int height, int x0, int y0, int x1, int y1) {
  // The far edges are excluded: x from 10 to 12 covers two columns. With a height of 256, picture
  // row 0 is read at row 255 and row 10 at row 245.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += gs::Get().memory().ReadPixel(gs::kPSMCT16, block, bw, uint32_t(x), uint32_t(height - 1 - y)) != 0;
  return n;
}

// Each byte of a glyph is one row, so its set bits are that row's pixels. The cast keeps a char
// above 0x7f from becoming a negative index.
int FontPixels(char c) {
  int n = 0;
  for (uint8_t row : kTavSysFontBits[uint8_t(c)]) n += std::popcount(row);
  return n;
}

TEST_F(SampleDiscMachine, ImageFilesBindTheirTexturesAndHoldReadableGlyphs) {
  const struct {
    const char* path;
    const TavTexEntry* table;
  } files[] = {
      {"cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", FontImageTable},
      {"cdrom0:\\TELVO\\ETC\\BIN\\TEST.BIN;1", TestImageTable},
      {"cdrom0:\\TELVO\\ETC\\BIN\\FADE.BIN;1", FadeImageTable},
      {"cdrom0:\\TELVO\\ETC\\BIN\\ST_NAME.BIN;1", StageNameImageTable},
      {"cdrom0:\\TELVO\\ETC\\BIN\\COIN_F.BIN;1", CoinFaceTable},
      {"cdrom0:\\TELVO\\ETC\\BIN\\L_LUMORA.BIN;1", LogoImageTable},
      {kSaveLoadFile, SaveLoadImageTable},
  };
  constexpr uint32_t kBase = 0x1f0000;
  std::vector<uint32_t> sizes;
  std::vector<int> unbound;
  int glyph_a = -1, glyph_a_cell = -1;
  auto run = RunOnMachine([&] {
    uint32_t at = kBase;
    for (const auto& f : files) {
      PackBlock block{};
      LoadWholeFile(&block, f.path);
      sizes.push_back(block.size);
      if (block.block == nullptr) continue;
      UploadImage(at, block, f.table, f.path);  // checked against the file's size
      // A row with format -1 ends the table. Each row before it must have a nonzero tex0 in its
      // record once the file is uploaded.
      for (const TavTexEntry* row = f.table; row->format != -1; ++row)
        if (TextureRecord[row->recordIndex].tex0 == 0) unbound.push_back(int(row->recordIndex));
      if (f.table == FontImageTable) {
        // 'A' of colour row 0: its cell in the first band of texture 10.
        const GlyphRow* g = FindGlyph('A');
        // The address is turned into 256-byte blocks: the font file comes first, at 0x1f0000,
        // which gives block 0x1f00 before the entry's own offset is added.
        const uint32_t block0 = at / 256 + FontImageTable[0].blockOffset;
        glyph_a = LitTexels(block0, uint32_t(FontImageTable[0].bufferWidth), 256, int(g->left),
                            int(g->top), int(g->right), int(g->bottom));
        glyph_a_cell = int((g->right - g->left) * (g->bottom - g->top));
      }
      // The next file goes after this one, with the size rounded down to a multiple of 8: 1005
      // bytes move the address by 1000, which keeps it 8-byte aligned.
      at += block.size & ~7u;
      MyFree(block.block);
    }
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  ASSERT_EQ(sizes.size(), std::size(files));
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_GT(sizes[i], 0u) << files[i].path;
  EXPECT_TRUE(unbound.empty()) << unbound.size() << " texture ids left unbound";
  // Doubling turns one font pixel into 2 by 2 texels, hence the factor 4. The check after it rules
  // out a cell that is filled solid.
  EXPECT_EQ(glyph_a, 4 * FontPixels('A')) << "the glyph is the built-in 'A' doubled";
  EXPECT_LT(glyph_a, glyph_a_cell);
}

TEST_F(SampleDiscMachine, EveryMusicRowOpensAndTheEffectBankPlays) {
  std::vector<int32_t> handles;
  std::vector<uint32_t> sizes;
  int bank = -9;
  size_t sounding = 0;
  auto run = RunOnMachine([&] {
    for (const char* m : IopModuleNames)
      sceSifLoadModule(("cdrom0:\\MODULES\\" + std::string(m) + ";1").c_str(), 0, nullptr);
    FileTableReset();
    BgmInit();
    ResetMusic();
    SoundKitDefaults();
    for (const BgmTrack& row : BgmTrackTable) {
      handles.push_back(row.handle);
      sizes.push_back(row.size);
    }
    // The bank is loaded before the effect is played, and the count is taken inside the run,
    // straight after PlaySe.
    bank = LoadSeBank();
    PlaySe(36, 0);
    sounding = sound::SoundingEffects().size();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  ASSERT_EQ(handles.size(), size_t(kBgmRows));
  const mkdisc::DiscTree& tree = mkdisctest::SampleDisc();
  // The expected size comes from the tree in memory, not from the mounted files, so the comparison
  // covers writing, mounting and opening together.
  for (int r = 0; r < kBgmRows; ++r) {
    EXPECT_GE(handles[size_t(r)], 0) << "row " << r;
    const std::vector<uint8_t>* f = tree.Find(mkdisc::DiscPathOf(BgmTrackTable[r].path));
    ASSERT_NE(f, nullptr) << "row " << r;
    EXPECT_EQ(sizes[size_t(r)], f->size()) << "row " << r;
  }
  EXPECT_EQ(bank, 0);
  EXPECT_EQ(sounding, 1u);
}

}  // namespace

// GoogleTest takes ownership of the environment, so nothing deletes it here. It has to be added
// before RUN_ALL_TESTS, which calls its TearDown after the last test.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new mkdisctest::ScratchEnvironment);
  return RUN_ALL_TESTS();
}
