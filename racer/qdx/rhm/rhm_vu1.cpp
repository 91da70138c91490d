#include "racer/qdx/rhm/rhm_vu1.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dma/dmac.h"
#include "platform/dma/vif.h"
#include "platform/dma/vu.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_state.h"

const uint16_t kRhmVu1Instructions[kRhmVu1Programs] = {
    228, 230, 451, 1076, 259, 164, 333, 297, 287, 1155, 991,
    1096, 184, 339, 369, 455, 323, 277, 204, 1135, 417, 353,
};

uint32_t RhmVu1Program[kRhmVu1Programs] = {};

namespace {

constexpr uint32_t kChunk = 256;
constexpr uint32_t kMagic = 0x31555648;  // "HVU1", kept in front of the packets

uint32_t g_block = 0;  // emulated address of the magic word; the packets follow

// PLACEHOLDER program images: the racer's instruction streams are not at hand, so each image is
// a deterministic stream of the program's size that names the program; the native routine
// registered under it does the program's work.
void MakeImage(int32_t p, uint8_t* out) {
  const uint32_t n = kRhmVu1Instructions[p];
  uint32_t x = 0x9e3779b9u * uint32_t(p + 1);
  for (uint32_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    const uint32_t lower = 0x8000033cu ^ (x & 0x00ff0000u);
    const uint32_t upper = 0x000002ffu | (x & 0x7f000000u);
    std::memcpy(out + i * 8, &lower, 4);
    std::memcpy(out + i * 8 + 4, &upper, 4);
  }
  char name[24];
  std::snprintf(name, sizeof name, "RHM VU1 %02d", int(p));
  std::memcpy(out, name, std::strlen(name));
}

uint32_t PacketBytes(uint32_t instructions) { return 16 + RhmVu1_PacketQwc(instructions) * 16; }

// Writes the packet of program p at `at` (quadword aligned) from its image.
void MakePacket(int32_t p, const uint8_t* image, uint8_t* at) {
  const uint32_t n = kRhmVu1Instructions[p];
  const uint32_t qwc = RhmVu1_PacketQwc(n);
  std::memset(at, 0, 16 + qwc * 16);  // the tail stays NOP codes
  const uint64_t tag = dma::MakeTag(dma::kRet, qwc, 0);
  std::memcpy(at, &tag, 8);
  uint32_t off = 8;
  for (uint32_t first = 0; first < n; first += kChunk) {
    const uint32_t count = n - first < kChunk ? n - first : kChunk;
    const uint32_t codes[2] = {vif::Code(vif::kNop), vif::Code(vif::kMpg, count, first)};
    std::memcpy(at + off, codes, 8);
    off += 8;
    std::memcpy(at + off, image + first * 8, count * 8);
    off += count * 8;
  }
}

bool Valid() {
  if (g_block == 0 || !ee::IsMapped(g_block, 4)) return false;
  uint32_t magic = 0;
  std::memcpy(&magic, ee::Translate(g_block, 4), 4);
  return magic == kMagic;
}

}  // namespace

uint32_t RhmVu1_PacketQwc(uint32_t instructions) {
  const uint32_t chunks = (instructions + kChunk - 1) / kChunk;
  // The tag's upper half holds the first chunk's codes; each further chunk adds 8 bytes of codes.
  const uint32_t bytes = instructions * 8 + (chunks - 1) * 8;
  return (bytes + 15) / 16;
}

const uint8_t* RhmVu1_Image(int32_t p) {
  static uint8_t images[kRhmVu1Programs][1155 * 8];
  static bool made = false;
  if (!made) {
    for (int32_t i = 0; i < kRhmVu1Programs; ++i) MakeImage(i, images[i]);
    made = true;
  }
  return images[p < 0 || p >= kRhmVu1Programs ? 0 : p];
}

void RhmVu1_Setup() {
  if (Valid()) return;
  uint32_t total = 16;
  for (int32_t p = 0; p < kRhmVu1Programs; ++p) total += PacketBytes(kRhmVu1Instructions[p]);
  auto* mem = static_cast<uint8_t*>(ee::Memalign(64, total));
  if (!mem) return;
  std::memset(mem, 0, 16);
  std::memcpy(mem, &kMagic, 4);
  g_block = ee::AddrOf(mem);
  uint32_t off = 16;
  for (int32_t p = 0; p < kRhmVu1Programs; ++p) {
    const uint8_t* image = RhmVu1_Image(p);
    MakePacket(p, image, mem + off);
    RhmVu1Program[p] = g_block + off;
    off += PacketBytes(kRhmVu1Instructions[p]);
    vu::RegisterMicroprogram(
        1, image, uint32_t(kRhmVu1Instructions[p]) * 8,
        [p](vu::Vu& unit, uint32_t entry) { RhmVu1_Run(p, &unit, entry); },
        "RHM VU1 program " + std::to_string(p));
  }
}

int32_t RhmVu1_SelectProgram(int8_t program) {
  if (program < 0 || program >= kRhmVu1Programs) return QDX_ERR_BAD_ARG;
  if (program == RhmState.microprogram) return QDX_OK;
  RhmVu1_Setup();
  if (!Valid() || dav::AppendCall(RhmVu1Program[program]) != 0) return QDX_ERR_DMA;
  RhmState.microprogram = program;
  return QDX_OK;
}
