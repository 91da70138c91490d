// The DMA controller: channels VIF0 (0), VIF1 (1), GIF (2), fromIPU (3), toIPU (4), the SIF
// channels (5-7, registers only), fromSPR (8) and toSPR (9), with the controller's common
// registers and the MFIFO ring.
//
// Transfers progress in Step(), which the machine runs at every scheduling point: a started
// transfer runs until it ends or its destination stalls (a full FIFO, a GIF path owned by
// another path, an empty MFIFO ring), so a wait loop that spins once sees it finished. A test can
// hold a channel to keep it from moving.
//
// Transfer addresses: bit 31 selects the scratchpad (address bits 4-13); otherwise main memory
// (the mirrors fold). Addresses are quadword aligned (bits 0-3 are ignored).
#pragma once

#include <cstdint>

#include "platform/core/hardware.h"

namespace dma {

enum ChannelId : int {
  kVif0 = 0, kVif1 = 1, kGif = 2, kFromIpu = 3, kToIpu = 4, kSif0 = 5, kSif1 = 6, kSif2 = 7,
  kFromSpr = 8, kToSpr = 9,
};
constexpr int kChannels = 10;

// Register addresses.
constexpr uint32_t kChannelBase[kChannels] = {0x10008000, 0x10009000, 0x1000a000, 0x1000b000,
                                              0x1000b400, 0x1000c000, 0x1000c400, 0x1000c800,
                                              0x1000d000, 0x1000d400};
enum ChannelReg : uint32_t {
  kChcr = 0x00, kMadr = 0x10, kQwc = 0x20, kTadr = 0x30, kAsr0 = 0x40, kAsr1 = 0x50, kSadr = 0x80,
};
constexpr uint32_t kDCtrl = 0x1000e000;
constexpr uint32_t kDStat = 0x1000e010;
constexpr uint32_t kDPcr = 0x1000e020;
constexpr uint32_t kDSqwc = 0x1000e030;
constexpr uint32_t kDRbsr = 0x1000e040;
constexpr uint32_t kDRbor = 0x1000e050;
constexpr uint32_t kDStadr = 0x1000e060;
constexpr uint32_t kDEnableR = 0x1000f520;
constexpr uint32_t kDEnableW = 0x1000f590;

// CHCR fields.
constexpr uint32_t kChcrDir = 1u << 0;  // 1: from memory
constexpr uint32_t kChcrModShift = 2;   // 0 normal, 1 chain, 2 interleave
constexpr uint32_t kChcrAspShift = 4;
constexpr uint32_t kChcrTte = 1u << 6;
constexpr uint32_t kChcrTie = 1u << 7;
constexpr uint32_t kChcrStr = 1u << 8;
// D_CTRL fields.
constexpr uint32_t kCtrlDmae = 1u << 0;
constexpr uint32_t kCtrlRele = 1u << 1;
constexpr uint32_t kCtrlMfdShift = 2;  // 0 off, 2 VIF1 drains the ring, 3 GIF drains it
// D_STAT fields (CIS 0-9, CIM 16-25).
constexpr uint32_t kStatSis = 1u << 13;
constexpr uint32_t kStatMeis = 1u << 14;
constexpr uint32_t kStatBeis = 1u << 15;

// Source-chain tag ids (bits 28-30 of a DMA tag).
enum TagId : uint32_t {
  kRefe = 0, kCnt = 1, kNext = 2, kRef = 3, kRefs = 4, kCall = 5, kRet = 6, kEnd = 7,
};
// Destination-chain tag ids (fromSPR chain).
enum DestTagId : uint32_t { kCnts = 0, kDestCnt = 1, kDestEnd = 7 };

// The low 64 bits of a DMA tag: QWC, PCE, ID, IRQ, ADDR (bit 63 the scratchpad bit).
constexpr uint64_t MakeTag(uint32_t id, uint32_t qwc, uint32_t addr, bool irq = false) {
  return uint64_t(qwc & 0xffff) | uint64_t(id & 7) << 28 | uint64_t(irq) << 31 |
         uint64_t(addr) << 32;
}

struct ChannelRegs {
  uint32_t chcr = 0, madr = 0, qwc = 0, tadr = 0, asr0 = 0, asr1 = 0, sadr = 0;
};

// A device at the far end of a channel: a sink for channels that read memory, a source for
// those that write it. Return false to stall; the same data is offered again later.
class Peripheral {
 public:
  virtual ~Peripheral() = default;
  virtual bool Accept(const uint32_t qw[4], uint32_t addr) = 0;
  // A run of `count` quadwords one after another from `addr`, offered at once: returns how many
  // the device took as a whole without anything that could act on the channel (no interrupt,
  // nothing but the devices the data goes to called), so that the channel may count them
  // afterwards. The next quadword is then offered
  // to Accept. The default takes none.
  virtual uint32_t AcceptRun(const uint32_t* /*qws*/, uint32_t /*count*/, uint32_t /*addr*/) {
    return 0;
  }
  // Tag transfer (CHCR TTE): the upper 64 bits of each tag, before the tag's data.
  virtual bool AcceptTag(const uint32_t /*words*/[2], uint32_t /*addr*/) { return true; }
  virtual bool Produce(uint32_t /*qw*/[4]) { return false; }
  // Called once a Step has fed the device, to let it work off what it buffered.
  virtual bool Work() { return false; }
};

class Controller : public platform::Device {
 public:
  Controller();

  bool Step() override;

  // Register access by console address (channel registers and D_*).
  uint32_t ReadRegister(uint32_t addr) const;
  void WriteRegister(uint32_t addr, uint32_t value);

  const ChannelRegs& channel(int id) const { return ch_[id].regs; }
  bool Running(int id) const { return (ch_[id].regs.chcr & kChcrStr) != 0; }

  // Keeps a channel from moving (tests), or lets it go again.
  void Hold(int id, bool hold) { ch_[id].held = hold; }
  bool Held(int id) const { return ch_[id].held; }

  // Connects the device at the far end of channels 0-4 (VIF0, VIF1 and the GIF are connected
  // from the start; VIF1's reverse direction, fromIPU and toIPU belong to their devices).
  void Connect(int id, Peripheral* device) { ch_[id].device = device; }
  void ConnectVif1Source(Peripheral* source) { vif1_source_ = source; }

  // Every channel stopped and cleared, D_STAT and the ring registers cleared, D_CTRL = DMAE.
  void Reset();

  // The MFIFO ring's free space in bytes for the writer (channel 8), as the library computes it
  // from the two address registers: size when reader == writer, else (T + size - M) & RBSR.
  uint32_t MfifoFree() const;

 private:
  struct Channel {
    ChannelRegs regs;
    bool held = false;
    Peripheral* device = nullptr;
    bool after_data = false;      // the data of the last tag is being moved (chain mode)
    bool end_after_data = false;  // and the chain ends once it is moved
    bool tag_pending = false;     // tag-transfer words still to hand over
    uint32_t tag_words[2] = {};
    uint32_t tag_addr = 0;
    uint32_t interleave_count = 0;
  };
  bool RunChannel(int id);
  bool RunSourceChain(int id);
  bool RunNormal(int id);
  bool RunDestChain(int id);
  // Moves the current transfer's quadwords until they are all moved or the far end stalls; true
  // when anything moved. Memory is translated and checked once per run of quadwords, not per
  // quadword; a run ends at the end of a memory area or the ring, where the next is checked.
  bool MoveRun(int id, bool ring_data);
  void MoveScratch(int id);
  bool MoveFromDevice(int id);
  bool MoveToDevice(int id, bool ring_data);
  // The host bytes at a transfer address and the quadwords left before the end of its memory
  // area; halts naming the channel when the address is outside memory.
  const uint8_t* Span(int id, uint32_t addr, const char* what, uint32_t* qwords) const;
  void ReadTag(int id);
  void EndTransfer(int id);
  bool IsRingReader(int id) const;
  bool InRing(uint32_t addr) const;
  uint32_t RingNext(uint32_t addr) const;  // addr + 16, wrapped inside the ring
  uint32_t RingAdvance(uint32_t addr, uint32_t n) const;  // RingNext n times
  uint8_t* Host(int id, uint32_t addr, const char* what) const;

  Channel ch_[kChannels];
  Peripheral* vif1_source_ = nullptr;
  uint32_t ctrl_ = kCtrlDmae;
  uint32_t stat_ = 0;
  uint32_t pcr_ = 0;
  uint32_t sqwc_ = 0;
  uint32_t rbsr_ = 0;
  uint32_t rbor_ = 0;
  uint32_t stadr_ = 0;
  uint32_t enable_ = 0x1201;
};

// The quadword a channel reaches at `addr` (the scratchpad by bit 31, main memory or the
// scratchpad's own addresses otherwise), or null where the address lies outside memory (a
// channel halts there).
uint8_t* QwordAt(uint32_t addr);

// The machine's DMA controller; registered as a platform::Device on first use.
Controller& Dmac();
bool ChannelRunning(int id);

// Resets the whole data path: the controller, VIF0/VIF1, VU0/VU1 and the GIF (the receiver and
// the registered microprograms stay).
void ResetHardware();

}  // namespace dma
