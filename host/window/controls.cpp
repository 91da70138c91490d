/*
 * Makes one port's pad input from held keys and a controller's state. InputFor fills one pad from
 * the keyboard and, when a controller is present, a second from it, then lets pad::Combine merge
 * the two.
 */
#include "host/window/controls.h"

#include <algorithm>

namespace window {
namespace {

// A held button presses fully, unless it is a trigger of a controller.
void Press(pad::Input* in, uint16_t bit, uint8_t pressure) {
  // The bit is set for any button, a pressure only for those in kPressureOrder, where the stronger
  // press stays.
  in->buttons |= bit;
  for (int k = 0; k < pad::kPressureButtons; ++k)
    if (pad::kPressureOrder[k] == bit) in->pressure[k] = std::max(in->pressure[k], pressure);
}

// Triggers count as held past a quarter of their travel.
constexpr int16_t kTriggerHeld = 8192;

}  // namespace

// -32768 gives 0, 0 gives 128 and 32767 gives 255.
uint8_t StickByte(int16_t axis) { return uint8_t((int(axis) + 32768) >> 8); }

pad::Input InputFor(const KeyMap& map, const std::vector<int32_t>& keys, int port,
                    const ControllerState& controller) {
  pad::Input keyboard;
  int sticks[4] = {0, 0, 0, 0};  // sum of directions held
  for (const Binding& b : map) {
    if (b.port != port || std::find(keys.begin(), keys.end(), b.key) == keys.end()) continue;
    if (b.control == Binding::kButton) Press(&keyboard, b.button, 255);
    if (b.control == Binding::kStick) sticks[b.stick] += b.direction;
  }
  uint8_t* out[4] = {&keyboard.lx, &keyboard.ly, &keyboard.rx, &keyboard.ry};
  // Opposite directions held together sum to 0 and leave the stick centred.
  for (int k = 0; k < 4; ++k) *out[k] = sticks[k] < 0 ? 0 : sticks[k] > 0 ? 255 : 128;
  if (!controller.present) return keyboard;

  pad::Input pad;
  for (int bit = 0; bit < 16; ++bit)
    if (controller.buttons & (1u << bit)) Press(&pad, uint16_t(1u << bit), 255);
  auto trigger = [&](int16_t level, uint16_t bit) {
    // The lowest level that counts, 8192, gives pressure 64; 32767 gives 255.
    if (level >= kTriggerHeld) Press(&pad, bit, uint8_t(std::min(255, level >> 7)));
  };
  trigger(controller.left_trigger, pad::kL2);
  trigger(controller.right_trigger, pad::kR2);
  pad.lx = StickByte(controller.lx);
  pad.ly = StickByte(controller.ly);
  pad.rx = StickByte(controller.rx);
  pad.ry = StickByte(controller.ry);
  return pad::Combine(pad, keyboard);
}

}  // namespace window
