// Disc files: path fixing, whole-file loads, retried opens and reads, slots.
#include "racer/qdx/tests/qdx_fixture.h"

namespace qdxtest {
namespace {

struct PathCase {
  const char* in;
  const char* out;
};

// Everything up to the last colon is kept as given, so "abc:def:ghi/j" changes only behind "def:".
// The rest goes to upper case with backslashes. The version is added only behind a lower-case
// "cdrom0:" that has a name after it and no ";1" in it yet, even one followed by more text.
TEST(QdxPathTest, FixUpperCasesAfterTheDeviceAndAddsTheVersion) {
  const PathCase cases[] = {
      {"cdrom0:\\ZEPT\\DATA\\memoc.tm2", "cdrom0:\\ZEPT\\DATA\\MEMOC.TM2;1"},
      {"cdrom0:\\ZEPT\\DATA\\CAR01.PAC;1", "cdrom0:\\ZEPT\\DATA\\CAR01.PAC;1"},
      {"cdrom0:", "cdrom0:"},
      {"cdrom0:x", "cdrom0:X;1"},
      {"CDROM0:\\X", "CDROM0:\\X"},
      {"host0:dir/sub/name.tm2", "host0:DIR\\SUB\\NAME.TM2"},
      {"cdrom0:/zept/modules/padman.irx", "cdrom0:\\ZEPT\\MODULES\\PADMAN.IRX;1"},
      {"abc:def:ghi/j", "abc:def:GHI\\J"},
      {"no_device/x", "NO_DEVICE\\X"},
      {"cdrom0:\\A;1B", "cdrom0:\\A;1B"},
      {"", ""},
  };
  for (const PathCase& c : cases) {
    char buf[256];
    std::strcpy(buf, c.in);
    QdxPath_Fix(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

// Only the array is passed, so its declared size sets the limit. The fixed path has 12 characters
// and needs 13 bytes with its terminator, which the second array holds exactly. Without room the
// path is still upper-cased, just not versioned.
TEST(QdxPathTest, FixAddsTheVersionOnlyWhenItFits) {
  char small[11] = "cdrom0:\\ab";  // 10 characters: no room for ";1"
  QdxPath_Fix(small);
  EXPECT_STREQ(small, "cdrom0:\\AB");
  char room[13] = "cdrom0:\\ab";
  QdxPath_Fix(room);
  EXPECT_STREQ(room, "cdrom0:\\AB;1");
}

// The name starts behind the last slash, backslash or colon. A version stays part of it, and a
// path that ends in a separator gives an empty name.
TEST(QdxPathTest, StripDirKeepsTheBareName) {
  const PathCase cases[] = {{"host0:dir\\sub/name.tm2", "name.tm2"}, {"name.tm2", "name.tm2"},
                            {"cdrom0:X.TM2;1", "X.TM2;1"}, {"dir\\", ""}, {"", ""}};
  for (const PathCase& c : cases) {
    char dest[64];
    EXPECT_EQ(QdxPath_StripDir(dest, c.in), dest);
    EXPECT_STREQ(dest, c.out) << c.in;
  }
  // Source and destination may be the same buffer. Here the 6 bytes at offset 4 move to offset 0
  // and the two ranges overlap, so the copy has to run from the front.
  char same[32] = "a/b/c.bin";
  EXPECT_STREQ(QdxPath_StripDir(same, same), "c.bin");
}

class FileTest : public QdxTest {
 protected:
  static std::vector<uint8_t> Data(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 1);
    return v;
  }
  // Checks both sides: the slot table must be cleared, and the disc must have no descriptor left
  // open that a cleared slot has forgotten.
  void ExpectSlotsFree() {
    for (const QdxFileSlot& s : QdxFileSlots) {
      EXPECT_EQ(s.busy, 0);
      EXPECT_EQ(s.fd, -1);
      EXPECT_EQ(s.size, 0);
    }
    EXPECT_EQ(disc().open_now, 0);
  }
};

// The 70000 bytes must arrive in one read, into memory aligned to 64 bytes that the caller frees.
TEST_F(FileTest, LoadReadsTheWholeFileUnderTheFixedName) {
  const std::vector<uint8_t> data = Data(70000);
  disc().files["cdrom0:\\ZEPT\\DATA\\CMAP01.TM2;1"] = data;
  uint32_t size = 0;
  uint8_t* p = QdxFile_Load("cdrom0:\\ZEPT\\DATA\\Cmap01.TM2", &size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ee::AddrOf(p) % 64, 0u);
  EXPECT_EQ(size, data.size());
  EXPECT_EQ(Bytes(p, size), data);
  EXPECT_EQ(disc().opened, std::vector<std::string>{"cdrom0:\\ZEPT\\DATA\\CMAP01.TM2;1"});
  EXPECT_EQ(disc().reads, 1);
  ExpectSlotsFree();
  ee::Free(p);
}

// A read of 0 bytes matches the expected size of 0, so it must not count as a short read and be
// retried. The buffer is not null, which tells an empty file from a refused one.
TEST_F(FileTest, AnEmptyFileIsACompleteLoad) {
  disc().files["cdrom0:\\E.BIN;1"] = {};
  uint32_t size = 5;
  uint8_t* p = QdxFile_Load("cdrom0:\\e.bin", &size);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(disc().reads, 1);
  ExpectSlotsFree();
  ee::Free(p);
}

TEST_F(FileTest, FailedOpensSeeksAndShortReadsAreRetried) {
  const std::vector<uint8_t> data = Data(3000);
  disc().files["cdrom0:\\R.BIN;1"] = data;
  disc().open_failures = 3;
  disc().seek_failures = 2;
  // Each of these reads returns 1500 of the 3000 bytes. The load then opens the file again and
  // starts over instead of asking for the rest.
  disc().short_reads = 2;
  uint32_t size = 0;
  uint8_t* p = QdxFile_Load("cdrom0:\\R.BIN", &size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Bytes(p, size), data);
  // 3 failed opens, 2 opens undone by a failed size query, then one open per read attempt.
  EXPECT_EQ(disc().opened.size(), 3u + 2u + 3u);
  EXPECT_EQ(disc().reads, 3);
  ExpectSlotsFree();
  ee::Free(p);
}

TEST_F(FileTest, AFileThatAppearsLaterIsLoaded) {
  // The open keeps trying the same fixed path until the disc has it.
  disc().open_failures = 40;
  disc().files["cdrom0:\\LATE.BIN;1"] = Data(10);
  uint8_t* p = QdxFile_Load("cdrom0:\\late.bin", nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(disc().opened.size(), 41u);
  for (const std::string& path : disc().opened) EXPECT_EQ(path, "cdrom0:\\LATE.BIN;1");
  ee::Free(p);
}

// The limit counts the path as given: one of exactly kQdxPathMax characters still loads, although
// ";1" makes the opened name two longer.
TEST_F(FileTest, OverlongPathsAreRefused) {
  std::string longest = "cdrom0:\\" + std::string(kQdxPathMax - 8, 'A');
  ASSERT_EQ(longest.size(), size_t(kQdxPathMax));
  disc().files[longest + ";1"] = Data(4);
  uint32_t size = 9;
  uint8_t* p = QdxFile_Load(longest.c_str(), &size);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(size, 4u);
  ee::Free(p);

  const std::string too_long = longest + "B";
  // Set to a nonzero value again, so that the 0 below proves a refused load clears the size.
  size = 9;
  EXPECT_EQ(QdxFile_Load(too_long.c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(QdxFile_Open(too_long.c_str(), kQdxOpenRead), -1);
  EXPECT_EQ(QdxFile_Load(nullptr, &size), nullptr);
  // The one open belongs to the longest path. The refused calls never reached the device, so they
  // cannot enter its retry loop.
  EXPECT_EQ(disc().opened.size(), 1u);
  ExpectSlotsFree();
}

TEST_F(FileTest, OpenUsesFourSlotsInOrder) {
  disc().files["cdrom0:\\A;1"] = Data(17);
  for (int i = 0; i < kQdxFileSlots; ++i) {
    EXPECT_EQ(QdxFile_Open("cdrom0:\\a", kQdxOpenRead), i);
    EXPECT_EQ(QdxFileSlots[i].busy, 1);
    EXPECT_EQ(QdxFileSlots[i].size, 17);
    EXPECT_GE(QdxFileSlots[i].fd, 0);
  }
  // With all slots busy the open fails before it asks the device, so the count of attempts stays
  // the same.
  const size_t opens = disc().opened.size();
  EXPECT_EQ(QdxFile_Open("cdrom0:\\a", kQdxOpenRead), -1);
  EXPECT_EQ(disc().opened.size(), opens);
}

}  // namespace
}  // namespace qdxtest
