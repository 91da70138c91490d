// The image loaders on the machine: each file read whole from the disc, uploaded at its GS word,
// its ids bound, the word advanced by the file size rounded down to 8.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "platform/system/console.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "shooter/data/image_tables.h"
#include "tools/image/image_writer.h"

namespace {

// One picture file of the test disc: its bare name, without the folder, and its whole contents.
struct File {
  const char* name;
  std::vector<uint8_t> bytes;
};

// Built once, on the first call. The disc and the expected addresses both come from these same
// bytes, so they can't disagree about a file's size.
std::vector<File>& Files() {
  static std::vector<File> files = {
      {"FONTS.BIN", imagefile::WriteFontsFile()},
      {"ST_NAME.BIN", imagefile::WriteStageNameFile()},
      {"TEST.BIN", imagefile::WriteTestFile()},
      {"FADE.BIN", imagefile::WriteFadeFile()},
  };
  return files;
}

// An unknown name gives 0, which would make the expected advance nothing.
uint32_t SizeOf(const char* name) {
  for (const File& f : Files())
    if (std::string(f.name) == name) return uint32_t(f.bytes.size());
  return 0;
}

class ImageLoad : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test: the console and the disc must be ready when a loader
  // reads.
  static void SetUpTestSuite() {
    platform::AssembleConsole();  // the GIF feeds the GS
    std::vector<coretest::DiscFile> disc;
    for (const File& f : Files()) disc.push_back({std::string("TELVO/ETC/BIN/") + f.name, f.bytes});
    coretest::MountDisc("images", disc);
  }
};

// Kept outside the test so that the hook, a lambda without captures, can count in it.
int g_resets = 0;

// The texture base pointer is the low 14 bits of TEX0 and counts blocks of 256 bytes, so 0x1f0000
// becomes 0x1f00.
uint32_t Tbp(int id) { return gs::Bits(TextureRecord[id].tex0, 0, 14); }

TEST_F(ImageLoad, EachLoaderUploadsAtItsWordAndAdvancesIt) {
  platform::RunResult r = coretest::RunOnMachine([] {
    constexpr uint32_t kBase = 0x1f0000, kPointer = 0x280000;
    GsTexBase = kBase;
    GsTexPointer = kPointer;
    // These start at values the loaders must change, so the checks below can't pass by leftovers.
    TextDepthMode = 1;
    CaptionAlpha = 0.25f;
    CaptionStarted = 1;
    SpriteLinks.stageCaptionReset = [] { ++g_resets; };

    LoadFontImages();
    EXPECT_EQ(TextDepthMode, 0);
    EXPECT_EQ(Tbp(10), kBase / 256 + FontImageTable[0].blockOffset);
    EXPECT_EQ(Tbp(11), kBase / 256 + FontImageTable[1].blockOffset);
    EXPECT_EQ(TextureRecord[12].tex0, 0u) << "the caption letters come from ST_NAME";
    // Rounding clears the low three bits: a file of 1003 bytes would advance the base by 1000.
    uint32_t fadeBase = kBase + (SizeOf("FONTS.BIN") & ~7u);
    EXPECT_EQ(GsTexBase, fadeBase);

    LoadFadeImage();
    EXPECT_EQ(Tbp(17), fadeBase / 256 + FadeImageTable[0].blockOffset);
    EXPECT_EQ(Tbp(18), fadeBase / 256 + FadeImageTable[1].blockOffset);
    // The black cover reached GS memory at its place: the white one sits beside it.
    auto& mem = gs::Get().memory();
    EXPECT_EQ(mem.ReadPixel(gs::kPSMCT32, Tbp(17), 1, 5, 5), 0x80ffffffu);
    EXPECT_EQ(mem.ReadPixel(gs::kPSMCT32, Tbp(18), 1, 5, 5), 0x80000000u);
    EXPECT_EQ(GsTexBase, fadeBase + (SizeOf("FADE.BIN") & ~7u));

    // This loader places its pictures by GsTexPointer instead of GsTexBase.
    LoadStageNameImages();
    EXPECT_EQ(Tbp(12), kPointer / 256 + StageNameImageTable[0].blockOffset);
    EXPECT_EQ(Tbp(13), kPointer / 256 + StageNameImageTable[1].blockOffset);
    EXPECT_EQ(GsTexPointer, kPointer + (SizeOf("ST_NAME.BIN") & ~7u));
    EXPECT_FLOAT_EQ(CaptionAlpha, 1.0f);
    EXPECT_EQ(CaptionStarted, 0);
    EXPECT_EQ(g_resets, 1);

    // Copied before the call, because the loader moves GsTexBase on.
    const uint32_t testBase = GsTexBase;
    LoadTestImage();
    for (int id = 0; id < 10; ++id)
      EXPECT_EQ(Tbp(id), testBase / 256 + TestImageTable[id].blockOffset) << id;
    EXPECT_EQ(GsTexBase, testBase + (SizeOf("TEST.BIN") & ~7u));
    // The hook is global, so the real reset goes back in for whatever runs next.
    SpriteLinks.stageCaptionReset = ResetStageCaption;
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
