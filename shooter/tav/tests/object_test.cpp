// Model objects: preparation (addresses, placeholders, texture registers from the table, mip
// levels, palettes, embedded uploads) and the direct draw read back from GS memory.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/halt.h"
#include "platform/dma/dmac.h"
#include "platform/dma/registers.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace tavtest {
namespace {

// Builds model files with the test writer, places them in EE memory, prepares them and checks
// either the words preparation wrote or the pixels and vertices a draw produced. The small readers
// here go through EE addresses and byte offsets, so tests see the object as the code under test
// sees it. A drawing test prepares its object first, then puts it between the start and end of a
// frame, and only then reads the GS. Damaged objects are expected either to halt the process,
// which is tested in a child process, or to be named by the fault check's message.
uint32_t W(const void* obj, uint32_t off) { return ee::Load<uint32_t>(ee::AddrOf(obj) + off); }
// Returns a copy of the 16-byte entry, so a tag read before preparation keeps its old values for
// comparison afterwards.
TavTagEntry Tag(const void* obj, uint32_t i) {
  TavTagEntry e;
  std::memcpy(&e, ee::Translate(ee::AddrOf(obj) + kTavObjTags + 16 * i, 16), 16);
  return e;
}
// The first material's address.
uint32_t Mat(const void* obj, int index = 0) {
  // The materials follow the tag table, whose length comes from the object's own count, so this
  // holds for any number of placeholders or block entries.
  uint32_t m = ee::AddrOf(obj) + kTavObjTags + 16 * W(obj, kTavObjTagCount) + kTavObjHeadBytes;
  // Materials vary in length: each is a fixed head plus the block bytes stated in that head, so
  // reaching one means stepping over those before it.
  for (int i = 0; i < index; ++i) m += kTavMatSize + ee::Load<uint32_t>(m + kTavMatBlockBytes);
  return m;
}
uint64_t Q(uint32_t addr) { return ee::Load<uint64_t>(addr); }

// A texIndex of -1 makes an untextured quad. The vertex colour 0x80 is 1.0 in GS modulation, so a
// texture shows its own colours.
tavw::Object OneQuad(int texIndex, uint32_t prim = gs::kTriangleStrip) {
  tavw::Object o;
  o.centre[2] = -40;
  o.radius = 3;
  tavw::Material m;
  m.textureIndex = texIndex;
  m.blocks.push_back(Quad(2, -40, 0x80, 0x80, 0x80, 0x80, prim));
  o.materials.push_back(m);
  return o;
}

// The sizes are base-2 logarithms: 4 and 4 give 1 << 8 = 256 pixels. The indexed formats 19 and 20
// also need a palette, of 256 and 16 entries.
tavw::Image Solid(int format, int lw, int lh, uint32_t value) {
  tavw::Image im;
  im.format = format;
  im.log2Width = lw;
  im.log2Height = lh;
  im.pixels.assign(size_t(1) << (lw + lh), value);
  if (format == 19) im.palette.assign(256, 0x80000000u);
  if (format == 20) im.palette.assign(16, 0x80000000u);
  return im;
}

class Objects : public Scene {};

TEST_F(Objects, PreparingMakesAddressesAbsoluteOnceAndKeepsPlaceholders) {
  tavw::Object o = OneQuad(-1);
  o.flags = kTavObjFlagLeadHolders | kTavObjFlagTailHolders | kTavObjFlagBlockTags;
  o.leadPlaceholders = 2;
  // Set before the material is copied, so both materials carry a trailing placeholder.
  o.materials[0].tailPlaceholders = 1;
  o.materials.push_back(o.materials[0]);
  void* obj = Place(tavw::WriteObject(o));
  const uint32_t n = W(obj, kTavObjTagCount);
  // Two leading placeholders, then for each material its head, its one block and its trailing
  // placeholder: 2 + 2 x 3 = 8.
  ASSERT_EQ(n, 2u + 2 * (1 + 1 + 1));
  std::vector<TavTagEntry> before;
  for (uint32_t i = 0; i < n; ++i) before.push_back(Tag(obj, i));
  ee::Store<uint32_t>(ee::AddrOf(obj) + kTavObjTags + 4, 0x1230);  // a placeholder's offset

  // The second pass shows that preparing again does not add the object's address twice: the
  // expected value is the original offset plus that address both times.
  for (int pass = 0; pass < 2; ++pass) {
    nlObjPrepare(obj, kTexBase, nullptr, nullptr, -1);
    EXPECT_EQ(W(obj, kTavObjFlags) & kTavObjFlagPrepared, kTavObjFlagPrepared);
    EXPECT_EQ(Tag(obj, 0).addr, 0x1230u);
    for (uint32_t i = 0; i < n; ++i) {
      if (before[i].vif0 == kTavPlaceholder) {
        EXPECT_EQ(Tag(obj, i).vif0, kTavPlaceholder);
        continue;
      }
      EXPECT_EQ(Tag(obj, i).addr, before[i].addr + ee::AddrOf(obj)) << "entry " << i << " pass " << pass;
    }
  }
  // Without a table the first-tag words are not written; with one they count the leading
  // placeholders, one entry per material head and block, and the trailing placeholders.
  std::vector<TavTexEntry> rows(1);
  rows[0].format = -1;
  nlObjPrepare(obj, kTexBase, rows.data(), nullptr, -1);
  // The first material's head comes after the two leading placeholders. The second's comes after
  // three more entries, the first material's head, block and trailing placeholder: 2 + 3 = 5.
  EXPECT_EQ(ee::Load<uint32_t>(Mat(obj, 0) + kTavMatFirstTag), 2u);
  EXPECT_EQ(ee::Load<uint32_t>(Mat(obj, 1) + kTavMatFirstTag), 5u);
}

TEST_F(Objects, WrongMagicIsIgnoredAndSendsNothing) {
  void* obj = Place(tavw::WriteObject(OneQuad(-1)));
  ee::Store<uint32_t>(ee::AddrOf(obj), 0x1001);
  // Read before preparation, so an address made absolute by mistake would show as a difference.
  const TavTagEntry t0 = Tag(obj, 0);
  EXPECT_EQ(nlObjPrepare(obj, kTexBase, nullptr, nullptr, -1), 0);
  EXPECT_EQ(Tag(obj, 0).addr, t0.addr);
  EXPECT_EQ(W(obj, kTavObjFlags) & kTavObjFlagPrepared, 0u);
  nlDmaStartMFifo();
  // Read after the FIFO is started, so only nlObjPut can account for a change. This channel's MADR
  // advances as data leaves the scratchpad; an unchanged value means nothing was sent.
  const uint32_t before = dma::ReadRegister(dma::kChannelBase[dma::kFromSpr] + dma::kMadr);
  nlObjPut(obj);
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kFromSpr] + dma::kMadr), before);
  EXPECT_EQ(g_tavObjStats.objects, 0u);
  nlDmaStopMFifo(nullptr, nullptr);
}

// bufferWidthArg is passed as the last argument of nlObjPrepare, where -1 means the table row's
// width is used as it is. tbw is the width then expected in TEX0, in units of 64 texels.
struct Tex0Case {
  const char* name;
  int format;
  int bufferWidthArg;
  uint32_t tbw;
};

TEST_F(Objects, TextureRegistersFromTheTableRow) {
  const Tex0Case cases[] = {
      {"8-bit, width 4 doubled", 19, 4, 8},
      {"4-bit, width 3 doubled", 20, 3, 6},
      {"32-bit, width 4 as given", 0, 4, 4},
      {"8-bit, the row's width", 19, -1, 2},
      {"16-bit, the row's width", 2, -1, 1},
  };
  for (const Tex0Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TavTexEntry> rows(3);
    // A 64 by 32 texture (logarithms 6 and 5) placed 0x40 blocks past the base. Its own width is 2
    // for the 8-bit format and 1 for the others.
    rows[0] = TavTexEntry{int16_t(c.format == 19 ? 2 : 1), int16_t(c.format), 0, 0, 6, 5, 0, 0x40, 0, 0, 0};
    // The row after an indexed texture describes its palette; here it lies 0x80 blocks past the
    // base.
    rows[1] = TavTexEntry{1, 0, 0, 0, 4, 4, 0, 0x80, 0, 0, 0};
    rows[2].format = -1;
    if (c.format == 19 || c.format == 20) rows[0].paletteFlag = 1;
    tavw::Object o = OneQuad(0);
    o.materials[0].tcc = 1;
    o.materials[0].tfx = 1;
    void* obj = Place(tavw::WriteObject(o));
    nlObjPrepare(obj, kTexBase, rows.data(), nullptr, c.bufferWidthArg);
    const uint64_t tex0 = Q(Mat(obj) + kTavMatTex0);
    // TEX0 counts addresses in blocks of 256 bytes, so the byte base is divided before the row's
    // block offset is added.
    EXPECT_EQ(gs::Bits(tex0, 0, 14), kTexBase / 256 + 0x40);
    EXPECT_EQ(gs::Bits(tex0, 14, 6), c.tbw);
    EXPECT_EQ(gs::Bits(tex0, 20, 6), uint32_t(c.format));
    EXPECT_EQ(gs::Bits(tex0, 26, 4), 6u);
    EXPECT_EQ(gs::Bits(tex0, 30, 4), 5u);
    EXPECT_EQ(gs::Bits(tex0, 34, 1), 1u);  // TCC and TFX from the file
    EXPECT_EQ(gs::Bits(tex0, 35, 2), 1u);
    if (rows[0].paletteFlag) {
      EXPECT_EQ(gs::Bits(tex0, 37, 14), kTexBase / 256 + 0x80);
      // The palette format field is 0, for 32-bit entries, and the load control is 1, which makes
      // the GS load the palette when TEX0 is written.
      EXPECT_EQ(gs::Bits(tex0, 51, 4), 0u);
      EXPECT_EQ(gs::Bits(tex0, 61, 3), 1u);
    } else {
      // The palette fields fill TEX0 from bit 37 up, and must all stay zero for a direct-colour
      // texture.
      EXPECT_EQ(tex0 >> 37, 0u);
    }
  }
}

TEST_F(Objects, ATextureIndexPastTheTableEndIsNotRead) {
  std::vector<TavTexEntry> rows(2);
  rows[0] = TavTexEntry{1, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0};
  rows[1] = TavTexEntry{};  // a zero row ends the table
  // Index 5 lies beyond both rows, so the search has to stop at the zero row; reading row 5 would
  // run past the vector.
  void* obj = Place(tavw::WriteObject(OneQuad(5)));
  nlObjPrepare(obj, kTexBase, rows.data(), nullptr, -1);
  EXPECT_EQ(ee::Load<uint32_t>(Mat(obj) + kTavMatTex0), 0u);
  EXPECT_EQ(ee::Load<uint32_t>(Mat(obj) + kTavMatTex0 + 4), 1u << 2);  // TCC as the file has it
}

TEST_F(Objects, MipMappedMaterialGetsLevelAddressesAndCount) {
  std::vector<TavTexEntry> rows(2);
  rows[0] = TavTexEntry{1, 0, 0, 0, 6, 6, 0, 0x10, 0, 0, 0};
  rows[1].format = -1;
  tavw::Object o = OneQuad(0);
  o.materials[0].flags = kTavMatFlagMip;
  void* obj = Place(tavw::WriteObject(o));
  nlObjPrepare(obj, kTexBase, rows.data(), nullptr, -1);
  const uint32_t m = Mat(obj);
  // The first element is the full-size level's block address; GetBlockSize fills in the six that
  // follow.
  uint32_t lv[7] = {kTexBase / 256 + 0x10};
  // A 64 by 64 texture halves six times, 32, 16, 8, 4, 2, 1, so there are six levels below the
  // full one.
  EXPECT_EQ(GetBlockSize(6, 6, 0, 1, 0, lv), 6);
  const uint64_t m1 = Q(m + kTavMatMiptbp1), m2 = Q(m + kTavMatMiptbp2);
  for (int k = 0; k < 3; ++k) {
    // Each register packs three levels 20 bits apart, a 14-bit address followed by a 6-bit width.
    // MIPTBP1 holds levels 1 to 3 and MIPTBP2 levels 4 to 6, so k = 0 checks levels 1 and 4.
    EXPECT_EQ(gs::Bits(m1, 20 * k, 14), lv[k + 1]);
    EXPECT_EQ(gs::Bits(m1, 20 * k + 14, 6), 1u);
    EXPECT_EQ(gs::Bits(m2, 20 * k, 14), lv[k + 4]);
  }
  // Bits 2 to 4 of TEX1 hold the highest mip level.
  EXPECT_EQ((ee::Load<uint32_t>(m + kTavMatTex1) >> 2) & 7, 6u);
}

TEST_F(Objects, TexturedQuadDrawnFromItsPack) {
  tavw::Image im = Solid(0, 4, 4, 0x80204060);
  tavw::Pack pk = tavw::WritePack({im}, 0x180);
  void* pack = Place(pk.file);
  ASSERT_EQ(nlTexRelocate(kTexBase, pack, pk.rows.data()), 0);
  SendPack(pack);
  // Checks the upload by itself first, so a wrong pixel later points to the draw.
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT32, kTexBase / 256, 1, 3, 3), 0x80204060u);

  // Bit 4 of the primitive word turns texturing on; without it the quad would show its grey vertex
  // colour.
  void* obj = Place(tavw::WriteObject(OneQuad(0, gs::kTriangleStrip | 1u << 4)));
  nlObjPrepare(obj, kTexBase, pk.rows.data(), nullptr, -1);
  BeginFrame();
  nlObjPut(obj);
  EndFrame();
  // Modulated by the vertex colour 0x80: the texture's own colour.
  EXPECT_EQ(Pixel(0, 320, 112) & 0xffffff, 0x204060u) << std::hex << Pixel(0, 320, 112);
  // This pixel lies outside the quad and must keep the background.
  EXPECT_EQ(Pixel(0, 420, 112), 0x80000000u);
}

TEST_F(Objects, EmbeddedUploadIsSentOnceForTwoDraws) {
  tavw::Pack pk = tavw::WritePack({Solid(0, 4, 4, 0x80102030)}, 0, true);
  void* pack = Place(pk.file);
  nlTexRelocate(kTexBase, pack, pk.rows.data());
  tavw::Object o = OneQuad(0, gs::kTriangleStrip | 1u << 4);
  o.flags = kTavObjFlagUpload;
  o.materials[0].flags = kTavMatFlagUpload;
  void* obj = Place(tavw::WriteObject(o));
  // Three entries form the upload group and one belongs to the material. The mark is on the
  // group's first entry in the file and moves to its third during preparation.
  ASSERT_EQ(W(obj, kTavObjTagCount), 4u);
  EXPECT_EQ(Tag(obj, 0).vif0, kTavUploadMark);
  nlObjPrepare(obj, kTexBase, pk.rows.data(), pack, -1);
  // The group now points at the record and the image, the marked entry last.
  const uint32_t rec = ee::AddrOf(pack) + kTavPackRecords;
  EXPECT_EQ(Tag(obj, 0).addr, rec + 16);
  EXPECT_EQ(Tag(obj, 1).addr, nlTexRecordImage(rec));
  EXPECT_EQ(Tag(obj, 2).vif0, kTavUploadMark);
  EXPECT_EQ(Tag(obj, 2).addr, nlTexFlushPacket());

  BeginFrame();
  nlObjPut(obj);
  nlObjPut(obj);
  EndFrame();
  // Both draws need the same image, so the first sends it and the second skips it.
  EXPECT_EQ(g_tavObjStats.uploadsSent, 1u);
  EXPECT_EQ(g_tavObjStats.uploadsSkipped, 1u);
  // The image went to the base, and the quad shows it.
  EXPECT_EQ(Gs().memory().ReadPixel(gs::kPSMCT32, kTexBase / 256, 1, 5, 5), 0x80102030u);
  EXPECT_EQ(Pixel(0, 320, 112) & 0xffffff, 0x102030u) << std::hex << Pixel(0, 320, 112);
  // The last uploaded image holds across frames.
  BeginFrame();
  nlObjPut(obj);
  EndFrame();
  EXPECT_EQ(g_tavObjStats.uploadsSent, 1u);
}

TEST_F(Objects, ColourMultipliersScaleTheObject) {
  void* obj = Place(tavw::WriteObject(OneQuad(-1)));
  nlObjPrepare(obj, kTexBase, nullptr, nullptr, -1);
  nlColorSet(0.5f, 1.0f, 0.25f);
  EXPECT_FLOAT_EQ(g_tavColour.rowB[3], (0.5f + 1.0f + 0.25f) / 3);
  EXPECT_FLOAT_EQ(g_tavColour.rowA[3], 1.0f);
  BeginFrame();
  nlObjPut(obj);
  EndFrame();
  // Each channel is 0x80 times its multiplier: red 0x40, green 0x80, blue 0x20. Red is the lowest
  // byte, which gives 0x208040.
  EXPECT_EQ(Pixel(0, 320, 112) & 0xffffff, 0x208040u) << std::hex << Pixel(0, 320, 112);
}

// Passes everything on to the machine's GS but turns drawing kicks into plain vertex writes and
// keeps each kicked vertex: the whole data path without the drawing.
class KickRecorder : public gs::Receiver {
 public:
  void WriteRegister(uint8_t reg, uint64_t value) override {
    if (reg == gs::kXYZ2 || reg == gs::kXYZF2) {
      kicks.push_back(value);
      // XYZ3 and XYZF3 add the vertex to the GS queue without a drawing kick, so the rest of the
      // GS state still follows the stream. The value is recorded before the register is swapped.
      reg = reg == gs::kXYZ2 ? gs::kXYZ3 : gs::kXYZF3;
    }
    gs::Get().WriteRegister(reg, value);
  }
  void WriteImage(const uint64_t* words, size_t count) override {
    gs::Get().WriteImage(words, count);
  }
  std::vector<uint64_t> kicks;
};

// A grid of 60 strips of 36 vertices (2040 triangles): every vertex reaches the GS in order,
// each strip on its own pair of lines, the strips going down the screen.
TEST_F(Objects, AMeshOfTwoThousandTrianglesReachesTheGsVertexByVertex) {
  constexpr int kRows = 60, kColumns = 18;
  tavw::Object o;
  o.centre[2] = -40;
  o.radius = 8;
  tavw::Material m;
  for (int row = 0; row < kRows; ++row) {
    tavw::Block b;
    b.prim = gs::kTriangleStrip | 1u << 3;
    for (int c = 0; c < kColumns; ++c) {
      for (int k = 0; k < 2; ++k) {
        const float x = -5 + 10.0f * float(c) / (kColumns - 1);
        // The lower line of one strip has the same y as the upper line of the next, because row +
        // 1 is reached from both. The check between neighbouring rows at the end relies on this.
        const float y = 4 - 8.0f * float(row + k) / kRows;
        b.vertices.push_back({x, y, -40, 0, 0, 1, 0x80, 0x40, 0x20, 0x80, 0, 0});
      }
    }
    m.blocks.push_back(b);
  }
  o.materials.push_back(m);
  void* obj = Place(tavw::WriteObject(o));
  nlObjPrepare(obj, kTexBase, nullptr, nullptr, -1);

  KickRecorder recorder;
  gif::Unit().SetReceiver(&recorder);
  BeginFrame();
  recorder.kicks.clear();  // the clear's sprite
  nlObjPut(obj);
  EndFrame();
  // The recorder is a local object, so the GIF must be pointed back at the GS before it goes out
  // of scope.
  gif::Unit().SetReceiver(&gs::Get());

  // The frame's end clears the depth buffer with one more sprite.
  ASSERT_EQ(recorder.kicks.size(), size_t(kRows * kColumns * 2 + 2));
  // XYZ2 holds x in its low 16 bits and y in the next 16, both in 12.4 fixed point.
  auto y = [&](size_t i) { return uint32_t(recorder.kicks[i] >> 16) & 0xffff; };
  auto x = [&](size_t i) { return uint32_t(recorder.kicks[i]) & 0xffff; };
  for (int row = 0; row < kRows; ++row) {
    const size_t first = size_t(row) * kColumns * 2;
    for (int c = 0; c < kColumns; ++c) {
      // Vertices alternate between upper and lower line, so column c has its upper vertex at first
      // + 2c and its lower one right after; i - 2 is the upper vertex one column to the left.
      const size_t i = first + size_t(c) * 2;
      EXPECT_EQ(y(i), y(first)) << "row " << row << " column " << c;
      EXPECT_EQ(y(i + 1), y(first + 1)) << "row " << row << " column " << c;
      EXPECT_EQ(x(i), x(i + 1)) << "row " << row << " column " << c;
      if (c > 0) {
        EXPECT_GT(x(i), x(i - 2)) << "row " << row << " column " << c;
      }
    }
    EXPECT_LT(y(first), y(first + 1)) << "row " << row;
    if (row > 0) {
      // The vertex before this strip is the last of the previous one, on that strip's lower line.
      EXPECT_EQ(y(first), y(first - 1)) << "row " << row;
    }
  }
}

using ObjectsDeath = Objects;

TEST_F(ObjectsDeath, BlockWithoutVerticesStopsTheWalk) {
  void* obj = Place(tavw::WriteObject(OneQuad(-1)));
  // The first block directly follows the material's head; the word at offset 4 is its vertex
  // count.
  ee::Store<uint32_t>(Mat(obj) + kTavMatSize + 4, 0);
  EXPECT_EXIT(nlMdlWalk(obj, nullptr, nullptr, nullptr), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "nlMdlWalk: block 0 of material 0 has vertex count 0");
}

// A tag count whose entries would take 2^32 bytes wraps to a small size in 32 bits; it must
// still be refused, before preparation writes through the entries.
TEST_F(ObjectsDeath, ATagCountPastTheObjectStopsPreparation) {
  // At 16 bytes an entry, the first count takes 2^32 bytes and wraps to 0, the second takes
  // 0xfffffff0 and wraps once the table's offset is added, and the third takes 64 KiB, which does
  // not wrap but exceeds the object.
  for (uint32_t count : {0x10000000u, 0x0fffffffu, 0x1000u}) {
    SCOPED_TRACE(count);
    void* obj = Place(tavw::WriteObject(OneQuad(-1)));
    ee::Store<uint32_t>(ee::AddrOf(obj) + kTavObjTagCount, count);
    EXPECT_EXIT(nlObjPrepare(obj, 0, nullptr, nullptr, -1),
                ::testing::ExitedWithCode(platform::kHaltExitCode), "tag entries do not fit its");
  }
}

// An object is checked against the block it was loaded into: its size field, its tag count
// and every tag's data must lie inside, before and after preparation.
TEST_F(Objects, DamagedObjectsAreFoundAgainstTheirBlock) {
  tavw::Object o = OneQuad(-1);
  o.flags = kTavObjFlagLeadHolders | kTavObjFlagBlockTags;
  o.leadPlaceholders = 1;
  const std::vector<uint8_t> whole = tavw::WriteObject(o);
  const uint32_t size = uint32_t(whole.size());
  auto put = [](std::vector<uint8_t>& f, uint32_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  // available is the size of the block the object is said to lie in, given separately from the
  // object's own size field so that the two can disagree.
  struct Case {
    const char* what;
    uint32_t available;
    uint32_t at, value;  // a word written over the object (at 0: none)
    const char* fault;   // null: whole
  };
  const uint32_t tag1 = kTavObjTags + 16;  // the first entry after the placeholder
  const Case cases[] = {
      {"whole", size, 0, 0, nullptr},
      {"in a larger block", size + 64, 0, 0, nullptr},
      {"not an object", 64, 0x0, 0x1234, nullptr},
      {"head past the block", kTavObjTags - 1, 0, 0, "its head runs past the block"},
      {"size past the block", size - 16, 0, 0, "run past the block's"},
      {"size field past the block", size, kTavObjSize, size + 16, "run past the block's"},
      {"tag count wraps", size, kTavObjTagCount, 0x10000000u, "tag entries do not fit"},
      {"tag data past the object", size, tag1 + 4, size - 16, "tag entry 1 refers outside"},
      {"tag length past the object", size, tag1, uint32_t(dma::MakeTag(dma::kRef, 0xffff, 0)), "tag entry 1 refers outside"},
      {"placeholder pointing anywhere", size, kTavObjTags + 4, 0xfffffff0u, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> f = whole;
    // Offset 0 with a nonzero value still patches the file: the "not an object" case overwrites
    // the magic that way, and expects no fault.
    if (c.at || c.value) put(f, c.at, c.value);
    const char* fault = nlObjFault(Place(f), c.available);
    if (c.fault == nullptr) {
      EXPECT_EQ(fault, nullptr) << fault;
    } else {
      // An assertion, because building a std::string from a null pointer below would be undefined.
      ASSERT_NE(fault, nullptr);
      EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << fault;
    }
  }
  void* obj = Place(whole);
  // The tags now hold absolute addresses instead of offsets, and the same bounds must still be
  // applied to them: the exact size passes and 16 bytes less is refused.
  nlObjPrepare(obj, kTexBase, nullptr, nullptr, -1);
  EXPECT_EQ(nlObjFault(obj, size), nullptr);
  EXPECT_NE(nlObjFault(obj, size - 16), nullptr);
}

}  // namespace
}  // namespace tavtest
