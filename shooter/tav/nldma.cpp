/*
 * Feeds a main-memory ring from the scratchpad staging buffer and lets VIF1 drain it as one DMA
 * chain, with ring settings and on/off state in g_tavMFifo. Set-up comes first, then start, sends
 * and stop. A packet builder waits for the scratchpad channel, fills the words from nlDmaSprWords
 * and sends them. nlDmaEnterRing and nlDmaLeaveRing bracket a builder so it works whether or not
 * the ring is already running.
 */
#include "shooter/tav/nldma.h"

#include <cstdio>
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/vif.h"
#include "platform/gs/gif_tag.h"

TavMFifo g_tavMFifo;

namespace {

constexpr uint32_t kCh1 = dma::kChannelBase[dma::kVif1];
constexpr uint32_t kCh8 = dma::kChannelBase[dma::kFromSpr];

uint32_t Reg(uint32_t addr) { return dma::ReadRegister(addr); }
void SetReg(uint32_t addr, uint32_t v) { dma::WriteRegister(addr, v); }

void WaitIdle(uint32_t chcrAddr) {
  while (Reg(chcrAddr) & dma::kChcrStr) platform::Spin();
}

void CheckOn(const char* routine) {
  if (!g_tavMFifo.running || g_tavMFifo.busy) nlStop(routine);
}

}  // namespace

void nlStop(const char* routine) {
  platform::Halt("%s: broken invariant of the render library; stopped", routine);
}

int nlDmaInitMFifo(uint32_t base, uint32_t size, uint32_t sprBuffer, uint32_t sprSize) {
  // The size must be a power of two because size - 16 serves as an address mask: 0x4000 passes,
  // while 0x3000 & 0x2fff leaves 0x2000 and halts.
  bool one_bit = size != 0 && (size & (size - 1)) == 0;
  bool aligned = one_bit && (base & (size - 1)) == 0;
  if (!one_bit || !aligned) {
    char line[64];
    std::snprintf(line, sizeof line, "(m_addr:0x%08x, m_size:0x%08x)\n", base, size);
    platform::Printf("nlDmaInitMFifo:mfifo buffer is wrong allocation!!\n");
    platform::Printf("%s", line);
    platform::Halt("nlDmaInitMFifo:mfifo buffer is wrong allocation!!\n%s", line);
  }
  g_tavMFifo = TavMFifo{base, size, sprBuffer, sprSize, 0, 0};
  SetReg(dma::kDRbor, base);
  SetReg(dma::kDRbsr, size - 16);
  return 0;
}

int nlDmaStartMFifo() {
  if (g_tavMFifo.running || g_tavMFifo.busy) nlStop("nlDmaStartMFifo");
  WaitIdle(kCh1 + dma::kChcr);
  // MFD is a two-bit field, cleared first so that value 2 (VIF1 drains the ring) is not mixed with
  // old bits.
  uint32_t ctrl = Reg(dma::kDCtrl) & ~(3u << dma::kCtrlMfdShift);
  SetReg(dma::kDCtrl, ctrl | 2u << dma::kCtrlMfdShift);
  // Equal write and read addresses mean an empty ring.
  SetReg(kCh8 + dma::kMadr, g_tavMFifo.base);
  SetReg(kCh1 + dma::kTadr, g_tavMFifo.base);
  SetReg(kCh1 + dma::kQwc, 0);
  // TTE is carried over because nlDmaSendAd puts VIF codes in the upper half of its DMA tag.
  uint32_t tte = Reg(kCh1 + dma::kChcr) & dma::kChcrTte;
  SetReg(kCh1 + dma::kChcr, tte | dma::kChcrDir | 1u << dma::kChcrModShift | dma::kChcrStr);
  g_tavMFifo.running = 1;
  return 0;
}

uint32_t nlDmaMFifoFree() {
  uint32_t t = Reg(kCh1 + dma::kTadr);
  uint32_t m = Reg(kCh8 + dma::kMadr);
  if (t == m) return g_tavMFifo.size;
  // With size 0x1000, reader at offset 0x100 and writer at 0x300, 0x200 bytes are in use and this
  // gives 0xe00.
  return (t + g_tavMFifo.size - m) & (g_tavMFifo.size - 16);
}

// The free space must exceed the packet, since filling the ring exactly would make both addresses
// equal and read as empty. A packet must therefore be smaller than the ring, or the wait never
// ends. The copy is only started here, so call nlDmaWaitSpr before touching the staging buffer
// again.
int nlDmaSendMFifo(uint32_t qwc) {
  CheckOn("nlDmaSendMFifo");
  SetReg(kCh8 + dma::kSadr, g_tavMFifo.sprBuf);
  SetReg(kCh8 + dma::kQwc, qwc);
  while (qwc * 16 >= nlDmaMFifoFree()) platform::Spin();
  SetReg(kCh8 + dma::kChcr, dma::kChcrStr);
  return 0;
}

int nlDmaStopMFifo(void (*callback)(void*), void* arg) {
  CheckOn("nlDmaStopMFifo");
  nlDmaWaitSpr();
  uint32_t* w = nlDmaSprWords(1);
  w[0] = kTavDmaEndTag;
  w[1] = 0;
  w[2] = 0;
  w[3] = 0;
  nlDmaSendMFifo(1);
  if (!callback) {
    sceGsSyncPath(0, 0);
  } else {
    for (;;) {
      // The callback runs at least once, even when the paths are already idle.
      callback(arg);
      if (sceGsSyncPath(1, 0) == 0) break;
      platform::Spin();
    }
  }
  // The drain channel is detached only after the end packet has gone through.
  SetReg(dma::kDCtrl, Reg(dma::kDCtrl) & ~(3u << dma::kCtrlMfdShift));
  g_tavMFifo.running = 0;
  return 0;
}

int nlDmaIsMFifoOn() { return int(g_tavMFifo.running); }

uint32_t nlDmaGetSprBuf() { return g_tavMFifo.sprBuf; }

void nlDmaWaitSpr() { WaitIdle(kCh8 + dma::kChcr); }

uint32_t* nlDmaSprWords(uint32_t qwc) {
  if (qwc * 16 > g_tavMFifo.sprSize) nlStop("staging buffer overrun");
  return reinterpret_cast<uint32_t*>(ee::Translate(g_tavMFifo.sprBuf, qwc * 16));
}

bool nlDmaEnterRing() {
  if (g_tavMFifo.running) return false;
  nlDmaStartMFifo();
  return true;
}

void nlDmaLeaveRing(bool started) {
  // Only the caller that started the ring stops it, so nested builders leave an outer ring
  // running.
  if (started) nlDmaStopMFifo(nullptr, nullptr);
}

void nlDmaSendAd(const TavAdWrite* regs, uint32_t count, uint32_t vifCode) {
  // One write gives qwc 2 and three staged quadwords, because the DMA tag is not part of its own
  // count.
  uint32_t qwc = count + 1;  // GIF tag and the writes
  nlDmaWaitSpr();
  uint32_t* w = nlDmaSprWords(qwc + 1);
  w[0] = uint32_t(dma::MakeTag(dma::kCnt, qwc, 0));
  w[1] = 0;
  w[2] = vifCode;
  w[3] = vif::Code(vif::kDirect, 0, qwc);
  const gif::Tag tag = gif::MakeAdTag(count);
  std::memcpy(w + 4, &tag, 16);
  for (uint32_t i = 0; i < count; ++i) std::memcpy(w + 8 + 4 * i, &regs[i], 16);
  nlDmaSendMFifo(qwc + 1);
}
