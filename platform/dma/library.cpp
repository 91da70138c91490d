/*
 * Drives DMA channels through their registers: a send waits for the channel to go idle, loads its
 * address and count, and writes CHCR last, since the STR bit in it starts the transfer. The fixed
 * handle table holds only ids and register bases, so whether a channel runs is always read back
 * from CHCR. The path functions reset VIF1 and the GIF, and poll them together with their channels
 * and the receiver.
 */
#include "platform/dma/library.h"

#include "platform/core/hardware.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/registers.h"
#include "platform/dma/vif.h"

namespace dma {
namespace {

Channel g_channels[kChannels] = {
    {0, kChannelBase[0]}, {1, kChannelBase[1]}, {2, kChannelBase[2]}, {3, kChannelBase[3]},
    {4, kChannelBase[4]}, {5, kChannelBase[5]}, {6, kChannelBase[6]}, {7, kChannelBase[7]},
    {8, kChannelBase[8]}, {9, kChannelBase[9]}};

void WaitIdle(const Channel* ch) {
  while (Busy(ch)) platform::Spin();
}

uint32_t Direction(int id) { return id == kFromSpr || id == kFromIpu ? 0 : kChcrDir; }

}  // namespace

void ResetChannels() {
  for (const Channel& ch : g_channels) {
    WriteRegister(ch.base + kChcr, 0);
    WriteRegister(ch.base + kMadr, 0);
    WriteRegister(ch.base + kQwc, 0);
    WriteRegister(ch.base + kTadr, 0);
    WriteRegister(ch.base + kAsr0, 0);
    WriteRegister(ch.base + kAsr1, 0);
    WriteRegister(ch.base + kSadr, 0);
  }
  // Ones written to the low half clear status bits and ones in the upper half toggle masks, so the
  // upper half must go back as zero to leave the masks alone.
  WriteRegister(kDStat, ReadRegister(kDStat) & 0xffff);  // clear the status bits
  WriteRegister(kDPcr, 0);
  WriteRegister(kDSqwc, 0);
  WriteRegister(kDRbsr, 0);
  WriteRegister(kDRbor, 0);
  WriteRegister(kDCtrl, kCtrlDmae | kCtrlRele);
}

Channel* GetChannel(int id) { return id >= 0 && id < kChannels ? &g_channels[id] : nullptr; }

bool Busy(const Channel* ch) { return (ReadRegister(ch->base + kChcr) & kChcrStr) != 0; }

void SendNormal(Channel* ch, uint32_t addr, uint32_t qwc) {
  WaitIdle(ch);
  uint32_t keep = ReadRegister(ch->base + kChcr) & (kChcrTte | kChcrTie);
  WriteRegister(ch->base + kMadr, addr);
  WriteRegister(ch->base + kQwc, qwc);
  WriteRegister(ch->base + kChcr, keep | Direction(ch->id) | kChcrStr);
}

void SendChain(Channel* ch, uint32_t tag_addr) {
  WaitIdle(ch);
  uint32_t keep = ReadRegister(ch->base + kChcr) & (kChcrTte | kChcrTie);
  // A count left over would be moved as data before the first tag is read.
  WriteRegister(ch->base + kQwc, 0);
  WriteRegister(ch->base + kTadr, tag_addr);
  WriteRegister(ch->base + kChcr, keep | Direction(ch->id) | 1u << kChcrModShift | kChcrStr);
}

int Sync(Channel* ch, int mode) {
  if (mode == 0) {
    WaitIdle(ch);
    return 0;
  }
  return Busy(ch) ? 1 : 0;
}

}  // namespace dma

void sceGsResetPath() {
  dma::WriteRegister(dma::kChannelBase[dma::kVif1] + dma::kChcr, 0);
  dma::WriteRegister(dma::kChannelBase[dma::kGif] + dma::kChcr, 0);
  dma::WriteRegister(vif::kVif1RegBase + 0x10, 1);  // FBRST RST
  dma::WriteRegister(gif::kRegBase, 1);             // GIF_CTRL RST
  // VIF1's set-up after the reset, through its FIFO: write cycle 4/4, no mask, no addition
  // mode, ITOP/BASE/OFFSET 0, PATH3 unmasked.
  const uint32_t init[2][4] = {
      {vif::Code(vif::kStcycl, 0, 0x0404), vif::Code(vif::kStmask), 0, vif::Code(vif::kStmod)},
      {vif::Code(vif::kItop), vif::Code(vif::kBase), vif::Code(vif::kOffset),
       vif::Code(vif::kMskpath3)}};
  for (const auto& qw : init) {
    while (!dma::WriteFifo(vif::kVif1FifoAddr, qw)) platform::Spin();
  }
  // Has VIF1 work on the set-up codes here instead of leaving them for the next scheduling point.
  vif::Vif1().Process();
}

namespace {
// Bit 3 stays unused: channel 1 running while the GIF is inside a packet gives 1 | 16 = 17.
int BusyMask() {
  int busy = 0;
  if (dma::ChannelRunning(dma::kVif1)) busy |= 1;
  if (dma::ChannelRunning(dma::kGif)) busy |= 2;
  if (!vif::Vif1().Idle()) busy |= 4;
  if (!gif::Unit().Idle()) busy |= 16;
  if (!gif::ReceiverIdle()) busy |= 32;
  return busy;
}
}  // namespace

int sceGsSyncPath(int mode, uint16_t /*timeout*/) {
  if (mode != 0) {
    // Lets the devices run before looking, so a program that only polls still moves them forward.
    platform::RunDevices();
    return BusyMask();
  }
  while (BusyMask() != 0) platform::Spin();
  return 0;
}
