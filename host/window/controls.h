// What the players hold on the host at one frame, and the pad input it makes: the keyboard
// through the key map, and up to two game controllers (the first on port 0, the second on
// port 1).
#pragma once

#include <cstdint>
#include <vector>

#include "host/window/keymap.h"
#include "platform/pad/script.h"

namespace window {

// A game controller as SDL's game-controller interface reports it.
struct ControllerState {
  bool present = false;
  uint16_t buttons = 0;                  // pad button bits
  int16_t lx = 0, ly = 0, rx = 0, ry = 0;  // sticks, -32768..32767
  int16_t left_trigger = 0, right_trigger = 0;  // 0..32767: L2 and R2 with their pressure
};

// The pad input of `port` from the keys held (every key down this frame, or pressed and let go
// since the last one) and the controller on that port.
pad::Input InputFor(const KeyMap& map, const std::vector<int32_t>& keys, int port,
                    const ControllerState& controller);

// A stick axis of SDL's range as the pad reports it (0..255, 128 the centre).
uint8_t StickByte(int16_t axis);

}  // namespace window
