// The platform's DMA library (channel reset, channel lookup, sends in normal and chain mode, the
// wait) and the graphics library's path reset and path synchronisation. Everything here goes
// through the registers, as the console's libraries do; every wait spins.
#pragma once

#include <cstdint>

namespace dma {

// A channel handle. Handles are fixed: GetChannel gives the same one every time.
struct Channel {
  int id;
  uint32_t base;  // CHCR's address
};

// Channel reset: every channel stopped and cleared, D_STAT's status bits cleared, D_PCR and
// D_SQWC 0, the ring registers 0, D_CTRL = DMAE | RELE.
void ResetChannels();
// The handle of channel 0-9; null for any other number.
Channel* GetChannel(int id);
// Waits until the channel is idle, then starts it in normal mode on `qwc` quadwords at `addr`.
// CHCR keeps its TTE and TIE bits; the direction is the channel's own (fromSPR and fromIPU write
// memory, the others read it).
void SendNormal(Channel* ch, uint32_t addr, uint32_t qwc);
// Waits until the channel is idle, then starts it in source-chain mode at the tag at `tag_addr`.
void SendChain(Channel* ch, uint32_t tag_addr);
// mode 0: waits until the channel is idle and returns 0. Any other mode: 1 while the channel
// runs, else 0.
int Sync(Channel* ch, int mode);
bool Busy(const Channel* ch);

}  // namespace dma

// Path reset: stops the VIF1 and GIF channels and resets VIF1 and the GIF (PATH3 unmasked),
// then sets VIF1 up through its FIFO: write cycle 4/4, STMASK 0, STMOD 0, ITOP/BASE/OFFSET 0.
// VU1's memories are kept.
void sceGsResetPath();
// Path synchronisation. Idle means DMA channels 1 and 2 stopped, VIF1 with nothing left to
// decode, no GIF path inside a packet and the receiver idle (gif::SetReceiverIdleHook).
// mode 0: waits (spinning) until idle and returns 0; `timeout` is not used, a wait that never
// ends is the watchdog's to report. Any other mode: returns 0 when idle, else a non-zero mask of
// what is busy (bit 0 channel 1, bit 1 channel 2, bit 2 VIF1, bit 4 the GIF, bit 5 the receiver).
int sceGsSyncPath(int mode, uint16_t timeout);
