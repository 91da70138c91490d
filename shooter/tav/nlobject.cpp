/*
 * Prepares model objects in place, checks and walks their records, and sends them through the DMA
 * ring. An object is one block: a header, a list of 16-byte tag entries, a 48-byte head, then
 * materials, each followed by its primitive blocks. Preparation turns entry offsets into
 * addresses, computes texture registers and notes where each material's tag entries begin.
 * nlObjSend later uses that note to find embedded texture uploads it can leave out, so preparation
 * must come before drawing.
 */
#include "shooter/tav/nlobject.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/halt.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlview.h"

// nlColorSet edits this state and nlObjDraw sends it as it stands, so a colour holds for later
// draws until it is set again.
TavColourState g_tavColour = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
TavObjStats g_tavObjStats;

namespace {

uint32_t W(uint32_t a) { return ee::Load<uint32_t>(a); }
void SetW(uint32_t a, uint32_t v) { ee::Store<uint32_t>(a, v); }

// Calls f(material address, index) for each material record of a valid object, in file order,
// going no further than the object's size.
template <class F>
void ForEachMaterial(uint32_t obj, F f) {
  // The tag count places the first material: with 4 entries it lies 16 * 4 + 48 = 112 bytes after
  // the start of the tag list.
  const uint32_t end = obj + W(obj + kTavObjSize);
  uint32_t m = obj + kTavObjTags + 16 * W(obj + kTavObjTagCount) + kTavObjHeadBytes;
  // A zero first word ends the list. The range test comes first, so that word is read only while
  // it lies inside the object.
  for (int i = 0; m + 4 <= end && W(m) != 0; ++i) {
    if (m + kTavMatSize > end) break;
    uint32_t bytes = W(m + kTavMatBlockBytes);
    f(m, i);
    // Written as a subtraction because m plus a very large byte count could wrap in 32 bits and
    // pass.
    if (bytes > end - m - kTavMatSize) break;
    m += kTavMatSize + bytes;
  }
}

// Calls f(block address, index) for each primitive block of a material; returns the count. A
// block without vertices, or one running past its material, stops the program.
template <class F>
int ForEachBlock(uint32_t m, int materialIndex, F f) {
  uint32_t b = m + kTavMatSize;
  const uint32_t end = b + W(m + kTavMatBlockBytes);
  int i = 0;
  // A remainder of 16 bytes or less is too small for a block and ends the walk.
  while (end >= b && end - b >= 17) {
    int32_t n = int32_t(W(b + 4));
    if (n <= 0)
      platform::Halt("nlMdlWalk: block %d of material %d has vertex count %d\n", i,
                     materialIndex, int(n));
    // A vertex takes 7 words, or 9 with float normals. The vertices are followed by a length word
    // at l, computed in 64 bits so that a huge vertex count cannot wrap back into the material.
    uint32_t v = (W(b + 8) & kTavBlockFlagFloatNormals) ? 9 : 7;
    uint64_t l = uint64_t(b) + (uint64_t(kTavBlockHeaderWords) + uint64_t(v) * uint32_t(n)) * 4;
    if (l + 4 > end)
      platform::Halt("nlMdlWalk: block %d of material %d runs past its material\n", i,
                     materialIndex);
    uint32_t lw = W(uint32_t(l));
    f(b, i);
    // Steps over the length word and its data to the next 16-byte boundary. With l = 0x104 and lw
    // = 10, the length drops to 8 and 0x104 + 8 + 28 = 0x128 rounds down to 0x120.
    b = uint32_t((l + (lw & ~3u) + 28) & ~uint64_t(15));
    ++i;
  }
  return i;
}

bool Valid(const void* object) {
  return object && W(ee::AddrOf(object)) == kTavObjMagic;
}

// The tag list. Its entries (and the VIF head after them) must lie inside the object's own
// size: a damaged count stops the program rather than reaching past the object.
TavTagEntry* Tags(uint32_t obj) {
  const uint32_t n = W(obj + kTavObjTagCount);
  const uint32_t size = W(obj + kTavObjSize);
  // The sum is 64-bit: in 32 bits a count of 0x10000000 would make 16 * n zero and pass.
  if (uint64_t(kTavObjTags) + 16 * uint64_t(n) + 16 > size)
    platform::Halt("model object at %08x: %u tag entries do not fit its %u bytes\n", obj, n, size);
  return reinterpret_cast<TavTagEntry*>(ee::Translate(obj + kTavObjTags, n * 16 + 16));
}

// The row for a texture index, walking the table so that no row past its end row is read.
const TavTexEntry* RowAt(const TavTexEntry* table, int index) {
  for (int i = 0; i <= index; ++i)
    if (nlTexIsEndRow(table[i])) return nullptr;
  return &table[index];
}

uint32_t Log2Field(int v) { return uint32_t(v) & 0xf; }

bool HasUpload(uint32_t obj, uint32_t m) {
  return (W(obj + kTavObjFlags) & kTavObjFlagUpload) && (W(m + kTavMatFlags) & kTavMatFlagUpload);
}
// A texture function of -2 marks a group that carries a palette as well. Preparation and sending
// both take the size from here, so they agree on where a group ends.
uint32_t GroupSize(uint32_t m) {
  return int32_t(W(m + kTavMatTexFunc)) == -2 ? kTavUploadEntriesPal : kTavUploadEntries;
}

}  // namespace

const char* nlObjFault(const void* object, uint32_t available) {
  // The formatted messages share this buffer, so a later failing call overwrites an earlier
  // result.
  static char reason[96];
  if (!object || available < kTavObjTags) return "its head runs past the block";
  const auto* bytes = static_cast<const uint8_t*>(object);
  auto word = [&](uint64_t at) {
    uint32_t w;
    std::memcpy(&w, bytes + at, 4);
    return w;
  };
  if (word(0) != kTavObjMagic) return nullptr;
  const uint32_t size = word(kTavObjSize);
  if (size > available) {
    std::snprintf(reason, sizeof reason, "its %u bytes run past the block's %u", size, available);
    return reason;
  }
  const uint32_t n = word(kTavObjTagCount);
  if (uint64_t(kTavObjTags) + 16 * uint64_t(n) + 16 > size) {
    std::snprintf(reason, sizeof reason, "%u tag entries do not fit its %u bytes", n, size);
    return reason;
  }
  const bool prepared = word(kTavObjFlags) & kTavObjFlagPrepared;
  const uint32_t obj = prepared ? ee::AddrOf(object) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t e = kTavObjTags + 16 * uint64_t(i);
    if (word(e + 8) == kTavPlaceholder) continue;
    // Taking the object's address off a prepared entry gives its offset again. An address below
    // the object wraps to a huge 64-bit value and fails the test against size.
    const uint64_t at = prepared ? uint64_t(word(e + 4)) - obj : word(e + 4);
    const uint64_t qwc = word(e) & 0xffff;
    // Testing at first keeps size - at from wrapping. In an object of 0x200 bytes, data at 0x1c0
    // may hold 4 quadwords, ending exactly at 0x200, but not 5.
    if (at > size || qwc * 16 > size - at) {
      std::snprintf(reason, sizeof reason, "tag entry %u refers outside its %u bytes", i, size);
      return reason;
    }
  }
  return nullptr;
}

// Each material callback runs before that material's blocks are walked and receives the block
// count of the material before it, 0 for the first. A null object or one without the magic word is
// ignored.
void nlMdlWalk(void* object, TavMaterialFn materialCallback, TavBlockFn blockCallback,
               void* context) {
  if (!Valid(object)) return;
  int last = 0;
  ForEachMaterial(ee::AddrOf(object), [&](uint32_t m, int i) {
    void* mp = ee::Translate(m, kTavMatSize);
    if (materialCallback) materialCallback(mp, i, context, last);
    last = ForEachBlock(m, i, [&](uint32_t b, int bi) {
      if (blockCallback) blockCallback(ee::Translate(b, 64), bi, context, mp);
    });
  });
}

int nlObjPrepare(void* object, uint32_t gsBase, const TavTexEntry* textureTable, void* pack,
                 int bufferWidth) {
  return nlObjPrepareEx(object, gsBase, textureTable, pack, bufferWidth, nullptr, nullptr,
                        nullptr, nullptr);
}

// May be called again with another texture table: the prepared flag guards only the address step,
// so registers are computed afresh while addresses are not shifted twice.
int nlObjPrepareEx(void* object, uint32_t gsBase, const TavTexEntry* textureTable, void* pack,
                   int bufferWidth, TavRowHook rowHook, TavRecordHook textureHook,
                   TavRecordHook paletteHook, TavRowHook paletteRowHook) {
  if (!Valid(object)) return 0;
  const uint32_t obj = ee::AddrOf(object);
  const uint32_t flags = W(obj + kTavObjFlags);
  const uint32_t n = W(obj + kTavObjTagCount);
  TavTagEntry* tags = Tags(obj);
  if (!(flags & kTavObjFlagPrepared)) {
    SetW(obj + kTavObjFlags, flags | kTavObjFlagPrepared);
    for (uint32_t i = 0; i < n; ++i)
      if (tags[i].vif0 != kTavPlaceholder) tags[i].addr += obj;
  }
  if (!textureTable && !rowHook) {
    // The DMA controller reads main memory, so changed entries must leave the data cache before
    // the object is sent.
    ee::FlushCache(0);
    return 0;
  }
  const uint32_t gsBlock = gsBase / 256;
  const uint32_t packAddr = pack ? ee::AddrOf(pack) : 0;
  uint32_t idx = 0;
  if (flags & kTavObjFlagLeadHolders)
    while (idx < n && tags[idx].vif0 == kTavPlaceholder) ++idx;
  // idx moves through the tag list in step with the materials. One with an upload group of g
  // entries and 3 blocks of two tags each takes g + 1 + 6 entries, then any placeholders behind
  // it.
  ForEachMaterial(obj, [&](uint32_t m, int mi) {
    SetW(m + kTavMatFirstTag, idx);
    const uint32_t group = idx;
    const bool upload = HasUpload(obj, m);
    if (upload) idx += GroupSize(m);
    idx += 1;
    int blocks = 0;
    if (flags & kTavObjFlagBlockTags) blocks = ForEachBlock(m, mi, [](uint32_t, int) {});
    idx += uint32_t(blocks) * ((flags & kTavObjFlagTwoTags) ? 2 : 1);
    if (flags & kTavObjFlagTailHolders)
      while (idx < n && tags[idx].vif0 == kTavPlaceholder) ++idx;

    const int index = int32_t(W(m + kTavMatTexIndex));
    // Returns only after idx has moved on, so an untextured material does not shift the entries of
    // those after it.
    if (index < 0) return;
    void* mp = ee::Translate(m, kTavMatSize);
    const TavTexEntry* row = rowHook ? rowHook(mp, index) : RowAt(textureTable, index);
    if (!row) return;  // past the table's end row: left untextured
    const TavTexEntry* palRow = nullptr;
    if (row->paletteFlag == 1) {
      // Without a hook the palette is the row right after the texture's. If that is the end row,
      // the texture registers are built without a palette.
      palRow = paletteRowHook ? paletteRowHook(mp, index) : row + 1;
      if (palRow && !paletteRowHook && nlTexIsEndRow(*palRow)) palRow = nullptr;
    }
    uint32_t width = bufferWidth >= 0 ? uint32_t(bufferWidth) : uint32_t(row->bufferWidth);
    // Only a width given by the caller is doubled for these two formats, so 8 becomes 16; the
    // row's own width is used unchanged.
    if (bufferWidth >= 0 && (row->format == 19 || row->format == 20)) width *= 2;
    width &= 0x3f;
    // With embedded uploads the object's textures share one place in GS memory; otherwise each row
    // gives its own offset from the base.
    const uint32_t base = (flags & kTavObjFlagUpload) ? gsBlock : gsBlock + row->blockOffset;
    // TCC and TFX stay as the file gives them. A texture-function index would take the bits
    // above them from a registered table; no table is registered.
    const uint32_t keptHi = W(m + kTavMatTex0 + 4);
    // The palette keeps the place its row gives, with or without embedded uploads (CLD 1).
    const uint32_t cbp = palRow ? gsBlock + palRow->blockOffset : 0;
    const uint32_t cpsm = palRow ? uint32_t(palRow->format) : 0;
    const uint64_t tex0 =
        gs::MakeTex0(base, width, uint32_t(row->format), Log2Field(row->log2Width),
                     Log2Field(row->log2Height), (keptHi >> 2) & 1, (keptHi >> 3) & 3, cbp, cpsm,
                     0, 0, palRow ? 1 : 0);
    SetW(m + kTavMatTex0, uint32_t(tex0));
    SetW(m + kTavMatTex0 + 4, uint32_t(tex0 >> 32));
    if (W(m + kTavMatFlags) & kTavMatFlagMip) {
      // Level 0 is the texture base itself; levels 1 to 3 go into the first MIPTBP register and 4
      // to 6 into the second. The count then replaces bits 2 to 4 of TEX1, so 3 is stored as 0xc.
      uint32_t levels[7] = {base & 0x3fff};
      uint32_t tex1 = W(m + kTavMatTex1);
      int count = GetBlockSize(row->log2Width, row->log2Height, row->format, int(width), tex1,
                               levels);
      auto pack3 = [&](int first) {
        return gs::MakeMiptbp(levels[first], width, levels[first + 1], width, levels[first + 2],
                              width);
      };
      uint64_t m1 = pack3(1), m2 = pack3(4);
      std::memcpy(ee::Translate(m + kTavMatMiptbp1, 8), &m1, 8);
      std::memcpy(ee::Translate(m + kTavMatMiptbp2, 8), &m2, 8);
      SetW(m + kTavMatTex1, (tex1 & ~0x1cu) | (uint32_t(count) & 7) << 2);
    }
    if (upload) {
      uint32_t rec = textureHook ? textureHook(mp, index)
                                 : (packAddr ? packAddr + kTavPackRecords + kTavRecordSize * uint32_t(index) : 0);
      uint32_t pal = 0;
      if (GroupSize(m) == kTavUploadEntriesPal)
        pal = paletteHook ? paletteHook(mp, index) : (rec ? rec + kTavRecordSize : 0);
      // The group is written only if it fits the tag list and its texture record is known, along
      // with the palette record where one is needed.
      if (rec && group + GroupSize(m) <= n && (GroupSize(m) == kTavUploadEntries || pal))
        nlTexWriteUpload(&tags[group], rec, pal);
    }
  });
  ee::FlushCache(0);
  return 0;
}

// Row B's fourth value is the mean of the three, so (1, 0.5, 0) gives 0.5. Row A's fourth value is
// left alone.
void nlColorSet(float r, float g, float b) {
  g_tavColour.rowA[0] = r;
  g_tavColour.rowA[1] = g;
  g_tavColour.rowA[2] = b;
  g_tavColour.rowB[0] = r;
  g_tavColour.rowB[1] = g;
  g_tavColour.rowB[2] = b;
  g_tavColour.rowB[3] = (r + g + b) / 3;
}

// Does not test the magic word; callers must have done so.
void nlObjSend(void* object, const TavColourState& colour, const TavMatrix& screen,
               const TavMatrix& current) {
  const uint32_t obj = ee::AddrOf(object);
  const uint32_t n = W(obj + kTavObjTagCount);
  const TavTagEntry* tags = Tags(obj);
  // The embedded upload groups, by their first entry.
  std::vector<uint8_t> groupAt(n, 0);
  if (W(obj + kTavObjFlags) & kTavObjFlagUpload) {
    ForEachMaterial(obj, [&](uint32_t m, int) {
      if (!HasUpload(obj, m)) return;
      uint32_t at = W(m + kTavMatFirstTag);
      if (at < n && at + GroupSize(m) <= n) groupAt[at] = uint8_t(GroupSize(m));
    });
  }

  const uint32_t cap = g_tavMFifo.sprSize / 16;
  nlDmaWaitSpr();
  uint32_t* w = nlDmaSprWords(cap);
  // The header is 14 quadwords: the tag, one ending in the UNPACK code, 11 of data (3 colour rows
  // and two 4-row matrices), and one starting with MSCAL. Words left zero act as VIF NOPs.
  std::memset(w, 0, kTavObjHeaderQw * 16);
  w[0] = uint32_t(dma::MakeTag(dma::kCnt, kTavObjHeaderQw - 1, 0));
  w[7] = vif::Unpack(vif::kV4_32, 11, 0, false, true);
  std::memcpy(w + 8, colour.scale, 16);
  std::memcpy(w + 12, colour.rowA, 16);
  std::memcpy(w + 16, colour.rowB, 16);
  std::memcpy(w + 20, screen.m, 64);
  std::memcpy(w + 36, current.m, 64);
  w[52] = vif::Code(vif::kMscal, 0, kTavSlotHeader);
  uint32_t used = kTavObjHeaderQw;
  ++g_tavObjStats.objects;
  for (uint32_t i = 0; i < n; ++i) {
    if (groupAt[i]) {
      const uint32_t count = groupAt[i];
      // A group that preparation has not pointed at a pack holds nothing to upload.
      bool filled = tags[i].vif0 != kTavUploadMark;
      uint32_t image = tags[i + 1].addr;
      if (!filled || (g_tavTexUpload.skipping && image == g_tavTexUpload.lastImage)) {
        if (filled) ++g_tavObjStats.uploadsSkipped;
        // The loop's own increment adds the last step: a group of 5 at entry 10 sets i to 14, and
        // the next pass starts at 15.
        i += count - 1;
        continue;
      }
      ++g_tavObjStats.uploadsSent;
      g_tavTexUpload.lastImage = image;
    }
    // A full scratchpad buffer is sent and waited for before refilling, so a tag list of any
    // length can pass through it.
    if (used == cap) {
      nlDmaSendMFifo(used);
      nlDmaWaitSpr();
      w = nlDmaSprWords(cap);
      used = 0;
    }
    std::memcpy(w + used * 4, &tags[i], 16);
    ++used;
    ++g_tavObjStats.entries;
  }
  if (used) nlDmaSendMFifo(used);
}

void nlObjDraw(void* object) {
  if (!Valid(object)) return;
  TavMatrix cur, screen;
  nlMatGet(&cur);
  nlMatMulTo(&screen, cur, g_tavCamera);
  nlObjSend(object, g_tavColour, screen, cur);
}

void nlObjPut(void* object) {
  if (Valid(object)) nlObjDraw(object);
}
