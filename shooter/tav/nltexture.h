// Texture packs in GS memory: relocation of a pack to its GS base, the GIF send, the mip-level
// placement, and the upload groups that model objects, sprites and text put in front of their
// packets (with the shared "last uploaded image" that lets a repeated upload be left out).
#pragma once

#include <cstdint>

// A row of a texture table, one per record of a pack (32 bytes).
struct TavTexEntry {
  int16_t bufferWidth;  // 64-pixel units
  int16_t format;       // 0, 2, 10, 19, 20; -1 ends a table for the sprite binder
  int16_t spare0;
  int16_t spare1;
  int16_t log2Width;
  int16_t log2Height;
  uint32_t imageOffset;  // from the end of the pack header
  uint32_t blockOffset;  // GS blocks from the pack's base
  uint32_t recordIndex;  // the sprite binder's record index (relocation ignores it)
  uint32_t paletteFlag;  // 1: the next row describes the palette
  uint32_t spare2;
};
static_assert(sizeof(TavTexEntry) == 32);

// True for a row that ends a table: format -1, or a row of zeros.
bool nlTexIsEndRow(const TavTexEntry& row);

// Pack header and upload records (offsets in bytes).
constexpr uint32_t kTavPackFlagRelocated = 1u << 0;
constexpr uint32_t kTavPackRecords = 0x10;
constexpr uint32_t kTavRecordSize = 0x80;
constexpr uint32_t kTavRecBitbltHi = 0x24;  // DBP bits 0-13, DPSM bits 24-29
constexpr uint32_t kTavRecWidth = 0x40;
constexpr uint32_t kTavRecHeight = 0x44;
constexpr uint32_t kTavRecImageTag = 0x70;   // DMA REF: low 16 bits the image's quadwords
constexpr uint32_t kTavRecImageAddr = 0x74;  // pixel address (an offset before relocation)
constexpr uint32_t kTavRecSetupQw = 6;       // GIF tags and registers after the record's tag
// The word at record + 0x10 that marks the terminator.
constexpr uint32_t kTavRecEndMark = 0xffffffffu;
constexpr uint32_t kTavTexMaxBytes = 0x80000;

int nlTexRelocate(uint32_t gsBase, void* pack, const TavTexEntry* textureTable);
// Whether the pack of `size` bytes at `pack` can be relocated by `textureTable` and sent without
// anything being read or written outside it: every record up to the end mark lies inside, each
// record's DMA tags are the CNT of its set-up and the REF of its image, the end record's tag is
// RET, and every image the send will reference (at the address relocation gives it) lies inside.
// Null for a whole pack, else what is wrong with it.
const char* nlTexPackFault(const void* pack, uint32_t size, const TavTexEntry* textureTable);
int nlTexSend(void* pack);
// levels[0] holds the base block on entry; fills levels[1..6] and returns the level count.
int GetBlockSize(int log2Width, int log2Height, int format, int bufferWidth, uint32_t filter,
                 uint32_t* levels);

// One 16-byte DMA chain element of an upload group (VIF1, tag transfer on).
struct TavTagEntry {
  uint32_t tag;
  uint32_t addr;
  uint32_t vif0;
  uint32_t vif1;
};
static_assert(sizeof(TavTagEntry) == 16);

// The VIF code that marks the head entry of an embedded upload group in an object file.
constexpr uint32_t kTavUploadMark = 0x11000001;
constexpr uint32_t kTavUploadEntries = 3;        // set-up, image, TEXFLUSH
constexpr uint32_t kTavUploadEntriesPal = 5;     // and the palette's set-up and image

// Writes the entries that upload the image of `record` (and of `paletteRecord` when it is not
// 0) and the TEXFLUSH reference: 3 or 5 entries. Returns the count.
uint32_t nlTexWriteUpload(TavTagEntry* out, uint32_t record, uint32_t paletteRecord);
// Appends the upload group at `packet` (an emulated address) and records the image as the last
// uploaded one; returns the address after the group.
uint32_t nlTexAddUpload(uint32_t packet, uint32_t record, int withPalette);
// 0 (and a skip counted) when the record's image is the last uploaded one, else 1 (an upload
// counted).
int nlTexCheckUpload(uint32_t record);
// The pixel address of a relocated record.
uint32_t nlTexRecordImage(uint32_t record);
// The address of the one-register A+D packet writing TEXFLUSH 0 (2 quadwords).
uint32_t nlTexFlushPacket();

// The shared upload state: the last image sent and the counters.
struct TavTexUploadState {
  uint32_t lastImage;
  uint32_t skipping;  // always 1
  uint32_t skipped;
  uint32_t uploaded;
};
extern TavTexUploadState g_tavTexUpload;
