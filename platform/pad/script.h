// Pad scripts: what the players do with the two controllers, frame by frame.
//
// A script is text, one statement a line; '#' starts a comment. A frame is a vertical-blank start
// counted from the start of the run (frame 0 is before the first one). Each statement is
//
//     <frames> <port> <what>
//
//   <frames>  N (one frame), N-M (N to M inclusive) or N- (from N to the end of the run)
//   <port>    p0 or p1
//   <what>    either an event (only with a single frame N):
//                 connect KIND     a controller is plugged in; KIND is dualshock2 (analog with
//                                  pressure-sensitive buttons), dualshock (analog) or digital
//                 disconnect       the controller is pulled out
//                 analog           the controller's analog-mode button is pressed (ignored while
//                                  the mode is locked)
//                 error            the port reports an error until the next connect/disconnect
//             or input held over the frames, any of:
//                 button names     SELECT L3 R3 START UP RIGHT DOWN LEFT L2 R2 L1 R1 TRIANGLE
//                                  CIRCLE CROSS SQUARE (case does not matter)
//                 NAME=P           the button held with pressure P (0-255); held buttons press
//                                  with 255 unless given (RIGHT LEFT UP DOWN TRIANGLE CIRCLE
//                                  CROSS SQUARE L1 R1 L2 R2 have pressures)
//                 lx=V ly=V rx=V ry=V   stick positions 0-255 (128 is the centre)
//
// Lines of input that cover the same frame add their buttons; for sticks and pressures the
// later line wins. Without a statement for it, a stick rests at 128.
//
// Unless a script says otherwise at frame 0, port 0 holds a dualshock2 from the start and port 1
// is empty.
//
// Example:
//     0 p1 connect digital
//     30-89 p0 CROSS lx=0          # hold cross with the left stick fully left
//     90- p0 START R2=128
//     200 p0 disconnect
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pad {

// Button bits of the 16-bit button word (held = 1; the pad's data holds them inverted).
constexpr uint16_t kSelect = 0x0001, kL3 = 0x0002, kR3 = 0x0004, kStart = 0x0008;
constexpr uint16_t kUp = 0x0010, kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080;
constexpr uint16_t kL2 = 0x0100, kR2 = 0x0200, kL1 = 0x0400, kR1 = 0x0800;
constexpr uint16_t kTriangle = 0x1000, kCircle = 0x2000, kCross = 0x4000, kSquare = 0x8000;

// The twelve pressure bytes of the data, in this order.
constexpr int kPressureButtons = 12;
constexpr uint16_t kPressureOrder[kPressureButtons] = {
    kRight, kLeft, kUp, kDown, kTriangle, kCircle, kCross, kSquare, kL1, kR1, kL2, kR2};

enum class Kind { kNone, kDigital, kDualShock, kDualShock2 };

struct Input {
  uint16_t buttons = 0;
  uint8_t lx = 128, ly = 128, rx = 128, ry = 128;
  uint8_t pressure[kPressureButtons] = {};  // in kPressureOrder
  bool operator==(const Input&) const = default;
};

struct Event {
  enum Type { kConnect, kDisconnect, kAnalogButton, kError };
  int64_t frame = 0;
  int port = 0;
  Type type = kConnect;
  Kind kind = Kind::kNone;
};

class Script {
 public:
  // The default: a dualshock2 on port 0 from the start, nothing else.
  Script();
  // Parses a script; false with `error` naming the line on a mistake.
  static bool Parse(std::string_view text, Script* out, std::string* error);

  // What the player does on `port` at `frame`.
  Input InputAt(int port, int64_t frame) const;
  // Events in frame order (the initial connections first).
  const std::vector<Event>& Events() const { return events_; }

 private:
  struct Line {
    int64_t first = 0, last = -1;  // last -1: open
    int port = 0;
    uint16_t buttons = 0;
    int sticks[4] = {-1, -1, -1, -1};           // lx ly rx ry, -1 unset
    int pressure[kPressureButtons];             // -1 unset
  };
  std::vector<Line> lines_;
  std::vector<Event> events_;
};

// The statements of a text read the way a pad script is: one a line, '#' starts a comment, words
// apart by white space; lines without words are left out. `line` counts from 1.
struct Statement {
  int line = 0;
  std::vector<std::string> words;
};
std::vector<Statement> SplitStatements(std::string_view text);

// The name of a button bit ("CROSS"), or "" for none.
const char* ButtonName(uint16_t bit);

// Two hands on one pad: buttons held in either, the larger pressure, b's stick where it is off
// its centre.
Input Combine(Input a, const Input& b);

// Script lines that say what a script says: input held over frames first-last (last -1: to the
// end; "" for input at rest), and an event. Parse reads them back to the same input and events.
std::string FormatInput(int64_t first, int64_t last, int port, const Input& input);
std::string FormatEvent(const Event& event);

}  // namespace pad
