/*
 * Computes the layout of the boss packs from short lists of entry names. The model goes first,
 * then the hierarchies and motions as listed, then the texture pack, each starting on a 64-byte
 * boundary after the one before. All records are built on the first request and kept; the type and
 * path functions read a finished record and tell an entry's type from its name and, for the
 * texture pack, its position.
 */
#include "shooter/data/boss_resources.h"

#include <cstdio>
#include <cstring>

namespace {

// Sizes of the entries of the sample packs: every object of a block gets a cell of its own, the
// hierarchies' node models after the boss's objects.
constexpr uint32_t kModelCell = 0x1000;
constexpr uint32_t kHierarchySize = 0x1800;
constexpr uint32_t kMotionSize = 0x1000;
constexpr uint32_t kTextureHeader = 0x1000;
// One 16 x 16 picture a row: 512 bytes (2 GS blocks) in 16-bit format, 1024 (4) in 32-bit.
constexpr uint32_t kPictureBytes16 = 16 * 16 * 2;
constexpr uint32_t kGsBlockBytes = 256;
constexpr uint32_t kFirstEntry = 0x40;

struct BossDescription {
  int kind;
  const char* entries[kKindPackMax];  // before the texture pack, null-ended
  int textureRows;
  int objects;
  // Bit k stands for the k-th hierarchy in entry order, counted from 0, not for the number in its
  // name: for BOSS001 bit 1 is H_B01_10 and bit 12 is H_B01_1.
  uint32_t preparedHierarchies;
  int format0Rows;                    // leading rows in 32-bit format
};

// BOSS001: of its thirteen hierarchies the eight mouth looks are prepared (H_B01_0, _1, _10,
// _12, _2, _11, _3, _4); H_B01_5 to H_B01_9 are only relocated.
constexpr uint32_t kBoss001Mouths = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 |
                                    1u << 6 | 1u << 12;

// Looked up by position, so rows have to stay in kind order without gaps.
const BossDescription kDescriptions[kBossKindCount] = {
    {35, {"POL_B01", "H_B01_0", "H_B01_10", "H_B01_11", "H_B01_12", "H_B01_2", "H_B01_3", "H_B01_4",
          "H_B01_5", "H_B01_6", "H_B01_7", "H_B01_8", "H_B01_9", "H_B01_1", "B01A19"},
     11, 101, kBoss001Mouths, 0},
    {36, {"POL_B02"}, 6, 71, 0, 0},
    {37, {"POL_B03"}, 7, 74, 0, 0},
    {38, {"POL_B04", "H_B04_0", "H_B04_1", "H_B04_2", "H_B04_3", "H_B04_4", "B04H00", "B04I00",
          "B04J00", "B04K00", "B04L00"},
     16, 47, 0x1f, 0},
    {39, {"POL_B05"}, 2, 73, 0, 0},
    {40, {"POL_B06"}, 3, 8, 0, 0},
    {41, {"POL_B07"}, 4, 180, 0, 0},
    {42, {"POL_B08"}, 6, 32, 0, 5},
    {43, {"POL_B09"}, 3, 53, 0, 0},
    {44, {"POL_B10"}, 7, 49, 0, 0},
    {45, {"POL_B11"}, 6, 109, 0, 0},
    {46, {"POL_B12"}, 4, 89, 0, 0},
};

// 0x41 becomes 0x80, while 0x40 stays as it is.
uint32_t Align64(uint32_t v) { return (v + 63) & ~63u; }

bool IsHierarchyName(const char* name) { return name[0] == 'H' && name[1] == '_'; }

BossResource Build(const BossDescription& d) {
  BossResource r{};
  const unsigned n = unsigned(d.kind - kFirstBossResourceKind + 1) % 1000u;
  r.kind = d.kind;
  std::snprintf(r.packPath, sizeof r.packPath, "cdrom0:\\TELVO\\BOSUBE\\BOSS%03u.BIN;1", n);
  r.binFolder = n <= 5 ? "BIN" : "BIN2";
  r.objectCount = d.objects;
  for (int i = 0; i < d.objects; ++i) r.objectOffsets[i] = kModelCell * uint32_t(i);
  r.textureRows = d.textureRows;
  uint32_t pictures = 0;
  // `pictures` is the running byte offset. BOSS008 has five rows of 1024 bytes and one of 512, so
  // its last row starts at byte 5120, block 20.
  for (int i = 0; i < d.textureRows; ++i) {
    const bool wide = i < d.format0Rows;
    r.textureList[i] = {1, int16_t(wide ? 0 : 2), 0, 0, 4, 4, pictures, pictures / kGsBlockBytes, 0, 0, 0};
    pictures += wide ? 2 * kPictureBytes16 : kPictureBytes16;
  }
  r.preparedHierarchies = d.preparedHierarchies;
  int trees = 0;
  // Counted ahead of the layout because the model, placed first, needs room for the node models of
  // every hierarchy.
  for (int e = 1; e < kKindPackMax - 1 && d.entries[e] != nullptr; ++e) trees += IsHierarchyName(d.entries[e]);
  uint32_t at = kFirstEntry;
  int e = 0;
  for (; e < kKindPackMax - 1 && d.entries[e] != nullptr; ++e) {
    const char* name = d.entries[e];
    uint32_t size = kMotionSize;
    // BOSS002 has 71 objects and no hierarchies: 71 cells make 0x47000 bytes, and the texture pack
    // follows at 0x47040.
    if (e == 0) size = kModelCell * uint32_t(d.objects + trees * kBossHierarchyNodes);
    else if (IsHierarchyName(name)) size = kHierarchySize;
    if (e > 0 && IsHierarchyName(name)) ++r.hierarchyCount;
    else if (e > 0) ++r.motionCount;
    std::snprintf(r.names[e], sizeof r.names[e], "%s", name);
    r.entries[e] = {at, size};
    at = Align64(at + size);
  }
  std::snprintf(r.names[e], sizeof r.names[e], "BOSS%03u", n);
  r.entries[e] = {at, kTextureHeader + pictures};
  r.textureEntry = e;
  ++e;
  // entryCount takes in the texture pack but not this closing name, which is why BossEntryTypeOf
  // can test for entryCount - 1.
  std::snprintf(r.names[e], sizeof r.names[e], "BOSS%03u_LS", n);
  r.entryCount = e;
  return r;
}

struct Table {
  BossResource rows[kBossKindCount];
  Table() : rows{} {
    for (int i = 0; i < kBossKindCount; ++i) rows[i] = Build(kDescriptions[i]);
  }
};

const Table& Resources() {
  static const Table table;
  return table;
}

}  // namespace

const BossResource* BossKindResource(int kind) {
  const int i = kind - kFirstBossResourceKind;
  if (i < 0 || i >= kBossKindCount) return nullptr;
  return &Resources().rows[i];
}

KindEntryType BossEntryTypeOf(const BossResource& res, int entry) {
  const char* name = res.names[entry];
  if (std::strncmp(name, "POL_", 4) == 0) return kEntryModel;
  if (IsHierarchyName(name)) return kEntryHierarchy;
  // The texture pack's name has no prefix of its own, so its position decides; what is left is a
  // motion.
  if (entry == res.entryCount - 1) return kEntryTexture;
  return kEntryMotion;
}

// `out` needs room for 64 bytes. Entry 14 of BOSS001 gives cdrom0:\TELVO\BOSS\MTB\B01A19.MTB;1.
void BossEntryPath(const BossResource& res, int entry, char* out) {
  const bool motion = BossEntryTypeOf(res, entry) == kEntryMotion;
  std::snprintf(out, 64, "cdrom0:\\TELVO\\BOSS\\%s\\%.16s.%s;1", motion ? "MTB" : res.binFolder,
                res.names[entry], motion ? "MTB" : "BIN");
}
