#include "shooter/data/boss_resources2.h"

#include <cstdio>

#include "shooter/data/texture_rows.h"

namespace {

// Sizes of the sample packs: every model of a block has a cell of its own.
constexpr uint32_t kTextureHeader = 0x1000;
constexpr uint32_t kFirstEntry = 0x40;
constexpr uint32_t k16BitPicture = 16 * 16 * 2;
constexpr uint32_t k32BitPicture = 16 * 16 * 4;

struct BossDescription {
  int kind;
  int objects;
  uint32_t cell;        // bytes a model may take
  int textureRows;
  int wideRows;         // leading rows of 32-bit pictures
};

// BOSS006 8 (five looks, lid, satellite, rush satellite); BOSS007 six looks of 30 blocks;
// BOSS008 B0-B4, H0-H7, two eyes, M0-M14, E0-E1; BOSS009 2 x 19 pieces, 5 bodies, 4 units,
// 3 fittings, head and link (53 slots, the last unused); BOSS010 2 x 17 pieces, stem, 5 arm
// pairs, 2 rings, seed, fragment; BOSS011 7 x 15 body objects, 2 centres, ball, spoke;
// BOSS012 F0-F1, 8 bodies, 2 x 24 and 2 x 15 pieces, satellite.
constexpr BossDescription kDescriptions[] = {
    {40, 8, 0x4000, 3, 0},   {41, 180, 0x1000, 4, 0}, {42, 32, 0x2000, 6, 5},
    {43, 53, 0x1000, 3, 0},  {44, 49, 0x1000, 7, 0},  {45, 109, 0x1000, 6, 0},
    {46, 89, 0x1000, 4, 0},
};

uint32_t Align64(uint32_t v) { return (v + 63) & ~63u; }

BossPackResource Build(const BossDescription& d) {
  BossPackResource r{};
  const int n = (d.kind - 34) % 100;
  r.kind = d.kind;
  std::snprintf(r.packPath, sizeof r.packPath, "cdrom0:\\TELVO\\BOSUBE\\BOSS%03d.BIN;1", n);
  r.objectCount = d.objects;
  for (int i = 0; i < d.objects; ++i) r.objectOffsets[i] = d.cell * uint32_t(i);
  r.textureRows = d.textureRows;
  uint32_t image = 0, block = 0;
  for (int i = 0; i < d.textureRows; ++i) {
    const bool wide = i < d.wideRows;
    r.textureList[i] = TexRow(1, wide ? 0 : 2, 4, 4, image, block, 0);
    image += wide ? k32BitPicture : k16BitPicture;
    block += wide ? 4 : 2;
  }
  const uint32_t modelSize = d.cell * uint32_t(d.objects);
  r.entries[0] = {kFirstEntry, modelSize};
  r.entries[1] = {Align64(kFirstEntry + modelSize), kTextureHeader + image};
  std::snprintf(r.names[0], sizeof r.names[0], "POL_B%02d", n);
  std::snprintf(r.names[1], sizeof r.names[1], "BOSS%03d", n);
  std::snprintf(r.names[2], sizeof r.names[2], "BOSS%03d_LS", n);
  return r;
}

struct Table {
  BossPackResource rows[kBossPack2Last - kBossPack2First + 1];
  Table() : rows{} {
    for (const BossDescription& d : kDescriptions) rows[d.kind - kBossPack2First] = Build(d);
  }
};

}  // namespace

const BossPackResource* BossPack2Resource(int kind) {
  if (kind < kBossPack2First || kind > kBossPack2Last) return nullptr;
  static const Table table;
  return &table.rows[kind - kBossPack2First];
}

void BossPack2EntryPath(const BossPackResource& res, int entry, char* out) {
  std::snprintf(out, 64, "cdrom0:\\TELVO\\BOSS\\BIN2\\%.16s.BIN;1", res.names[entry == 0 ? 0 : 1]);
}
