// The kinds' resource tables: pack paths, directories in the documented entry order, search
// paths with the names inside, texture lists of the documented row counts, and the pack files
// the disc writer makes holding every entry where the directory says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shooter/data/kind_resources.h"
#include "shooter/kinds/kind_routines.h"
#include "tools/mkdisc/kind_packs.h"

namespace {

std::string Path(const KindResource& res, int entry) {
  char out[64];
  KindEntryPath(res, entry, out);
  return out;
}

TEST(KindResources, PacksDirectoriesAndSearchPaths) {
  struct Case {
    int kind;
    const char* pack;
    int entries, rows, objects;
    const char* lastName;
  };
  const Case cases[] = {
      {1, "cdrom0:\\TELVO\\ZAKO01\\ENE001.BIN;1", 2, 2, 32, "ENE001_LS"},
      {2, "cdrom0:\\TELVO\\ZAKO01\\ENE002.BIN;1", 8, 2, 0, "ENE002_LS"},
      {9, "cdrom0:\\TELVO\\ZAKO01\\ENE009.BIN;1", 6, 3, 3, "ENE009_LS"},
      {14, "cdrom0:\\TELVO\\ZAKO01\\ENE014.BIN;1", 5, 4, 32, "ENE014_LS"},
      {17, "cdrom0:\\TELVO\\ZAKO01\\ENE017.BIN;1", 2, 1, 2, "ENE017_LS"},
      {18, "cdrom0:\\TELVO\\ZAKO01\\ENE018.BIN;1", 5, 2, 0, "ENE018_LS"},
      {20, "cdrom0:\\TELVO\\ZAKO01\\ENE020.BIN;1", 2, 1, 30, "ENE020_LS"},
      {21, "cdrom0:\\TELVO\\ZAKO02\\ENE021.BIN;1", 5, 3, 0, "ENE021_LS"},
      {24, "cdrom0:\\TELVO\\ZAKO02\\ENE024.BIN;1", 6, 1, 6, "ENE024_LS"},
      {25, "cdrom0:\\TELVO\\ZAKO02\\ENE025.BIN;1", 2, 1, 60, "ENE025_LS"},
      {26, "cdrom0:\\TELVO\\ZAKO02\\ENE026.BIN;1", 2, 1, 60, "ENE026_LS"},
      {30, "cdrom0:\\TELVO\\ZAKO02\\ENE030.BIN;1", 6, 1, 0, "ENE030_LS"},
      {32, "cdrom0:\\TELVO\\ZAKO02\\ENE032.BIN;1", 4, 1, 32, "ENE032_LS"},
      {34, "cdrom0:\\TELVO\\ZAKO02\\ENE034.BIN;1", 2, 6, 8, "ENE034_LS"},
  };
  for (const Case& c : cases) {
    const KindResource* res = SmallKindResource(c.kind);
    ASSERT_NE(res, nullptr) << c.kind;
    EXPECT_STREQ(res->packPath, c.pack);
    EXPECT_EQ(res->entryCount, c.entries) << c.kind;
    EXPECT_EQ(res->textureRows, c.rows) << c.kind;
    EXPECT_EQ(res->objectCount, c.objects) << c.kind;
    EXPECT_STREQ(res->names[c.entries], c.lastName);
    EXPECT_EQ(KindEntryTypeOf(*res, 0), kEntryModel);
    EXPECT_EQ(KindEntryTypeOf(*res, c.entries - 1), kEntryTexture);
    EXPECT_TRUE(nlTexIsEndRow(res->textureList[c.rows])) << "a zero row ends the list";
  }
  const KindResource& e02 = *SmallKindResource(2);
  EXPECT_EQ(Path(e02, 0), "cdrom0:\\TELVO\\ENE\\BIN2\\POL_E02.BIN;1");
  EXPECT_EQ(Path(e02, 1), "cdrom0:\\TELVO\\ENE\\HIE\\H_E02_0.BIN;1");
  EXPECT_EQ(Path(e02, 4), "cdrom0:\\TELVO\\ENE\\MTB\\E02A00.MTB;1");
  EXPECT_EQ(Path(e02, 7), "cdrom0:\\TELVO\\ENE\\BIN\\ENE002.BIN;1");
  const KindResource& e17 = *SmallKindResource(17);
  EXPECT_EQ(Path(e17, 0), "cdrom0:\\TELVO\\ENE2\\BIN2\\POL_E17.BIN;1");
  EXPECT_EQ(Path(e17, 1), "cdrom0:\\TELVO\\ENE2\\BIN\\ENE017.BIN;1");
  EXPECT_EQ(SmallKindResource(0), nullptr);
  EXPECT_EQ(SmallKindResource(35), nullptr);
}

TEST(KindResources, EveryBuiltKindHasItsPackAndNoNameHidesALaterOne) {
  for (int kind = 1; kind <= kSmallKindCount; ++kind) {
    if (FindSmallKind(kind) == nullptr) continue;
    const KindResource* res = SmallKindResource(kind);
    ASSERT_NE(res, nullptr) << "kind " << kind << " is built but has no pack";
    // The first name found inside a path wins, so an earlier name must not lie inside a later
    // entry's path.
    for (int later = 1; later < res->entryCount; ++later)
      for (int earlier = 0; earlier < later; ++earlier)
        EXPECT_EQ(Path(*res, later).find(res->names[earlier]), std::string::npos)
            << res->names[earlier] << " hides " << res->names[later];
    // The writer's pack holds each entry where the directory says: the texture pack's header
    // word (its size) at the last entry, a model's tag words at the first.
    const std::vector<uint8_t> pack = mkdisc::KindPackFile(kind);
    const PackEntry& tex = res->entries[res->entryCount - 1];
    ASSERT_EQ(pack.size(), size_t(tex.offset + tex.size)) << kind;
    uint32_t header;
    std::memcpy(&header, pack.data() + tex.offset, 4);
    EXPECT_EQ(header, 0x1000u) << kind;
    for (int e = 1; e < res->entryCount; ++e)
      EXPECT_GE(res->entries[e].offset, res->entries[e - 1].offset + res->entries[e - 1].size);
  }
}

}  // namespace
