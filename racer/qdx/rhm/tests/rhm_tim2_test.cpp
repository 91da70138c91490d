// TIM2 images: header checks, pictures, palettes, mip levels, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_tim2.h"
#include "racer/qdx/rhm/tests/rhm_fixture.h"
#include "tools/tim2/tim2_writer.h"

namespace rhmtest {
namespace {

namespace t2 = tools::tim2;

std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  Pattern(v.data(), uint32_t(n), seed);
  return v;
}

// Level k is filled with seed 10 + k and the palette with seed 99, so a test that compares bytes
// can tell one level from another and from the palette. With clutType 0 the palette stays empty.
t2::Picture Pic(uint8_t imageType, uint8_t clutType, uint16_t w, uint16_t h, int levels = 1) {
  t2::Picture p;
  p.imageType = imageType;
  p.clutType = clutType;
  p.width = w;
  p.height = h;
  for (int k = 0; k < levels; ++k) {
    p.levels.push_back(Bytes(t2::LevelBytes(imageType, w, h, k), 10 + k));
  }
  if (clutType != 0) {
    const size_t entries = imageType == 4 ? 16 : 256;
    // The low six bits of clutType choose the bytes per entry: 1 gives 2, 2 gives 3, anything else
    // 4. Pic(5, 3, ...) therefore gets 256 x 4 = 1024 palette bytes, and Pic(4, 2, ...) gets 16 x
    // 3 = 48.
    const size_t per = (clutType & 0x3f) == 1 ? 2 : (clutType & 0x3f) == 2 ? 3 : 4;
    p.clut = Bytes(entries * per, 99);
  }
  return p;
}

// The file copied into emulated memory, as a load leaves it.
class Tim2Test : public RhmTest {
 protected:
  // Each call makes a new copy, aligned to 64 bytes, and does not free it here. A test that
  // compares heap use must take its starting figure after this call.
  const uint8_t* Load(const std::vector<uint8_t>& file) {
    auto* p = static_cast<uint8_t*>(ee::Memalign(64, file.size()));
    std::memcpy(p, file.data(), file.size());
    return p;
  }
  int32_t Build(const std::vector<uint8_t>& file, RhmTexture** out, int32_t picture = 0,
                bool sized = true) {
    return RhmTex_CreateFromTim2(out, Load(file), picture, 0,
                                 sized ? uint32_t(file.size()) : kTim2SizeUnknown);
  }
};

// Only check value 1 may build. A CLT2 file is recognised with a value of its own, 2, yet is
// refused with the same error as an unknown identifier. Format id 2 passes with version 3 but not
// with version 4.
TEST_F(Tim2Test, HeadersAreCheckedByIdentifierVersionAndFormatId) {
  struct Case {
    const char* id;
    uint8_t version, formatId;
    int32_t check;
  } cases[] = {
      {"TIM2", 4, 0, 1}, {"TIM2", 4, 1, 1}, {"TIM2", 4, 2, 0}, {"TIM2", 3, 2, 1},
      {"TIM2", 5, 0, 0}, {"CLT2", 4, 0, 2}, {"TIMX", 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " v" << int(c.version) << " f" << int(c.formatId));
    std::vector<uint8_t> file = t2::WritePicture(Pic(3, 0, 8, 8), c.version, c.formatId);
    // Overwriting the identifier after writing leaves the rest of the file well formed, so the
    // CLT2 and TIMX cases turn on these four bytes alone.
    std::memcpy(file.data(), c.id, 4);
    EXPECT_EQ(QdxTim2_Check(file.data()), c.check);
    RhmTexture* t = nullptr;
    EXPECT_EQ(Build(file, &t), c.check == 1 ? QDX_OK : QDX_ERR_NOT_TIM2);
    EXPECT_EQ(t != nullptr, c.check == 1);
  }
}

TEST_F(Tim2Test, AVersion3FileWithFormatId2ReadsItsFirstPictureAt128) {
  const std::vector<uint8_t> file = t2::WritePicture(Pic(3, 0, 8, 4), 3, 2);
  EXPECT_EQ(QdxTim2_Picture(file.data(), 0), file.data() + 128);
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(file, &t), QDX_OK);
  // The pixels start after the 48-byte picture header, at 128 + 48 = 176, and take 8 x 4 x 4 = 128
  // bytes.
  EXPECT_EQ(std::memcmp(t->base->image, file.data() + 128 + 48, 8 * 4 * 4), 0);
}

TEST_F(Tim2Test, PalettesAreSizedByTheImageType) {
  struct Case {
    uint8_t imageType, clutType;
    int32_t psm, clutPsm;
    // The palette surface has one pixel per entry: 16 x 16 = 256 for image type 5, and 8 x 2 = 16
    // for type 4, whatever the entry format.
    uint16_t clutW, clutH;
  } cases[] = {
      {5, 3, kRhmPsmT8, kRhmPsmCt32, 16, 16},
      {4, 3, kRhmPsmT4, kRhmPsmCt32, 8, 2},
      {5, 1, kRhmPsmT8, kRhmPsmCt16, 16, 16},
      {4, 2, kRhmPsmT4, kRhmPsmCt24, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.imageType) << "/" << int(c.clutType));
    const t2::Picture pic = Pic(c.imageType, c.clutType, 32, 16);
    RhmTexture* t = nullptr;
    ASSERT_EQ(Build(t2::WritePicture(pic), &t), QDX_OK);
    EXPECT_EQ(t->base->psm, c.psm);
    ASSERT_NE(t->palette, nullptr);
    EXPECT_EQ(t->palette->psm, c.clutPsm);
    EXPECT_EQ(t->palette->width, c.clutW);
    EXPECT_EQ(t->palette->height, c.clutH);
    EXPECT_EQ(std::memcmp(t->palette->image, pic.clut.data(), pic.clut.size()), 0);
    EXPECT_EQ(std::memcmp(t->base->image, pic.levels[0].data(), pic.levels[0].size()), 0);
  }
}

TEST_F(Tim2Test, IndexedPicturesWithoutAUsablePaletteAreRefused) {
  for (uint8_t clutType : {uint8_t(0x83), uint8_t(0), uint8_t(6)}) {
    SCOPED_TRACE(int(clutType));
    t2::Picture pic = Pic(5, 3, 16, 16);
    // The type is changed after Pic has made 1024 palette bytes, so the picture still carries them
    // and is refused for its type. 0x83 has the same low six bits as the valid 3 and differs only
    // in its top bit.
    pic.clutType = clutType;
    RhmTexture* t = nullptr;
    EXPECT_EQ(Build(t2::WritePicture(pic), &t), QDX_ERR_BAD_ARG);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(RhmSurfaces.count, 0);
  }
}

TEST_F(Tim2Test, A24BitLevelCopiesItsSizeRoundedUpTo16) {
  const t2::Picture pic = Pic(2, 0, 30, 10);
  // 30 x 10 x 3 = 900 bytes, and the next multiple of 16 is 912.
  ASSERT_EQ(pic.levels[0].size(), 912u);
  const std::vector<uint8_t> file = t2::WritePicture(pic);
  uint32_t w = 0, h = 0;
  EXPECT_EQ(QdxTim2_MipSize(QdxTim2_Picture(file.data(), 0), 0, &w, &h), 912u);
  EXPECT_EQ(w, 30u);
  EXPECT_EQ(h, 10u);
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(file, &t), QDX_OK);
  EXPECT_EQ(t->base->psm, kRhmPsmCt24);
  EXPECT_EQ(std::memcmp(t->base->image, pic.levels[0].data(), 912), 0);
  // The byte just after the rounded size must still be zero, which shows that the copy stops at
  // 912.
  EXPECT_EQ(t->base->image[912], 0);
}

TEST_F(Tim2Test, MipLevelsBecomeSurfacesOfHalvingSizes) {
  const t2::Picture pic = Pic(3, 0, 64, 32, 3);
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(t2::WritePicture(pic), &t), QDX_OK);
  // mipCount leaves out the base, so file level k + 1 is found in mip[k], and three levels make
  // three surfaces.
  ASSERT_EQ(t->mipCount, 2);
  EXPECT_EQ(t->mip[0]->width, 32);
  EXPECT_EQ(t->mip[0]->height, 16);
  EXPECT_EQ(t->mip[1]->width, 16);
  EXPECT_EQ(t->mip[1]->height, 8);
  EXPECT_EQ(std::memcmp(t->mip[0]->image, pic.levels[1].data(), pic.levels[1].size()), 0);
  EXPECT_EQ(std::memcmp(t->mip[1]->image, pic.levels[2].data(), pic.levels[2].size()), 0);
  EXPECT_EQ(RhmSurfaces.count, 3);
}

TEST_F(Tim2Test, TheSecondPictureFollowsTheFirstsTotalSize) {
  t2::File file;
  file.pictures = {Pic(5, 3, 16, 16), Pic(3, 0, 8, 8)};
  // The 20 user bytes lengthen the first picture, so its header, pixels and palette alone do not
  // give the second one's position.
  file.pictures[0].userData = Bytes(20, 5);
  const std::vector<uint8_t> bytes = t2::Write(file);
  EXPECT_EQ(QdxTim2_Picture(bytes.data(), 1), bytes.data() + t2::PictureOffset(file, 1));
  EXPECT_EQ(QdxTim2_Picture(bytes.data(), 2), nullptr);
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(bytes, &t, 1), QDX_OK);
  EXPECT_EQ(t->base->psm, kRhmPsmCt32);
  EXPECT_EQ(std::memcmp(t->base->image, file.pictures[1].levels[0].data(), 256), 0);
  // An index past the last picture is a bad argument, not a damaged file: the file itself still
  // passes as TIM2.
  EXPECT_EQ(Build(bytes, &t, 2), QDX_ERR_BAD_ARG);
}

TEST_F(Tim2Test, ADirectColourPictureWithAPaletteLeavesNoPaletteBehind) {
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(t2::WritePicture(Pic(3, 3, 16, 16)), &t), QDX_OK);
  EXPECT_EQ(t->palette, nullptr);
  EXPECT_EQ(RhmSurfaces.count, 1);
}

TEST_F(Tim2Test, BadLevelCountsAndTheRenderTargetFlagAreRefused) {
  for (uint8_t levels : {uint8_t(0), uint8_t(8)}) {
    std::vector<uint8_t> file = t2::WritePicture(Pic(3, 0, 256, 256, 1));
    // Byte 17 of the picture header, which follows the 16-byte file header, holds the level count.
    // A 256 x 256 picture halved seven times is still 2 x 2, so 8 is refused as a count and not
    // because a level has run out of pixels.
    file[16 + 17] = levels;
    RhmTexture* t = nullptr;
    EXPECT_EQ(Build(file, &t), QDX_ERR_BAD_ARG) << int(levels);
  }
  RhmTexture* t = nullptr;
  const std::vector<uint8_t> file = t2::WritePicture(Pic(3, 0, 8, 8));
  const uint32_t size = uint32_t(file.size());
  EXPECT_EQ(RhmTex_CreateFromTim2(&t, Load(file), 0, kRhmSurfTarget, size), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmTex_CreateFromTim2(nullptr, Load(file), 0, 0, size), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmSurfaces.count, 0);
}

// An empty file (a load that gave 0 bytes) is not a picture: nothing past its end is read, even
// when the memory behind it happens to hold a header.
TEST_F(Tim2Test, AnEmptyFileIsRefused) {
  const std::vector<uint8_t> file = t2::WritePicture(Pic(3, 0, 8, 8));
  RhmTexture* t = nullptr;
  EXPECT_EQ(RhmTex_CreateFromTim2(&t, Load(file), 0, 0, 0), QDX_ERR_NOT_TIM2);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(RhmSurfaces.count, 0);
}

TEST_F(Tim2Test, AMipLevelThatCannotBeMadeReleasesEverything) {
  // Levels 2 and 3 of a 4 x 2 picture have no pixels.
  const int before = ee::Mallinfo().uordblks;
  const std::vector<uint8_t> file = t2::WritePicture(Pic(5, 3, 4, 2, 3));
  const uint8_t* data = Load(file);
  const int loaded = ee::Mallinfo().uordblks;
  RhmTexture* t = nullptr;
  EXPECT_EQ(RhmTex_CreateFromTim2(&t, data, 0, 0, uint32_t(file.size())), QDX_ERR_BAD_ARG);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(RhmSurfaces.count, 0);
  // The loaded file is still allocated, so the heap must return to the figure taken after Load,
  // not to the one before it.
  EXPECT_EQ(ee::Mallinfo().uordblks, loaded);
  // This shows that the heap figure does react to an allocation; without it the equality above
  // could hold for a counter that never moves.
  EXPECT_GT(loaded, before);
}

TEST_F(Tim2Test, DamagedSizesAreClampedToTheDataAndTheSurfaces) {
  // A palette announced far larger than the palette surface, and a file cut short.
  t2::Picture pic = Pic(5, 3, 16, 16);
  std::vector<uint8_t> file = t2::WritePicture(pic);
  // Offset 4 of the picture header is the palette size: 0x100000 is announced where 1024 bytes
  // exist.
  t2::Put32(file, 16 + 4, 0x100000);
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(file, &t), QDX_OK);
  EXPECT_EQ(std::memcmp(t->palette->image, pic.clut.data(), pic.clut.size()), 0);
  EXPECT_EQ(t->palette->image[pic.clut.size()], 0);  // beyond the data: zero

  std::vector<uint8_t> cut = t2::WritePicture(Pic(3, 0, 16, 16));
  // This keeps the file header, the picture header and 100 of the 1024 pixel bytes. Those 100 must
  // arrive, and the next one must read as zero.
  cut.resize(16 + 48 + 100);
  ASSERT_EQ(Build(cut, &t), QDX_OK);
  EXPECT_EQ(std::memcmp(t->base->image, cut.data() + 64, 100), 0);
  EXPECT_EQ(t->base->image[100], 0);

  // Header size and level sizes pointing far outside the file.
  std::vector<uint8_t> wild = t2::WritePicture(Pic(3, 0, 16, 16, 2));
  t2::Put16(wild, 16 + 12, 0xfff0);
  // Sums with this value wrap in 32 bits: 0xfffffff0 + 64 gives 48, which would look like an
  // offset inside the file.
  t2::Put32(wild, 16 + 64, 0xfffffff0u);
  ASSERT_EQ(Build(wild, &t), QDX_OK);
  EXPECT_EQ(t->base->image[0], 0);

  // A picture header beyond the data.
  std::vector<uint8_t> two = t2::WritePicture(Pic(3, 0, 8, 8));
  // The file header now counts two pictures while the data ends after the first, so index 1 passes
  // the count and fails on the size.
  t2::Put16(two, 6, 2);
  EXPECT_EQ(Build(two, &t, 1), QDX_ERR_NOT_TIM2);
  // 20 bytes hold the file header and only 4 bytes of the 48-byte picture header.
  std::vector<uint8_t> stub(20, 0);
  std::memcpy(stub.data(), "TIM2\x04", 5);
  stub[6] = 1;
  EXPECT_EQ(Build(stub, &t), QDX_ERR_NOT_TIM2);
}

TEST_F(Tim2Test, ABuiltTextureBindsAndItsPixelsReachGsMemory) {
  const t2::Picture pic = Pic(5, 3, 128, 64);
  RhmTexture* t = nullptr;
  ASSERT_EQ(Build(t2::WritePicture(pic), &t), QDX_OK);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  Run();
  // The block's address is in words and the GS base pointer counts units of 64 words. The 2 passed
  // to ReadPixel is the buffer width in units of 64 pixels, 128 / 64.
  const uint32_t tbp = t->base->block->word / 64;
  const gs::LocalMemory& mem = gs::Get().memory();
  EXPECT_EQ(mem.ReadPixel(kRhmPsmT8, tbp, 2, 0, 0), pic.levels[0][0]);
  EXPECT_EQ(mem.ReadPixel(kRhmPsmT8, tbp, 2, 127, 63), pic.levels[0][63 * 128 + 127]);
  uint32_t entry;
  // Entry 17 lies at column 1, row 1 of the 16-wide palette surface, since 1 x 16 + 1 = 17.
  std::memcpy(&entry, pic.clut.data() + 4 * 17, 4);
  EXPECT_EQ(mem.ReadPixel(0, t->palette->block->word / 64, 2, 1, 1), entry);
}

}  // namespace
}  // namespace rhmtest
