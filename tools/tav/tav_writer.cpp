/*
 * Serialises in-memory descriptions into three binary layouts: model objects, texture packs and
 * collision meshes. An object is built from the inside out, vertices into VIF words, blocks into
 * materials, and then a tag list whose offsets depend on those sizes. A pack is first planned as a
 * list of upload records with GS block addresses, and its file is written once the record count
 * and data offsets are known. A mesh is appended group by group, with the bounding boxes filled in
 * afterwards. Addresses inside objects and packs are stored as offsets, and bad counts, sizes or
 * formats throw std::invalid_argument.
 */
#include "tools/tav/tav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/local_memory.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlobject.h"

namespace tavw {
namespace {

uint32_t F(float v) { return __builtin_bit_cast(uint32_t, v); }

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }
void Put64(std::vector<uint8_t>& out, size_t at, uint64_t v) { std::memcpy(&out[at], &v, 8); }

// Builds the VIF code for one block: a four-word header, one UNPACK per vertex attribute, then the
// microprogram call. The result is a multiple of 16 bytes, which Ref relies on when it turns sizes
// into quadwords.
std::vector<uint32_t> BlockWords(const Block& b) {
  const uint32_t n = uint32_t(b.vertices.size());
  // An empty block must be refused because a VIF UNPACK reads a count of 0 as 256.
  if (n == 0 || n > kTavMaxBlockVertices) throw std::invalid_argument("block vertex count");
  const bool fn = b.flags & kTavBlockFlagFloatNormals;
  std::vector<uint32_t> w;
  // S-32 spreads each of the next four words over a quadword of its own, so count, flags and the
  // two PRIM words fill quadwords 0 to 3 and the vertices start at 4.
  w.push_back(vif::Unpack(vif::kS32, 4, 0, false, true));
  w.push_back(n);
  w.push_back(b.flags);
  // This is the upper half of a GIF tag's first doubleword: PRE at bit 14 and PRIM from bit 15. A
  // PRIM of 4 gives 0x24000.
  const uint32_t prim = 1u << 14 | (b.prim & 0x7ff) << 15;
  w.push_back(prim);
  w.push_back(prim);
  // Cycle length 5 with write length 1 stores one quadword and skips four. Vertex i therefore has
  // its position at 4 + 5i, normal at 5 + 5i, colour at 6 + 5i and texture coordinates at 7 + 5i,
  // and the separate UNPACKs below interleave without overwriting one another.
  w.push_back(vif::Code(vif::kStcycl, 0, 0x0105));
  w.push_back(vif::Code(vif::kStmask));
  w.push_back(kTavBlockMask);
  w.push_back(vif::Code(vif::kNop));
  w.push_back(vif::Unpack(vif::kV3_32, n, 4, false, true, true));
  for (const Vertex& v : b.vertices) {
    w.push_back(F(v.x));
    w.push_back(F(v.y));
    w.push_back(F(v.z));
  }
  // Scales a normal component to a signed byte: -1 becomes -127, or 0x81, and 0.5 becomes 64.
  // Going through uint8_t before widening keeps the sign bits out of the neighbouring bytes when
  // the three are joined.
  auto sb = [](float c) { return uint32_t(uint8_t(int8_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 127)))); };
  if (fn) {
    w.push_back(vif::Unpack(vif::kV3_32, n, 5, false, true, true));
    for (const Vertex& v : b.vertices) {
      w.push_back(F(v.nx));
      w.push_back(F(v.ny));
      w.push_back(F(v.nz));
    }
  } else {
    w.push_back(vif::Unpack(vif::kV4_8, n, 5, false, true, true));
    for (const Vertex& v : b.vertices) w.push_back(sb(v.nx) | sb(v.ny) << 8 | sb(v.nz) << 16);
  }
  // Colour components run from 0 to 255 and are unpacked unsigned, unlike the signed normal bytes.
  w.push_back(vif::Unpack(vif::kV4_8, n, 6, true, true));
  for (const Vertex& v : b.vertices)
    w.push_back(uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | uint32_t(v.a) << 24);
  w.push_back(vif::Unpack(vif::kV2_32, n, 7, false, true));
  for (const Vertex& v : b.vertices) {
    w.push_back(F(v.u));
    w.push_back(F(v.v));
  }
  const uint32_t lAt = uint32_t(w.size()) * 4;
  w.push_back(vif::Code(vif::kNop));  // L: no extra trailer bytes
  // Back to contiguous writes; with the vertex stride still set, the four header words of a
  // following block would land five quadwords apart.
  w.push_back(vif::Code(vif::kStcycl, 0, 0x0404));
  w.push_back(vif::Code(vif::kMscal, 0, kTavSlotBlock));
  // The three trailer words end at lAt + 12, and this is the next 16-byte boundary strictly after
  // that, so at least one NOP follows. A single vertex with byte normals has lAt 80, ends at 92
  // and is padded to 96.
  const uint32_t next = (lAt + 28) & ~15u;
  while (w.size() * 4 < next) w.push_back(vif::Code(vif::kNop));
  return w;
}

// Returns the fixed material record followed by its blocks, and appends each block's byte size to
// blockSizes so that WriteObject can aim a tag at a single block. The blocks are built first
// because the record stores their total size.
std::vector<uint32_t> MaterialWords(const Material& m, std::vector<uint32_t>* blockSizes) {
  std::vector<uint32_t> blocks;
  for (const Block& b : m.blocks) {
    std::vector<uint32_t> bw = BlockWords(b);
    blockSizes->push_back(uint32_t(bw.size() * 4));
    blocks.insert(blocks.end(), bw.begin(), bw.end());
  }
  std::vector<uint32_t> w(kTavMatSize / 4, 0);
  w[0] = vif::Unpack(vif::kV4_32, kTavMatUnpackQw, 0, false, true);
  w[kTavMatFlags / 4] = m.flags;
  w[kTavMatTexFunc / 4] = uint32_t(m.textureFunction);
  w[kTavMatTexIndex / 4] = uint32_t(m.textureIndex);
  // TCC and TFX sit at bits 34 to 36 of TEX0, hence bits 2 to 4 of its upper word. The other TEX0
  // fields are left zero.
  w[kTavMatTex0 / 4 + 1] = (m.tcc & 1) << 2 | (m.tfx & 3) << 3;
  w[kTavMatTex1 / 4] = uint32_t(m.tex1);
  w[kTavMatTex1 / 4 + 1] = uint32_t(m.tex1 >> 32);
  w[kTavMatAlpha / 4] = m.alpha;
  w[kTavMatFix / 4] = m.fix;
  w[kTavMatClamp / 4] = uint32_t(m.clamp);
  w[kTavMatClamp / 4 + 1] = uint32_t(m.clamp >> 32);
  w[kTavMatColour / 4] = m.colour;
  w[0xd4 / 4] = vif::Code(vif::kMscal, 0, kTavSlotMaterial);
  w[kTavMatBlockBytes / 4] = uint32_t(blocks.size() * 4);
  w.insert(w.end(), blocks.begin(), blocks.end());
  return w;
}

// The offset counts from the start of the object. The length must be a multiple of 16, as the
// division drops any remainder.
TavTagEntry Ref(uint32_t offset, uint32_t bytes) {
  return TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, bytes / 16, 0)), offset, 0, 0};
}
TavTagEntry Placeholder() {
  // A reference to shared data outside the object; nothing here fills it.
  return TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, 0, 0)), 0, kTavPlaceholder, 0};
}

}  // namespace

std::vector<uint8_t> WriteObject(const Object& o) {
  // Materials first, to know their sizes.
  std::vector<std::vector<uint32_t>> mats;
  // Sized up front, one list per material, since MaterialWords appends through a pointer to its
  // element.
  std::vector<std::vector<uint32_t>> blockSizes(o.materials.size());
  for (size_t i = 0; i < o.materials.size(); ++i)
    mats.push_back(MaterialWords(o.materials[i], &blockSizes[i]));

  // Tag entries (addresses as offsets, filled once the count is known).
  struct Pending {
    TavTagEntry e;
    int material;  // -1: as it is
    int block;     // -1: the material entry; else the block
    int half;
  };
  std::vector<Pending> tags;
  const bool upload = o.flags & kTavObjFlagUpload, blockTags = o.flags & kTavObjFlagBlockTags;
  if (o.flags & kTavObjFlagLeadHolders)
    for (uint32_t i = 0; i < o.leadPlaceholders; ++i) tags.push_back({Placeholder(), -1, -1, 0});
  for (size_t m = 0; m < o.materials.size(); ++m) {
    const Material& mat = o.materials[m];
    if (upload && (mat.flags & kTavMatFlagUpload)) {
      // An upload group is a marked entry followed by blank ones; a texture function of -2 selects
      // the count that includes the palette.
      uint32_t count = mat.textureFunction == -2 ? kTavUploadEntriesPal : kTavUploadEntries;
      tags.push_back({TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, 0, 0)), 0, kTavUploadMark, 0}, -1, -1, 0});
      for (uint32_t i = 1; i < count; ++i)
        tags.push_back({TavTagEntry{uint32_t(dma::MakeTag(dma::kRef, 0, 0)), 0, 0, 0}, -1, -1, 0});
    }
    tags.push_back({{}, int(m), -1, 0});
    if (blockTags)
      for (size_t b = 0; b < mat.blocks.size(); ++b) {
        tags.push_back({{}, int(m), int(b), 0});
        if (o.flags & kTavObjFlagTwoTags) tags.push_back({{}, int(m), int(b), 1});
      }
    if (o.flags & kTavObjFlagTailHolders)
      for (uint32_t i = 0; i < mat.tailPlaceholders; ++i) tags.push_back({Placeholder(), -1, -1, 0});
  }
  // No more tags may be added from here on: the count fixes where the stream head starts, and all
  // material offsets follow from that.
  const uint32_t n = uint32_t(tags.size());
  const uint32_t head = kTavObjTags + 16 * n;
  uint32_t at = head + kTavObjHeadBytes;
  std::vector<uint32_t> matAt;
  for (const auto& w : mats) {
    matAt.push_back(at);
    at += uint32_t(w.size() * 4);
  }
  // Reserves four bytes for the closing zero word before rounding up. Materials ending at 0x200
  // give a size of 0x210, where no reserve would leave no terminator.
  const uint32_t size = (at + 4 + 15) & ~15u;
  std::vector<uint8_t> out(size, 0);
  Put32(out, 0, kTavObjMagic);
  Put32(out, kTavObjSize, size);
  Put32(out, 8, uint32_t(o.materials.size()));
  for (int i = 0; i < 3; ++i) Put32(out, kTavObjSphere + 4 * i, F(o.centre[i]));
  Put32(out, kTavObjRadius, F(o.radius));
  // The prepared bit is cleared even if the caller set it, because the tag addresses written here
  // are still offsets.
  Put32(out, kTavObjFlags, o.flags & ~kTavObjFlagPrepared);
  Put32(out, kTavObjTagCount, n);
  for (uint32_t i = 0; i < n; ++i) {
    Pending& p = tags[i];
    if (p.material >= 0) {
      const uint32_t m = uint32_t(p.material);
      const uint32_t bytes = uint32_t(mats[m].size() * 4);
      if (p.block < 0) {
        // The first material's entry starts early to take in the stream head, which lies directly
        // before that material.
        uint32_t start = m == 0 ? head : matAt[m];
        // With block tags the entry stops after the material record, since the blocks have entries
        // of their own; otherwise it covers the blocks too and nothing would be sent twice.
        uint32_t end = matAt[m] + (blockTags ? kTavMatSize : bytes);
        p.e = Ref(start, end - start);
      } else {
        uint32_t b = matAt[m] + kTavMatSize;
        for (int k = 0; k < p.block; ++k) b += blockSizes[m][size_t(k)];
        uint32_t len = blockSizes[m][size_t(p.block)];
        // The second tag of a pair is an empty reference to the end of its block.
        p.e = p.half ? Ref(b + len, 0) : Ref(b, len);
      }
    }
    std::memcpy(&out[kTavObjTags + 16 * i], &p.e, 16);
  }
  // The VIF stream head: STROW (1, 1, 1, 1), the bounding sphere to quadword 0, MSCAL 0.
  const uint32_t h[12] = {vif::Code(vif::kStrow), F(1), F(1), F(1), F(1),
                          vif::Unpack(vif::kV4_32, 1, 0, false, true), F(o.centre[0]),
                          F(o.centre[1]), F(o.centre[2]), F(o.radius),
                          vif::Code(vif::kMscal, 0, kTavSlotObject), vif::Code(vif::kNop)};
  // Materials start kTavObjHeadBytes after this point, so these 48 bytes must fit in that space.
  std::memcpy(&out[head], h, sizeof h);
  for (size_t m = 0; m < mats.size(); ++m)
    std::memcpy(&out[matAt[m]], mats[m].data(), mats[m].size() * 4);
  return out;  // the zero word after the last material ends the list
}

// ---- texture packs -------------------------------------------------------------------------

std::vector<uint8_t> PackPixels(int format, const std::vector<uint32_t>& px) {
  std::vector<uint8_t> out;
  switch (format) {
    case 0:
      out.resize(px.size() * 4);
      std::memcpy(out.data(), px.data(), out.size());
      break;
    case 2:
    case 10:
      for (uint32_t c : px) {
        // Keeps the top five bits of each colour and turns alpha into one bit, set from 0x40 up.
        // 0x80FF8040 becomes 0xFE08, stored low byte first.
        uint32_t r = (c & 0xff) >> 3, g = ((c >> 8) & 0xff) >> 3, b = ((c >> 16) & 0xff) >> 3;
        uint32_t a = (c >> 24) >= 0x40 ? 1 : 0;
        uint16_t v = uint16_t(r | g << 5 | b << 10 | a << 15);
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
      }
      break;
    case 19:
      for (uint32_t c : px) out.push_back(uint8_t(c));
      break;
    case 20:
      out.resize((px.size() + 1) / 2);
      // The even pixel takes the low nibble: indices 3 and 10 make 0xA3. With an odd count the
      // last high nibble stays 0.
      for (size_t i = 0; i < px.size(); ++i) out[i / 2] |= uint8_t((px[i] & 0xf) << ((i & 1) * 4));
      break;
    default: throw std::invalid_argument("pixel format");
  }
  return out;
}

int BufferWidth(int format, int log2Width) {
  int bw = std::max(1, (1 << log2Width) / 64);
  // Pages of the 8-bit and 4-bit formats are 128 pixels wide, so the width in 64-pixel units must
  // be even. A 32-pixel image gets 2 here, but 1 in the other formats.
  if (format == 19 || format == 20) bw = std::max(2, (bw + 1) & ~1);
  return bw;
}

namespace {

// Blocks a w x h area at the base takes (the highest block touched, plus one).
uint32_t Footprint(int format, uint32_t bw, uint32_t w, uint32_t h) {
  // The steps are the pixel size of one GS block in the format, so one address is sampled per
  // block.
  uint32_t stepX = 8, stepY = 8;
  switch (format) {
    case 2: case 10: stepX = 16; break;
    case 19: stepX = 16; stepY = 16; break;
    case 20: stepX = 32; stepY = 16; break;
    default: break;
  }
  uint32_t top = 0;
  for (uint32_t y = 0; y < h; y += stepY)
    for (uint32_t x = 0; x < w; x += stepX) {
      uint32_t block;
      switch (format) {
        case 0: block = gs::LocalMemory::WordAddr32(0, bw, x, y) / 64; break;
        case 2: block = gs::LocalMemory::HalfAddr16(0, bw, x, y) / 128; break;
        case 10: block = gs::LocalMemory::HalfAddr16S(0, bw, x, y) / 128; break;
        case 19: block = gs::LocalMemory::ByteAddr8(0, bw, x, y) / 256; break;
        default: block = gs::LocalMemory::NibbleAddr4(0, bw, x, y) / 512; break;
      }
      // Blocks are not numbered row by row within a page, so the last corner need not be the
      // highest. A 32 x 8 area in format 0 touches blocks 0, 1, 4 and 5 and yields 6.
      top = std::max(top, block + 1);
    }
  return top;
}

// One planned upload: an image, a palette or a mip level. `block` is the upload's destination and
// must equal row.blockOffset, which tells the reader where the texture lies.
struct Record {
  int format;
  uint32_t width, height, bw;
  uint32_t block;
  std::vector<uint8_t> bytes;
  TavTexEntry row;
};

}  // namespace

Pack WritePack(const std::vector<Image>& images, uint32_t headerSize, bool embedded) {
  std::vector<Record> recs;
  Pack pack;
  uint32_t next = 0, largest = 0;
  std::vector<size_t> palettes;
  for (const Image& im : images) {
    const uint32_t w = 1u << im.log2Width, h = 1u << im.log2Height;
    if (im.pixels.size() != size_t(w) * h) throw std::invalid_argument("image size");
    const uint32_t bw = uint32_t(BufferWidth(im.format, im.log2Width));
    // With mip levels, half as many rows again are reserved, 96 for a height of 64. The level loop
    // below does not move `next`, so this is the room the levels get.
    const uint32_t rows = im.levels.empty() ? h : h + h / 2;
    const uint32_t base = embedded ? 0 : next;
    const uint32_t blocks = Footprint(im.format, bw, std::max(w, 1u), rows);
    next = base + blocks;
    largest = std::max(largest, blocks);
    // Noted before the push, because palettes and levels take rows too: after a first image with
    // only a palette, the second image is row 2.
    pack.imageRow.push_back(uint32_t(recs.size()));
    Record r{im.format, w, h, bw, base, PackPixels(im.format, im.pixels), {}};
    r.row.bufferWidth = int16_t(bw);
    r.row.format = int16_t(im.format);
    r.row.log2Width = int16_t(im.log2Width);
    r.row.log2Height = int16_t(im.log2Height);
    r.row.blockOffset = base;
    const bool pal = im.format == 19 || im.format == 20;
    r.row.paletteFlag = pal ? 1 : 0;
    recs.push_back(r);
    if (pal) {
      const uint32_t entries = im.format == 19 ? 256 : 16;
      if (im.palette.size() != entries) throw std::invalid_argument("palette size");
      std::vector<uint32_t> order(entries);
      for (uint32_t i = 0; i < entries; ++i) {
        // The 256-colour palette is read with bits 3 and 4 of the index swapped.
        uint32_t j = entries == 256 ? ((i & 0xe7) | (i & 8) << 1 | (i & 16) >> 1) : i;
        // Index 8 is stored at 16 and index 16 at 8, while 24 stays where it is.
        order[j] = im.palette[i];
      }
      // Palettes are uploaded as small images, 16 x 16 for 256 colours and 8 x 2 for 16, matching
      // the log2 sizes set in the row.
      const uint32_t pw = entries == 256 ? 16 : 8, ph = entries == 256 ? 16 : 2;
      Record p{im.paletteFormat, pw, ph, 1, 0, PackPixels(im.paletteFormat, order), {}};
      p.row.bufferWidth = 1;
      p.row.format = int16_t(im.paletteFormat);
      p.row.log2Width = int16_t(entries == 256 ? 4 : 3);
      p.row.log2Height = int16_t(entries == 256 ? 4 : 1);
      palettes.push_back(recs.size());
      // In an embedded pack the palette's place depends on the largest image, known only after the
      // loop, so its block stays 0 until then.
      if (!embedded) {
        p.block = next;
        next += Footprint(im.paletteFormat, 1, pw, ph);
      }
      p.row.blockOffset = p.block;
      recs.push_back(p);
    }
    // Mip levels where GetBlockSize puts them.
    if (!im.levels.empty()) {
      // Entry 0 is the image itself and the other six are its levels; more than six supplied
      // levels are ignored.
      uint32_t lv[7] = {base};
      GetBlockSize(im.log2Width, im.log2Height, im.format, int(bw), 0, lv);
      for (size_t k = 0; k < im.levels.size() && k < 6; ++k) {
        const uint32_t lw = std::max(w >> (k + 1), 1u), lh = std::max(h >> (k + 1), 1u);
        if (im.levels[k].size() != size_t(lw) * lh) throw std::invalid_argument("level size");
        Record l{im.format, lw, lh, bw, lv[k + 1], PackPixels(im.format, im.levels[k]), {}};
        // A level keeps the format and buffer width of its image; size, place and palette flag are
        // then replaced.
        l.row = r.row;
        l.row.log2Width = int16_t(im.log2Width - int(k) - 1);
        l.row.log2Height = int16_t(im.log2Height - int(k) - 1);
        l.row.blockOffset = lv[k + 1];
        l.row.paletteFlag = 0;
        recs.push_back(l);
      }
    }
  }
  if (embedded) {
    // Palettes after the largest image, one after another.
    uint32_t at = largest;
    for (size_t i : palettes) {
      recs[i].block = at;
      recs[i].row.blockOffset = at;
      at += Footprint(recs[i].format, 1, recs[i].width, recs[i].height);
    }
    next = at;
  }
  // A GS block is 256 bytes, so 32 blocks make 8192.
  pack.gsBytes = next * 256;

  // The extra 32 bytes hold the RET tag and the end mark behind the last record.
  const uint32_t minimal = (kTavPackRecords + kTavRecordSize * uint32_t(recs.size()) + 32 + 15) & ~15u;
  const uint32_t header = headerSize ? headerSize : minimal;
  if (header < minimal) throw std::invalid_argument("header too small");
  uint32_t data = 0;
  // Image offsets count from the end of the header and advance in whole quadwords, the unit DMA
  // moves: 20 bytes of pixels take up 32.
  for (Record& r : recs) {
    r.row.imageOffset = data;
    data += (uint32_t(r.bytes.size()) + 15) & ~15u;
  }
  pack.file.assign(header + data, 0);
  Put32(pack.file, 0, header);
  for (size_t i = 0; i < recs.size(); ++i) {
    Record& r = recs[i];
    r.row.recordIndex = uint32_t(i);
    const size_t at = kTavPackRecords + kTavRecordSize * i;
    const uint32_t qwc = (uint32_t(r.bytes.size()) + 15) / 16;
    // The data behind this CNT tag is a GIF tag, four register writes and the IMAGE tag, six
    // quadwords from 0x10 to 0x6f. kTavRecSetupQw must match that, so that the next tag is read at
    // 0x70.
    Put64(pack.file, at, dma::MakeTag(dma::kCnt, kTavRecSetupQw, 0));
    const gif::Tag setup = gif::MakeAdTag(4, 1, false);
    Put64(pack.file, at + 0x10, setup.lo);
    Put64(pack.file, at + 0x18, setup.hi);
    Put64(pack.file, at + 0x20, gs::MakeBitbltbuf(0, 0, 0, r.block, r.bw, uint32_t(r.format)));
    Put64(pack.file, at + 0x28, gs::kBITBLTBUF);
    Put64(pack.file, at + 0x30, gs::MakeTrxpos(0, 0, 0, 0));
    Put64(pack.file, at + 0x38, gs::kTRXPOS);
    // TRXREG as the two words the library reads the image size from.
    Put32(pack.file, at + 0x40, r.width);
    Put32(pack.file, at + 0x44, r.height);
    Put64(pack.file, at + 0x48, gs::kTRXREG);
    Put64(pack.file, at + 0x50, 0);  // from the host
    Put64(pack.file, at + 0x58, gs::kTRXDIR);
    const gif::Tag image = gif::MakeTag(qwc, true, false, 0, gif::kImage, 0, 0);
    Put64(pack.file, at + 0x60, image.lo);
    Put64(pack.file, at + 0x68, image.hi);
    // The tag must be written before the offset, because its eight bytes include the address word
    // that the next line fills.
    Put64(pack.file, at + 0x70, dma::MakeTag(dma::kRef, qwc, 0));
    Put32(pack.file, at + 0x74, r.row.imageOffset);
    std::memcpy(&pack.file[header + r.row.imageOffset], r.bytes.data(), r.bytes.size());
    pack.rows.push_back(r.row);
  }
  const size_t end = kTavPackRecords + kTavRecordSize * recs.size();
  Put64(pack.file, end, dma::MakeTag(dma::kRet, 0, 0));
  Put32(pack.file, end + 0x10, kTavRecEndMark);
  // Rows follow record order, so this end row comes after the last record's row and has no record
  // of its own.
  TavTexEntry last{};
  last.format = -1;
  pack.rows.push_back(last);
  return pack;
}

// ---- collision meshes ----------------------------------------------------------------------

std::vector<uint8_t> WriteMesh(const std::vector<MeshGroup>& groups) {
  // The file header is the minimum corner, the maximum corner and the group count, 28 bytes in
  // all.
  std::vector<uint8_t> out(0x1c, 0);
  float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
  uint32_t count = uint32_t(groups.size());
  std::memcpy(&out[0x18], &count, 4);
  for (const MeshGroup& g : groups) {
    // An offset, not a pointer, because resizing for a later group may move the storage.
    size_t at = out.size();
    out.resize(at + 0x20 + g.triangles.size() * 56, 0);
    // The limits start inverted so that the first vertex replaces them. An empty group keeps the
    // inverted box, which leaves the mesh's own box unchanged when merged.
    float glo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, ghi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
    uint32_t n = uint32_t(g.triangles.size());
    std::memcpy(&out[at], &n, 4);
    std::memcpy(&out[at + 0x1c], &g.id, 4);
    for (size_t t = 0; t < g.triangles.size(); ++t) {
      const auto& v = g.triangles[t].v;
      float e1[3], e2[3], nrm[3];
      for (int i = 0; i < 3; ++i) {
        e1[i] = v[1][i] - v[0][i];
        e2[i] = v[2][i] - v[0][i];
      }
      // The cross product of the two edges points towards the side from which the vertices run
      // counter-clockwise. (0,0,5), (1,0,5), (0,1,5) gives the normal (0,0,1), d = -5 and axis 2.
      nrm[0] = e1[1] * e2[2] - e1[2] * e2[1];
      nrm[1] = e1[2] * e2[0] - e1[0] * e2[2];
      nrm[2] = e1[0] * e2[1] - e1[1] * e2[0];
      float len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
      // A triangle without area keeps a zero normal instead of dividing by zero; its axis is then
      // 0.
      if (len > 0)
        for (float& c : nrm) c /= len;
      float d = -(nrm[0] * v[0][0] + nrm[1] * v[0][1] + nrm[2] * v[0][2]);
      // Picks the axis where the normal is largest in magnitude; on a tie the lower axis wins.
      uint32_t axis = 0;
      for (uint32_t i = 1; i < 3; ++i)
        if (std::fabs(nrm[i]) > std::fabs(nrm[axis])) axis = i;
      {
        // A triangle takes 56 bytes: normal 12, plane distance 4, axis 4 and vertices 36.
        size_t tat = at + 0x20 + t * 56;
        std::memcpy(&out[tat], nrm, 12);
        std::memcpy(&out[tat + 12], &d, 4);
        std::memcpy(&out[tat + 16], &axis, 4);
        std::memcpy(&out[tat + 20], v, 36);
      }
      for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
          glo[i] = std::min(glo[i], v[k][i]);
          ghi[i] = std::max(ghi[i], v[k][i]);
        }
    }
    std::memcpy(&out[at + 4], glo, 12);
    std::memcpy(&out[at + 0x10], ghi, 12);
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], glo[i]);
      hi[i] = std::max(hi[i], ghi[i]);
    }
  }
  // The mesh box goes in last, once all groups have been merged into it.
  std::memcpy(&out[0], lo, 12);
  std::memcpy(&out[0x0c], hi, 12);
  return out;
}

}  // namespace tavw
