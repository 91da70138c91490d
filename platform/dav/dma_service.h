// The graphics framework's DMA service: the frame chain that everything drawn in a frame is
// appended to, and its sending to VIF1 (DMA channel 1, source-chain mode with tag transfer).
//
// The chain buffer is split in two halves that take turns: while the DMA reads the chains sent
// from one half, the next frame is built in the other. A frame chain is opened, appended to and
// closed; a closed chain waits in the send list until SendClosed links every waiting chain (NEXT
// tags, an END tag after the last) and starts channel 1 on them. ReleaseSent, called once the
// DMA is idle, gives the space of sent chains back.
//
// Appends (each 0 on success, 1 when no frame chain is open or the half has no room left):
// - AppendFlush: a CNT tag without data whose VIF codes are NOP, FLUSH (later data waits until
//   earlier drawing is done).
// - AppendGif: a CNT tag with VIF codes NOP, DIRECT n followed by the n quadwords, copied.
// - AppendGifRef: a REF tag with VIF codes NOP, DIRECT n pointing at the caller's quadwords; the
//   DMA reads them when the chain runs, so they must stay unchanged until then.
// ChainMark/ChainRewind undo appends, so a caller can drop a half-built packet sequence when a
// later append of it fails.
#pragma once

#include <cstdint>

namespace dav {

constexpr uint32_t kMaxAppendQwords = 0xffff;  // the QWC field of a DMA tag

// Takes a chain buffer of `bytes` (both halves) from the framework's heap when it is started,
// else from the general heap. Restarting forgets every chain. Returns 0; 1 when no memory.
int StartDma(uint32_t bytes);
bool DmaStarted();

// Opens the frame chain in the current half. 0; 1 when not started, already open or full.
int OpenFrame();
// Closes the frame chain and puts it in the send list. 0; 1 when no frame chain is open.
int CloseFrame();
bool FrameOpen();

int AppendFlush();
int AppendGif(const void* qwords, uint32_t qwc);
int AppendGifRef(const void* qwords, uint32_t qwc);
// A CNT tag with VIF codes STCYCL 1, 1 and UNPACK V4-32 of n (1..256) quadwords to VU1 data
// address `vu1Addr`, followed by the quadwords, copied.
int AppendVu1(uint32_t vu1Addr, const void* qwords, uint32_t qwc);
// A CALL tag (no data, VIF codes NOP, NOP) to the chain at emulated address `addr`, which
// returns by a RET tag. `addr` must be quadword aligned and mapped.
int AppendCall(uint32_t addr);

// The open chain's current end, and the undo back to it (no-op when no chain is open or the
// mark is not inside the open chain).
uint32_t ChainMark();
void ChainRewind(uint32_t mark);

// Links the closed chains of the send list and starts channel 1 on them (waiting first for the
// channel to be idle). 0, also when the list is empty; 1 when the service is not started.
int SendClosed();
// The other half becomes the one new frames are built in.
void SwapBuffers();
// Forgets the sent chains; a half that holds no chain waiting to be sent and no open chain is
// emptied. Call only once the DMA is idle.
void ReleaseSent();
// Spins until channel 1 is idle.
void WaitDma();

// For tests: the emulated address where the open chain (or the last closed one) begins, and the
// bytes used in the current half.
uint32_t ChainStart();
uint32_t ChainUsed();

}  // namespace dav
