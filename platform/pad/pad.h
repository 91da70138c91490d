// The pad library: two ports (slot 0 each) with the controller's connection state machine,
// ids and modes, mode lock, pressure mode, actuators, and its 32-byte data.
//
// The controllers and what the players do with them come from a pad script (pad/script.h),
// advanced by the vertical blanks: everything the library reports is the state at the current
// frame. A request (main mode, pressure mode, actuator alignment) is accepted at once and runs
// for kRequestFrames frames, during which the port's state is kPadStateExecute and the request
// state kPadReqBusy; then kPadReqComplete, or kPadReqFailed for a request failed by
// pad::FailNextRequest.
//
// Controllers: "dualshock2" and "dualshock" have the mode table {4 digital, 7 analog}, start in
// digital mode unlocked, report an extended id equal to their current id, and two actuators;
// only "dualshock2" has pressure mode. "digital" has id 4, extended id 0, no mode table and no
// actuators. A connected controller is searched for (kPadStateFindPad) for 3 frames, reported
// found (kPadStateFindCtp1) for one and stable from then on.
//
// Data (32 bytes): byte 0 status (0 ok), byte 1 the type in the high nibble (4 digital, 7
// analog) and the half-words that follow in the low one (0x41, 0x73, 0x79 with pressures);
// bytes 2-3 the buttons active low (byte 2 bit 0 SELECT .. bit 7 LEFT, byte 3 bit 0 L2 .. bit 7
// SQUARE); bytes 4-7 right x, right y, left x, left y (analog mode); bytes 8-19 the pressures
// of RIGHT LEFT UP DOWN TRIANGLE CIRCLE CROSS SQUARE L1 R1 L2 R2 (pressure mode); the rest 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pad/script.h"

// Port states.
constexpr int kPadStateDisconn = 0;
constexpr int kPadStateFindPad = 1;
constexpr int kPadStateFindCtp1 = 2;
constexpr int kPadStateExecute = 5;
constexpr int kPadStateStable = 6;
constexpr int kPadStateError = 7;
// Request states.
constexpr int kPadReqComplete = 0;
constexpr int kPadReqFailed = 1;
constexpr int kPadReqBusy = 2;
// scePadInfoMode terms.
constexpr int kPadInfoModeCurId = 1;
constexpr int kPadInfoModeCurExId = 2;
constexpr int kPadInfoModeCurExOffs = 3;
constexpr int kPadInfoModeIdTable = 4;
// scePadSetMainMode lock values.
constexpr int kPadModeUnlock = 2;
constexpr int kPadModeLock = 3;
// scePadInfoAct: the actuator count.
constexpr int kPadActCount = -1;

constexpr int kPadDataSize = 32;
constexpr int kPadDmaBufferSize = 256;

int scePadInit(int mode);  // 1
int scePadEnd();           // closes both ports; 1
// Opens a port with its 256-byte, 64-byte-aligned DMA buffer in main memory: 1, or 0 for a
// port other than 0 and 1, a slot other than 0, a bad buffer or a port already open.
int scePadPortOpen(int port, int slot, void* dma_buffer);
int scePadPortClose(int port, int slot);
int scePadGetState(int port, int slot);
// Fills 32 bytes and returns 32 while a controller is there (found, executing or stable); else
// 0 with byte 0 set to 0xff.
int scePadRead(int port, int slot, uint8_t* data);
// Current id, extended id, current table offset, or the mode table (offs -1: its length, else
// the id at offs; 0 when none). 0 while no controller is found.
int scePadInfoMode(int port, int slot, int term, int offs);
// Switches to table entry `offs` (0 digital, 1 analog), locking (3) or unlocking (2) the mode
// button: 1 when accepted, 0 when refused (no controller, no mode table, a request running).
int scePadSetMainMode(int port, int slot, int offs, int lock);
int scePadGetReqState(int port, int slot);
int scePadInfoPressMode(int port, int slot);   // 1 when the controller has pressure mode
int scePadEnterPressMode(int port, int slot);  // 1 accepted (analog mode only), 0 refused
int scePadExitPressMode(int port, int slot);
// kPadActCount: the number of actuators; else word `term` (0-3) of actuator `actno`'s
// description (placeholder figures of this machine).
int scePadInfoAct(int port, int slot, int actno, int term);
// Six alignment bytes: 1 accepted (runs as a request), 0 refused.
int scePadSetActAlign(int port, int slot, const uint8_t* data);
// Six motor bytes: 1, or 0 without a controller that has actuators.
int scePadSetActDirect(int port, int slot, const uint8_t* data);

namespace pad {

constexpr int64_t kRequestFrames = 4;
constexpr int64_t kSearchFrames = 3;

// The script of the runs that follow (kept until replaced).
void SetScript(const Script& script);
// Parses and sets a script file; false with `error` set.
bool LoadScriptFile(const std::string& path, std::string* error);
// Acts on a port now (tests): the same as the script's events at the current frame.
void Connect(int port, Kind kind);
void Disconnect(int port);
void PressAnalogButton(int port);
// Input from the host's keyboard and controllers (a window): from the current frame on, the
// port's data carries the script's input with this added (buttons held in either, the larger
// pressure, the live stick where it is off its centre). Cleared at every run's start.
void SetLiveInput(int port, const Input& input);
// The input the port's data carries at the current frame.
Input InputNow(int port);
// The run so far as a pad script that replays it (pad input recorded as a script): every event
// of the script and every one made by Connect, Disconnect and PressAnalogButton, then the input
// of both ports frame by frame from frame 0 to `last_frame`.
std::string RecordedScript(int64_t last_frame);
// The port's next request fails (kPadReqFailed, nothing changes).
void FailNextRequest(int port);
// The motor bytes last sent to a port, and its actuator alignment.
const uint8_t* Motors(int port);
const uint8_t* ActAlign(int port);
// Whether the controller's mode button is locked, and its current id (0 when none).
bool ModeLocked(int port);

}  // namespace pad
