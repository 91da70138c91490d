/*
 * Prepares texture packs and moves them into GS memory, either whole or one image at a time.
 * nlTexRelocate patches each record's destination block and image address in place; nlTexSend then
 * runs the pack itself as a DMA chain, and nlTexWriteUpload builds references to single records
 * for a VIF1 packet. Both follow the stored addresses, so relocation has to come first. Callers
 * ask nlTexCheckUpload whether an image is needed, and nlTexAddUpload records the one it appends
 * in g_tavTexUpload.
 */
#include "shooter/tav/nltexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/vif.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/local_memory.h"
#include "platform/gs/receiver.h"

TavTexUploadState g_tavTexUpload = {0, 1, 0, 0};

namespace {

// The module's static block: the TEXFLUSH packet and the send chain. A magic word tells whether
// it survived the last memory reset.
struct StaticBlock {
  uint64_t magic;
  uint64_t pad;
  alignas(16) uint32_t texflush[2][4];
  alignas(16) uint32_t chain[2][4];
};
constexpr uint64_t kMagic = 0x7865745f5641545full;  // "_TAV_tex"
StaticBlock* g_block = nullptr;

StaticBlock* Block() {
  // The pointer can outlive the memory it refers to, so the magic word is checked on each use and
  // the block rebuilt when it is gone. Callers should fetch the block through here and not keep
  // the pointer across a memory reset.
  if (!g_block || g_block->magic != kMagic) {
    g_block = ee::StaticNew<StaticBlock>();
    g_block->magic = kMagic;
    const gif::Tag tag = gif::MakeAdTag(1);
    std::memcpy(g_block->texflush[0], &tag, 16);
    g_block->texflush[1][2] = gs::kTEXFLUSH;
  }
  return g_block;
}

uint32_t Word(uint32_t addr) { return ee::Load<uint32_t>(addr); }

}  // namespace

bool nlTexIsEndRow(const TavTexEntry& row) {
  if (row.format == -1) return true;
  static const TavTexEntry kZero{};
  return std::memcmp(&row, &kZero, sizeof row) == 0;
}

int nlTexRelocate(uint32_t gsBase, void* pack, const TavTexEntry* textureTable) {
  if (!pack || !textureTable) return 0;  // nothing to relocate against
  uint32_t p = ee::AddrOf(pack);
  // Relocation adds to the values in the pack, so a second pass would shift the destination blocks
  // twice.
  if (Word(p + 4) & kTavPackFlagRelocated) return 0;
  if (Word(p + kTavPackRecords + 0x10) == kTavRecEndMark) return 0;
  const uint32_t header = Word(p);
  // GS addresses count blocks of 256 bytes: a base of 0x80000 becomes block 0x800.
  const int32_t blocks = int32_t(gsBase) / 256;
  for (uint32_t i = 0;; ++i) {
    const uint32_t rec = p + kTavPackRecords + i * kTavRecordSize;
    const TavTexEntry& row = textureTable[i];
    // A table shorter than the pack: the records without a row are left as they are.
    if (nlTexIsEndRow(row)) break;
    uint32_t hi = Word(rec + kTavRecBitbltHi);
    // The block pointer has 14 bits; the mask wraps the sum there and keeps a carry out of the
    // format bits stored above.
    uint32_t dbp = (hi + uint32_t(blocks)) & 0x3fff;
    ee::Store<uint32_t>(rec + kTavRecBitbltHi, (hi & ~0x3fffu) | dbp);
    uint32_t width = Word(rec + kTavRecWidth), height = Word(rec + kTavRecHeight);
    uint32_t format = (hi >> 24) & 0x1f;
    uint64_t bytes = uint64_t(width) * height;
    if (format == 0) bytes *= 4;
    else if (format == 2 || format == 10) bytes *= 2;
    else if (format == 20) bytes /= 2;
    // The limit itself is refused: 512 x 256 at four bytes a pixel is exactly 0x80000 bytes and
    // halts.
    if (bytes >= kTavTexMaxBytes)
      platform::Halt("FATAL: OVER MAX TEXTURE SIZE type[%d] size[%dx%d]\n", int(format),
                     int(width), int(height));
    ee::Store<uint32_t>(rec + kTavRecImageAddr, p + header + row.imageOffset);
    // Looks ahead to the next record's mark, so the loop never patches the end record.
    if (Word(rec + kTavRecordSize + 0x10) == kTavRecEndMark) break;
  }
  ee::Store<uint32_t>(p + 4, Word(p + 4) | kTavPackFlagRelocated);
  return 0;
}

namespace {

uint32_t HostWord(const uint8_t* at) {
  uint32_t w;
  std::memcpy(&w, at, 4);
  return w;
}

bool TagIs(uint32_t tagLow, dma::TagId id, uint32_t qwc) {
  return ((tagLow >> 28) & 7) == id && (tagLow & 0xffff) == qwc;
}

}  // namespace

// Walks the records as the relocation and the send would, but writes nothing to the pack. Messages
// that name a record share one static buffer, so the next such message replaces the text.
const char* nlTexPackFault(const void* pack, uint32_t size, const TavTexEntry* textureTable) {
  if (!pack) return "no pack";
  const auto* bytes = static_cast<const uint8_t*>(pack);
  if (size < kTavPackRecords + 0x14) return "shorter than its header";
  const uint32_t header = HostWord(bytes);
  const bool relocated = HostWord(bytes + 4) & kTavPackFlagRelocated;
  const uint32_t base = ee::AddrOf(pack);
  bool rows = textureTable != nullptr;
  static char reason[96];
  for (uint32_t i = 0;; ++i) {
    const uint64_t rec = kTavPackRecords + uint64_t(i) * kTavRecordSize;
    if (rec + 0x14 > size) return "its records run past its end";
    const uint8_t* r = bytes + rec;
    if (HostWord(r + 0x10) == kTavRecEndMark) {
      // The end record: the send's chain returns from its tag (a whole quadword).
      if (rec + 16 > size) return "its records run past its end";
      if (!TagIs(HostWord(r), dma::kRet, 0)) return "its end record is not a return";
      return nullptr;
    }
    // A normal record needs its full 0x80 bytes and the mark word of the record after it, which
    // the next pass and nlTexRelocate both read.
    if (rec + kTavRecordSize + 0x14 > size) return "its records run past its end";
    if (!TagIs(HostWord(r), dma::kCnt, kTavRecSetupQw) || ((HostWord(r + kTavRecImageTag) >> 28) & 7) != dma::kRef) {
      std::snprintf(reason, sizeof reason, "record %u is not a set-up and an image reference", i);
      return reason;
    }
    // Once the table has ended, the remaining records are judged by their stored address, since
    // relocation leaves them unchanged.
    if (rows && nlTexIsEndRow(textureTable[i])) rows = false;
    // Where the image will be read from, as an offset into the pack.
    uint64_t image;
    // The subtraction is done in 64 bits, so an address below the pack wraps to a huge offset and
    // fails the range test.
    if (relocated || !rows) image = uint64_t(HostWord(r + kTavRecImageAddr)) - base;
    else image = uint64_t(header) + textureTable[i].imageOffset;
    const uint64_t qwc = HostWord(r + kTavRecImageTag) & 0xffff;
    // Testing image first keeps size - image from wrapping. In a pack of 0x1000 bytes, an image at
    // 0xF00 may have 16 quadwords but not 17.
    if (image > size || qwc * 16 > size - image) {
      std::snprintf(reason, sizeof reason, "the image of record %u lies outside its %u bytes", i,
                    size);
      return reason;
    }
  }
}

int nlTexSend(void* pack) {
  if (!pack) return 0;
  constexpr uint32_t kCh2 = dma::kChannelBase[dma::kGif];
  while (dma::ReadRegister(kCh2 + dma::kChcr) & dma::kChcrStr) platform::Spin();
  // The chain is rebuilt in place, which is why the wait for the channel comes first: a transfer
  // still running could be reading it.
  StaticBlock* b = Block();
  std::memset(b->chain, 0, sizeof b->chain);
  // CALL enters the pack at its first record, the records run on to the RET in the end record, and
  // that returns to the END tag placed right after the CALL.
  b->chain[0][0] = uint32_t(dma::MakeTag(dma::kCall, 0, 0));
  b->chain[0][1] = ee::AddrOf(pack) + kTavPackRecords;
  b->chain[1][0] = uint32_t(dma::MakeTag(dma::kEnd, 0, 0));
  // The DMA controller reads main memory, so the chain and any patched records must leave the data
  // cache before the start.
  ee::FlushCache(0);
  dma::WriteRegister(kCh2 + dma::kTadr, ee::AddrOf(b->chain));
  // A leftover count would be transferred before the first tag is read. CHCR is written last
  // because its start bit sets the channel going.
  dma::WriteRegister(kCh2 + dma::kQwc, 0);
  dma::WriteRegister(kCh2 + dma::kChcr, 1u << dma::kChcrModShift | dma::kChcrDir | dma::kChcrStr);
  return 0;
}

// Returns how many mip levels can be used and writes the start block of levels 1 to 6, all six
// whatever the count. bw and bh are the base-2 logarithms of the format's block sides, 8 x 8
// pixels for format 0.
int GetBlockSize(int log2Width, int log2Height, int format, int bufferWidth, uint32_t filter,
                 uint32_t* levels) {
  int bw, bh;
  switch (format) {
    case 0: bw = 3; bh = 3; break;
    case 2:
    case 10: bw = 4; bh = 3; break;
    case 19: bw = 4; bh = 4; break;
    case 20: bw = 5; bh = 4; break;
    default:
      platform::Halt("GetBlockSize: type[%08x] is not support...\n", uint32_t(format));
  }
  // Counts the halvings until a side is down to one block: 128 x 64 in format 19 gives min(3, 2) +
  // 1 = 3. Results of 4 or more become 6.
  int count = std::min(log2Width - bw, log2Height - bh) + 1;
  if (count < 0) count = 0;
  if (count >= 4) count = 6;
  // These filter settings cap the count by the shorter side: a 64 x 64 image gets at most 3.
  if ((filter & (1u << 5)) || (filter & (1u << 8)) || (filter & 0xe0u) == 0x40u)
    count = std::min(count, std::max(std::min(log2Width, log2Height) - 3, 0));
  const uint32_t w = 1u << std::clamp(log2Width, 0, 11), h = 1u << std::clamp(log2Height, 0, 11);
  // The levels are packed below the base image, level 1 at the left and the smaller ones beside
  // it. For 64 x 64 they start at (0, 64), (32, 64), (32, 80), (40, 80), (32, 88) and (40, 88).
  const uint32_t pos[6][2] = {{0, h},
                              {w / 2, h},
                              {w / 2, h + h / 4},
                              {w / 2 + w / 8, h + h / 4},
                              {w / 2, h + h / 4 + h / 8},
                              {w / 2 + w / 8, h + h / 4 + h / 8}};
  const uint32_t tbw = uint32_t(std::max(bufferWidth, 1));
  for (int k = 0; k < 6; ++k) {
    uint32_t x = pos[k][0], y = pos[k][1], block;
    switch (format) {
      // Each divisor is the number of the format's units in a 256-byte block: 64 words, 128
      // halfwords, 256 bytes or 512 nibbles.
      case 0: block = gs::LocalMemory::WordAddr32(0, tbw, x, y) / 64; break;
      case 2: block = gs::LocalMemory::HalfAddr16(0, tbw, x, y) / 128; break;
      case 10: block = gs::LocalMemory::HalfAddr16S(0, tbw, x, y) / 128; break;
      case 19: block = gs::LocalMemory::ByteAddr8(0, tbw, x, y) / 256; break;
      default: block = gs::LocalMemory::NibbleAddr4(0, tbw, x, y) / 512; break;
    }
    levels[k + 1] = levels[0] + block;
  }
  return count;
}

uint32_t nlTexFlushPacket() { return ee::AddrOf(Block()->texflush); }

uint32_t nlTexRecordImage(uint32_t record) { return Word(record + kTavRecImageAddr); }

// The set-up reference starts at rec + 16 to pass over the record's own DMA tag, which must not
// reach the GIF as data. The caller's array needs room for 5 entries with a palette, 3 without.
uint32_t nlTexWriteUpload(TavTagEntry* out, uint32_t record, uint32_t paletteRecord) {
  uint32_t n = 0;
  for (uint32_t r = 0; r < (paletteRecord ? 2u : 1u); ++r) {
    uint32_t rec = r ? paletteRecord : record;
    uint32_t qwc = Word(rec + kTavRecImageTag) & 0xffff;
    // Each reference carries its own DIRECT: the tag words of the next entry reach the VIF as
    // codes, so one DIRECT cannot span two entries.
    out[n++] = TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, kTavRecSetupQw, 0)), rec + 16,
                           vif::Code(vif::kNop), vif::Code(vif::kDirect, 0, kTavRecSetupQw)};
    out[n++] = TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, qwc, 0)), nlTexRecordImage(rec),
                           vif::Code(vif::kNop), vif::Code(vif::kDirect, 0, qwc)};
  }
  // The flush follows both images so that drawing after it does not use texels or palette entries
  // cached before the upload.
  out[n++] = TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, 2, 0)), nlTexFlushPacket(),
                         kTavUploadMark, vif::Code(vif::kDirect, 0, 2)};
  return n;
}

// The palette is taken from the record directly after the image's.
uint32_t nlTexAddUpload(uint32_t packet, uint32_t record, int withPalette) {
  TavTagEntry e[kTavUploadEntriesPal];
  uint32_t n = nlTexWriteUpload(e, record, withPalette ? record + kTavRecordSize : 0);
  std::memcpy(ee::Translate(packet, n * 16), e, n * 16);
  g_tavTexUpload.lastImage = nlTexRecordImage(record);
  return packet + n * 16;
}

// Compares with the latest recorded image alone, so A, B, A uploads three times. It does not
// record the image itself; nlTexAddUpload does that.
int nlTexCheckUpload(uint32_t record) {
  if (g_tavTexUpload.skipping && nlTexRecordImage(record) == g_tavTexUpload.lastImage) {
    ++g_tavTexUpload.skipped;
    return 0;
  }
  ++g_tavTexUpload.uploaded;
  return 1;
}
