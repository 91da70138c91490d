/*
 * Turns two controller ports into per-frame button masks, stick values and motor output.
 * PadCtrl_CheckKind steps each port through a detection state machine held in g_work, asking the
 * library for analog and then pressure mode, until the port reaches kRunning. PadCtrl_Read
 * delivers input just for ports in that phase and otherwise clears it, so PadCtrl_Init comes first
 * and both calls are then made each frame. PadCtrl_SetMotor and the vibration switch only store
 * values; PadCtrl_CheckKind sends them while a port runs.
 */
#include "racer/core/padctrl.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/pad/pad.h"

namespace {

constexpr int kPorts = 2;
constexpr int kBits = 32;
constexpr int kStickThreshold = 96;
constexpr int kSettleFrames = 11;
constexpr int kFirstRepeat = 30;
constexpr int kNextRepeat = 15;
constexpr int kModeIdAnalog = 7;

// The detection phases of a port.
enum Phase : uint8_t {
  kIdle = 0,
  kIdentify = 1,
  kDigitalMode = 2,
  kRequestAnalog = 3,
  kWaitAnalog = 4,
  kCheckPressure = 5,
  kRequestPressure = 6,
  kWaitPressure = 7,
  kActuators = 8,
  kSettle = 9,
  kRunning = 10,
};

struct PortWork {
  int last_state;  // -1 forces a fresh start
  uint8_t phase;
  uint32_t previous_held;
  uint8_t repeat_threshold[kBits];
  uint8_t repeat_counter[kBits];
  int actuator_count;
  int actuator_info[6][4];
  uint8_t align[kPadCtrlMotors];
  uint8_t motors[kPadCtrlMotors];
  uint16_t settle;
  uint8_t* dma;  // the 256-byte buffer handed to the pad library (emulated memory)
};

PadState g_state[kPorts];
PortWork g_work[kPorts];
int g_vibration = 1;
int g_stick_dpad = 0;
uint8_t g_zero_motors[kPadCtrlMotors];

void ClearAll() {
  std::memset(g_state, 0, sizeof g_state);
  for (PortWork& w : g_work) {
    // The buffer pointer survives the clear so that a repeated PadCtrl_Init reuses the buffer
    // instead of allocating another.
    uint8_t* dma = w.dma;
    std::memset(&w, 0, sizeof w);
    w.last_state = -1;
    w.dma = dma;
  }
  g_vibration = 1;
  g_stick_dpad = 0;
  std::memset(g_zero_motors, 0, sizeof g_zero_motors);
}

// Module globals start as a fresh program's do at every run.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  // Nulled first because ClearAll keeps the pointer; the next PadCtrl_Init then allocates a new
  // buffer.
  for (PortWork& w : g_work) w.dma = nullptr;
  ClearAll();
});

// Clears the frame's input (released, the pressures and the previous held mask stay).
void ClearInput(PadState& s) {
  s.held = s.pressed = s.repeat = 0;
  s.left_x = s.left_y = s.right_x = s.right_y = 0;
}

// Runs the port's current phase; returns the last pad-library result.
int RunPhase(int port, int result) {
  PadState& s = g_state[port];
  PortWork& w = g_work[port];
  switch (w.phase) {
    case kIdle:
      break;
    case kIdentify: {
      platform::Printf("Check pad kind of port %d\n", port);
      int kind = scePadInfoMode(port, 0, kPadInfoModeCurId, 0);
      result = kind;
      // A positive extended id replaces the current id. Kind 7 goes on to the pressure check and 4
      // to the analog request; anything else, 5 included, goes straight to kRunning without
      // actuator setup.
      if (kind > 0) {
        int ext = scePadInfoMode(port, 0, kPadInfoModeCurExId, 0);
        result = ext;
        if (ext > 0) kind = ext;
      }
      s.kind = int8_t(kind);
      w.phase = kind == kPadKindAnalog ? kCheckPressure
                : kind == kPadKindDigital ? kDigitalMode
                                          : kRunning;
      break;
    }
    case kDigitalMode:
      result = scePadInfoMode(port, 0, kPadInfoModeIdTable, 0);
      if (result <= 0) {
        w.phase = kActuators;
        break;
      }
      w.phase = kRequestAnalog;
      [[fallthrough]];
    case kRequestAnalog:
      result = scePadSetMainMode(port, 0, 1, kPadModeLock);
      if (result == 1) w.phase = kWaitAnalog;
      break;
    case kWaitAnalog:
      result = scePadGetReqState(port, 0);
      if (result == kPadReqComplete) {
        // Identification is repeated so that the id is read again: a pad that was 4 and now
        // reports 7 takes the pressure path.
        w.phase = kIdentify;
      } else if (result == kPadReqFailed) {
        w.phase = kRequestAnalog;
      }
      break;
    case kCheckPressure:
      result = scePadInfoPressMode(port, 0);
      w.phase = result == 1 ? kRequestPressure : kActuators;
      break;
    case kRequestPressure:
      result = scePadEnterPressMode(port, 0);
      if (result == 1) w.phase = kWaitPressure;
      break;
    case kWaitPressure:
      result = scePadGetReqState(port, 0);
      if (result == kPadReqComplete) {
        s.kind = kPadKindPressure;
        w.phase = kActuators;
      } else if (result == kPadReqFailed) {
        w.phase = kRequestPressure;
      }
      break;
    case kActuators: {
      int count = scePadInfoAct(port, 0, kPadActCount, 0);
      if (count > kPadCtrlMotors) count = kPadCtrlMotors;
      if (count < 0) count = 0;
      for (int a = 0; a < kPadCtrlMotors; ++a) {
        for (int term = 0; term < 4; ++term) {
          w.actuator_info[a][term] = scePadInfoAct(port, 0, a, term);
        }
      }
      w.actuator_count = count;
      result = count;
      if (count > 0) {
        std::memset(w.align, 0xff, sizeof w.align);
        for (int a = 0; a < count; ++a) w.align[a] = uint8_t(a);
        result = scePadSetActAlign(port, 0, w.align);
      }
      w.phase = kSettle;
      w.settle = 0;
      break;
    }
    case kSettle:
      // Counted from 0, the eleventh call reaches 11 and switches to running. A pad still of kind
      // 4 here did not change to analog, and setting it to kPadKindNone makes PadCtrl_Read give no
      // input for it.
      if (++w.settle >= kSettleFrames) {
        w.phase = kRunning;
        if (s.kind == kPadKindDigital) s.kind = kPadKindNone;
      }
      break;
    case kRunning:
      if ((s.kind == kPadKindAnalog || s.kind == kPadKindPressure) &&
          scePadInfoMode(port, 0, kPadInfoModeCurId, 0) != kModeIdAnalog) {
        // The player left analog mode: start detection again next frame.
        ClearInput(s);
        w.phase = kIdle;
        // Without the -1, an unchanged library state would look already handled in
        // PadCtrl_CheckKind, and the port would stay in kIdle.
        w.last_state = -1;
        s.kind = kPadKindNone;
        break;
      }
      // Sent on each running frame. With vibration off, zeros are sent rather than nothing, and
      // the stored motor bytes are kept for when it is switched on again.
      result = scePadSetActDirect(port, 0, g_vibration ? w.motors : g_zero_motors);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace

int PadCtrl_Init() {
  ClearAll();
  if (scePadInit(0) != 1) {
    platform::Printf("PadCtrl_Init : Can't initialize pad system\n");
    return 0;
  }
  for (int port = 0; port < kPorts; ++port) {
    PortWork& w = g_work[port];
    if (w.dma == nullptr) w.dma = static_cast<uint8_t*>(ee::Static(kPadDmaBufferSize, 64));
    if (scePadPortOpen(port, 0, w.dma) == 0) {
      platform::Printf("PadCtrl_Init : Can't open padport %d\n", port);
      g_state[port].kind = kPadKindNoPort;
    }
  }
  return 1;
}

int PadCtrl_End() {
  for (int port = 0; port < kPorts; ++port) scePadPortClose(port, 0);
  scePadEnd();
  return 1;
}

int PadCtrl_CheckKind() {
  int result = 0;
  for (int port = 0; port < kPorts; ++port) {
    PadState& s = g_state[port];
    PortWork& w = g_work[port];
    if (s.kind == kPadKindNoPort) continue;
    int state = scePadGetState(port, 0);
    result = state;
    if (state != w.last_state) {
      w.last_state = state;
      bool skip = false;
      switch (state) {
        case kPadStateDisconn:
          w.phase = kIdle;
          s.kind = kPadKindNone;
          break;
        case kPadStateFindPad:
        case kPadStateExecute:
          skip = true;
          break;
        case kPadStateFindCtp1:
        case kPadStateStable:
          // Only an idle port is sent to identification here, so a return to stable after a mode
          // request does not throw away the progress made.
          if (w.phase == kIdle) w.phase = kIdentify;
          break;
        case kPadStateError:
          w.phase = kIdle;
          s.kind = kPadKindNone;
          skip = true;
          break;
        default:
          break;
      }
      if (skip) continue;
    }
    result = RunPhase(port, result);
  }
  return result;
}

void PadCtrl_Read() {
  for (int port = 0; port < kPorts; ++port) {
    PadState& s = g_state[port];
    PortWork& w = g_work[port];
    s.new_data = 1;
    uint8_t data[kPadDataSize] = {};
    if (s.kind == kPadKindNone || s.kind == kPadKindNoPort || scePadRead(port, 0, data) == 0 ||
        data[0] != 0 || w.phase != kRunning) {
      // previous_held is left alone, so a button held across a failed read continues its repeat
      // count afterwards instead of firing a new press.
      ClearInput(s);
      continue;
    }
    // The library's button bits are 0 when pressed. Bytes 0xff and 0xbf form 0xffbf, whose inverse
    // within 16 bits is 0x0040, the cross button.
    uint32_t mask = uint32_t(~((data[2] << 8) | data[3])) & 0xffffu;
    if (s.kind == 5 || s.kind == kPadKindAnalog || s.kind == kPadKindPressure) {
      if (s.kind == kPadKindPressure) std::memcpy(s.pressure, data + 8, kPadCtrlPressures);
      s.right_x = int16_t(data[4] - 128);
      s.right_y = int16_t(data[5] - 128);
      s.left_x = int16_t(data[6] - 128);
      s.left_y = int16_t(data[7] - 128);
    } else {
      s.left_x = s.left_y = s.right_x = s.right_y = 0;
    }
    // The comparison is strict: a raw 32 gives -96 and sets nothing, 31 gives -97 and sets the
    // bit. Stick bits join the mask before the edge tests below, so they get pressed, repeat and
    // released handling like buttons.
    if (s.right_x < -kStickThreshold) mask |= kPadCtrlRStickLeft;
    if (s.right_x > kStickThreshold) mask |= kPadCtrlRStickRight;
    if (s.right_y < -kStickThreshold) mask |= kPadCtrlRStickUp;
    if (s.right_y > kStickThreshold) mask |= kPadCtrlRStickDown;
    if (s.left_x < -kStickThreshold) mask |= kPadCtrlLStickLeft | (g_stick_dpad ? kPadCtrlLeft : 0);
    if (s.left_x > kStickThreshold) mask |= kPadCtrlLStickRight | (g_stick_dpad ? kPadCtrlRight : 0);
    if (s.left_y < -kStickThreshold) mask |= kPadCtrlLStickUp | (g_stick_dpad ? kPadCtrlUp : 0);
    if (s.left_y > kStickThreshold) mask |= kPadCtrlLStickDown | (g_stick_dpad ? kPadCtrlDown : 0);

    s.held = mask;
    s.pressed = s.repeat = s.released = 0;
    for (int bit = 0; bit < kBits; ++bit) {
      uint32_t b = 1u << bit;
      bool now = mask & b;
      bool before = w.previous_held & b;
      // Each bit has its own counter. A press fires at once and sets the threshold to 30, so a
      // held button repeats on the 30th read after it, then on the 45th, the 60th and so on.
      if (now && before) {
        if (++w.repeat_counter[bit] >= w.repeat_threshold[bit]) {
          w.repeat_threshold[bit] = kNextRepeat;
          w.repeat_counter[bit] = 0;
          s.repeat |= b;
        }
      } else if (now) {
        w.repeat_threshold[bit] = kFirstRepeat;
        w.repeat_counter[bit] = 0;
        s.pressed |= b;
        s.repeat |= b;
      } else if (before) {
        s.released |= b;
      }
    }
    w.previous_held = mask;
  }
}

void PadCtrl_GetState(int port, PadState* out) {
  if (port < 0 || port >= kPorts) return;
  // The copy precedes the clear, so the caller sees 1 for a fresh read and 0 when it asks again
  // before the next one. A null out still clears the word.
  if (out) *out = g_state[port];
  g_state[port].new_data = 0;
}

void PadCtrl_SetMotor(int port, const uint8_t* motors) {
  if (port < 0 || port >= kPorts || motors == nullptr) return;
  std::memcpy(g_work[port].motors, motors, kPadCtrlMotors);
}

void PadCtrl_SetVibration(int flag) { g_vibration = flag != 0; }

void PadCtrl_StickDpadOn() { g_stick_dpad = 1; }

void PadCtrl_StickDpadOff() { g_stick_dpad = 0; }
