// The MFIFO ring: every packet the library sends to vector unit 1 and the GS during a frame is
// built in a scratchpad staging buffer, copied by the scratchpad-to-memory channel (8) into a
// ring in main memory, and read from there by the VIF1 channel (1) as a DMA chain.
#pragma once

#include <cstdint>

struct TavMFifo {
  uint32_t base;     // ring base (aligned to its size, a power of two)
  uint32_t size;     // ring size in bytes
  uint32_t sprBuf;   // the staging buffer in the scratchpad
  uint32_t sprSize;  // its size in bytes
  uint32_t running;  // 1 between start and stop
  uint32_t busy;     // cleared at set-up; start, stop and send stop the program when it is 1
};

extern TavMFifo g_tavMFifo;

// The one-quadword end packet: DMA END and two VIF NOPs.
constexpr uint32_t kTavDmaEndTag = 0x70000000;

int nlDmaInitMFifo(uint32_t base, uint32_t size, uint32_t sprBuffer, uint32_t sprSize);
int nlDmaStartMFifo();
// Sends qwc quadwords from the staging buffer into the ring once there is room.
int nlDmaSendMFifo(uint32_t qwc);
// Sends the end packet, waits for the graphics paths (calling callback(arg) while polling when
// one is given) and switches the ring off.
int nlDmaStopMFifo(void (*callback)(void*), void* arg);
int nlDmaIsMFifoOn();
uint32_t nlDmaGetSprBuf();

// ---- Helpers of the packet builders -------------------------------------------------------
// Free bytes for the writer: size when reader == writer, else (T + size - M) & (size - 16).
uint32_t nlDmaMFifoFree();
// Waits until the scratchpad channel is idle (the staging buffer may be rewritten).
void nlDmaWaitSpr();
// The staging buffer as host words (qwc quadwords from its start, checked).
uint32_t* nlDmaSprWords(uint32_t qwc);
// Starts the ring when it is off; returns whether it did (pass to nlDmaLeaveRing).
bool nlDmaEnterRing();
void nlDmaLeaveRing(bool started);
// Sends a GIF A+D packet of `count` register writes through the ring on PATH2 (DMA CNT with
// `vifCode` and VIF DIRECT). regs[i] is {value, register address}.
struct TavAdWrite {
  uint64_t value;
  uint64_t reg;
};
void nlDmaSendAd(const TavAdWrite* regs, uint32_t count, uint32_t vifCode = 0);

// Stops the program for a broken invariant of the library (no message of the system's own).
[[noreturn]] void nlStop(const char* routine);
