// Stage pack directories, model tables and texture lists. Fixed: the paths, the entry names
// and sizes, the count of tables and of entries in each, which entries repeat a model, the
// texture row counts. PLACEHOLDER: the model offsets (one slot of kStageModelSlot bytes per
// distinct model, in table order) and the texture rows (32 x 32 32-bit images one after the
// other; 8 x 8 in the boss-rush stage, whose 153 rows leave less room).
#include "shooter/data/stage_files.h"

#include <cstddef>

namespace {

using Table = StageModelTable;
using Tables = std::array<Table, kStageModelTablesMax>;

// Entry i shows model i and all are prepared, since period, run and prepareRun all equal count.
// Bind fills in the null offsets later.
constexpr Table T(int count, StageModelUse use, int frames = 1) {
  return {int16_t(count), int16_t(count), int16_t(count), 0, use, int16_t(frames), int16_t(count),
          nullptr};
}
// Repeat(32, 16, 8, 8) maps entries 20 and 28 both to model 1 x 8 + 4 = 12 and has the first eight
// entries of each period prepared; Repeat(16, 16, 1, 16) shows model 0 sixteen times and has it
// prepared at every entry.
constexpr Table Repeat(int count, int period, int run, int prepareRun, StageModelUse use) {
  return {int16_t(count), int16_t(period), int16_t(run), 0, use, 1, int16_t(prepareRun), nullptr};
}
constexpr Table One(StageModelUse use) { return {1, 1, 1, 1, use, 1, 1, nullptr}; }

using Offsets = std::array<uint32_t, kStageModelEntriesMax>;

// Counts run models for each full period plus at most run from a cut-off last one, so Repeat(32,
// 16, 8, 8) gives 2 x 8 = 16. A zero-filled table has period 0 and must be skipped before the
// call.
constexpr int Models(const Table& t) {
  const int rest = t.count % t.period;
  return (t.count / t.period) * t.run + (rest < t.run ? rest : t.run);
}

constexpr Offsets MakeOffsets(const Tables& tables) {
  Offsets out{};
  // Entries and slots advance separately, because repeated entries take no new slot. In stage 0
  // the third table has 32 entries but 16 models, so the fourth starts at entry 64 and slot 48,
  // byte offset 0x60000.
  int at = 0, slot = 0;
  for (const Table& t : tables) {
    if (t.count == 0) break;
    for (int i = 0; i < t.count; ++i)
      out[size_t(at + i)] = uint32_t(slot + (i / t.period) * t.run + (i % t.period) % t.run) * kStageModelSlot;
    at += t.count;
    slot += Models(t);
  }
  return out;
}

// Walks the tables as MakeOffsets did, so both need the same tables in the same order. The
// pointers lead into `offsets` itself, which must be a static array such as kOffsets, not a
// temporary.
constexpr Tables Bind(Tables tables, const Offsets& offsets) {
  int at = 0;
  for (Table& t : tables) {
    if (t.count == 0) break;
    t.offsets = &offsets[size_t(at)];
    at += t.count;
  }
  return tables;
}

constexpr int Count(const Tables& tables) {
  // The bound is tested before the slot is read, since stage 6 fills all eleven slots and has no
  // empty one to stop at.
  int n = 0;
  while (n < kStageModelTablesMax && tables[size_t(n)].count != 0) ++n;
  return n;
}

using Rows = std::array<TavTexEntry, kStageTextureRowsMax + 1>;
// `n` square 32-bit images of 2^log2 pixels a side, one after the other; then the end row.
constexpr Rows MakeRows(int n, int log2) {
  Rows rows{};
  // A side of 32 pixels gives 4096 bytes and 16 blocks, a side of 8 gives 256 bytes and 1 block. A
  // log2 below 3 would round the blocks to 0 and put all images on one block.
  const uint32_t bytes = 4u << (2 * log2), blocks = bytes / 256;
  for (int i = 0; i < n; ++i)
    rows[size_t(i)] = {1, 0, 0, 0, int16_t(log2), int16_t(log2), uint32_t(i) * bytes,
                       uint32_t(i) * blocks, uint32_t(i), 0, 0};
  return rows;
}

// Slots after a stage's last table stay zero, and the first count of 0 ends the walks, so no gap
// may be left between tables. Moving a table also moves the offsets of those after it.
constexpr Tables kTables[kStages] = {
    {T(16, kGroundRing16), T(16, kBackdrop), Repeat(32, 32, 16, 16, kBackdrop), T(13, kClearScene)},
    {T(8, kGroundRing8), T(16, kBackdrop), T(26, kProp), One(kBackdrop), T(18, kClearScene),
     T(4, kClearScene), One(kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(16, kBackdrop), T(12, kProp), T(13, kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), One(kProp), One(kProp), T(15, kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(10, kProp), T(50, kProp), T(3, kBackdrop),
     T(19, kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(10, kProp), One(kProp), One(kProp),
     T(16, kGroundRing16), T(16, kBackdrop), T(22, kClearScene)},
    {T(42, kProp, 6), T(16, kGroundRing16), T(16, kBackdrop), T(30, kBackdrop, 6),
     T(32, kBackdrop, 2), Repeat(32, 16, 8, 8, kBackdrop), T(32, kGroundRing16, 2),
     T(11, kClearScene), T(5, kClearScene), T(24, kClearScene), T(18, kClearScene)},
    // The boss rush: static row, two-frame row, three-frame row, four-frame piece, arena rows
    // 1-3 (74 models).
    {T(8, kGroundRing8), T(14, kProp, 2), T(24, kProp, 3), T(4, kProp, 4), T(8, kBackdrop),
     T(8, kBackdrop), T(8, kBackdrop)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(16, kBackdrop), Repeat(16, 16, 1, 16, kBackdrop),
     T(17, kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(16, kBackdrop), T(5, kProp), T(16, kBackdrop),
     T(18, kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(15, kClearScene)},
    {T(16, kGroundRing16), T(16, kBackdrop), T(16, kBackdrop), T(16, kBackdrop),
     T(16, kBackdrop), T(15, kClearScene)},
};
constexpr Offsets kOffsets[kStages] = {
    MakeOffsets(kTables[0]), MakeOffsets(kTables[1]), MakeOffsets(kTables[2]),
    MakeOffsets(kTables[3]), MakeOffsets(kTables[4]), MakeOffsets(kTables[5]),
    MakeOffsets(kTables[6]), MakeOffsets(kTables[7]), MakeOffsets(kTables[8]),
    MakeOffsets(kTables[9]), MakeOffsets(kTables[10]), MakeOffsets(kTables[11])};

// Rows times image bytes has to stay within kTextureSize: stage 7's 153 rows take 39168 of 135296
// bytes at 8 x 8 and would take 626688 at 32 x 32.
constexpr int kTextureRows[kStages] = {32, 20, 12, 8, 17, 11, 34, 153, 13, 10, 7, 7};
constexpr uint32_t kModelSize[kStages] = {2362368, 1853440, 2084864, 2006528, 1622016, 1776640,
                                          2564096, 2457088, 1547264, 1783296, 2166784, 1864704};
constexpr uint32_t kTextureSize[kStages] = {233088, 361344, 116608, 316800, 294016, 198272,
                                            391680, 135296, 219776, 84608,  69888,  89600};

// Counts distinct models, not entries, as repeats share a slot. Stage 6 comes closest to its
// limit: 242 models take 1982464 of 2564096 bytes.
constexpr bool ModelsFit() {
  for (int s = 0; s < kStages; ++s) {
    int models = 0;
    for (const Table& t : kTables[s]) models += t.count != 0 ? Models(t) : 0;
    if (uint32_t(models) * kStageModelSlot > kModelSize[s]) return false;
  }
  return true;
}
static_assert(ModelsFit(), "every stage's models fit its model entry");

// Here repeats do count, since every entry has its own offset. Stage 6 is the largest, with 258 of
// the 264.
constexpr bool EntriesFit() {
  for (const Tables& tables : kTables) {
    int entries = 0;
    for (const Table& t : tables) entries += t.count;
    if (entries > kStageModelEntriesMax) return false;
  }
  return true;
}
static_assert(EntriesFit(), "every stage's tables fit the pointer tables");

constexpr Rows kRows[kStages] = {
    MakeRows(kTextureRows[0], 5),  MakeRows(kTextureRows[1], 5),  MakeRows(kTextureRows[2], 5),
    MakeRows(kTextureRows[3], 5),  MakeRows(kTextureRows[4], 5),  MakeRows(kTextureRows[5], 5),
    MakeRows(kTextureRows[6], 5),  MakeRows(kTextureRows[7], 3),  MakeRows(kTextureRows[8], 5),
    MakeRows(kTextureRows[9], 5),  MakeRows(kTextureRows[10], 5), MakeRows(kTextureRows[11], 5)};

// The index s counts from 0 while nn and nnn count from 1 and must agree with it. They are string
// literals so that they join into the paths and names. Stage 0's texture entry starts at 2362368 +
// 64 = 2362432.
#define STAGE_FILE(s, nn, nnn)                                                              \
  StageFile {                                                                               \
    "cdrom0:\\TELVO\\ETC00\\STG" nnn ".BIN;1", "cdrom0:\\TELVO\\STG\\BIN\\POL_S" nn ".BIN;1",   \
        "cdrom0:\\TELVO\\STG\\BIN\\STG" nnn ".BIN;1",                                       \
        {{0x40, kModelSize[s]}, {kModelSize[s] + 0x40, kTextureSize[s]}},                 \
        {"POL_S" nn, "STG" nnn, "STG" nnn "_LS"}, Count(kTables[s]),                  \
        Bind(kTables[s], kOffsets[s]), kTextureRows[s], kRows[s].data()                     \
  }

}  // namespace

const StageFile StageFiles[kStages] = {
    STAGE_FILE(0, "01", "001"),  STAGE_FILE(1, "02", "002"),  STAGE_FILE(2, "03", "003"),
    STAGE_FILE(3, "04", "004"),  STAGE_FILE(4, "05", "005"),  STAGE_FILE(5, "06", "006"),
    STAGE_FILE(6, "07", "007"),  STAGE_FILE(7, "08", "008"),  STAGE_FILE(8, "09", "009"),
    STAGE_FILE(9, "10", "010"),  STAGE_FILE(10, "11", "011"), STAGE_FILE(11, "12", "012"),
};

// Only for tables in use: an empty one would divide by its zero period.
int StageTableModels(const StageModelTable& table) { return Models(table); }
