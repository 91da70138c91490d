// The player input layer: the two controller ports and up to two wheels turned into one
// InputState per player, with VirtualButtons, key repeat and the vibration requests.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

// VirtualButtons.
constexpr uint32_t kVbUp = 0x1, kVbDown = 0x2, kVbLeft = 0x4, kVbRight = 0x8;
constexpr uint32_t kVbTriangle = 0x10, kVbCross = 0x20, kVbSquare = 0x40, kVbCircle = 0x80;
constexpr uint32_t kVbStart = 0x100, kVbSelect = 0x200, kVbL1 = 0x400, kVbL2 = 0x800;
constexpr uint32_t kVbL3 = 0x1000, kVbR1 = 0x2000, kVbR2 = 0x4000, kVbR3 = 0x8000;
constexpr uint32_t kVbDecide = 0x10000, kVbBack = 0x20000, kVbAccelerate = 0x40000,
                   kVbBrake = 0x80000;
constexpr uint32_t kVbShiftUp = 0x100000, kVbShiftDown = 0x200000;
constexpr uint32_t kVbView1 = 0x400000, kVbView2 = 0x800000, kVbView3 = 0x1000000,
                   kVbView4 = 0x2000000;
constexpr uint32_t kVbPause = 0x4000000;

// InputState device bits and sources.
constexpr int32_t kInputDevWheel = 1;
constexpr int32_t kInputDevPressurePad = 2;
constexpr int32_t kInputSourceWheel = 0;
constexpr int32_t kInputSourcePad = 1;
constexpr int32_t kInputSourceNone = -1;

// Input_Vibrate devices.
constexpr int kInputVibWheel = 0;
constexpr int kInputVibPad = 1;
constexpr int kInputVibCurrent = -1;

// A stick counts as pad activity when its value is this far from the centre.
constexpr int kInputStickActivity = 37;

struct InputState {
  int32_t device_bits;
  int32_t source;
  uint8_t accelerator;  // 0..127
  uint8_t brake;        // 0..127
  int16_t steering;     // -128..127, negative = left
  uint32_t held;
  uint32_t pressed;
  uint32_t repeat;
  int16_t left_x, left_y, right_x, right_y;  // pad only
  uint8_t reserved[12];
};
static_assert(sizeof(InputState) == 44);

// The boot-time wheel check's screen work, from the graphics layer: `clear` sets the clear
// colour, the 640 x 448 screen without depth and clears it; `frame_begin` gives 0 when the frame
// began; `flip` waits for the vertical sync; `sync` waits until drawing has finished.
#define INPUT_LINKS(X)                                                                        \
  X(clear, void (*)())                                                                        \
  X(frame_begin, int (*)())                                                                   \
  X(unbind_texture, void (*)())                                                               \
  X(frame_end, int (*)())                                                                     \
  X(flip, int (*)(int wait))                                                                  \
  X(sync, int (*)())
PLATFORM_LINK_TABLE(InputLinkTable, INPUT_LINKS);
extern InputLinkTable InputLinks;

// Per player, around the InputState.
struct InputPlayer {
  int32_t wheel_activity;
  int32_t pad_activity;
  int32_t enabled;
  InputState state;
  int8_t repeat_count[16];
  int32_t vib_pattern;  // -1 = none
  int32_t vib_frames;
  int32_t vib_strength;
};

struct InputModule {
  InputPlayer player[2];
  uint8_t vibration_enabled;
  uint8_t wheel_service;
  uint8_t pressure_present[2];
  uint8_t wheel_serves[2];
  uint8_t prev_pressure_present[2];
  uint8_t prev_wheel_serves[2];
};

extern InputModule Input;

void Input_Init();
void Input_Poll();
void Input_GetState(int player, InputState* out);
void Input_EnableAll();
void Input_EnableWheel();
void Input_DisableWheel();
void Input_EnableVibration(int flag);
void Input_Vibrate(int player, int device, int pattern, int frames, int strength);
int Input_IsVibrating(int player);
void Input_StopAllVibration();
int Input_AnyDevice();
void Input_CheckWheelAtBoot();
void Input_MapPadButtons(int player, uint32_t pad_held);
