// The pad controller: the two controller ports, each brought into locked analog mode with
// pressure-sensitive buttons and aligned actuators, read once a frame into a PadState with held,
// newly pressed, repeating and released masks.
#pragma once

#include <cstdint>

// Button bits of PadState masks: the controller's 16 buttons, then the stick directions.
constexpr uint32_t kPadCtrlL2 = 0x0001, kPadCtrlR2 = 0x0002, kPadCtrlL1 = 0x0004,
                   kPadCtrlR1 = 0x0008;
constexpr uint32_t kPadCtrlTriangle = 0x0010, kPadCtrlCircle = 0x0020, kPadCtrlCross = 0x0040,
                   kPadCtrlSquare = 0x0080;
constexpr uint32_t kPadCtrlSelect = 0x0100, kPadCtrlL3 = 0x0200, kPadCtrlR3 = 0x0400,
                   kPadCtrlStart = 0x0800;
constexpr uint32_t kPadCtrlUp = 0x1000, kPadCtrlRight = 0x2000, kPadCtrlDown = 0x4000,
                   kPadCtrlLeft = 0x8000;
constexpr uint32_t kPadCtrlLStickUp = 0x10000, kPadCtrlLStickDown = 0x20000,
                   kPadCtrlLStickLeft = 0x40000, kPadCtrlLStickRight = 0x80000;
constexpr uint32_t kPadCtrlRStickUp = 0x100000, kPadCtrlRStickDown = 0x200000,
                   kPadCtrlRStickLeft = 0x400000, kPadCtrlRStickRight = 0x800000;

// PadState kinds.
constexpr int8_t kPadKindNoPort = -1;    // the port did not open; ignored for the whole run
constexpr int8_t kPadKindNone = 0;       // nothing usable
constexpr int8_t kPadKindDigital = 4;    // a digital-mode controller still being handled
constexpr int8_t kPadKindAnalog = 7;     // analog (5 is analog too)
constexpr int8_t kPadKindPressure = 16;  // analog with pressure-sensitive buttons on

constexpr int kPadCtrlPressures = 12;
constexpr int kPadCtrlMotors = 6;

// One port's input, copied out whole by PadCtrl_GetState (44 bytes).
struct PadState {
  int8_t kind;
  uint32_t held;
  uint32_t pressed;   // held now, not in the previous read
  uint32_t repeat;    // fires on the press, 30 frames later, then every 15 frames
  uint32_t released;  // held in the previous read, not now
  int16_t left_x, left_y, right_x, right_y;  // -128..127
  uint8_t pressure[kPadCtrlPressures];       // as the pad library delivers them (kind 16)
  int16_t new_data;                          // 1 after a read, 0 after PadCtrl_GetState
};
static_assert(sizeof(PadState) == 44);

// Starts the pad library and opens both ports: 1, or 0 when the library does not start.
int PadCtrl_Init();
// Closes both ports and ends the pad library: 1.
int PadCtrl_End();
// The per-frame detection step of both ports; the last pad-library result.
int PadCtrl_CheckKind();
// The per-frame read of both ports.
void PadCtrl_Read();
// Port 0 or 1: copies its PadState to `out` and clears its new-data word.
void PadCtrl_GetState(int port, PadState* out);
// Stores the six motor bytes of port 0 or 1 (sent while the port runs).
void PadCtrl_SetMotor(int port, const uint8_t* motors);
// Vibration on (non-zero) or off (six zero bytes are sent instead of the motor bytes).
void PadCtrl_SetVibration(int flag);
// With it on, a left stick pushed beyond the threshold sets the matching D-pad bit too.
void PadCtrl_StickDpadOn();
void PadCtrl_StickDpadOff();
