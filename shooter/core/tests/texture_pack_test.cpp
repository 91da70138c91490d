// Texture packs sent to GS memory by the loaders' one routine, read back from GS memory, and the
// models found inside a model block.
#include "shooter/core/draw/texture_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/halt.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/data/image_tables.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/image/image_writer.h"

namespace {

class TexturePack : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::vector<tavw::Image> pictures = imagefile::FontPictures();
    pictures[0].pixels[0] = 0xff0000f8;  // a red texel at the top-left corner of the first
    file_ = imagefile::Write(FontImageTable, pictures);
  }
  // The pack in a block of the tracked heap, as a loader holds it.
  PackBlock Loaded() {
    void* block = MyMalloc(file_.size());
    std::memcpy(block, file_.data(), file_.size());
    return PackBlock{block, uint32_t(file_.size())};
  }
  static int LiveBlocks() {
    int n = 0;
    for (void* slot : HeapSlotTable) n += slot != nullptr;
    return n;
  }
  static const TavTexEntry* Table() { return FontImageTable; }
  std::vector<uint8_t> file_;
};

TEST_F(TexturePack, UploadSendsThePackAdvancesTheWordAndFreesTheBlock) {
  PackBlock texture = Loaded();
  const uint32_t size = texture.size;
  ASSERT_EQ(LiveBlocks(), 1);
  uint32_t word = tavtest::kTexBase;
  EXPECT_EQ(UploadTexturePack(&texture, &word, Table()), tavtest::kTexBase);
  EXPECT_EQ(word, tavtest::kTexBase + (size & ~7u));
  EXPECT_EQ(texture.block, nullptr);
  EXPECT_EQ(texture.size, 0u);
  EXPECT_EQ(LiveBlocks(), 0);
  // The picture's top row is the last row of the texture in GS memory.
  const uint32_t base = tavtest::kTexBase / 256;
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT16, base, 4, 0, 255), 0x801fu);
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT16, base, 4, 0, 0), 0u);
}

TEST_F(TexturePack, AnEmptyRecordSendsNothingAndLeavesTheWord) {
  PackBlock texture{};
  uint32_t word = tavtest::kTexBase + 0x100;
  EXPECT_EQ(UploadTexturePack(&texture, &word, Table()), tavtest::kTexBase + 0x100);
  EXPECT_EQ(word, tavtest::kTexBase + 0x100);
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT16, tavtest::kTexBase / 256, 4, 0, 255), 0u);
}

TEST_F(TexturePack, SendKeepsTheBlockAndTheWord) {
  PackBlock texture = Loaded();
  const uint32_t base = tavtest::kTexBase + 0x4000;
  SendTexturePack(base, texture.block, Table());
  EXPECT_EQ(LiveBlocks(), 1);
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT16, base / 256, 4, 0, 255), 0x801fu);
  MyFree(texture.block);
}

TEST(PackModelAtTest, AModelIsFoundOnlyWhenItsHeadLiesInsideTheBlock) {
  alignas(16) static uint8_t block[0x100];
  const struct {
    const char* what;
    void* data;
    uint32_t size;
    uint32_t offset;
    bool found;
  } cases[] = {
      {"no block", nullptr, 0x100, 0, false},
      {"the head fills the block", block, kTavObjTags, 0, true},
      {"one byte short", block, kTavObjTags, 1, false},
      {"at the last place", block, 0x100, 0x100 - kTavObjTags, true},
      {"past the last place", block, 0x100, 0x100 - kTavObjTags + 1, false},
      {"an offset that wraps", block, 0x100, 0xffffffe0u, false},
  };
  for (const auto& c : cases) {
    void* model = PackModelAt(PackBlock{c.data, c.size}, c.offset);
    EXPECT_EQ(model, c.found ? block + c.offset : nullptr) << c.what;
  }
}

using TexturePackDeath = TexturePack;

// A pack whose records or images reach past its block stops the program naming the file, and
// nothing of it reaches GS memory.
TEST_F(TexturePackDeath, ADamagedPackHaltsNamingItsFile) {
  for (uint32_t cut : {16u, 0x90u, uint32_t(file_.size()) - 16}) {
    SCOPED_TRACE(cut);
    EXPECT_EXIT(
        {
          PackBlock texture = Loaded();
          texture.size -= cut;
          uint32_t word = tavtest::kTexBase;
          UploadTexturePack(&texture, &word, Table(), "FONTS.BIN");
        },
        ::testing::ExitedWithCode(platform::kHaltExitCode), "FONTS.BIN: damaged texture pack: ");
  }
  EXPECT_EXIT(
      {
        PackBlock texture = Loaded();
        --texture.size;
        UploadImage(tavtest::kTexBase, texture, Table(), "cdrom0:\\FONTS.BIN;1");
      },
      ::testing::ExitedWithCode(platform::kHaltExitCode), "FONTS.BIN;1: damaged texture pack: ");
  // The halt came before the send: GS memory still holds nothing at the pack's place.
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT16, tavtest::kTexBase / 256, 4, 0, 255), 0u);
}

// A model whose head lies inside the block but whose size runs past it stops the program.
TEST_F(TexturePackDeath, AModelRunningPastItsBlockHaltsNamingTheBlock) {
  auto* block = static_cast<uint8_t*>(MyMalloc(0x100));
  std::memset(block, 0, 0x100);
  const uint32_t head[] = {kTavObjMagic, 0xc0};
  std::memcpy(block + 0x40, head, sizeof head);
  const PackBlock models{block, 0x100};
  EXPECT_EQ(PackModelAt(models, 0x40, "POL_VEX.BIN"), block + 0x40);
  std::memcpy(block + 0x80, head, sizeof head);
  EXPECT_EXIT(PackModelAt(models, 0x80, "POL_VEX.BIN"), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "POL_VEX.BIN: damaged model object at offset 00000080: ");
  EXPECT_EXIT(PackModelAt(models, 0x80), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "model block: damaged model object at offset 00000080: its 192 bytes run past the block's 128");
  MyFree(block);
}

}  // namespace
