#include "shooter/tav/nlvu1.h"

#include <cstring>
#include <string>

#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/registers.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlformat.h"

TavVu1Prog g_tavVu1Prog;

namespace {

// The library's static block: program images, descriptors, constants and the tag of data
// uploads. A magic word tells whether it survived the last memory reset.
struct StaticBlock {
  uint64_t magic;
  uint32_t imageAddr[5];
  uint32_t pad;
  TavVu1ProgDesc desc[5];
  uint32_t pad2[1];
  alignas(16) uint32_t consts[16][4];
  alignas(16) uint32_t tag[4];
};
constexpr uint64_t kMagic = 0x3170755f5641545full;  // "_TAV_vu1"

StaticBlock* g_block = nullptr;

// One 64-bit instruction: lower word first, then upper.
void PutInstr(uint8_t* image, uint32_t index, uint32_t lower, uint32_t upper) {
  std::memcpy(image + index * 8, &lower, 4);
  std::memcpy(image + index * 8 + 4, &upper, 4);
}

constexpr uint32_t kUpperNop = 0x000002ff;
constexpr uint32_t kLowerNop = 0x8000033c;
uint32_t LowerBranch(int32_t offset) { return 0x40000000u | (uint32_t(offset) & 0x7ff); }

// The image of program p: eight entry slots (a branch at each even instruction, a no-op in its
// delay slot) to the routines' bodies, then the bodies. The bodies are the native routine's;
// the image keeps the program's size and a name so that each program is told apart.
void BuildImage(uint8_t* image, int p) {
  uint32_t size = kTavVu1ProgramSizes[p];
  uint32_t count = size / 8;
  for (uint32_t slot = 0; slot < 8; ++slot) {
    uint32_t at = slot * 2;
    uint32_t body = 16 + slot * 200;
    PutInstr(image, at, LowerBranch(int32_t(body) - int32_t(at + 1)), kUpperNop);
    PutInstr(image, at + 1, kLowerNop, kUpperNop);
  }
  std::string name = "TAV VU1 program " + std::to_string(p);
  std::memset(image + 16 * 8, 0, 32);
  std::memcpy(image + 16 * 8, name.data(), name.size());
  uint32_t seed = 0x1234567u + uint32_t(p) * 0x9e3779b9u;
  for (uint32_t i = 20; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    PutInstr(image, i, kLowerNop ^ (seed & 0x00ff0000u), kUpperNop | (seed & 0x7f000000u));
  }
}

void FillConsts(uint32_t c[16][4]) {
  auto f = [](float v) { return __builtin_bit_cast(uint32_t, v); };
  std::memset(c, 0, 16 * 16);
  // 0: half screen size (320, 112), 1/16, 16
  c[0][0] = f(320.0f);
  c[0][1] = f(112.0f);
  c[0][2] = f(1.0f / 16);
  c[0][3] = f(16.0f);
  // 1: the EOP bit of a GIF tag, 0x8000
  c[1][0] = 0x8000;
  // 2: 255, 1/127 (normal bytes), 1/128 (colour bytes), 128
  c[2][0] = f(255.0f);
  c[2][1] = f(1.0f / 127);
  c[2][2] = f(1.0f / 128);
  c[2][3] = f(128.0f);
  // 3: 1.0 in all four
  for (int i = 0; i < 4; ++i) c[3][i] = f(1.0f);
}

}  // namespace

void nlVu1Setup() {
  if (!g_block || g_block->magic != kMagic) {
    g_block = static_cast<StaticBlock*>(ee::Static(sizeof(StaticBlock), 16));
    g_block->magic = kMagic;
    for (int p = 0; p < 5; ++p) {
      auto* image = static_cast<uint8_t*>(ee::Static(kTavVu1ProgramSizes[p], 16));
      BuildImage(image, p);
      g_block->imageAddr[p] = ee::AddrOf(image);
      g_block->desc[p] = TavVu1ProgDesc{g_block->imageAddr[p], 0, kTavVu1ProgramSizes[p]};
    }
    FillConsts(g_block->consts);
  }
  for (int p = 0; p < 5; ++p) {
    vu::RegisterMicroprogram(1, ee::Translate(g_block->imageAddr[p], kTavVu1ProgramSizes[p]),
                             kTavVu1ProgramSizes[p], nlVu1Program,
                             "TAV VU1 program " + std::to_string(p));
    g_tavVu1Prog.entry[p] = &g_block->desc[p];
  }
  g_tavVu1Prog.entry[5] = &g_block->desc[0];
}

uint32_t nlVu1ConstAddr() {
  nlVu1Setup();
  return ee::AddrOf(g_block->consts);
}

int nlVu1LoadProgram(int n) {
  nlVu1Setup();
  if (n < 0 || n >= kTavVu1Programs) nlStop("nlVu1LoadProgram");
  const TavVu1ProgDesc& d = *g_tavVu1Prog.entry[n];
  bool started = nlDmaEnterRing();
  uint32_t size = (d.size + 15) & ~15u;
  for (uint32_t off = 0; off < size; off += kTavVu1UploadPiece) {
    uint32_t piece = size - off < kTavVu1UploadPiece ? size - off : kTavVu1UploadPiece;
    nlDmaWaitSpr();
    uint32_t* w = nlDmaSprWords(1);
    w[0] = uint32_t(dma::MakeTag(dma::kRef, piece / 16, 0));
    w[1] = d.source + off;
    w[2] = vif::Code(vif::kFlushe);
    w[3] = vif::Code(vif::kMpg, (piece / 8) & 0xff, (d.vuAddress + off) / 8);
    nlDmaSendMFifo(1);
  }
  nlDmaLeaveRing(started);
  return 0;
}

int nlVu1LoadData(uint32_t vuAddress, uint32_t source, uint32_t quadwords) {
  nlVu1Setup();
  ee::FlushCache(0);
  constexpr uint32_t kCh1 = dma::kChannelBase[dma::kVif1];
  while (dma::ReadRegister(kCh1 + dma::kChcr) & dma::kChcrStr) platform::Spin();
  uint32_t* t = g_block->tag;
  t[0] = uint32_t(dma::MakeTag(dma::kRefe, quadwords, 0));
  t[1] = source;
  t[2] = vif::Code(vif::kNop);
  t[3] = vif::Unpack(vif::kV4_32, quadwords & 0xff, vuAddress / 16);
  uint32_t tte = dma::ReadRegister(kCh1 + dma::kChcr) & dma::kChcrTte;
  dma::WriteRegister(kCh1 + dma::kTadr, ee::AddrOf(t));
  dma::WriteRegister(kCh1 + dma::kQwc, 0);
  dma::WriteRegister(kCh1 + dma::kChcr,
                     tte | dma::kChcrDir | 1u << dma::kChcrModShift | dma::kChcrStr);
  while (dma::ReadRegister(kCh1 + dma::kChcr) & dma::kChcrStr) platform::Spin();
  return 0;
}
