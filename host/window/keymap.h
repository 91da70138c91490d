// The window's key map: which key works which control of which pad.
//
// A key-map file is text, one binding a line; '#' starts a comment:
//
//     <key> <port> <control>
//
//   <key>      a key name as SDL names it ("X", "Left", "Return", "Keypad 8", "Right Shift";
//              case does not matter, spaces allowed)
//   <port>     p0 or p1
//   <control>  a button (SELECT L3 R3 START UP RIGHT DOWN LEFT L2 R2 L1 R1 TRIANGLE CIRCLE
//              CROSS SQUARE), a stick direction (lx- lx+ ly- ly+ rx- rx+ ry- ry+: the stick held
//              fully that way), "analog" (the controller's analog-mode button) or "plug" (the
//              controller plugged in or pulled out; port 1 starts empty)
//
// A file replaces the default map (DefaultKeyMap, listed in README.md) whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace window {

struct Binding {
  enum Control { kButton, kStick, kAnalog, kPlug };
  int32_t key = 0;       // SDL key code
  int port = 0;
  Control control = kButton;
  uint16_t button = 0;   // kButton: the button bit
  int stick = 0;         // kStick: 0 lx, 1 ly, 2 rx, 3 ry
  int direction = 0;     // kStick: -1 towards 0, +1 towards 255
};

using KeyMap = std::vector<Binding>;

// The map without a file.
const KeyMap& DefaultKeyMap();
// Parses a key-map file's text; false with `error` naming the line on a mistake.
bool ParseKeyMap(std::string_view text, KeyMap* out, std::string* error);
// Reads and parses a key-map file.
bool LoadKeyMap(const std::string& path, KeyMap* out, std::string* error);

}  // namespace window
