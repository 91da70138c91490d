// Writes the seed corpus of every harness: small valid files made by the fixture writers, one
// folder a harness (DIR/NAME/seed-N). Usage: fuzz_seeds DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/receiver.h"
#include "tests/fuzz/data_path_programs.h"
#include "tools/mkdisc/disc_tree.h"
#include "tools/mkdisc/iso_output.h"
#include "tools/model/model_writer.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"
#include "tools/movie/movie_writer.h"
#include "tools/pat/pat_writer.h"
#include "tools/qcp/qcp_writer.h"
#include "tools/qdx/pac_writer.h"
#include "tools/tav/tav_writer.h"
#include "platform/sound/bank.h"
#include "tools/sound/sound_files.h"
#include "tools/tim2/tim2_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Seeds = std::vector<Bytes>;

// Each function returning Seeds builds the inputs of one harness in memory, and kCorpora pairs it
// with the folder its seeds go to. main writes the disc image first, through the image writer,
// then walks the table and numbers each harness's seeds from 0. The data-path seeds are assembled
// as 32-bit words: packets first, then the VIF codes and DMA chains that carry them, and Input
// last turns the words into bytes behind a four-byte header. Addresses inside those chains are
// absolute, so they hold only at the load address they were built for.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One direct-colour picture, and a file of two where the reader must step over an indexed picture
// and its palette to reach the second. The data sizes match the headers: 4 x 4 at 4 bytes, and 8 x
// 2 at one byte.
Seeds Tim2() {
  tools::tim2::Picture direct;
  direct.width = 4;
  direct.height = 4;
  direct.levels = {Bytes(4 * 4 * 4, 0x40)};
  tools::tim2::Picture indexed;
  indexed.clutType = 3;
  indexed.imageType = 5;
  indexed.width = 8;
  indexed.height = 2;
  indexed.levels = {Bytes(16, 1)};
  indexed.clut = Bytes(256 * 4, 0x80);
  return {tools::tim2::Write({4, 0, {direct}}), tools::tim2::Write({4, 0, {indexed, direct}})};
}

Seeds Qcp() {
  tools::qcp::Grid grid;
  grid.x0 = 0;
  grid.z0 = 0;
  grid.x1 = 2;
  grid.z1 = 2;
  grid.cellSize = 4;
  // The legs are 4 long, the cell size, and the normal points up.
  tools::qcp::Triangle tri{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {0, 1, 0}, 1, 2};
  grid.triangles = {tri};
  grid.Resize();
  tools::qcp::BinTriangles(grid);
  return {tools::qcp::WriteQcp(grid)};
}

// The corners of a square with sides of 10.
Seeds Pat() {
  return {tools::pat::Write({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 10, 1}, {0, 0, 10, 1}})};
}

// The second model names a texture, which gives the harness's texture-name loop something to read.
Seeds Model() {
  std::vector<tools::model::Vertex> v(3);
  v[1].position = {1, 0, 0, 1};
  v[2].position = {0, 1, 0, 1};
  return {tools::model::Write(tools::model::Triangles(v)),
          tools::model::Write(tools::model::Triangles(v, "TEX.TM2"))};
}

// The 16-letter name fills the directory's name field completely, leaving no room for a
// terminator.
Seeds Pac() {
  return {qdx::MakePac({{"first", Bytes(40, 1)}, {"SECOND.BIN", Bytes(100, 2)}}),
          qdx::MakePac({{"abcdefghijklmnop", Bytes(3, 3)}}, false)};
}

Seeds Container() {
  // The phrase repeats so that the compressor finds matches; the same text is then also kept
  // stored.
  Bytes text = Text("a compressed pack: a compressed pack: a compressed pack.");
  return {qdx::MakeContainer(text), qdx::MakeContainer(text, qdx::kContainerStored),
          qdx::MakePacFile({{"one", Bytes(64, 7)}})};
}

Seeds TavObject() {
  tavw::Vertex a{0, 0, 0, 0, 0, 1, 128, 128, 128, 128, 0, 0};
  // Copies of one vertex, moved apart below so that the triangle has an area.
  tavw::Vertex b = a, c = a;
  b.x = 1;
  c.y = 1;
  tavw::Material textured;
  textured.textureIndex = 0;
  textured.blocks = {{3, 0, {a, b, c}}};
  tavw::Object object;
  object.materials = {textured};
  tavw::Object tagged = object;
  // Differs from the first object only in this flag bit.
  tagged.flags = 1u << 2;
  return {tavw::WriteObject(object), tavw::WriteObject(tagged)};
}

// A pack with one plain image, and one where an indexed image brings a palette as well. Pixel
// counts must equal the log2 sizes: 16 for 4 x 4 and 64 for 8 x 8.
Seeds TavPack() {
  tavw::Image image;
  image.format = 0;
  image.log2Width = 2;
  image.log2Height = 2;
  image.pixels.assign(16, 0xff00ff00u);
  tavw::Image indexed;
  indexed.format = 19;
  indexed.log2Width = 3;
  indexed.log2Height = 3;
  indexed.pixels.assign(64, 1);
  indexed.palette.assign(256, 0xff0000ffu);
  return {tavw::WritePack({image}, 0).file, tavw::WritePack({image, indexed}, 0).file};
}

Seeds Hierarchy() {
  hierarchyfile::Node root;
  // Links are node numbers: the root leads to node 1, whose sibling is node 2.
  root.child = 1;
  hierarchyfile::Node child;
  child.modelOffset = 16;
  child.sibling = 2;
  hierarchyfile::Node last;
  return {hierarchyfile::Write({root}), hierarchyfile::Write({root, child, last})};
}

Seeds Motion() {
  motionfile::Motion m;
  m.nodes = 2;
  m.frames = {{{0, 0, 0}, {100, 200, 300}}, {{1000, 0, 0}, {0, 0, 0}}};
  m.translation = {{0, 0, 0}, {1, 2, 3}};
  // The same motion without translations, so that files lacking them are seeded as well.
  motionfile::Motion n = m;
  n.translation.clear();
  return {motionfile::WriteMtb1({m, m}), motionfile::WriteMtb2({n})};
}

// Only the header of each bank is kept; the sample data is dropped.
Seeds Bank() {
  sound::BankProgram one;
  one.flags = 1;
  return {sound::MakeBank({Bytes(64, 0), Bytes(32, 0)}, {one, sound::BankProgram{}}).header,
          soundfiles::MakeSeBank({440.0, 880.0}, 64).header};
}

// Between them the scripts use single frames, a closed range, an open one (90-), a trailing
// comment, both ports, and buttons with and without values.
Seeds Script() {
  return {Text("0 p1 connect digital\n30-89 p0 CROSS lx=0   # hold\n90- p0 START R2=128\n200 p0 disconnect\n"),
          Text("5 p0 analog\n6 p0 error\n7 p0 connect dualshock\n8-9 p1 l1=3 ry=255\n")};
}

// Key names of two words, such as Right Shift, make the parser find where the name ends and the
// port begins.
Seeds KeyMap() {
  return {Text("# two players\nX p0 CROSS\nKeypad 8 p0 ly-\nRight Shift p1 analog\nF2 p1 plug\n"),
          Text("left p0 LEFT\nreturn p0 START\n")};
}

// A pitch (2 bytes) and ADPCM blocks: a looping stream buffer, and one that ends.
Seeds VbStream() {
  auto stream = [](uint16_t pitch, uint8_t head, std::vector<uint8_t> flags) {
    // The pitch goes low byte first, ahead of the blocks.
    Bytes b = {uint8_t(pitch), uint8_t(pitch >> 8)};
    // One block per flag: a head byte, the flag and 14 data bytes, 16 in all. Four flags therefore
    // give 2 + 4 * 16 = 66 bytes.
    for (uint8_t f : flags) {
      b.push_back(head);
      b.push_back(f);
      for (int i = 0; i < 14; ++i) b.push_back(uint8_t(0x17 * (i + 1)));
    }
    return b;
  };
  // Flag 4 marks the loop start and 3 an end that jumps back to it, while 1 ends without
  // repeating. 0x1000 plays at the native rate and 0x3fff is the highest pitch.
  return {stream(0x1000, 0x02, {0x04, 0, 0, 0x03}), stream(0x3fff, 0x4c, {0, 0, 0x01})};
}

Seeds CardIndex() {
  // The file's path lies under the directory's, so the harness's inner listing has an entry to
  // look for. The next number, 3, is one above the two in use.
  return {Text("formatted 1\nnext 3\nroot 100 0\nd 1 33815 100 100 0 /BISLPS-25090\n"
               "f 2 33815 100 100 0 /BISLPS-25090/telvoda\n")};
}

Seeds DiscPath() {
  // Mixed separators, a device prefix, a version suffix and dot components, each of which
  // normalising has to deal with.
  return {Text("cdrom0:\\telvo/etc\\FONTS.BIN;1"), Text("\\MODULES\\SIO2MAN.IRX"), Text("a/./b.")};
}

Seeds Pss() {
  Bytes video(3000);
  // Multiplying by 7 runs through all 256 byte values before repeating.
  for (size_t i = 0; i < video.size(); ++i) video[i] = uint8_t(i * 7);
  Bytes stream = tools::movie::MuxProgramStream(video, tools::movie::MakePcm(4096), 2);
  // The second stream is put together by hand: a system header, then video, private stream 1 and
  // padding packets.
  Bytes packets = tools::movie::PackHeader(0, 2);
  for (const Bytes& part : {tools::movie::SystemHeader(),
                            tools::movie::PesPacket(0xe0, Bytes(40, 1), 9000, 6000),
                            tools::movie::PesPacket(0xbd, Bytes{0xa0, 0, 0, 0, 1, 2, 3, 4}),
                            tools::movie::PesPacket(0xbe, Bytes(20, 0xff))})
    packets.insert(packets.end(), part.begin(), part.end());
  // The first byte of an input chooses the feed size.
  stream.insert(stream.begin(), 3);
  // The harness feeds 64 + 8 * first byte: this 0 means 64 bytes at a time, and the 3 above means
  // 88, so larger packets arrive in pieces.
  packets.insert(packets.begin(), 0);
  return {stream, packets};
}

// ---- The data path: VIF code streams, GIF packets and DMA chains ----

using Words = std::vector<uint32_t>;

void Add(Words& w, std::initializer_list<uint32_t> more) { w.insert(w.end(), more); }
// The 128-bit tag goes out lowest word first.
void AddTag(Words& w, const gif::Tag& t) {
  Add(w, {uint32_t(t.lo), uint32_t(t.lo >> 32), uint32_t(t.hi), uint32_t(t.hi >> 32)});
}
// An A+D quadword holds the 64-bit value in its lower half and the register number in the third
// word.
void AddAd(Words& w, uint8_t reg, uint64_t value) {
  Add(w, {uint32_t(value), uint32_t(value >> 32), reg, 0});
}
// The tag fills the lower half of the quadword; the upper half is the room for two VIF codes that
// can travel with it.
void AddDmaTag(Words& w, uint64_t tag, uint32_t vif0 = 0, uint32_t vif1 = 0) {
  Add(w, {uint32_t(tag), uint32_t(tag >> 32), vif0, vif1});
}

// A packet that sets up a small frame and draws a sprite in it.
Words SpritePacket() {
  // Ten quadwords in all: a tag with four register writes, then a tag with two vertices of two
  // quadwords each.
  Words w;
  AddTag(w, gif::MakeAdTag(4, 1, false));
  AddAd(w, gs::kFRAME_1, uint64_t{1} << 16);                        // FBP 0, FBW 1
  // Scissor bounds are inclusive, so 0 to 15 is a 16 x 16 area.
  AddAd(w, gs::kSCISSOR_1, uint64_t{15} << 16 | uint64_t{15} << 48);
  AddAd(w, gs::kTEST_1, 0);
  AddAd(w, gs::kPRIM, 6);                                             // sprite
  // This tag ends the packet; the one before it must not, or the vertices would no longer belong
  // to it.
  AddTag(w, gif::MakeTag(2, true, false, 0, gif::kPacked, 2,
                         gif::RegList({gif::kDescRgbaq, gif::kDescXyz2})));
  Add(w, {0x80, 0x40, 0x20, 0x80});
  Add(w, {0, 0, 0, 0});
  Add(w, {0x80, 0x40, 0x20, 0x80});
  // Coordinates have four fraction bits, so 16 << 4 is 16 pixels.
  Add(w, {16 << 4, 16 << 4, 0, 0});
  return w;
}

// A packet of triangles by the vertex loops, then a REGLIST strip.
Words TrianglePacket() {
  Words w;
  AddTag(w, gif::MakeAdTag(2, 1, false));
  AddAd(w, gs::kFRAME_1, uint64_t{1} << 16);
  AddAd(w, gs::kSCISSOR_1, uint64_t{31} << 16 | uint64_t{31} << 48);
  AddTag(w, gif::MakeTag(1, false, true, 3, gif::kPacked, 3,
                         gif::RegList({gif::kDescSt, gif::kDescRgbaq, gif::kDescXyzf2})));
  for (uint32_t v = 0; v < 3; ++v) {
    Add(w, {0, 0, 0x3f800000, 0});
    Add(w, {0xff, 0x80, v * 40, 0x80});
    Add(w, {(v & 1) * 0x200, (v >> 1) * 0x200, 0, 0});
  }
  // REGLIST gives each register 64 bits, so four loops of two registers fill exactly four
  // quadwords and need no padding.
  AddTag(w, gif::MakeTag(4, true, true, 4, gif::kReglist, 2,
                         gif::RegList({gif::kDescRgbaq, gif::kDescXyz2})));
  for (uint32_t v = 0; v < 4; ++v) Add(w, {0x80808080, 0, (v & 1) * 0x100, (v >> 1) * 0x100});
  return w;
}

// Image transfers: host to local, local to local, local to host.
Words TransferPacket() {
  Words w;
  AddTag(w, gif::MakeAdTag(4, 1, false));
  // The destination is block 0x100 with buffer width 1; the format field stays 0, 32-bit colour.
  AddAd(w, gs::kBITBLTBUF, uint64_t{0x100} << 32 | uint64_t{1} << 48);
  AddAd(w, gs::kTRXPOS, 0);
  AddAd(w, gs::kTRXREG, 4 | uint64_t{4} << 32);
  // Writing TRXDIR starts the transfer, so the buffer, position and size must be set before it.
  AddAd(w, gs::kTRXDIR, 0);
  // Four quadwords are 64 bytes, exactly the 4 x 4 pixels announced.
  AddTag(w, gif::MakeTag(4, false, false, 0, gif::kImage, 0, 0));
  for (uint32_t i = 0; i < 16; ++i) w.push_back(0x01020304u * (i + 1));
  AddTag(w, gif::MakeAdTag(4, 1, true));
  // The block just filled becomes the source and 0x200 the destination. The size is not written
  // again, so 4 x 4 still holds.
  AddAd(w, gs::kBITBLTBUF, 0x100 | uint64_t{1} << 16 | uint64_t{0x200} << 32 | uint64_t{1} << 48);
  AddAd(w, gs::kTRXPOS, 2 | uint64_t{2} << 32);
  // Two transfers from the same settings: first local to local, then the source read back to the
  // host.
  AddAd(w, gs::kTRXDIR, 2);
  AddAd(w, gs::kTRXDIR, 1);
  return w;
}

Words Concat(std::initializer_list<Words> parts) {
  Words w;
  for (const Words& p : parts) w.insert(w.end(), p.begin(), p.end());
  return w;
}

// VIF1 codes: a program uploaded and started on a packet unpacked into VU1 memory, then the same
// packet by DIRECT; the length is whole quadwords.
Words VifCodes() {
  const Words packet = SpritePacket();
  const uint32_t qwords = uint32_t(packet.size() / 4);
  Words w;
  // Equal cycle lengths store data without gaps. ITOP is set to 0x10, the address the packet is
  // unpacked to below, so the first program kicks that packet.
  Add(w, {vif::Code(vif::kStcycl, 0, 0x0404), vif::Code(vif::kItop, 0, 0x10),
          vif::Code(vif::kMpg, 2, 0)});
  w.insert(w.end(), std::begin(fuzz::kKickItopImage), std::end(fuzz::kKickItopImage));
  // Each program is two 64-bit instructions, so the second starts at 2, the address the last MSCAL
  // names.
  Add(w, {vif::Code(vif::kMpg, 2, 2)});
  w.insert(w.end(), std::begin(fuzz::kKickTopImage), std::end(fuzz::kKickTopImage));
  Add(w, {vif::Code(vif::kStmask, 0, 0), 0x0, vif::Code(vif::kStrow), 1, 2, 3, 4});
  Add(w, {vif::Unpack(vif::kV4_32, qwords, 0x10)});
  w.insert(w.end(), packet.begin(), packet.end());
  Add(w, {vif::Unpack(vif::kV4_8, 4, 0x100, true), 0x01020304, 0x05060708, 0x090a0b0c, 0x0d0e0f10});
  // Three vectors of three halfwords are 18 bytes, padded to five words; with fewer, the VIF would
  // take the next code for data.
  Add(w, {vif::Unpack(vif::kV3_16, 3, 0x110, false, true, true), 0x00010002, 0x00030004,
          0x00050006, 0x00070008, 0x0009000a});
  // With a cycle of 2 and a write length of 4, only two of every four quadwords come from the
  // stream. Eight written thus need four 16-bit values, the two words given.
  Add(w, {vif::Code(vif::kStcycl, 0, 0x0402), vif::Unpack(vif::kV4_5, 8, 0x120), 0x7fff1234,
          0x00ff8000});
  // Restores equal cycles first. BASE must precede OFFSET, because OFFSET also sets the next TOP
  // to BASE.
  Add(w, {vif::Code(vif::kStcycl, 0, 0x0404), vif::Code(vif::kBase, 0, 0x200),
          vif::Code(vif::kOffset, 0, 0x100), vif::Code(vif::kMscal, 0, 0),
          vif::Code(vif::kFlush), vif::Code(vif::kMscnt), vif::Code(vif::kMscal, 0, 2)});
  while (w.size() % 4 != 3) w.push_back(vif::Code(vif::kNop));
  // The NOPs leave DIRECT as the last word of a quadword, so its data starts on a quadword
  // boundary.
  w.push_back(vif::Code(vif::kDirect, 0, qwords));
  w.insert(w.end(), packet.begin(), packet.end());
  // Four codes close the stream on a whole quadword, which the DMA chain relies on when it counts
  // size / 4. The last NOP carries the interrupt bit.
  Add(w, {vif::Code(vif::kMskpath3, 0, 0x8000), vif::Code(vif::kMark, 0, 7),
          vif::Code(vif::kFlusha), vif::Code(vif::kNop) | 0x80000000u});
  return w;
}

// A source chain of every tag kind, its packets after the tags that name them.
Words GifChain(uint32_t base) {
  const Words a = SpritePacket(), b = TrianglePacket(), c = TransferPacket();
  const uint32_t qa = uint32_t(a.size() / 4), qb = uint32_t(b.size() / 4), qc = uint32_t(c.size() / 4);
  Words w;
  AddDmaTag(w, dma::MakeTag(dma::kCnt, qa, 0));
  w.insert(w.end(), a.begin(), a.end());
  // The routine starts after CALL, REF and END. With the 10-quadword sprite packet and its tag
  // before them, that is 11 + 3 = 14 quadwords in, base + 224. A tag added between here and the
  // routine must raise the 3.
  const uint32_t sub = base + 16 * uint32_t(w.size() / 4 + 3);
  AddDmaTag(w, dma::MakeTag(dma::kCall, 0, sub));
  // Sends the first packet again from its place just after the first tag; this is also where RET
  // comes back to.
  AddDmaTag(w, dma::MakeTag(dma::kRef, qa, base + 16));
  AddDmaTag(w, dma::MakeTag(dma::kEnd, 0, 0));
  // The routine CALL names: the triangles, then a return.
  AddDmaTag(w, dma::MakeTag(dma::kCnt, qb, 0));
  w.insert(w.end(), b.begin(), b.end());
  // The address is worked out before the tag is appended, so it counts the tag itself and the
  // packet, and lands on RET.
  AddDmaTag(w, dma::MakeTag(dma::kNext, qc, base + 16 * uint32_t(w.size() / 4 + 1 + qc)));
  w.insert(w.end(), c.begin(), c.end());
  AddDmaTag(w, dma::MakeTag(dma::kRet, 0, 0));
  return w;
}

// Lays out the four-byte header: the way, the GIF chain's start in quadwords, low byte first, and
// a fourth byte left 0 for the caller to set. The words follow, low byte first.
Bytes Input(uint8_t way, std::initializer_list<Words> parts, uint16_t gif_start = 0) {
  Bytes out = {way, uint8_t(gif_start), uint8_t(gif_start >> 8), 0};
  for (const Words& p : parts) {
    for (uint32_t v : p) {
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
  }
  return out;
}

Seeds VifGif() {
  constexpr uint32_t kLoad = 0x00200000;  // where the harness lays the data
  const Words codes = VifCodes();
  const uint32_t qcodes = uint32_t(codes.size() / 4);
  Words vif_chain;
  AddDmaTag(vif_chain, dma::MakeTag(dma::kCnt, qcodes, 0));
  vif_chain.insert(vif_chain.end(), codes.begin(), codes.end());
  AddDmaTag(vif_chain, dma::MakeTag(dma::kEnd, 0, 0), vif::Code(vif::kNop),
            vif::Code(vif::kNop));
  // Where the GIF chain begins, in quadwords. It goes into the header and into the chain's base
  // address, and the two must agree.
  const uint32_t gif_at = uint32_t(vif_chain.size() / 4);
  const Words paths = Concat({SpritePacket(), TrianglePacket(), TransferPacket()});
  // The same packets drawn by the baseline and by the AVX2 lane spans.
  Bytes baseline = Input(2, {paths}), avx2 = Input(2, {paths});
  // The fourth header byte chooses the span code; everything else in the two inputs is identical.
  baseline[3] = 1;
  avx2[3] = 2;
  // The short input splits its stream: the MPG code ends the first part, and its two instructions
  // are the second.
  return {baseline, avx2, Input(0, {codes}),
          Input(0x10, {codes}),
          Input(1, {Words{vif::Code(vif::kStcycl, 0, 0x0101), vif::Unpack(vif::kV2_32, 2, 0x3ff),
                          1, 2, 3, 4, vif::Code(vif::kMpg, 2, 0x1fe)},
                    Words(fuzz::kKickItopImage, fuzz::kKickItopImage + 4)}),
          Input(2, {paths}),
          Input(0x12, {paths}),
          Input(3, {vif_chain}),
          Input(0x0b, {vif_chain}),
          Input(4, {GifChain(kLoad)}),
          Input(5, {vif_chain, GifChain(kLoad + 16 * gif_at)}, uint16_t(gif_at)),
          Input(6, {codes}),
          Input(7, {paths})};
}

// A blank save image; only the length differs between the harnesses using it.
Seeds Zeroes(size_t bytes) { return {Bytes(bytes, 0)}; }

// A folder name and the function that makes its seeds; lambdas fit the plain pointer because they
// capture nothing.
struct Corpus {
  const char* harness;
  Seeds (*make)();
};

// The name must be the harness's own, as it becomes the folder. fuzz_iso is absent because main
// writes that seed itself.
const Corpus kCorpora[] = {
    {"fuzz_disc_path", DiscPath},
    {"fuzz_qdx_container", Container},
    {"fuzz_qdx_pac", Pac},
    {"fuzz_tim2", Tim2},
    {"fuzz_qcp", Qcp},
    {"fuzz_pathline", Pat},
    {"fuzz_model_data", Model},
    {"fuzz_pad_script", Script},
    {"fuzz_card_index", CardIndex},
    {"fuzz_racer_save", [] { return Zeroes(3408); }},
    {"fuzz_shooter_save", [] { return Zeroes(324); }},
    {"fuzz_tav_object", TavObject},
    {"fuzz_tav_pack", TavPack},
    {"fuzz_hierarchy", Hierarchy},
    {"fuzz_motion", Motion},
    {"fuzz_sound_bank", Bank},
    {"fuzz_key_map", KeyMap},
    {"fuzz_vb_stream", VbStream},
    {"fuzz_pss", Pss},
    {"fuzz_vif_gif", VifGif},
};

}  // namespace

// Returns 2 for wrong usage, 1 as soon as a seed cannot be written, and 0 when all are done.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  // The disc image is written to its file by the image writer itself.
  const std::filesystem::path iso = std::filesystem::path(argv[1]) / "fuzz_iso";
  // The folder must exist before the image writer is given a path inside it.
  std::filesystem::create_directories(iso);
  mkdisc::DiscTree tree;
  tree.Add("SYSTEM.CNF", Text("BOOT2 = cdrom0:\\SLPS_250.90;1\n"));
  // 3000 bytes take two sectors of 2048, so the image holds a file longer than one sector.
  tree.Add("TELVO\\ETC\\FONTS.BIN", Bytes(3000, 5));
  std::string error;
  if (!mkdisc::WriteIso(tree, (iso / "seed-0").string(), &error)) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    return 1;
  }
  for (const Corpus& c : kCorpora) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / c.harness;
    std::filesystem::create_directories(dir);
    // Numbering restarts for each harness, so another run overwrites the seeds of the same names.
    int n = 0;
    for (const Bytes& seed : c.make()) {
      std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
      // A failed open also leaves the stream in a failed state, so this one test covers opening
      // and writing.
      if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", dir.c_str());
        return 1;
      }
    }
  }
  return 0;
}
