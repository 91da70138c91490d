// The pads: both controller ports read every frame through the platform's pad library, each
// connected pad brought into a known mode (a DUALSHOCK-type pad switched to analog mode and
// locked, its pressure mode switched on when available), the left stick turned into the four
// direction buttons, and per-port button words with edges. The game reads a copy latched once
// per frame, and not while a loader thread runs.
#pragma once

#include <cstdint>

// Button bits, active high.
enum PadButton : uint16_t {
  kPadSelect = 0x0001, kPadL3 = 0x0002, kPadR3 = 0x0004, kPadStart = 0x0008,
  kPadUp = 0x0010, kPadRight = 0x0020, kPadDown = 0x0040, kPadLeft = 0x0080,
  kPadL2 = 0x0100, kPadR2 = 0x0200, kPadL1 = 0x0400, kPadR1 = 0x0800,
  kPadTriangle = 0x1000, kPadCircle = 0x2000, kPadCross = 0x4000, kPadSquare = 0x8000,
};

struct PadRecord {
  uint16_t current;   // buttons held (1 = held)
  uint16_t previous;  // the current word of the frame before
  uint16_t pressed;   // went down since the previous frame
  uint16_t released;  // went up since the previous frame
  uint16_t extra[4];  // copied by the latch, always 0
  uint16_t spare;
};
static_assert(sizeof(PadRecord) == 18);

constexpr int kPadRecords = 3;  // port 0, port 1, and a third that is always 0

// The live set, written by ReadPads, and the game copy, written by LatchPads. Game code reads
// the game copy.
extern PadRecord LivePads[kPadRecords];
extern PadRecord GamePads[kPadRecords];
// Per port the set-up phase of UpdatePadPort (0 at start).
extern uint8_t PadPhase[2];
// 0 until the pads are opened, then 1 (set by the start-up sequence).
extern int32_t PadsReady;

// Loads "cdrom0:\MODULES\PADMAN.IRX;1" (on failure the program exits with status 0), starts the
// pad library and opens port 0 and port 1, slot 0, with their DMA buffers (a failing open stops
// the program).
void InitPads();
// Per frame, first in the frame loop: history, both ports read, edges. Nothing while PadsReady
// is 0.
void ReadPads();
// Copies the live set into the game copy with the vertical-blank-start cause disabled, then
// the edges; on the first latch after start-up both motors of port 0 are switched off.
void LatchPads();
// Runs the port's set-up phase: 1 when the pad can be read this frame, else 0.
int UpdatePadPort(int port, int slot);
// The left stick's x and y bytes as an active-low direction mask (dead zone 32, threshold 48).
uint16_t MapStickToDpad(const uint8_t* stick);
// previous := current for the three records.
void SavePadHistory(PadRecord* records);
// pressed := changed AND current, released := changed AND previous, for the three records.
void UpdatePadEdges(PadRecord* records);
