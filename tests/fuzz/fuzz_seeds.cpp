// Writes the seed corpus of every harness: small valid files made by the fixture writers, one
// folder a harness (DIR/NAME/seed-N). Usage: fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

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
  tools::qcp::Triangle tri{{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {0, 1, 0}, 1, 2};
  grid.triangles = {tri};
  grid.Resize();
  tools::qcp::BinTriangles(grid);
  return {tools::qcp::WriteQcp(grid)};
}

Seeds Pat() {
  return {tools::pat::Write({{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, 10, 1}, {0, 0, 10, 1}})};
}

Seeds Model() {
  std::vector<tools::model::Vertex> v(3);
  v[1].position = {1, 0, 0, 1};
  v[2].position = {0, 1, 0, 1};
  return {tools::model::Write(tools::model::Triangles(v)),
          tools::model::Write(tools::model::Triangles(v, "TEX.TM2"))};
}

Seeds Pac() {
  return {qdx::MakePac({{"first", Bytes(40, 1)}, {"SECOND.BIN", Bytes(100, 2)}}),
          qdx::MakePac({{"abcdefghijklmnop", Bytes(3, 3)}}, false)};
}

Seeds Container() {
  Bytes text = Text("a compressed pack: a compressed pack: a compressed pack.");
  return {qdx::MakeContainer(text), qdx::MakeContainer(text, qdx::kContainerStored),
          qdx::MakePacFile({{"one", Bytes(64, 7)}})};
}

Seeds TavObject() {
  tavw::Vertex a{0, 0, 0, 0, 0, 1, 128, 128, 128, 128, 0, 0};
  tavw::Vertex b = a, c = a;
  b.x = 1;
  c.y = 1;
  tavw::Material textured;
  textured.textureIndex = 0;
  textured.blocks = {{3, 0, {a, b, c}}};
  tavw::Object object;
  object.materials = {textured};
  tavw::Object tagged = object;
  tagged.flags = 1u << 2;
  return {tavw::WriteObject(object), tavw::WriteObject(tagged)};
}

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
  motionfile::Motion n = m;
  n.translation.clear();
  return {motionfile::WriteMtb1({m, m}), motionfile::WriteMtb2({n})};
}

Seeds Bank() {
  sound::BankProgram one;
  one.flags = 1;
  return {sound::MakeBank({Bytes(64, 0), Bytes(32, 0)}, {one, sound::BankProgram{}}).header,
          soundfiles::MakeSeBank({440.0, 880.0}, 64).header};
}

Seeds Script() {
  return {Text("0 p1 connect digital\n30-89 p0 CROSS lx=0   # hold\n90- p0 START R2=128\n200 p0 disconnect\n"),
          Text("5 p0 analog\n6 p0 error\n7 p0 connect dualshock\n8-9 p1 l1=3 ry=255\n")};
}

Seeds KeyMap() {
  return {Text("# two players\nX p0 CROSS\nKeypad 8 p0 ly-\nRight Shift p1 analog\nF2 p1 plug\n"),
          Text("left p0 LEFT\nreturn p0 START\n")};
}

// A pitch (2 bytes) and ADPCM blocks: a looping stream buffer, and one that ends.
Seeds VbStream() {
  auto stream = [](uint16_t pitch, uint8_t head, std::vector<uint8_t> flags) {
    Bytes b = {uint8_t(pitch), uint8_t(pitch >> 8)};
    for (uint8_t f : flags) {
      b.push_back(head);
      b.push_back(f);
      for (int i = 0; i < 14; ++i) b.push_back(uint8_t(0x17 * (i + 1)));
    }
    return b;
  };
  return {stream(0x1000, 0x02, {0x04, 0, 0, 0x03}), stream(0x3fff, 0x4c, {0, 0, 0x01})};
}

Seeds CardIndex() {
  return {Text("formatted 1\nnext 3\nroot 100 0\nd 1 33815 100 100 0 /BISLPS-25090\n"
               "f 2 33815 100 100 0 /BISLPS-25090/telvoda\n")};
}

Seeds DiscPath() {
  return {Text("cdrom0:\\telvo/etc\\FONTS.BIN;1"), Text("\\MODULES\\SIO2MAN.IRX"), Text("a/./b.")};
}

Seeds Pss() {
  Bytes video(3000);
  for (size_t i = 0; i < video.size(); ++i) video[i] = uint8_t(i * 7);
  Bytes stream = tools::movie::MuxProgramStream(video, tools::movie::MakePcm(4096), 2);
  Bytes packets = tools::movie::PackHeader(0, 2);
  for (const Bytes& part : {tools::movie::SystemHeader(),
                            tools::movie::PesPacket(0xe0, Bytes(40, 1), 9000, 6000),
                            tools::movie::PesPacket(0xbd, Bytes{0xa0, 0, 0, 0, 1, 2, 3, 4}),
                            tools::movie::PesPacket(0xbe, Bytes(20, 0xff))})
    packets.insert(packets.end(), part.begin(), part.end());
  // The first byte of an input chooses the feed size.
  stream.insert(stream.begin(), 3);
  packets.insert(packets.begin(), 0);
  return {stream, packets};
}

Seeds Zeroes(size_t bytes) { return {Bytes(bytes, 0)}; }

struct Corpus {
  const char* harness;
  Seeds (*make)();
};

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
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  // The disc image is written to its file by the image writer itself.
  const std::filesystem::path iso = std::filesystem::path(argv[1]) / "fuzz_iso";
  std::filesystem::create_directories(iso);
  mkdisc::DiscTree tree;
  tree.Add("SYSTEM.CNF", Text("BOOT2 = cdrom0:\\SLPS_250.90;1\n"));
  tree.Add("TELVO\\ETC\\FONTS.BIN", Bytes(3000, 5));
  std::string error;
  if (!mkdisc::WriteIso(tree, (iso / "seed-0").string(), &error)) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
    return 1;
  }
  for (const Corpus& c : kCorpora) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / c.harness;
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const Bytes& seed : c.make()) {
      std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
      if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", dir.c_str());
        return 1;
      }
    }
  }
  return 0;
}
