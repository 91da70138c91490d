/*
 * Expands a short description of each kind into a full resource record: pack path, directory,
 * entry names, model offsets and texture rows. The directory is computed, not stored: each entry
 * starts at the first 64-byte boundary after the one before, so changing a size or adding an entry
 * moves everything behind it. All records are built together on the first valid lookup and only
 * read afterwards, and the type and path functions work from a finished record.
 */
#include "shooter/data/kind_resources.h"

#include <cstdio>
#include <cstring>

namespace {

// Sizes of the entries of the sample packs: every model of a block gets a cell of its own, the
// hierarchies' models after the kind's objects; hierarchy files have room for nine nodes.
constexpr uint32_t kModelCell = 0x1000;
// Added to the model entry of every kind, even one without hierarchies: kind 1 with 32 objects
// gets 44 cells, 0x2c000 bytes.
constexpr uint32_t kTreeModelCells = 12;
constexpr uint32_t kHierarchySize = 0x1800;
constexpr uint32_t kMotionSize = 0x800;
constexpr uint32_t kTextureHeader = 0x1000;
constexpr uint32_t kTextureRowBytes = 16 * 16 * 2;  // one 16 x 16 16-bit picture a row
constexpr uint32_t kFirstEntry = 0x40;

// The model block must come first, because Build sizes it by position. Build fills the offset and
// texture arrays unchecked, so objects may not exceed kKindObjectsMax, nor textureRows
// kKindTextureRowsMax.
struct KindDescription {
  int kind;
  const char* entries[kKindPackMax];  // before the texture pack, null-ended
  int textureRows;
  int objects;
};

const KindDescription kDescriptions[] = {
    {1, {"POL_E01"}, 2, 32},
    {2, {"POL_E02", "H_E02_0", "H_E02_1", "H_E02_2", "E02A00", "E02B00", "E02C00"}, 2, 0},
    {3, {"POL_E03", "H_E03_0", "E03B00"}, 3, 2},
    {4, {"POL_E04"}, 2, 8},
    {5, {"POL_E05", "H_E05_0", "H_E05_1", "E05B00"}, 2, 1},
    {6, {"POL_E06"}, 4, 12},
    {7, {"POL_E07"}, 5, 2},
    {8, {"POL_E08"}, 1, 2},
    {9, {"POL_E09", "H_E09_0", "H_E09_1", "E09B00", "E09E00"}, 3, 3},
    {10, {"POL_E10"}, 2, 1},
    {11, {"POL_E11", "H_E11_0", "H_E11_1", "E11B00", "E11B01"}, 2, 2},
    {12, {"POL_E12", "H_E12_0", "H_E12_1", "E12B00"}, 2, 2},
    {13, {"POL_E13"}, 1, 2},
    {14, {"POL_E14", "H_E14_0", "H_E14_1", "E14B00"}, 4, 32},  // 2 lone objects, then 2 x 15
    {15, {"POL_E15", "H_E15_0", "E15A00"}, 3, 0},
    {16, {"POL_E16"}, 1, 60},
    {17, {"POL_E17"}, 1, 2},
    {18, {"POL_E18", "H_E18_0", "H_E18_1", "E18A00"}, 2, 0},
    {19, {"POL_E19"}, 2, 3},
    {20, {"POL_E20"}, 1, 30},
    {21, {"POL_E21", "H_E21_0", "H_E21_1", "E21A00"}, 3, 0},
    {22, {"POL_E22"}, 1, 48},
    {23, {"POL_E23"}, 2, 4},
    {24, {"POL_E24", "H_E24_0", "H_E24_1", "E24C00", "E24G00"}, 1, 6},  // a body pair, 2 x 2 parts
    {25, {"POL_E25"}, 1, 60},
    {26, {"POL_E26"}, 1, 60},
    {27, {"POL_E27", "H_E27_0", "H_E27_1", "E27A00"}, 1, 0},
    {28, {"POL_E28", "H_E28_0", "E28A00"}, 3, 0},
    {29, {"POL_E29", "H_E29_0", "E29A00"}, 1, 0},
    {30, {"POL_E30", "H_E30_0", "H_E30_1", "E30A00", "E30B00"}, 1, 0},
    {31, {"POL_E31"}, 1, 3},
    {32, {"POL_E32", "H_E32_0", "E32B00"}, 1, 32},
    {33, {"POL_E33"}, 1, 2},
    {34, {"POL_E34"}, 6, 8},  // four rows of two
};

uint32_t Align64(uint32_t v) { return (v + 63) & ~63u; }

KindResource Build(const KindDescription& d) {
  KindResource r{};
  // The zero fill also provides the all-zero row that ends the texture list.
  r.kind = d.kind;
  std::snprintf(r.packPath, sizeof r.packPath, "cdrom0:\\TELVO\\%s\\ENE%03d.BIN;1",
                d.kind <= 20 ? "ZAKO01" : "ZAKO02", d.kind);
  // The area changes after kind 16 but the pack folder after kind 20, so kinds 17-20 combine
  // ZAKO01 with ENE2.
  r.area = d.kind <= 16 ? "ENE" : "ENE2";
  r.folders[kEntryModel] = "BIN2";
  r.folders[kEntryHierarchy] = "HIE";
  r.folders[kEntryMotion] = "MTB";
  r.folders[kEntryTexture] = "BIN";
  r.objectCount = d.objects;
  for (int i = 0; i < d.objects; ++i) r.objectOffsets[i] = kModelCell * uint32_t(i);
  r.textureRows = d.textureRows;
  // A 0x200-byte row covers two 256-byte GS blocks: row 3 has image offset 0x600 and block offset
  // 6.
  for (int i = 0; i < d.textureRows; ++i)
    r.textureList[i] = {1, 2, 0, 0, 4, 4, kTextureRowBytes * uint32_t(i), 2 * uint32_t(i), 0, 0, 0};
  uint32_t at = kFirstEntry;
  int n = 0;
  // Stopping at kKindPackMax - 1 keeps a directory slot for the texture pack.
  for (; n < kKindPackMax - 1 && d.entries[n] != nullptr; ++n) {
    const char* name = d.entries[n];
    uint32_t size = kMotionSize;
    if (n == 0) size = kModelCell * (uint32_t(d.objects) + kTreeModelCells);
    else if (name[0] == 'H' && name[1] == '_') size = kHierarchySize;
    std::snprintf(r.names[n], sizeof r.names[n], "%s", name);
    r.entries[n] = {at, size};
    at = Align64(at + size);
  }
  // For kind 1 this entry lies at 0x2c040 and is 0x1400 bytes long.
  std::snprintf(r.names[n], sizeof r.names[n], "ENE%03d", d.kind);
  r.entries[n] = {at, kTextureHeader + kTextureRowBytes * uint32_t(d.textureRows)};
  ++n;
  // The closing name has no directory entry, so entryCount leaves it out.
  std::snprintf(r.names[n], sizeof r.names[n], "ENE%03d_LS", d.kind);
  r.entryCount = n;
  return r;
}

struct Table {
  KindResource rows[kSmallKindCount + 1];
  bool present[kSmallKindCount + 1];
  Table() : rows{}, present{} {
    for (const KindDescription& d : kDescriptions) {
      rows[d.kind] = Build(d);
      present[d.kind] = true;
    }
  }
};

// Built once and kept until the program ends, so record pointers handed out stay valid.
const Table& Resources() {
  static const Table table;
  return table;
}

}  // namespace

const KindResource* SmallKindResource(int kind) {
  if (kind < 1 || kind > kSmallKindCount) return nullptr;
  const Table& t = Resources();
  return t.present[kind] ? &t.rows[kind] : nullptr;
}

// The texture pack is known by its place as last entry, since its name starts with E like a
// motion's.
KindEntryType KindEntryTypeOf(const KindResource& res, int entry) {
  const char* name = res.names[entry];
  if (std::strncmp(name, "POL_", 4) == 0) return kEntryModel;
  if (std::strncmp(name, "H_", 2) == 0) return kEntryHierarchy;
  if (entry == res.entryCount - 1) return kEntryTexture;
  return kEntryMotion;
}

// Motion E18A00 of kind 18 gives "cdrom0:\TELVO\ENE2\MTB\E18A00.MTB;1".
void KindEntryPath(const KindResource& res, int entry, char* out) {
  const KindEntryType type = KindEntryTypeOf(res, entry);
  std::snprintf(out, 64, "cdrom0:\\TELVO\\%s\\%s\\%.16s.%s;1", res.area, res.folders[type],
                res.names[entry], type == kEntryMotion ? "MTB" : "BIN");
}
