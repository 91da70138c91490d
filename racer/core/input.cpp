/*
 * Builds one InputState per player from the wheel and the pad, and runs the vibration requests.
 * Input_Init must come first; each Input_Poll then refreshes both device layers and calls
 * PollPlayer for each player. There an active wheel wins, and the pad is mapped only while the
 * wheel shows no input. Everything is kept in the global Input, which Input_GetState copies out
 * and the vibration calls change between polls. Key repeat and vibration lengths are counted in
 * polls, so they depend on how often Input_Poll runs.
 */
#include "racer/core/input.h"

#include <cstring>

#include "platform/gs/graph.h"
#include "racer/core/padctrl.h"
#include "racer/core/wheel.h"

InputModule Input;
InputLinkTable InputLinks;

namespace {

// The pad buttons the game's actions read, in the order decide, back, pause, accelerate,
// brake, shift up, shift down, view 1-4; nothing changes it at run time.
constexpr uint32_t kKeyTable[11] = {
    kPadCtrlCross, kPadCtrlTriangle, kPadCtrlStart, kPadCtrlCross, kPadCtrlSquare, kPadCtrlR1,
    kPadCtrlL1,    kPadCtrlCircle,   kPadCtrlTriangle, kPadCtrlL2,  kPadCtrlR2,
};
// Runs parallel to kKeyTable: entry k of one belongs to entry k of the other, so both must change
// together, along with the two indices below.
constexpr uint32_t kKeyVirtual[11] = {
    kVbDecide, kVbBack,     kVbPause, kVbAccelerate, kVbBrake, kVbShiftUp,
    kVbShiftDown, kVbView1, kVbView2, kVbView3,      kVbView4,
};
constexpr int kKeyAccelerate = 3;
constexpr int kKeyBrake = 4;

// The sixteen pad buttons and their one-to-one VirtualButtons.
struct PadBit {
  uint32_t pad;
  uint32_t virt;
};
constexpr PadBit kPadBits[16] = {
    {kPadCtrlUp, kVbUp},         {kPadCtrlDown, kVbDown},     {kPadCtrlLeft, kVbLeft},
    {kPadCtrlRight, kVbRight},   {kPadCtrlTriangle, kVbTriangle}, {kPadCtrlCross, kVbCross},
    {kPadCtrlSquare, kVbSquare}, {kPadCtrlCircle, kVbCircle}, {kPadCtrlStart, kVbStart},
    {kPadCtrlSelect, kVbSelect}, {kPadCtrlL1, kVbL1},         {kPadCtrlL2, kVbL2},
    {kPadCtrlL3, kVbL3},         {kPadCtrlR1, kVbR1},         {kPadCtrlR2, kVbR2},
    {kPadCtrlR3, kVbR3},
};

// Wheel buttons: 0x1 left paddle, 0x2 right paddle, 0x4 .. 0x20 the view buttons.
constexpr uint32_t kWheelLeft = 0x1, kWheelRight = 0x2;
struct WheelBit {
  uint32_t wheel;
  uint32_t virt;
};
constexpr WheelBit kWheelBits[] = {
    {kWheelRight, kVbUp | kVbR1 | kVbShiftUp},
    {kWheelLeft, kVbDown | kVbL1 | kVbShiftDown},
    {0x4, kVbView1},
    {0x8, kVbView2},
    {0x10, kVbView3},
    {0x20, kVbView4},
};
// Steering past 59 either way also acts as the left or right button, while past 8 it only marks
// the wheel as in use. A value of 30 therefore steers and selects the wheel but presses nothing.
constexpr int kWheelSteerButton = 59;
constexpr int kWheelSteerActivity = 8;
// PedalPressed has the same 32 written into its division, so the two must be changed together.
constexpr int kPedalButton = 32;

// Pad motor patterns 0-3, and the block that stops the motors.
constexpr uint8_t kMotorPatterns[4][6] = {
    {0x23, 0, 0, 0, 0, 0},
    {0xFF, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
};
constexpr uint8_t kMotorsOff[6] = {};

// The quotient is cut to a whole number: 31 gives 0, not pressed, and 32 gives 1, pressed.
bool PedalPressed(uint8_t raw) { return (int(float(raw) / 32.0f) % 256) != 0; }

// 32..255 -> 0..127; below 32, 0.
uint8_t PedalValue(uint8_t raw) {
  if (raw < kPedalButton) return 0;
  int scaled = int(float(raw - kPedalButton) * 0.004484305f * 255.0f);
  // For raw 144 the scaled value is 128 and the result 64; for 255 it is 127. Raw 32 counts as
  // pressed but still gives 0 here.
  return uint8_t((scaled % 256) / 2);
}

int16_t Abs16(int16_t v) { return int16_t(v < 0 ? -v : v); }

void ClearVibration(InputPlayer& p) {
  // Pattern -1 marks an idle player, because 0 is a real pattern. Only the record is cleared;
  // callers stop the motors themselves.
  p.vib_pattern = -1;
  p.vib_frames = 0;
  p.vib_strength = 0;
}

void ClearState(InputState& s, int32_t device_bits, int32_t source) {
  std::memset(&s, 0, sizeof(s));
  s.device_bits = device_bits;
  s.source = source;
}

// Maps the wheel's reading; true when it shows any input.
bool ReadWheel(int player, InputState& s) {
  WheelState w;
  Wheel_GetState(player, &w);
  bool accel = PedalPressed(w.accelerator);
  bool brake = PedalPressed(w.brake);
  // The bits are added to held, which the caller has set to 0. Both paddles together give start
  // and pause on top of the bits of each paddle.
  for (const auto& b : kWheelBits)
    if (w.held & b.wheel) s.held |= b.virt;
  if ((w.held & (kWheelLeft | kWheelRight)) == (kWheelLeft | kWheelRight))
    s.held |= kVbStart | kVbPause;
  if (w.steering < -kWheelSteerButton) s.held |= kVbLeft;
  if (w.steering > kWheelSteerButton) s.held |= kVbRight;
  if (accel) s.held |= kVbCircle | kVbDecide | kVbAccelerate;
  if (brake) s.held |= kVbCross | kVbBack | kVbBrake;
  s.steering = w.steering;
  s.accelerator = PedalValue(w.accelerator);
  s.brake = PedalValue(w.brake);
  // Any pedal travel counts as activity, even below the 32 needed for a press. When this is false
  // no held bit was set, so the pad can fill the state from a clean start.
  return w.held != 0 || w.accelerator != 0 || w.brake != 0 ||
         w.steering < -kWheelSteerActivity || w.steering > kWheelSteerActivity || accel || brake;
}

void PollPlayer(int index) {
  InputPlayer& p = Input.player[index];
  InputState& s = p.state;

  // The old flags must be saved before the new ones are read. The force is then stopped on each
  // poll that follows one without a wheel, including the poll where a wheel first appears.
  Input.prev_wheel_serves[index] = Input.wheel_serves[index];
  Input.prev_pressure_present[index] = Input.pressure_present[index];
  Input.wheel_serves[index] = uint8_t(Wheel_IsConnected(index));
  if (!Input.prev_wheel_serves[index]) Wheel_StopForce(index);

  PadState pad;
  PadCtrl_GetState(index, &pad);
  int32_t device_bits = (Input.wheel_serves[index] ? kInputDevWheel : 0) |
                        (pad.kind == kPadKindPressure ? kInputDevPressurePad : 0);
  if (!p.enabled) {
    // Cleared, with the source saying that nothing gave input.
    ClearState(s, device_bits, kInputSourceNone);
    return;
  }

  // Taken before held is cleared, because pressed is worked out from the difference further down.
  uint32_t previous = s.held;
  s.held = 0;
  p.wheel_activity = 0;
  p.pad_activity = 0;
  s.source = kInputSourceNone;
  s.device_bits = device_bits;

  if (Input.wheel_service && Input.wheel_serves[index] && ReadWheel(index, s)) {
    p.wheel_activity = 1;
    s.source = kInputSourceWheel;
  }

  if (!p.wheel_activity) {
    if (pad.kind != kPadKindPressure) {
      Input.pressure_present[index] = 0;
      // The last two arguments are passed by value, so they survive the clearing of the same
      // state. Held becomes 0 too, so a button still down when a pad returns counts as newly
      // pressed.
      ClearState(s, s.device_bits, s.source);
      if (p.vib_pattern != -1) {
        ClearVibration(p);
        PadCtrl_SetMotor(index, kMotorsOff);
      }
      return;
    }
    Input.pressure_present[index] = 1;
    Input_MapPadButtons(index, pad.held);
    if (pad.held != 0) p.pad_activity = 1;
    // The pad's pedals are all or nothing: full 127 while the button is down, else 0.
    s.accelerator = (pad.held & kKeyTable[kKeyAccelerate]) ? 127 : 0;
    s.brake = (pad.held & kKeyTable[kKeyBrake]) ? 127 : 0;
    // The direction buttons override the stick, and left wins if both are down.
    if (s.held & kVbLeft)
      s.steering = -128;
    else if (s.held & kVbRight)
      s.steering = 127;
    else
      s.steering = pad.left_x;
    s.left_x = pad.left_x;
    s.left_y = pad.left_y;
    s.right_x = pad.right_x;
    s.right_y = pad.right_y;
    // A stick at 20 is still reported in the state, but only 37 or more from the centre makes the
    // pad the source.
    for (int16_t v : {pad.left_x, pad.left_y, pad.right_x, pad.right_y})
      if (Abs16(v) >= kInputStickActivity) p.pad_activity = 1;
    if (p.pad_activity) s.source = kInputSourcePad;
  }

  // Keeps the bits that are new in this poll: held 0x23 after 0x21 gives 0x2.
  s.pressed = s.held & ~previous;

  s.repeat = 0;
  // Covers the low 16 bits only, the one-to-one buttons. A held button repeats on polls 1, 11, 21
  // and so on: the count reaches 10, is set to 0 and at once raised to 1, so it does not fire
  // again on the next poll.
  for (int bit = 0; bit < 16; ++bit) {
    uint32_t mask = 1u << bit;
    int8_t& count = p.repeat_count[bit];
    if (!(s.held & mask)) {
      count = 0;
      continue;
    }
    if (count == 0) s.repeat |= mask;
    if (count == 10) {
      s.repeat |= mask;
      count = 0;
    }
    ++count;
  }

  if (p.vib_pattern != -1) {
    // The test is for below zero, so a request of 3 frames is stopped on the fourth poll after it.
    if (--p.vib_frames < 0) {
      ClearVibration(p);
      PadCtrl_SetMotor(index, kMotorsOff);
      if (Input.wheel_serves[index]) Wheel_StopForce(index);
    }
  }
}

bool ValidPlayer(int player) { return player == 0 || player == 1; }

}  // namespace

void Input_Init() {
  // Zeroed memory would mean pattern 0 is playing, which is why ClearVibration follows for each
  // player. Vibration itself stays disabled until Input_EnableVibration.
  std::memset(&Input, 0, sizeof(Input));
  Input.wheel_service = 1;
  for (auto& p : Input.player) {
    p.enabled = 1;
    ClearVibration(p);
  }
  PadCtrl_StickDpadOff();
  Wheel_Init();
}

void Input_Poll() {
  // The pads and wheels are refreshed before either player is polled, since PollPlayer only reads
  // what these calls have gathered.
  PadCtrl_CheckKind();
  PadCtrl_Read();
  if (Input.wheel_service) Wheel_Service();
  PollPlayer(0);
  PollPlayer(1);
}

void Input_GetState(int player, InputState* out) {
  if (!ValidPlayer(player) || !out) return;
  *out = Input.player[player].state;
}

void Input_EnableAll() {
  for (auto& p : Input.player) p.enabled = 1;
}

void Input_EnableWheel() { Input.wheel_service = 1; }
// Stops the servicing and reading of wheels, but wheel_serves still follows Wheel_IsConnected, so
// Input_AnyDevice can go on reporting one.
void Input_DisableWheel() { Input.wheel_service = 0; }

void Input_EnableVibration(int flag) {
  // Only the lowest bit counts, so a flag of 2 disables vibration.
  Input.vibration_enabled = uint8_t(flag & 1);
  PadCtrl_SetMotor(0, kMotorsOff);
  PadCtrl_SetMotor(1, kMotorsOff);
  PadCtrl_SetVibration(Input.vibration_enabled);
}

void Input_Vibrate(int player, int device, int pattern, int frames, int strength) {
  if (!Input.vibration_enabled || !ValidPlayer(player)) return;
  if (pattern < -1 || pattern > 3) return;
  InputPlayer& p = Input.player[player];
  // A higher pattern number takes over at once by clearing the frames left; an equal or lower one
  // is dropped while frames remain. With pattern 1 running, 3 replaces it and 0 is ignored.
  if (p.vib_pattern < pattern) p.vib_frames = 0;
  if (pattern == -1) {
    ClearVibration(p);
    if (p.state.source == kInputSourcePad) PadCtrl_SetMotor(player, kMotorsOff);
    if (p.state.source == kInputSourceWheel) Wheel_StopForce(player);
    return;
  }
  if (p.vib_frames > 0) return;
  p.vib_pattern = pattern;
  p.vib_frames = frames;
  p.vib_strength = strength;
  int chosen = device;
  // Follows the source of the last poll. If nothing gave input the choice is -1: no device is
  // driven, yet the request is recorded and counts down.
  if (device == kInputVibCurrent) {
    chosen = p.state.source == kInputSourcePad   ? kInputVibPad
             : p.state.source == kInputSourceWheel ? kInputVibWheel
                                                   : -1;
  }
  if (chosen == kInputVibPad) {
    PadCtrl_SetMotor(player, kMotorPatterns[pattern]);
  } else if (chosen == kInputVibWheel) {
    // Strength and length go only to the wheel; the pad gets a fixed motor block and is stopped by
    // the countdown in PollPlayer.
    if (Input.wheel_serves[player]) Wheel_PlayForce(player, 0, strength, frames);
  }
}

int Input_IsVibrating(int player) {
  if (!ValidPlayer(player)) return 0;
  const InputPlayer& p = Input.player[player];
  return p.vib_pattern != -1 || p.vib_frames > 0 ? 1 : 0;
}

void Input_StopAllVibration() {
  if (!Input.vibration_enabled) return;
  for (int i = 0; i < 2; ++i) {
    ClearVibration(Input.player[i]);
    Wheel_StopForce(i);
    PadCtrl_SetMotor(i, kMotorsOff);
  }
}

int Input_AnyDevice() {
  // Uses the flags of the last poll. The pad's flag keeps its old value while the wheel is giving
  // input or the player is disabled.
  return Input.pressure_present[0] || Input.pressure_present[1] || Input.wheel_serves[0] ||
                 Input.wheel_serves[1]
             ? 1
             : 0;
}

void Input_MapPadButtons(int player, uint32_t pad_held) {
  if (!ValidPlayer(player)) return;
  // Bits are only added, so the caller clears held first. One button can set several: cross gives
  // kVbCross, kVbDecide and kVbAccelerate, together 0x50020.
  uint32_t& held = Input.player[player].state.held;
  for (const auto& b : kPadBits)
    if (pad_held & b.pad) held |= b.virt;
  for (int k = 0; k < 11; ++k)
    if (pad_held & kKeyTable[k]) held |= kKeyVirtual[k];
}

void Input_CheckWheelAtBoot() {
  InputLinks.clear();
  // Wait for the odd field (a few fields at most; bounded so that a display without fields
  // cannot hold the boot).
  for (int i = 0; i < 8 && gs::SyncV(0) != 1; ++i) {
  }
  if (!Wheel_Detect()) return;
  // A frame that did not begin must not be ended, but the flip is done either way, so each pass
  // still waits for the display.
  auto empty_frame = [] {
    if (InputLinks.frame_begin() == 0) {
      InputLinks.unbind_texture();
      InputLinks.frame_end();
    }
    InputLinks.flip(1);
  };
  for (int frame = 0; frame < 12; ++frame) {
    // The first two of the twelve frames are shown before the wheel is serviced; the other ten
    // service it first.
    if (frame < 2) {
      empty_frame();
      Wheel_Service();
    } else {
      Wheel_Service();
      empty_frame();
    }
  }
  InputLinks.sync();
}
