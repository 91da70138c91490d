// PAC packs: lookups by name, entry placement with and without padding, damaged directories.
#include "racer/qdx/tests/qdx_fixture.h"
#include "tools/qdx/pac_writer.h"

namespace qdxtest {
namespace {

// The seed shifts the whole pattern, so data taken from the wrong entry do not compare equal.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
  return v;
}

class PacTest : public QdxTest {
 protected:
  // Stores the pack under its fixed name and opens it in lower case, so the path fixing is part of
  // each test that uses it.
  QdxPack* OpenOnDisc(const std::vector<qdx::PacEntry>& entries, bool padded = true) {
    disc().files["cdrom0:\\ZEPT\\DATA\\CAR01.PAC;1"] = qdx::MakePacFile(entries, padded);
    return QdxPac_Open("cdrom0:\\ZEPT\\DATA\\car01.pac");
  }
  // Skips the disc and the container. The pack takes over the copy and frees it on close, or at
  // once if the open fails.
  static QdxPack* OpenBytes(const std::vector<uint8_t>& unpacked) {
    return QdxPac_OpenUnpacked(InMemory(unpacked), uint32_t(unpacked.size()));
  }
};

// The whole name must match, so neither a shorter nor a longer one finds "CAR01.TM2". An empty
// entry is found, with a non-null pointer and size 0. A failed lookup leaves the caller's size as
// it was.
TEST_F(PacTest, EntriesAreFoundByNameIgnoringCase) {
  const std::vector<qdx::PacEntry> entries = {
      {"CAR01.TM2", Pattern(100, 1)}, {"car01.mdl", Pattern(64, 2)}, {"Grid.QCP", Pattern(1, 3)},
      {"EMPTY", {}}, {"ABCDEFGHIJKLMNO", Pattern(200, 4)}};
  QdxPack* pack = OpenOnDisc(entries);
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->count, 5u);
  struct Want {
    const char* name;
    int entry;  // -1: absent
  };
  const Want wants[] = {{"car01.tm2", 0}, {"CAR01.TM2", 0}, {"CAR01.MDL", 1}, {"grid.qcp", 2},
                        {"empty", 3},     {"abcdefghijklmno", 4}, {"CAR01.TM", -1},
                        {"CAR01.TM22", -1}, {"", -1}, {"car02.tm2", -1}};
  for (const Want& w : wants) {
    uint32_t size = 0xDEAD;
    uint8_t* p = QdxPac_Find(pack, w.name, &size);
    if (w.entry < 0) {
      EXPECT_EQ(p, nullptr) << w.name;
      EXPECT_EQ(size, 0xDEADu) << w.name;
      continue;
    }
    ASSERT_NE(p, nullptr) << w.name;
    const auto& e = entries[size_t(w.entry)];
    EXPECT_EQ(size, e.data.size()) << w.name;
    EXPECT_EQ(Bytes(p, size), e.data) << w.name;
    EXPECT_EQ(QdxMem_Ptr(pack->stream), p) << "the stream stands at the entry";
  }
  // The size pointer may be null. The second lookup gives the same address because each search
  // starts from the directory, not from where the stream stands.
  EXPECT_EQ(QdxPac_Find(pack, "grid.qcp", nullptr), QdxPac_Find(pack, "GRID.QCP", nullptr));
  QdxPac_Close(pack);
}

// Padding rounds an entry's size up to a multiple of 64: 100 becomes 128, while 64 and 128 stay.
// It does not align offsets, as the data start at 144. QdxPac_Open is not told which layout it
// gets, so it must learn that from the file.
TEST_F(PacTest, PaddingDecidesWhereTheNextEntryStarts) {
  const std::vector<qdx::PacEntry> entries = {{"A", Pattern(100, 1)}, {"B", Pattern(64, 2)},
                                              {"C", Pattern(128, 3)}, {"D", Pattern(5, 4)}};
  for (bool padded : {true, false}) {
    QdxPack* pack = OpenOnDisc(entries, padded);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->data_start, 16u + 32u * 4u);
    uint8_t* a = QdxPac_Find(pack, "A", nullptr);
    uint8_t* b = QdxPac_Find(pack, "B", nullptr);
    uint8_t* c = QdxPac_Find(pack, "C", nullptr);
    uint8_t* d = QdxPac_Find(pack, "D", nullptr);
    EXPECT_EQ(b - a, padded ? 128 : 100);
    EXPECT_EQ(c - b, 64);
    EXPECT_EQ(d - c, 128);
    EXPECT_EQ(Bytes(d, 5), entries[3].data);
    QdxPac_Close(pack);
  }
}

TEST_F(PacTest, TheFirstOfRepeatedNamesWins) {
  QdxPack* pack = OpenOnDisc({{"NAME.TM2", Pattern(10, 1)}, {"name.tm2", Pattern(20, 2)}});
  uint32_t size = 0;
  uint8_t* p = QdxPac_Find(pack, "name.tm2", &size);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(Bytes(p, size), Pattern(10, 1));
  QdxPac_Close(pack);
}

// No entries is a valid pack, not damage: the open succeeds and only lookups fail.
TEST_F(PacTest, AnEmptyPackFindsNothing) {
  QdxPack* pack = OpenOnDisc({});
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(QdxPac_Find(pack, "A", nullptr), nullptr);
  QdxPac_Close(pack);
}

TEST_F(PacTest, NamesCompareAtMostSixteenBytes) {
  // A name that fills its field has no terminator; the size word after it is not part of it.
  std::vector<uint8_t> bytes = qdx::MakePac({{"ABCDEFGHIJKLMNOP", Pattern(3, 1)}});
  QdxPack* pack = OpenBytes(bytes);
  ASSERT_NE(pack, nullptr);
  uint32_t size = 0;
  EXPECT_NE(QdxPac_Find(pack, "abcdefghijklmnop", &size), nullptr);
  EXPECT_EQ(size, 3u);
  // The 15-character name fails because its terminator is compared with the "P" in the field's
  // last byte.
  EXPECT_EQ(QdxPac_Find(pack, "abcdefghijklmno", nullptr), nullptr);
  QdxPac_Close(pack);
}

TEST_F(PacTest, CloseGivesEverythingBack) {
  const int before = ee::Mallinfo().uordblks;
  QdxPack* pack = OpenOnDisc({{"A", Pattern(1000, 1)}, {"B", Pattern(3000, 2)}});
  ASSERT_NE(pack, nullptr);
  QdxPac_Close(pack);
  EXPECT_EQ(ee::Mallinfo().uordblks, before);
  for (const QdxMemStream& s : QdxMemStreams) EXPECT_EQ(s.busy, 0);
}

// Overwrites a field in place; `at + 4` must lie inside the vector.
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

TEST_F(PacTest, DamagedDirectoriesAreRefused) {
  // 16 + 2 x 32 + 2 x 10 bytes: a third directory entry would not fit.
  const std::vector<uint8_t> good = qdx::MakePac({{"A", Pattern(10, 1)}, {"B", Pattern(10, 2)}}, false);
  std::vector<std::vector<uint8_t>> bad;
  bad.emplace_back(good.begin(), good.begin() + 15);  // header cut
  // 79 bytes, one short of the 80 that two entries need.
  bad.emplace_back(good.begin(), good.begin() + 16 + 32 + 31);  // directory cut
  bad.push_back(good);
  PutU32(bad.back(), 0, 3);  // one entry more than there are
  bad.push_back(good);
  // The product is 0x100000020, which in 32 bits leaves 32, the size of a single entry. A check
  // that multiplies in 32 bits would accept this count.
  PutU32(bad.back(), 0, 0x08000001u);  // count x 32 overflows 32 bits
  bad.push_back(good);
  PutU32(bad.back(), 0, 0xFFFFFFFFu);
  const int before = ee::Mallinfo().uordblks;
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(OpenBytes(bad[i]), nullptr) << "case " << i;
  EXPECT_EQ(ee::Mallinfo().uordblks, before);
  for (const QdxMemStream& s : QdxMemStreams) EXPECT_EQ(s.busy, 0);
}

TEST_F(PacTest, EntriesOutsideThePackAreNotGivenOut) {
  std::vector<uint8_t> bytes = qdx::MakePac({{"A", Pattern(10, 1)}, {"B", Pattern(10, 2)}, {"C", Pattern(10, 3)}});
  // The offset skips the header, A's directory entry and B's 16-byte name to reach B's size. The
  // directory itself still fits, so the open succeeds and the bad size is found by the lookup.
  PutU32(bytes, 16 + 32 + 16, 0x7FFFFFF0u);  // B claims far more than the pack holds
  QdxPack* pack = OpenBytes(bytes);
  ASSERT_NE(pack, nullptr);
  EXPECT_NE(QdxPac_Find(pack, "A", nullptr), nullptr);
  EXPECT_EQ(QdxPac_Find(pack, "B", nullptr), nullptr);
  EXPECT_EQ(QdxPac_Find(pack, "C", nullptr), nullptr);  // placed behind B's claimed size
  QdxPac_Close(pack);

  // An entry whose data run exactly to the end is fine; one byte more is not.
  std::vector<uint8_t> tight = qdx::MakePac({{"A", Pattern(10, 1)}}, false);
  pack = OpenBytes(tight);
  EXPECT_NE(QdxPac_Find(pack, "A", nullptr), nullptr);
  QdxPac_Close(pack);
  PutU32(tight, 16 + 16, 11);
  pack = OpenBytes(tight);
  EXPECT_EQ(QdxPac_Find(pack, "A", nullptr), nullptr);
  QdxPac_Close(pack);
}

// Half a container fails to unpack, and the null result passes up through the open, which also
// logs it. SetUp cleared the log, so the text found comes from this test.
TEST_F(PacTest, ADamagedContainerOpensNoPack) {
  std::vector<uint8_t> file = qdx::MakePacFile({{"A", Pattern(5000, 1)}});
  file.resize(file.size() / 2);
  disc().files["cdrom0:\\P.PAC;1"] = file;
  EXPECT_EQ(QdxPac_Open("cdrom0:\\P.PAC"), nullptr);
  EXPECT_NE(platform::ConsoleLog().find("QdxPac_Open"), std::string::npos);
}

}  // namespace
}  // namespace qdxtest
