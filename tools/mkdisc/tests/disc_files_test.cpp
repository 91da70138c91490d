// The sample disc's files: every file the shooter opens is there, with the sizes and offsets
// the programs fix; the music streams loop where their rows say; the disc is small and built
// the same on every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "racer/data/boot_files.h"
#include "racer/data/course_tables.h"
#include "racer/frontend/myCF_2DCar.h"
#include "shooter/data/ending_slides.h"
#include "shooter/data/boot_files.h"
#include "shooter/data/coin_tables.h"
#include "shooter/data/ending_tables.h"
#include "shooter/data/music_tables.h"
#include "shooter/data/ship_tables.h"
#include "shooter/data/hub_tables.h"
#include "shooter/data/shop_tables.h"
#include "shooter/frontend/balloon_tables.h"
#include "shooter/tav/nltexture.h"
#include "tools/mkdisc/racer_courses.h"
#include "tools/mkdisc/racer_files.h"
#include "tools/mkdisc/racer_frontend.h"
#include "tools/mkdisc/shooter_sound.h"
#include "tools/mkdisc/tests/disc_fixture.h"
#include "tools/sound/sound_files.h"

namespace {

using mkdisc::DiscPathOf;
using mkdisctest::SampleDisc;

const std::vector<uint8_t>& File(const std::string& path) {
  static const std::vector<uint8_t> none;
  const std::vector<uint8_t>* f = SampleDisc().Find(path);
  EXPECT_NE(f, nullptr) << path;
  return f != nullptr ? *f : none;
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(SampleDiscFiles, BootFilesAreWhereTheStartUpOpensThem) {
  std::vector<std::string> paths = {DiscPathOf(kIopImagePath), DiscPathOf(kPadModulePath)};
  for (const char* m : IopModuleNames) paths.push_back("MODULES\\" + std::string(m));
  ASSERT_EQ(paths.size(), 15u) << "the image and fourteen modules";
  for (const std::string& p : paths) EXPECT_GT(File(p).size(), 0u) << p;
  for (const char* p : {"TELVO\\ETC\\BIN\\FONTS.BIN", "TELVO\\ETC\\BIN\\TEST.BIN",
                        "TELVO\\ETC\\BIN\\FADE.BIN", "TELVO\\ETC\\BIN\\ST_NAME.BIN",
                        "TELVO\\ETC\\BIN\\COIN_F.BIN", "TELVO\\ETC\\BIN\\L_LUMORA.BIN",
                        "TELVO\\ETC\\BIN2\\SAVELOAD.BIN", "TELVO\\SOUND\\SE\\TQ_SE.HD",
                        "TELVO\\SOUND\\SE\\TQ_SE.BD", "TELVO\\SOUND\\SE\\TQ_SE.SQ"})
    EXPECT_GT(File(p).size(), 0u) << p;
}

TEST(SampleDiscFiles, TheRacersBootFilesAreUnderZept) {
  const std::vector<std::string> modules = mkdisc::RacerModulePaths();
  ASSERT_EQ(modules.size(), 14u) << "the image and thirteen modules";
  EXPECT_EQ(modules.front(), DiscPathOf(kRacerIopImagePath));
  EXPECT_EQ(modules[6], "ZEPT\\MODULES\\LGDEV.IRX");
  EXPECT_EQ(modules.back(), "ZEPT\\MODULES\\VOICESRV.IRX");
  for (const std::string& p : modules) EXPECT_GT(File(p).size(), 0u) << p;
  for (const char* p : {"ZEPT\\SOUND\\SE00.HD", "ZEPT\\SOUND\\SE00.BD", "ZEPT\\SOUND\\SE01.HD",
                        "ZEPT\\SOUND\\SE01.BD", "ZEPT\\SOUND\\SE02.HD", "ZEPT\\SOUND\\SE02.BD"})
    EXPECT_GT(File(p).size(), 0u) << p;
  // Pictures: TIM2 files of one 32-bit picture each.
  for (const char* p :
       {"ZEPT\\DATA\\PAUSE.TM2", "ZEPT\\DATA\\LUMORA.TM2", "ZEPT\\DATA\\SYUHEN\\SELECT.TM2"}) {
    const std::vector<uint8_t>& f = File(p);
    ASSERT_GT(f.size(), 16u) << p;
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "TIM2") << p;
  }
  // Music: 26 IVB streams of a few seconds each, every one its own tune.
  std::vector<std::vector<uint8_t>> tunes;
  for (int t = 1; t <= 26; ++t) {
    char name[40];
    std::snprintf(name, sizeof name, "ZEPT\\SOUND\\IVB\\ZP%02dS.IVB", t);
    const std::vector<uint8_t>& f = File(name);
    ASSERT_GT(f.size(), 16u) << name;
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "BVII") << name;
    const uint32_t channel_bytes = Word(f, 4);
    const double seconds = channel_bytes / 16.0 * 28.0 / 48000.0;
    EXPECT_GT(seconds, 1.0) << name;
    EXPECT_LT(seconds, 10.0) << name;
    for (const auto& other : tunes) EXPECT_NE(other, f) << name;
    tunes.push_back(f);
  }
}

TEST(SampleDiscFiles, PacksEndWithTheirLastDirectoryEntry) {
  const struct {
    const char* path;
    const PackEntry* entries;
    int count;
    uint32_t size;
  } packs[] = {
      {"TELVO\\ETC00\\VEXVEX.BIN", ShipPackEntries, kShipPackEntries, 0x25C80 + 0x6780},
      {"TELVO\\ETC00\\COIN.BIN", CoinPackEntries, 2, 0x8640 + 0x5600},
      {"TELVO\\ETC00\\BALOON.BIN", BalloonPackEntries, 2, 0xd4840 + 0x16f80},
      {"TELVO\\ETC00\\THEEND.BIN", EndingPackEntries, 2, 0x2ca40 + 0x180},
      {"TELVO\\ETC00\\SHOP.BIN", ShopPackEntries, kShopPackEntries, 0x1523c0 + 0x13380},
      {"TELVO\\ETC00\\ENDING.BIN", EndingPicturePackEntries, kEndingPictures, 0x70 + 12 * 0x10100},
      {"TELVO\\ETC00\\CHALLE.BIN", ChallPackEntries, kChallPackEntries, 0x39840 + 0x31500},
      {"TELVO\\ETC00\\LABO.BIN", LabPackEntries, kLabPackEntries, 0x1a240 + 0x180},
  };
  for (const auto& p : packs) {
    const std::vector<uint8_t>& f = File(p.path);
    EXPECT_EQ(f.size(), p.size) << p.path;
    const PackEntry& last = p.entries[p.count - 1];
    EXPECT_EQ(last.offset + last.size, p.size) << p.path;
  }
}

TEST(SampleDiscFiles, TexturePacksStartAtTheirEntries) {
  // A texture pack's first word is its header size; the ending's small pack keeps a small one.
  const struct {
    const char* path;
    PackEntry entry;
    uint32_t header;
  } packs[] = {
      {"TELVO\\ETC00\\VEXVEX.BIN", ShipPackEntries[9], 0x1000},
      {"TELVO\\ETC00\\COIN.BIN", CoinPackEntries[1], 0x1000},
      {"TELVO\\ETC00\\BALOON.BIN", BalloonPackEntries[1], 0x1000},
      {"TELVO\\ETC00\\SHOP.BIN", ShopPackEntries[3], 0x1000},
      {"TELVO\\ETC00\\CHALLE.BIN", ChallPackEntries[1], kChallTextureHeader},
      {"TELVO\\ETC00\\LABO.BIN", LabPackEntries[1], kLabTextureHeader},
  };
  for (const auto& p : packs) EXPECT_EQ(Word(File(p.path), p.entry.offset), p.header) << p.path;
  const uint32_t ending_header = Word(File("TELVO\\ETC00\\THEEND.BIN"), EndingPackEntries[1].offset);
  EXPECT_GT(ending_header, 0u);
  EXPECT_LT(ending_header, 0x180u);
}

TEST(SampleDiscFiles, TheHubsTexturesGoWhereItsTableSays) {
  // Each record's destination block (BITBLTBUF's DBP, before relocation) is its row's block.
  const std::vector<uint8_t>& f = File("TELVO\\ETC00\\CHALLE.BIN");
  for (int i = 0; i < kChallTextureRows; ++i) {
    const uint32_t at = ChallPackEntries[1].offset + kTavPackRecords + kTavRecordSize * uint32_t(i);
    EXPECT_EQ(Word(f, at + kTavRecBitbltHi) & 0x3fffu, ChallTextureTable[i].blockOffset) << "row " << i;
  }
}

const mkdisc::Phrase& PhraseOf(int track) {
  static const std::vector<mkdisc::Phrase> phrases = mkdisc::TunePhrases();
  return phrases[size_t(track)];
}

TEST(SampleDiscFiles, MusicStreamsLoopAtTwiceTheirLoopOffset) {
  for (int t = 0; t < kBgmTracks; ++t) {
    const BgmTrackFile& row = BgmTrackFiles[t];
    const std::vector<uint8_t>& f = File(DiscPathOf(row.path));
    const mkdisc::Phrase& phrase = PhraseOf(t);
    const std::vector<uint8_t> looped = soundfiles::MakeVbStream(phrase.left, phrase.right);
    ASSERT_EQ(f.size() % (2 * mkdisc::kStreamBlock), 0u) << row.path;
    // A few seconds of tune.
    EXPECT_GE(looped.size(), 2u * 2 * 27428) << row.path;
    EXPECT_LE(looped.size(), 2u * 6 * 27428) << row.path;
    if (row.loop != 0) {
      ASSERT_EQ(f.size(), 2 * row.loopOffset + looped.size()) << row.path;
      EXPECT_TRUE(std::equal(looped.begin(), looped.end(), f.begin() + 2 * row.loopOffset))
          << row.path << ": the looped part is the phrase";
      // Before the loop point: whole phrases after a silent lead, or silence alone when the
      // loop point comes before a phrase's length.
      const std::vector<uint8_t> lead(f.begin(), f.begin() + 2 * row.loopOffset);
      if (2 * row.loopOffset >= looped.size())
        EXPECT_TRUE(std::equal(looped.begin(), looped.end(), lead.end() - long(looped.size())))
            << row.path << ": the phrase also leads up to the loop point";
      else
        EXPECT_EQ(lead, std::vector<uint8_t>(lead.size(), 0)) << row.path;
    } else {
      EXPECT_EQ(f, looped) << row.path << ": played once";
    }
  }
}

TEST(SampleDiscFiles, TunesDifferAndAreNotSilent) {
  std::vector<std::vector<uint8_t>> seen;
  for (int t = 0; t < kBgmTracks; ++t) {
    const mkdisc::Phrase& p = PhraseOf(t);
    size_t loud = 0;
    for (size_t b = 0; b < p.left.size(); b += 16) loud += (p.left[b] & 0x0f) < 10;  // shift < 10
    EXPECT_GT(loud, p.left.size() / 16 / 4) << "track " << t;
    for (const auto& s : seen) EXPECT_NE(s, p.left) << "track " << t;
    seen.push_back(p.left);
  }
}

TEST(SampleDiscFiles, EveryPathIsAnIsoNameAndTheDiscIsSmall) {
  for (const auto& [path, bytes] : SampleDisc().Files()) EXPECT_TRUE(mkdisc::ValidDiscPath(path)) << path;
  // Most of it is sizes the programs fix (the stage files' entries, the music); the bound keeps
  // generated content from growing unnoticed.
  EXPECT_LT(SampleDisc().TotalBytes(), 96u << 20);
}

TEST(SampleDiscFiles, TwoBuildsGiveTheSameBytes) {
  const mkdisc::DiscTree again = mkdisc::BuildSampleDisc();
  EXPECT_TRUE(again.Files() == SampleDisc().Files());
}

TEST(SampleDiscFiles, EveryCourseLiesOnItsMapPicture) {
  // The race's map shows the road by the course's map picture, drawn at the map's fixed
  // origin: the whole centre line (and the road's border of two texels) must be on the picture.
  // Course 0's origin leaves only 55 units behind the start straight, short of the sample
  // course's last corner (where its fair stands), so that corner is not on its map.
  for (int32_t c = 1; c < kCourseCount; ++c) {
    const CourseMapCourse& look = CourseMapCourses[size_t(c)];
    int32_t off = 0;
    for (const auto& [x, z] : mkdisc::RacerCourseOutline(c, 500)) {
      const auto [u, v] = mkdisc::CourseMapTexel(c, x, z);
      if (u < 2 || v < 2 || u > float(look.w - 3) || v > float(look.h - 3)) ++off;
    }
    EXPECT_EQ(off, 0) << "course " << c << ": points off its map picture";
  }
}

TEST(DiscPaths, GamePathsBecomeDiscPaths) {
  const struct {
    const char* game;
    const char* disc;
  } cases[] = {
      {"cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", "TELVO\\ETC\\BIN\\FONTS.BIN"},
      {"\\TELVO\\SOUND\\BGM1\\M_S01.VB;1", "TELVO\\SOUND\\BGM1\\M_S01.VB"},
      {"MODULES\\SIO2MAN.IRX", "MODULES\\SIO2MAN.IRX"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiscPathOf(c.game), c.disc) << c.game;
  for (const char* bad : {"", "TELVO\\\\X", "telvo\\X", "A\\B C", "X\\.BIN", "A.B.C",
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"})
    EXPECT_FALSE(mkdisc::ValidDiscPath(bad)) << bad;
  mkdisc::DiscTree tree;
  tree.Add("A\\B.BIN", {1});
  EXPECT_THROW(tree.Add("A\\B.BIN", {2}), std::invalid_argument);
  EXPECT_THROW(tree.Add("a\\b.bin", {2}), std::invalid_argument);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new mkdisctest::ScratchEnvironment);
  return RUN_ALL_TESTS();
}
