// PAC packs: one disc file of many named entries, stored in the compression container.
//
// Unpacked layout, little-endian: u32 entry count, u32 padding flag (0: each entry takes its
// size rounded up to 64 bytes; else entries follow without gaps), 8 bytes unused, count 32-byte
// directory entries {16-byte name, u32 size, 12 bytes unused}, then the entry data in directory
// order. Names are compared without regard to letter case, at most 16 bytes (a name that fills
// its 16 bytes has no terminator). The directory must fit the pack; an entry whose data would
// reach past the end of the pack is not given out.
#pragma once

#include <cstdint>

constexpr uint32_t kQdxPacHeader = 16;
constexpr uint32_t kQdxPacEntrySize = 32;
constexpr uint32_t kQdxPacNameSize = 16;
constexpr uint32_t kQdxPacAlign = 64;

struct QdxPackEntry {
  char name[16];
  uint32_t size;
  uint8_t unused[12];
};
static_assert(sizeof(QdxPackEntry) == kQdxPacEntrySize);

struct QdxPack {
  QdxPackEntry* directory;  // copy of the directory, owned by the record
  uint32_t count;
  uint32_t padding;         // as in the file
  int32_t stream;           // memory stream over the unpacked pack; it owns the bytes
  uint32_t data_start;      // 16 + 32 x count
  uint32_t data_size;       // unpacked bytes
};

// Loads and unpacks the pack at `path` and reads its directory. Null when the file's container
// is damaged, the directory does not fit the pack, no memory stream is free or memory runs out.
QdxPack* QdxPac_Open(const char* path);
// The same over an unpacked pack already in memory (from ee::Malloc); the pack takes the buffer
// and frees it on failure or at QdxPac_Close.
QdxPack* QdxPac_OpenUnpacked(uint8_t* data, uint32_t size);
// The data of the first entry named `name`, with its size through `size_out` (may be null), and
// the pack's stream positioned there. Null when no entry has the name or its data lie outside
// the pack. Valid until the pack is closed.
uint8_t* QdxPac_Find(QdxPack* pack, const char* name, uint32_t* size_out);
// Frees the unpacked pack (every address QdxPac_Find gave becomes invalid), the directory and
// the record.
void QdxPac_Close(QdxPack* pack);
