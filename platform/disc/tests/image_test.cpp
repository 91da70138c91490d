/*
 * Checks that a host directory and an ISO 9660 image of the same tree look alike through the disc
 * image reader. The shared suite makes both once, and its tests open them anew with Image::Open,
 * look files up with Find and read them by sector. Tests outside the suite cover path spelling, a
 * missing root and damaged images. The image needs genisoimage on the host; without it the tests
 * that use the image fail rather than skip.
 */
#include "platform/disc/image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>
#include <fstream>
#include <string>

#include "platform/core/machine.h"
#include "platform/disc/tests/disc_fixture.h"

namespace disc {
namespace {

using testing::Contents;
using testing::FixtureFiles;

TEST(DiscPath, Normalises) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", "\\TELVO\\ETC\\BIN\\FONTS.BIN"},
      {"\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS;1", "\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS"},
      {"cdrom0:/zept/modules/lgdev.irx", "\\ZEPT\\MODULES\\LGDEV.IRX"},
      {"cdrom0:\\\\MODULES\\\\X.IRX;12", "\\MODULES\\X.IRX"},
      {"\\DUDOVA.;1", "\\DUDOVA"},
      {"cdrom0:", "\\"},
      {"A;B", "\\A;B"},  // not a version
  };
  // The device prefix and a numeric version go, slashes become single backslashes, letters turn
  // upper case and a trailing dot is dropped. A bare device gives the root, and ';B' stays since
  // only digits make a version.
  for (const auto& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
  EXPECT_EQ(BaseName("\\MODULES\\SIO2MAN.IRX"), "SIO2MAN.IRX");
  // BaseName only cuts: the device colon ends the prefix like a separator, and the lower case
  // stays, unlike in NormalizePath.
  EXPECT_EQ(BaseName("cdrom0:lgdev.irx"), "lgdev.irx");
}

class DiscImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new std::string(testing::MakeTree("image"));
    iso_ = new std::string(testing::MakeIso(*tree_));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*tree_);
    // The image lies beside the tree, at its path plus '.iso', so removing the tree does not take
    // it along.
    if (!iso_->empty()) std::filesystem::remove(*iso_);
    delete tree_;
    delete iso_;
  }
  static std::string* tree_;
  static std::string* iso_;
};
std::string* DiscImageTest::tree_;
std::string* DiscImageTest::iso_;

// Reads a whole file through its sectors.
std::vector<uint8_t> ReadFile(const Image& image, const Entry& e) {
  // Rounds up to whole sectors: with 2048-byte sectors 5000 bytes need 3 and 4096 need 2. An empty
  // file asks for 0 sectors, which must still succeed.
  uint32_t sectors = (e.size + kSectorSize - 1) / kSectorSize;
  std::vector<uint8_t> buf(size_t(sectors) * kSectorSize);
  EXPECT_TRUE(image.ReadSectors(e.lsn, sectors, buf.data()));
  buf.resize(e.size);
  return buf;
}

TEST_F(DiscImageTest, DirectoryAndIsoHoldTheSameFiles) {
  ASSERT_FALSE(iso_->empty()) << "genisoimage failed";
  std::string error;
  auto dir = Image::Open(*tree_, &error);
  ASSERT_TRUE(dir) << error;
  auto iso = Image::Open(*iso_, &error);
  ASSERT_TRUE(iso) << error;
  EXPECT_FALSE(dir->IsIso());
  EXPECT_TRUE(iso->IsIso());
  for (const auto& f : FixtureFiles()) {
    // The fixture's paths keep '/' and the host's case, so this also looks up mixed spellings such
    // as 'cdrom0:\misc/Mixed.Dat;1'.
    std::string path = std::string("cdrom0:\\") + f.path + ";1";
    for (const Image* image : {dir.get(), iso.get()}) {
      SCOPED_TRACE(path + (image->IsIso() ? " (iso)" : " (dir)"));
      const Entry* e = image->Find(path);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->size, f.size);
      EXPECT_EQ(ReadFile(*image, *e), Contents(f.size, f.seed));
      // Both kinds list the name in upper case with a version, 'MIXED.DAT;1' for misc/Mixed.Dat,
      // though the host file has none.
      EXPECT_EQ(e->name, BaseName(NormalizePath(f.path)) + ";1");
    }
  }
  EXPECT_EQ(dir->Entries().size(), FixtureFiles().size());
  EXPECT_EQ(iso->Entries().size(), FixtureFiles().size());
}

TEST_F(DiscImageTest, NamesMatchWithoutCaseOrVersion) {
  ASSERT_FALSE(iso_->empty());
  std::string error;
  auto dir = Image::Open(*tree_, &error);
  auto iso = Image::Open(*iso_, &error);
  ASSERT_TRUE(dir && iso);
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"\\TELVO\\ETC\\BIN\\FONTS.BIN;1", true},
      {"cdrom0:\\telvo\\etc\\bin\\fonts.bin", true},
      {"telvo/etc/bin/Fonts.Bin;1", true},
      {"cdrom0:\\ZEPT\\MODULES\\LGDEV.IRX;1", true},
      {"\\TELVO\\ETC\\BIN\\FONTS.BIN;1\\X", false},
      {"\\TELVO\\ETC\\BIN", false},  // a directory is not a file
      {"\\TELVO\\ETC\\FONTS.BIN;1", false},
      {"\\NOPE.BIN;1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dir->Find(c.path) != nullptr, c.found) << c.path;
    EXPECT_EQ(iso->Find(c.path) != nullptr, c.found) << c.path << " (iso)";
  }
}

TEST_F(DiscImageTest, DirectoryMapIsStableAndPacked) {
  std::string error;
  auto a = Image::Open(*tree_, &error);
  auto b = Image::Open(*tree_, &error);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Entries().size(), b->Entries().size());
  // Walks the expected layout: files in path order, each starting right after the whole sectors of
  // the one before. An empty file takes no sector, so the next entry has the same lsn.
  uint32_t lsn = kFirstFileSector;
  for (size_t i = 0; i < a->Entries().size(); ++i) {
    const Entry& e = a->Entries()[i];
    EXPECT_EQ(e.lsn, b->Entries()[i].lsn);
    EXPECT_EQ(e.lsn, lsn) << e.path;
    lsn += (e.size + kSectorSize - 1) / kSectorSize;
    if (i > 0) {
      EXPECT_LT(a->Entries()[i - 1].path, e.path);
    }
  }
  EXPECT_EQ(a->SectorCount(), lsn);
  // A read across two files gives each its bytes, with zeros after a file's tail.
  const Entry* fonts = a->Find("\\TELVO\\ETC\\BIN\\FONTS.BIN");
  ASSERT_TRUE(fonts);
  // Filled with 0xee so that zeros in the tail must come from the read. The 5000 bytes fill two
  // sectors and 904 bytes of the third, leaving 1144 to be zero.
  std::vector<uint8_t> buf(3 * kSectorSize, 0xee);
  ASSERT_TRUE(a->ReadSectors(fonts->lsn, 3, buf.data()));
  auto want = Contents(5000, 1);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.begin()));
  EXPECT_EQ(buf[5000], 0);
  EXPECT_EQ(buf[3 * kSectorSize - 1], 0);
  // Past the end of the disc.
  EXPECT_FALSE(a->ReadSectors(a->SectorCount() - 1, 2, buf.data()));
}

TEST(DiscImage, MissingRootAndBadImage) {
  std::string error;
  EXPECT_FALSE(Image::Open("/nonexistent/disc/root", &error));
  EXPECT_NE(error.find("no disc"), std::string::npos);
  auto bad = std::filesystem::temp_directory_path() / "disc_fixture_bad.iso";
  { std::ofstream(bad) << "not an image"; }
  EXPECT_FALSE(Image::Open(bad.string(), &error));
  EXPECT_NE(error.find("ISO 9660"), std::string::npos);
  std::filesystem::remove(bad);
}

// The image reader's complaint about a damaged image is kept for the run's log; nothing reaches
// standard output, and the process goes on.
TEST(DiscImage, TheReadersMessagesGoToTheLog) {
  // An ISO 9660 volume descriptor starts at sector 16, byte 32768, so 40000 bytes let the reader
  // reach that place and find no descriptor there.
  auto bad = std::filesystem::temp_directory_path() / ("disc_reader_" + std::to_string(::getpid()) + ".iso");
  { std::ofstream(bad) << std::string(40000, 'x'); }
  std::string error;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(Image::Open(bad.string(), &error));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  std::filesystem::remove(bad);
  platform::RunConfig config;
  config.echo = false;
  // The image was opened before this run began, so its log must bring up a message kept from
  // earlier.
  platform::RunResult r = platform::Run(config, [](int, char**) {}, "test", {});
  EXPECT_EQ(r.log.rfind("disc image: warning: ", 0), 0u) << r.log;
  EXPECT_NE(r.log.find("PVD"), std::string::npos) << r.log;
}

// A name holding a separator or a device mark could never be opened by the path it is listed under: such an entry
// is left out, and the rest of the image is read as usual.
TEST_F(DiscImageTest, AnIsoNameWithASeparatorIsLeftOut) {
  std::vector<char> bytes;
  {
    std::ifstream in(*iso_, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string wanted = "FONTS.BIN;1";
  auto at = std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end());
  ASSERT_NE(at, bytes.end());
  for (char bad : {'/', '\\', '\x01', ':'}) {
    SCOPED_TRACE(int(bad));
    // One byte is replaced, so the record keeps its length and only the name goes bad, as in
    // 'F/NTS.BIN;1'. Each round overwrites the byte of the round before.
    at[1] = bad;
    auto damaged = std::filesystem::temp_directory_path() / ("disc_name_" + std::to_string(::getpid()) + ".iso");
    { std::ofstream(damaged, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size())); }
    std::string error;
    auto image = Image::Open(damaged.string(), &error);
    // Removed before the ASSERT, which would leave the function early and the file behind.
    std::filesystem::remove(damaged);
    ASSERT_TRUE(image) << error;
    EXPECT_FALSE(image->Entries().empty());
    for (const Entry& e : image->Entries()) {
      EXPECT_EQ(e.name.find_first_of(std::string("/\\\x01:")), std::string::npos) << e.name;
      EXPECT_EQ(image->Find(e.path), &e) << e.path;
    }
  }
}

}  // namespace
}  // namespace disc
