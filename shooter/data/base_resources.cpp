/*
 * Expands a compact table of the disc's packs into full resource records. The first request for a
 * record builds them all at once and later ones only index into the result, so the pointers handed
 * out stay valid. A kind is turned into a row by its distance from the first kind, which makes the
 * order of the table part of its meaning: there is no module 8, so from the eighth row on the
 * module number runs one further ahead of the row.
 */
#include "shooter/data/base_resources.h"

#include <cstdio>

namespace {

constexpr uint32_t kTextureRowBytes = 16 * 16 * 2;  // one 16 x 16 16-bit picture a row

struct BaseEntry {
  const char* name;
  uint32_t offset, size;
};

// Slots left out of an initialiser become zero, and the null name this produces ends the entry
// list.
struct BaseDescription {
  int module;
  BaseEntry entries[kKindPackMax];  // the texture pack last, null-ended
  uint32_t objects[kKindObjectsMax];
  // Stored separately because 0 is a real object offset, as for the body of BASE001, and so cannot
  // mark the end.
  int objectCount;
};

// The directories and object offsets of the disc's base packs.
const BaseDescription kBases[] = {
    {1,
     {{"POL_K01", 0x40, 0x53000}, {"H_K01_0", 0x53040, 0x800}, {"H_K01_1", 0x53840, 0x400},
      {"K01B00", 0x53c40, 0x3d0}, {"K01F00", 0x54040, 0x270}, {"BASE001", 0x542c0, 0x3d80}},
     {0x0, 0x4e6e0, 0x3170, 0x3be0, 0x4650, 0x50c0, 0x5b30, 0x65a0, 0x7010, 0x8aa0, 0xb5a0,
      0xdd60, 0x10520, 0x12ce0, 0x154a0, 0x17c60, 0x1a420, 0x1cbe0, 0x1f3a0, 0x21b60, 0x24320,
      0x26ae0, 0x292a0, 0x2ba60, 0x2e220, 0x309e0, 0x331a0, 0x35960, 0x38120, 0x3a8e0, 0x3d0a0,
      0x3f860, 0x42020, 0x447e0, 0x46fa0},
     35},
    {2,
     {{"POL_K02", 0x40, 0xb800}, {"H_K02_0", 0xb840, 0x800}, {"H_K02_1", 0xc040, 0x800},
      {"K02B00", 0xc840, 0x3d0}, {"K02C00", 0xcc40, 0x3d0}, {"BASE002", 0xd040, 0x2c80}},
     {0x0, 0x8f30, 0x4c10, 0x5740, 0x6270, 0x6da0, 0x78d0, 0x8400},
     8},
    {3,
     {{"POL_K03", 0x40, 0x4be00}, {"H_K03_0", 0x4be40, 0x800}, {"K03D00", 0x4c640, 0x3f0},
      {"BASE003", 0x4ca40, 0x1380}},
     {0x0, 0x3f080, 0x464f0, 0x8360, 0x90d0, 0x9e40, 0xabb0, 0xb920, 0xc690, 0xd400, 0x10640,
      0x13880, 0x16ac0, 0x19d00, 0x1cf40, 0x20180, 0x233c0, 0x26600, 0x29840, 0x2ca80, 0x2fcc0,
      0x32f00, 0x36140, 0x39380},
     24},
    {4,
     {{"POL_K04", 0x40, 0xac00}, {"BASE004", 0xac40, 0x3180}},
     {0x0, 0x3e80, 0x7aa0, 0x8f70, 0x93e0, 0x9850, 0x9cc0, 0xa130, 0xa5a0},
     9},
    {5,
     {{"POL_K05", 0x40, 0x27800}, {"H_K05_0", 0x27840, 0x800}, {"K05B00", 0x28040, 0x510},
      {"BASE005", 0x28580, 0x1980}},
     {0x0, 0x16960, 0xa780, 0xb1f0, 0xbc60, 0xc6d0, 0xd140, 0xdbb0, 0xe620, 0xf340, 0x10060,
      0x10d80, 0x11aa0, 0x127c0, 0x134e0, 0x14200, 0x14f20, 0x15c40, 0x21ed0, 0x24ab0},
     20},
    {6,
     {{"POL_K06", 0x80, 0x10a00}, {"H_K06_0", 0x10a80, 0x800}, {"H_K06_1", 0x11280, 0x400},
      {"H_K06_2", 0x11680, 0x400}, {"H_K06_3", 0x11a80, 0x400}, {"K06A00", 0x11e80, 0xae0},
      {"K06A01", 0x12980, 0x6a0}, {"K06A02", 0x13040, 0x6a0}, {"K06B00", 0x13700, 0x6a0},
      {"BASE006", 0x13dc0, 0x6680}},
     {0x7860, 0x9a50, 0x7fb0, 0x8420, 0x8890, 0x8d00, 0x9170, 0x95e0},
     8},
    {7,
     {{"POL_K07", 0x40, 0x5d800}, {"H_K07_0", 0x5d840, 0x600}, {"H_K07_1", 0x5de40, 0x400},
      {"K07B00", 0x5e240, 0x240}, {"K07F00", 0x5e480, 0x270}, {"BASE007", 0x5e700, 0x2980}},
     {0x0, 0x9a40, 0x54660, 0x5900, 0x63e0, 0x6ec0, 0x79a0, 0x8480, 0x8f60, 0xc080, 0xf3e0,
      0x125a0, 0x15970, 0x18c30, 0x1c010, 0x1f2f0, 0x22750, 0x25b00, 0x28e20, 0x2c030, 0x2f1d0,
      0x32510, 0x357d0, 0x388d0, 0x3bc20, 0x3eff0, 0x42290, 0x45620, 0x48820},
     29},
    {9,
     {{"POL_K09", 0x40, 0x15c00}, {"H_K09_0", 0x15c40, 0x800}, {"H_K09_1", 0x16440, 0x1800},
      {"K09B00", 0x17c40, 0x760}, {"K09C00", 0x183c0, 0xfd0}, {"BASE009", 0x193c0, 0x1980}},
     {0x0, 0xfc60, 0xba90, 0xc600, 0xd0e0, 0xdbc0, 0xe6a0, 0xf180},
     8},
    {10,
     {{"POL_K10", 0xc0, 0x18800}, {"H_K10_0", 0x188c0, 0x400}, {"H_K10_1", 0x18cc0, 0x400},
      {"H_K10_2", 0x190c0, 0x800}, {"H_K10_3", 0x198c0, 0x400}, {"H_K10_4", 0x19cc0, 0x400},
      {"H_K10_5", 0x1a0c0, 0x400}, {"H_K10_6", 0x1a4c0, 0x400}, {"H_K10_7", 0x1a8c0, 0x400},
      {"H_K10_8", 0x1acc0, 0x400}, {"K10B00", 0x1b0c0, 0x490}, {"K10B01", 0x1b580, 0x490},
      {"K10C00", 0x1ba40, 0x760}, {"K10D00", 0x1c1c0, 0x490}, {"BASE010", 0x1c680, 0x1080}},
     {0x0, 0x10b50},
     2},
    {11,
     {{"POL_K11", 0x40, 0x1cc00}, {"H_K11_0", 0x1cc40, 0x400}, {"K11B00", 0x1d040, 0x1c0},
      {"BASE011", 0x1d200, 0x2180}},
     {0x0, 0xe020, 0x109e0, 0xa180, 0xabf0, 0xb660, 0xc0d0, 0xcb40, 0xd5b0},
     9},
    {12,
     {{"POL_K12", 0x70, 0x6f600}, {"H_K12_0", 0x6f670, 0xa00}, {"H_K12_1", 0x70070, 0xa00},
      {"H_K12_2", 0x70a70, 0xa00}, {"H_K12_3", 0x71470, 0xa00}, {"H_K12_4", 0x71e70, 0xa00},
      {"H_K12_5", 0x72870, 0xa00}, {"H_K12_6", 0x73270, 0x800}, {"K12A00", 0x73a70, 0x8d0},
      {"K12B00", 0x74340, 0x760}, {"BASE012", 0x74aa0, 0x2180}},
     {},
     0},
};
constexpr int kBaseKinds = sizeof kBases / sizeof kBases[0];
// Catches a missing or extra row, but not rows in the wrong order.
static_assert(kBaseKinds == kBaseKindLast - kBaseKindFirst + 1);

KindResource Build(const BaseDescription& d, int kind) {
  KindResource r{};
  r.kind = kind;
  // Three digits with leading zeros: kind 54 has module 9 and reads BASE009.BIN.
  std::snprintf(r.packPath, sizeof r.packPath, "cdrom0:\\TELVO\\BOSUBE\\BASE%03d.BIN;1", d.module);
  r.area = "BASE";
  r.folders[kEntryModel] = "BIN";
  r.folders[kEntryHierarchy] = d.module >= 7 ? "HIE2" : "HIE";
  r.folders[kEntryMotion] = "MTB";
  r.folders[kEntryTexture] = "BIN";
  r.objectCount = d.objectCount;
  // The order is kept as listed, not sorted, since an object is known by its index: in BASE001
  // index 1 is the wreck at 0x4e6e0, well after index 2 at 0x3170.
  for (int i = 0; i < d.objectCount; ++i) r.objectOffsets[i] = d.objects[i];
  r.textureRows = kBaseTextureRows;
  // The rows are alike except for their position: row 1 starts at byte 512, which is 2 blocks of
  // 256 bytes.
  for (int i = 0; i < kBaseTextureRows; ++i)
    r.textureList[i] = {1, 2, 0, 0, 4, 4, kTextureRowBytes * uint32_t(i), 2 * uint32_t(i), 0, 0, 0};
  int n = 0;
  // Stops at the null name or at the array's limit; n is then the number of real entries, 4 for
  // BASE003.
  for (; n < kKindPackMax && d.entries[n].name != nullptr; ++n) {
    std::snprintf(r.names[n], sizeof r.names[n], "%s", d.entries[n].name);
    r.entries[n] = {d.entries[n].offset, d.entries[n].size};
  }
  // This closing name has no offset or size and is left out of entryCount.
  std::snprintf(r.names[n], sizeof r.names[n], "BASE%03d_LS", d.module);
  r.entryCount = n;
  return r;
}

struct Table {
  KindResource rows[kBaseKinds];
  Table() : rows{} {
    for (int i = 0; i < kBaseKinds; ++i) rows[i] = Build(kBases[i], kBaseKindFirst + i);
  }
};

// A function-local static is built once, on the first call, even if several threads arrive
// together.
const Table& Resources() {
  static const Table table;
  return table;
}

}  // namespace

// Reads the description directly, so asking for a number does not build the records. Kind 53 gives
// 7 and kind 54 gives 9.
int BaseModuleNumber(int kind) {
  if (kind < kBaseKindFirst || kind > kBaseKindLast) return 0;
  return kBases[kind - kBaseKindFirst].module;
}

// The record is shared and owned by the table; callers must not free it.
const KindResource* BaseKindResource(int kind) {
  if (kind < kBaseKindFirst || kind > kBaseKindLast) return nullptr;
  return &Resources().rows[kind - kBaseKindFirst];
}
