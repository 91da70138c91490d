/*
 * Brings each controller port into a readable mode step by step and turns its raw data into button
 * words with edges. ReadPads saves the old words, asks UpdatePadPort whether a port can be read,
 * decodes the data into LivePads and derives the edges. LatchPads copies those words into GamePads
 * and derives the edges again, this time from latch to latch. InitPads has to open the ports
 * before PadsReady is set, because ReadPads starts querying them as soon as it is nonzero.
 */
#include "shooter/core/base/pads.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/pad/pad.h"
#include "platform/sif/modules.h"

PadRecord LivePads[kPadRecords];
PadRecord GamePads[kPadRecords];
uint8_t PadPhase[2];
int32_t PadsReady = 0;

namespace {

constexpr const char* kPadModule = "cdrom0:\\MODULES\\PADMAN.IRX;1";
constexpr int kPadBufferSize = kPadDmaBufferSize;
constexpr int kStateDisconnected = kPadStateDisconn;
constexpr int kStateFound = kPadStateFindCtp1;
constexpr int kStateExecuting = kPadStateExecute;
constexpr int kStateStable = kPadStateStable;
constexpr int kReqComplete = kPadReqComplete;
constexpr int kReqFailed = kPadReqFailed;
// Pad ids.
constexpr int kIdDigital = 4;
constexpr int kIdAnalog = 7;
// Pad data types (the high four bits of the data's second byte).
constexpr int kTypeDigital = 4;
constexpr int kTypeAnalog = 7;

// Actuator 0 takes byte 0 of the direct motor data and actuator 1 takes byte 1; 0xff marks unused
// positions.
const uint8_t kActAlign[6] = {0, 1, 0xff, 0xff, 0xff, 0xff};
const uint8_t kActOff[6] = {0, 0, 0xff, 0xff, 0xff, 0xff};

uint8_t* g_dma[2] = {nullptr, nullptr};
bool g_first_latch_done = false;

// Module globals start as a fresh program's do at every run.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(LivePads, 0, sizeof LivePads);
  std::memset(GamePads, 0, sizeof GamePads);
  std::memset(PadPhase, 0, sizeof PadPhase);
  PadsReady = 0;
  g_dma[0] = g_dma[1] = nullptr;
  g_first_latch_done = false;
});

bool Readable(int state) { return state == kStateStable || state == kStateFound; }

}  // namespace

void InitPads() {
  if (sceSifLoadModule(kPadModule, 0, nullptr) < 0) {
    platform::Halt("InitPads: %s cannot be loaded (program exit with status 0)", kPadModule);
  }
  scePadInit(0);
  for (int port = 0; port < 2; ++port) {
    // The buffer is kept, so a second call in the same run reuses it. The pad library needs it
    // aligned to 64 bytes.
    if (g_dma[port] == nullptr) {
      g_dma[port] = static_cast<uint8_t*>(ee::Static(kPadBufferSize, 64));
    }
    if (scePadPortOpen(port, 0, g_dma[port]) == 0) {
      platform::Halt("InitPads: pad port %d cannot be opened", port);
    }
  }
}

// Centres each byte on 0, then takes the dead zone off the magnitude before the threshold test. An
// x byte of 209 gives 81, then 49, which is right; 208 gives 48 and stays neutral. On the other
// side 47 is the first value that counts as left. The axes are tested separately, so diagonals
// clear two bits.
uint16_t MapStickToDpad(const uint8_t* stick) {
  int axis[2] = {stick[0] - 128, stick[1] - 128};
  for (int& v : axis) {
    if (v >= -32 && v <= 32) {
      v = 0;
    } else {
      v += v > 0 ? -32 : 32;
    }
  }
  uint16_t mask = 0xffff;
  if (axis[0] < -48) mask &= uint16_t(~kPadLeft);
  if (axis[0] > 48) mask &= uint16_t(~kPadRight);
  if (axis[1] < -48) mask &= uint16_t(~kPadUp);
  if (axis[1] > 48) mask &= uint16_t(~kPadDown);
  return mask;
}

// Has to run before the current words are overwritten, or UpdatePadEdges finds no change.
void SavePadHistory(PadRecord* records) {
  for (int i = 0; i < kPadRecords; ++i) records[i].previous = records[i].current;
}

void UpdatePadEdges(PadRecord* records) {
  for (int i = 0; i < kPadRecords; ++i) {
    PadRecord& r = records[i];
    // With previous 0x0011 and current 0x0041, changed is 0x0050, pressed 0x0040 and released
    // 0x0010.
    uint16_t changed = r.current ^ r.previous;
    r.pressed = changed & r.current;
    r.released = changed & r.previous;
  }
}

// Makes at most one phase change per call and returns 0 until the port has reached phase 99. A
// digital pad that can switch goes 0, 40, 41, 42 and back to 0, where its new id is read and leads
// to 70.
int UpdatePadPort(int port, int slot) {
  uint8_t& phase = PadPhase[port];
  int state = scePadGetState(port, slot);
  // Unplugging restarts the set-up, so a pad plugged in later is configured from the beginning.
  if (state == kStateDisconnected) phase = 0;
  switch (phase) {
    case 0: {
      if (!Readable(state)) return 0;
      int id = scePadInfoMode(port, slot, kPadInfoModeCurId, 0);
      if (id == 0) return 0;
      int ext = scePadInfoMode(port, slot, kPadInfoModeCurExId, 0);
      if (ext > 0) id = ext;
      phase = id == kIdAnalog ? 70 : id == kIdDigital ? 40 : 99;
      return 0;
    }
    case 40:
      // Without an extended id there is no other mode to switch to, so the pad is used as it is.
      phase = scePadInfoMode(port, slot, kPadInfoModeCurExId, 0) == 0 ? 99 : 41;
      return 0;
    case 41:
      // A request that is not accepted leaves the phase alone and is tried again on the next call.
      if (scePadSetMainMode(port, slot, 1, kPadModeLock) == 1) phase = 42;
      return 0;
    case 42: {
      int req = scePadGetReqState(port, slot);
      if (req == kReqComplete) phase = 0;
      else if (req == kReqFailed) phase = 41;
      return 0;
    }
    case 70:
      phase = scePadInfoPressMode(port, slot) == 1 ? 71 : 73;
      return 0;
    case 71:
      phase = scePadEnterPressMode(port, slot) == 1 ? 72 : 99;
      return 0;
    case 72: {
      int req = scePadGetReqState(port, slot);
      if (req == kReqComplete) phase = 99;
      else if (req == kReqFailed) phase = 71;
      return 0;
    }
    case 73:
      if (scePadInfoAct(port, slot, kPadActCount, 0) == 0) {
        phase = 99;
      } else if (scePadSetActAlign(port, slot, kActAlign) == 1) {
        phase = 74;
      }
      return 0;
    case 74:
      // Waits until the library has finished the alignment request.
      if (scePadGetState(port, slot) != kStateExecuting) phase = 99;
      return 0;
    default:  // 99, ready (and any value not in the table)
      // A pad that is busy for a moment gives 0 here but keeps its phase, so set-up is not
      // repeated.
      return Readable(state) ? 1 : 0;
  }
}

void ReadPads() {
  if (PadsReady == 0) return;
  SavePadHistory(LivePads);
  for (int port = 0; port < 2; ++port) {
    PadRecord& r = LivePads[port];
    if (UpdatePadPort(port, 0) == 0) {
      // An unreadable port counts as nothing held, so buttons that were down show up as released.
      r.current = 0;
      continue;
    }
    uint8_t data[32] = {};
    if (scePadRead(port, 0, data) == 0) {
      r.current = 0;
      continue;
    }
    // The raw word is active low: bytes 0xff and 0xbf make 0xbfff, which inverts to 0x4000,
    // kPadCross.
    uint16_t buttons = uint16_t(data[2] | data[3] << 8);
    switch (data[1] >> 4) {
      case kTypeDigital:
        r.current = uint16_t(~buttons);
        break;
      case kTypeAnalog:
        // Both words are active low, so the AND reports a direction when either the stick or the
        // direction button gives it.
        buttons &= MapStickToDpad(&data[6]);
        r.current = uint16_t(~buttons);
        break;
      default:  // keeps last frame's value
        break;
    }
  }
  LivePads[2].current = 0;
  UpdatePadEdges(LivePads);
}

void LatchPads() {
  SavePadHistory(GamePads);
  // Keeps a vertical-blank-start handler from running in the middle of the copy. The old state is
  // remembered so that a cause that was already off stays off.
  int was_enabled = ee::DisableIntc(ee::kIntcVBlankStart);
  for (int port = 0; port < 2; ++port) {
    GamePads[port].current = LivePads[port].current;
    std::memcpy(GamePads[port].extra, LivePads[port].extra, sizeof GamePads[port].extra);
  }
  GamePads[2].current = LivePads[2].current;
  if (was_enabled == 1) ee::EnableIntc(ee::kIntcVBlankStart);
  // A button that goes down and up again between two latches leaves no edge here.
  UpdatePadEdges(GamePads);
  if (!g_first_latch_done) {
    g_first_latch_done = true;
    scePadSetActDirect(0, 0, kActOff);
  }
}
