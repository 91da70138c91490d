// The texture loader manager: loads by name from the base directory, sharing by key, reference
// counts, bank growth and the bounds of directory and path.
#include <gtest/gtest.h>

#include <string>

#include "racer/qdx/qdx_file.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/tests/rhm_fixture.h"
#include "racer/qdx/tests/fake_disc.h"
#include "tools/tim2/tim2_writer.h"

namespace rhmtest {
namespace {

namespace t2 = tools::tim2;

// Builds a TIM2 file in memory. Types 4 and 5 get a 32-bit palette of 16 or 256 entries, which
// makes 64 or 1024 bytes; type 3 gets none.
std::vector<uint8_t> Tim2(uint8_t imageType, uint16_t w, uint16_t h, int pictures = 1) {
  t2::File file;
  for (int i = 0; i < pictures; ++i) {
    t2::Picture p;
    p.imageType = imageType;
    p.clutType = imageType >= 4 ? 3 : 0;
    p.width = w;
    p.height = h;
    // Picture i is filled with the byte i + 1, so the first byte of a loaded image tells which
    // picture it came from.
    p.levels.push_back(std::vector<uint8_t>(t2::LevelBytes(imageType, w, h, 0), uint8_t(i + 1)));
    if (p.clutType) p.clut.assign(imageType == 4 ? 64 : 1024, 0x40);
    file.pictures.push_back(p);
  }
  return t2::Write(file);
}

class TexMgrTest : public RhmTest {
 protected:
  void SetUp() override {
    RhmTest::SetUp();
    // The fake disc is in place before the file layer starts.
    disc_ = &qdxtest::InstallFakeDisc();
    QdxFile_Init();
  }
  void TearDown() override {
    qdxtest::RemoveFakeDisc();
    RhmTest::TearDown();
  }
  void Put(const std::string& path, std::vector<uint8_t> data) {
    // The loader asks for files with the ISO 9660 version suffix, so they are stored under that
    // name.
    disc_->files[path + ";1"] = std::move(data);
  }
  qdxtest::FakeDisc* disc_ = nullptr;
};

// The base directory goes into the path that is opened but not into the key: the entry is recorded
// as the bare file name with one reference.
TEST_F(TexMgrTest, ANameIsLoadedFromTheBaseDirectoryAndRecordedUnderItsFileName) {
  Put("cdrom0:\\ZEPT\\DATA\\PAUSE.TM2", Tim2(5, 32, 32));
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\ZEPT\\DATA\\"), QDX_OK);
  EXPECT_STREQ(RhmTexMgr_GetDir(), "cdrom0:\\ZEPT\\DATA\\");
  RhmTexture* t = nullptr;
  ASSERT_EQ(RhmTex_Load(&t, "PAUSE.TM2", 0, 0), QDX_OK);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->base->psm, kRhmPsmT8);
  ASSERT_EQ(disc_->opened.size(), 1u);
  EXPECT_EQ(disc_->opened[0], "cdrom0:\\ZEPT\\DATA\\PAUSE.TM2;1");
  const RhmTexBank& bank = RhmTexMgr.banks[0];
  ASSERT_EQ(bank.count, 1);
  EXPECT_STREQ(bank.entries[0].name, "PAUSE.TM2");
  EXPECT_EQ(bank.entries[0].refs, 1);
}

// The key is what follows the last slash or backslash, compared without regard to case. Two files
// of the same name in different directories therefore count as one texture, and the first one
// loaded wins.
TEST_F(TexMgrTest, TheSameFileNameInAnyCaseAndDirectoryIsShared) {
  Put("cdrom0:\\ZEPT\\SYUHEN\\SELECT.TM2", Tim2(3, 16, 16, 2));
  // A directory given without a closing backslash gets one.
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\ZEPT"), QDX_OK);
  EXPECT_STREQ(RhmTexMgr_GetDir(), "cdrom0:\\ZEPT\\");
  RhmTexture* a = nullptr;
  ASSERT_EQ(RhmTex_Load(&a, "SYUHEN\\SELECT.TM2", 0, 0), QDX_OK);
  EXPECT_STREQ(RhmTexMgr.banks[0].entries[0].name, "SELECT.TM2");
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\OTHER\\"), QDX_OK);
  RhmTexture* b = nullptr;
  ASSERT_EQ(RhmTex_Load(&b, "x/select.tm2", 1, 0), QDX_OK);  // another picture: still shared
  EXPECT_EQ(b, a);
  // 1 is the fill of picture 0. The request for picture 1 got the shared texture, and the disc was
  // not opened again.
  EXPECT_EQ(a->base->image[0], 1);
  EXPECT_EQ(disc_->opened.size(), 1u);
  EXPECT_EQ(RhmTexMgr.banks[0].entries[0].refs, 2);
  RhmTexture* c = nullptr;
  EXPECT_EQ(RhmTexMgr_Find("Select.Tm2", &c), QDX_OK);
  EXPECT_EQ(c, a);
  // The whole name has to match; the beginning of a recorded name is not enough.
  EXPECT_EQ(RhmTexMgr_Find("SELECT.TM", &c), QDX_ERR_NOT_FOUND);
}

TEST_F(TexMgrTest, TheLastFreeDestroysTheTextureWithItsPalette) {
  Put("cdrom0:\\T.TM2", Tim2(4, 16, 16));
  Put("cdrom0:\\U.TM2", Tim2(3, 16, 16));
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\"), QDX_OK);
  RhmTexture* t = nullptr;
  RhmTexture* u = nullptr;
  ASSERT_EQ(RhmTex_Load(&t, "T.TM2", 0, 0), QDX_OK);
  ASSERT_EQ(RhmTex_Load(&u, "U.TM2", 0, 0), QDX_OK);
  // Raises T's count to 2 without creating surfaces. The three are T's base, T's palette and U's
  // base.
  ASSERT_EQ(RhmTex_Load(&t, "T.TM2", 0, 0), QDX_OK);
  EXPECT_EQ(RhmSurfaces.count, 3);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  // The first free only lowers the count, so the texture stays bound. The second destroys base and
  // palette, clears the binding and gives back both GS blocks.
  EXPECT_EQ(RhmTex_Free(t), QDX_OK);
  EXPECT_EQ(RhmSurfaces.count, 3);
  EXPECT_EQ(RhmTexBound.texture, t);
  EXPECT_EQ(RhmTex_Free(t), QDX_OK);
  EXPECT_EQ(RhmSurfaces.count, 1);
  EXPECT_EQ(RhmTexBound.texture, nullptr);
  EXPECT_EQ(dav::GsBlockCount(), 0u);
  const RhmTexBank& bank = RhmTexMgr.banks[0];
  ASSERT_EQ(bank.count, 1);
  EXPECT_STREQ(bank.entries[0].name, "U.TM2");  // the last entry moved into the freed slot
  EXPECT_EQ(bank.entries[1].name, nullptr);
  // Loading it again reads the file again.
  ASSERT_EQ(RhmTex_Load(&t, "T.TM2", 0, 0), QDX_OK);
  // Three opens: T, U and T again. The shared load in between needed none.
  EXPECT_EQ(disc_->opened.size(), 3u);
}

// With no entry there is no count to lower, so a single free destroys the texture together with
// its palette.
TEST_F(TexMgrTest, ATextureNeverRecordedIsDestroyedAtItsFirstFree) {
  RhmSurface* pal = nullptr;
  ASSERT_EQ(RhmTex_CreateClut(&pal, kRhmPsmCt32, 16, 0), QDX_OK);
  RhmTexture* t = nullptr;
  ASSERT_EQ(RhmTex_Create(&t, kRhmPsmT4, 32, 32, pal, 0), QDX_OK);
  EXPECT_EQ(RhmTex_Free(t), QDX_OK);
  EXPECT_EQ(RhmSurfaces.count, 0);
  EXPECT_EQ(RhmTex_Free(nullptr), QDX_ERR_BAD_ARG);
}

TEST_F(TexMgrTest, AFullBankGrowsByOneEntry) {
  // One local texture stands behind every filler entry, which works because these entries are
  // never freed. The numbered names give each its own key.
  RhmTexture dummy{};
  for (int i = 0; i < kRhmTexBankEntries; ++i) {
    ASSERT_EQ(RhmTexMgr_Add(("N" + std::to_string(i)).c_str(), &dummy), QDX_OK);
  }
  EXPECT_EQ(RhmTexMgr.banks[0].capacity, 300);
  Put("cdrom0:\\NEW.TM2", Tim2(3, 8, 8));
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\"), QDX_OK);
  RhmTexture* t = nullptr;
  ASSERT_EQ(RhmTex_Load(&t, "NEW.TM2", 0, 0), QDX_OK);
  // The full bank itself grows from 300 to 301 entries; the next bank stays empty.
  EXPECT_EQ(RhmTexMgr.banks[0].capacity, 301);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 301);
  RhmTexture* found = nullptr;
  EXPECT_EQ(RhmTexMgr_Find("new.tm2", &found), QDX_OK);
  EXPECT_EQ(found, t);
  EXPECT_EQ(RhmTexMgr.banks[1].count, 0);
}

// After a failed load the caller's pointer is still null, and neither the bank nor the surface
// list has gained anything.
TEST_F(TexMgrTest, FailuresRecordNothing) {
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\"), QDX_OK);
  Put("cdrom0:\\BAD.TM2", std::vector<uint8_t>(64, 7));
  RhmTexture* t = nullptr;
  EXPECT_EQ(RhmTex_Load(&t, "BAD.TM2", 0, 0), QDX_ERR_NOT_TIM2);
  EXPECT_EQ(RhmTex_Load(nullptr, "BAD.TM2", 0, 0), QDX_ERR_BAD_ARG);
  // A path the file layer refuses (over 253 characters) cannot be loaded.
  const std::string longName = std::string(250, 'A') + ".TM2";
  EXPECT_EQ(RhmTex_Load(&t, longName.c_str(), 0, 0), QDX_ERR_LOAD);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
  EXPECT_EQ(RhmSurfaces.count, 0);
}

TEST_F(TexMgrTest, DirectoriesAndPathsThatDoNotFitAreRefused) {
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\ZEPT\\"), QDX_OK);
  const std::string fits(1022, 'D');  // with the backslash added: 1023 characters
  EXPECT_EQ(RhmTexMgr_SetDir(fits.c_str()), QDX_OK);
  EXPECT_EQ(std::string(RhmTexMgr_GetDir()).size(), 1023u);
  // One character more than fits once the backslash is added. The refused calls leave the earlier
  // directory in force.
  const std::string over(1023, 'D');
  EXPECT_EQ(RhmTexMgr_SetDir(over.c_str()), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmTexMgr_SetDir(nullptr), QDX_ERR_BAD_ARG);
  EXPECT_EQ(std::string(RhmTexMgr_GetDir()).size(), 1023u);

  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\"), QDX_OK);
  RhmTexture* t = nullptr;
  // The directory has 8 characters, so the path comes to kRhmTexPathMax + 1. It is refused before
  // the disc is touched.
  const std::string name(kRhmTexPathMax - 7, 'N');  // the path is one character too long
  EXPECT_EQ(RhmTex_Load(&t, name.c_str(), 0, 0), QDX_ERR_BAD_ARG);
  EXPECT_TRUE(disc_->opened.empty());
  RhmTexture dummy{};
  // A key may have up to 255 characters.
  EXPECT_EQ(RhmTexMgr_Add(std::string(256, 'K').c_str(), &dummy), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmTexMgr_Add(std::string(255, 'K').c_str(), &dummy), QDX_OK);
}

}  // namespace
}  // namespace rhmtest
