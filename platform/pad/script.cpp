/*
 * Turns pad script text into input lines and frame-ordered events, and writes inputs and events
 * back as script text. Parse splits the text with SplitStatements, fills a local Script and hands
 * it over only when every statement was good, so a failed parse leaves the caller's script as it
 * was. InputAt then works out a port's input by scanning the stored lines on each call. Reading
 * and writing share one button table, which lets FormatInput's lines go back through Parse.
 */
#include "platform/pad/script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace pad {

namespace {

struct Named {
  const char* name;
  uint16_t bit;
};
// Parse looks up upper-cased words here, so names must stay in upper case. FormatInput writes held
// buttons in this order.
constexpr Named kButtons[] = {
    {"SELECT", kSelect}, {"L3", kL3},       {"R3", kR3},           {"START", kStart},
    {"UP", kUp},         {"RIGHT", kRight}, {"DOWN", kDown},       {"LEFT", kLeft},
    {"L2", kL2},         {"R2", kR2},       {"L1", kL1},           {"R1", kR1},
    {"TRIANGLE", kTriangle}, {"CIRCLE", kCircle}, {"CROSS", kCross}, {"SQUARE", kSquare},
};

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Accepts digits only, so a sign or an empty string is refused. The 12-digit limit keeps strtoll
// far from overflow. On failure `out` keeps its old value.
bool Number(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  if (s.size() > 12) return false;
  *out = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

// Gives the button's place in kPressureOrder, for example 6 for CROSS, or -1 for SELECT, L3, R3
// and START.
int PressureIndex(uint16_t bit) {
  for (int i = 0; i < kPressureButtons; ++i)
    if (kPressureOrder[i] == bit) return i;
  return -1;
}

}  // namespace

std::vector<Statement> SplitStatements(std::string_view text) {
  std::vector<Statement> out;
  std::istringstream in{std::string(text)};
  std::string raw;
  // Counts blank and comment lines too, so an error names the line as seen in the text.
  for (int number = 1; std::getline(in, raw); ++number) {
    size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    Statement st{number, {}};
    for (std::string t; words >> t;) st.words.push_back(t);
    if (!st.words.empty()) out.push_back(std::move(st));
  }
  return out;
}

const char* ButtonName(uint16_t bit) {
  for (const auto& b : kButtons)
    if (b.bit == bit) return b.name;
  return "";
}

Script::Script() {
  events_.push_back(Event{0, 0, Event::kConnect, Kind::kDualShock2});
}

bool Script::Parse(std::string_view text, Script* out, std::string* error) {
  Script s;
  // Drops the connection the constructor adds. It is put back after the loop only if the script
  // has no event for port 0 at frame 0.
  s.events_.clear();
  bool port0_at_start = false;
  int number = 0;
  // Reads `number` by reference, so the message names the statement being parsed. Returning false
  // lets callers report and leave in one statement.
  auto fail = [&](const std::string& why) {
    if (error) *error = "pad script line " + std::to_string(number) + ": " + why;
    return false;
  };
  for (const Statement& statement : SplitStatements(text)) {
    number = statement.line;
    const std::vector<std::string>& w = statement.words;
    if (w.size() < 3) return fail("expected <frames> <port> <what>");
    // Frames.
    Line line;
    // Line gives pressures no initial value, so they must be marked unset here; 0 would not do, as
    // it is a valid pressure.
    for (int& p : line.pressure) p = -1;
    const std::string& range = w[0];
    // "30-89" gives first 30 and last 89, and "30-" gives last -1, which means open. "-5" fails
    // because the part before the dash is empty.
    size_t dash = range.find('-');
    if (dash == std::string::npos) {
      if (!Number(range, &line.first)) return fail("bad frame '" + range + "'");
      line.last = line.first;
    } else {
      if (!Number(range.substr(0, dash), &line.first)) return fail("bad frames '" + range + "'");
      std::string end = range.substr(dash + 1);
      if (end.empty()) {
        line.last = -1;
      } else if (!Number(end, &line.last) || line.last < line.first) {
        return fail("bad frames '" + range + "'");
      }
    }
    // Port.
    std::string port = Upper(w[1]);
    if (port != "P0" && port != "P1") return fail("bad port '" + w[1] + "' (p0 or p1)");
    line.port = port[1] - '0';
    // Events.
    std::string what = Upper(w[2]);
    if (what == "CONNECT" || what == "DISCONNECT" || what == "ANALOG" || what == "ERROR") {
      // An open range has last -1 and so is refused here as well, while "5-5" counts as one frame.
      if (line.last != line.first) return fail("an event happens on one frame");
      Event e;
      e.frame = line.first;
      e.port = line.port;
      if (what == "CONNECT") {
        if (w.size() != 4) return fail("connect needs a kind");
        std::string kind = Upper(w[3]);
        if (kind == "DUALSHOCK2") e.kind = Kind::kDualShock2;
        else if (kind == "DUALSHOCK") e.kind = Kind::kDualShock;
        else if (kind == "DIGITAL") e.kind = Kind::kDigital;
        else return fail("unknown kind '" + w[3] + "'");
        e.type = Event::kConnect;
      } else {
        if (w.size() != 3) return fail("unexpected words after " + w[2]);
        e.type = what == "DISCONNECT" ? Event::kDisconnect
                 : what == "ANALOG"   ? Event::kAnalogButton
                                      : Event::kError;
      }
      // An event of any type counts, so "0 p0 disconnect" starts the run with port 0 empty.
      if (e.frame == 0 && e.port == 0) port0_at_start = true;
      s.events_.push_back(e);
      continue;
    }
    // Input.
    for (size_t k = 2; k < w.size(); ++k) {
      std::string t = Upper(w[k]);
      std::string name = t, value;
      size_t eq = t.find('=');
      if (eq != std::string::npos) {
        name = t.substr(0, eq);
        value = t.substr(eq + 1);
      }
      // -1 means no value was given, which keeps "CROSS" apart from "CROSS=0". "CROSS=" is
      // refused, since an empty value is no number.
      int64_t v = -1;
      if (eq != std::string::npos && (!Number(value, &v) || v > 255))
        return fail("bad value in '" + w[k] + "' (0-255)");
      static const char* const kSticks[] = {"LX", "LY", "RX", "RY"};
      auto stick = std::find(std::begin(kSticks), std::end(kSticks), name);
      if (stick != std::end(kSticks)) {
        if (v < 0) return fail("a stick needs a value: '" + w[k] + "'");
        line.sticks[stick - std::begin(kSticks)] = int(v);
        continue;
      }
      auto button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                 [&](const Named& b) { return name == b.name; });
      if (button == std::end(kButtons)) return fail("unknown button '" + w[k] + "'");
      // The button is held whatever its pressure, even with "CROSS=0".
      line.buttons |= button->bit;
      if (v >= 0) {
        int idx = PressureIndex(button->bit);
        if (idx < 0) return fail(std::string(button->name) + " has no pressure");
        line.pressure[idx] = int(v);
      }
    }
    s.lines_.push_back(line);
  }
  // Inserted at the front and kept there by the stable sort, so the default connection comes
  // before other frame 0 events. Events on the same frame keep their order in the text.
  if (!port0_at_start)
    s.events_.insert(s.events_.begin(), Event{0, 0, Event::kConnect, Kind::kDualShock2});
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  *out = std::move(s);
  return true;
}

// Applies the covering lines in text order, so later values overwrite earlier ones. Pressures are
// settled only after the last line: with "0- p0 CROSS=40" and "10- p0 CROSS", frame 12 still gives
// 40, because the second line sets none.
Input Script::InputAt(int port, int64_t frame) const {
  Input in;
  int pressure[kPressureButtons];
  for (int& p : pressure) p = -1;
  for (const Line& l : lines_) {
    if (l.port != port || frame < l.first || (l.last >= 0 && frame > l.last)) continue;
    in.buttons |= l.buttons;
    uint8_t* sticks[4] = {&in.lx, &in.ly, &in.rx, &in.ry};
    for (int k = 0; k < 4; ++k)
      if (l.sticks[k] >= 0) *sticks[k] = uint8_t(l.sticks[k]);
    for (int k = 0; k < kPressureButtons; ++k)
      if (l.pressure[k] >= 0) pressure[k] = l.pressure[k];
  }
  for (int k = 0; k < kPressureButtons; ++k) {
    // Buttons that are not held keep pressure 0; held ones without a given value get 255.
    if (!(in.buttons & kPressureOrder[k])) continue;
    in.pressure[k] = uint8_t(pressure[k] >= 0 ? pressure[k] : 255);
  }
  return in;
}

// Each axis is decided alone. With a.lx at 0 and b.lx at 128 the result is 0, since 128 in `b`
// counts as untouched.
Input Combine(Input a, const Input& b) {
  a.buttons |= b.buttons;
  uint8_t* sticks[4] = {&a.lx, &a.ly, &a.rx, &a.ry};
  const uint8_t other[4] = {b.lx, b.ly, b.rx, b.ry};
  for (int k = 0; k < 4; ++k)
    if (other[k] != 128) *sticks[k] = other[k];
  for (int k = 0; k < kPressureButtons; ++k) a.pressure[k] = std::max(a.pressure[k], b.pressure[k]);
  return a;
}

// Frames 30 to 89 on port 0 with CROSS at 255 and lx at 0 give "30-89 p0 CROSS=255 lx=0". Input at
// rest gives no line, because Parse needs at least three words.
std::string FormatInput(int64_t first, int64_t last, int port, const Input& input) {
  if (input == Input{}) return "";
  std::string line = std::to_string(first);
  if (last != first) line += "-" + (last < 0 ? std::string() : std::to_string(last));
  line += " p" + std::to_string(port);
  for (const auto& b : kButtons) {
    if (!(input.buttons & b.bit)) continue;
    line += std::string(" ") + b.name;
    int idx = PressureIndex(b.bit);
    // The pressure is written even when it is 255, and a 0 must be, since a bare name reads back
    // as 255.
    if (idx >= 0) line += "=" + std::to_string(input.pressure[idx]);
  }
  const char* const names[4] = {"lx", "ly", "rx", "ry"};
  const uint8_t sticks[4] = {input.lx, input.ly, input.rx, input.ry};
  for (int k = 0; k < 4; ++k)
    if (sticks[k] != 128) line += std::string(" ") + names[k] + "=" + std::to_string(sticks[k]);
  return line + "\n";
}

// Writes a single frame, as Parse demands of events, for example "100 p0 disconnect". Lower case
// is fine because Parse upper-cases the words.
std::string FormatEvent(const Event& event) {
  std::string line = std::to_string(event.frame) + " p" + std::to_string(event.port) + " ";
  switch (event.type) {
    case Event::kConnect:
      line += event.kind == Kind::kDualShock2  ? "connect dualshock2"
              : event.kind == Kind::kDualShock ? "connect dualshock"
                                               : "connect digital";
      break;
    case Event::kDisconnect: line += "disconnect"; break;
    case Event::kAnalogButton: line += "analog"; break;
    case Event::kError: line += "error"; break;
  }
  return line + "\n";
}

}  // namespace pad
