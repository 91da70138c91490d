/*
 * Turns key-map text into a list of bindings, in the same way for a file and for the built-in
 * default. The text is split into statements, and each is read from its end: the last word is the
 * control, the one before it the port, and what is left is the key's name. Loading a file adds
 * only the reading and the path in front of the error. The default map is parsed once and then
 * shared.
 */
#include "host/window/keymap.h"

#include <SDL.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/pad/script.h"

namespace window {
namespace {

std::string Lower(std::string s) {
  // The cast keeps a negative char away from tolower, which is undefined for it.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads one control word into `b`; false when it names none.
bool ParseControl(const std::string& word, Binding* b) {
  std::string w = Lower(word);
  if (w == "analog") {
    b->control = Binding::kAnalog;
    return true;
  }
  if (w == "plug") {
    b->control = Binding::kPlug;
    return true;
  }
  static const char* const kSticks[] = {"lx", "ly", "rx", "ry"};
  for (int k = 0; k < 4; ++k) {
    // The length is tested first, so "lx" fails before w[2] is read and "lx-2" is no stick.
    if (w.size() == 3 && w.compare(0, 2, kSticks[k]) == 0 && (w[2] == '-' || w[2] == '+')) {
      b->control = Binding::kStick;
      b->stick = k;
      b->direction = w[2] == '-' ? -1 : 1;
      return true;
    }
  }
  // Tries each of the 16 button bits by name, so the accepted words follow pad::ButtonName.
  for (int bit = 0; bit < 16; ++bit) {
    uint16_t mask = uint16_t(1u << bit);
    if (Lower(pad::ButtonName(mask)) == w) {
      b->control = Binding::kButton;
      b->button = mask;
      return true;
    }
  }
  return false;
}

// The default map's lines, in the file's own format.
constexpr const char kDefault[] =
    "Up p0 UP\n Down p0 DOWN\n Left p0 LEFT\n Right p0 RIGHT\n"
    "X p0 CROSS\n C p0 CIRCLE\n Z p0 SQUARE\n S p0 TRIANGLE\n"
    "A p0 L1\n D p0 R1\n Q p0 L2\n E p0 R2\n"
    "Return p0 START\n Backspace p0 SELECT\n 1 p0 L3\n 2 p0 R3\n"
    "I p0 ly-\n K p0 ly+\n J p0 lx-\n L p0 lx+\n"
    "T p0 ry-\n G p0 ry+\n F p0 rx-\n H p0 rx+\n"
    "F5 p0 analog\n"
    "Keypad 8 p1 UP\n Keypad 2 p1 DOWN\n Keypad 4 p1 LEFT\n Keypad 6 p1 RIGHT\n"
    "Keypad 0 p1 CROSS\n Keypad . p1 CIRCLE\n Keypad 1 p1 SQUARE\n Keypad 3 p1 TRIANGLE\n"
    "Keypad 7 p1 L1\n Keypad 9 p1 R1\n Keypad Enter p1 START\n Keypad + p1 SELECT\n"
    "Insert p1 L2\n PageUp p1 R2\n Keypad / p1 L3\n Keypad * p1 R3\n"
    "Home p1 ly-\n End p1 ly+\n Delete p1 lx-\n PageDown p1 lx+\n"
    "F1 p1 ry-\n F2 p1 ry+\n F3 p1 rx-\n F4 p1 rx+\n"
    "F6 p1 plug\n F7 p1 analog\n";

}  // namespace

bool ParseKeyMap(std::string_view text, KeyMap* out, std::string* error) {
  // Bindings collect here and reach *out only once every statement has passed, so a mistake leaves
  // the caller's map as it was.
  KeyMap map;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "key map line " + std::to_string(number) + ": " + why;
    return false;
  };
  for (const pad::Statement& statement : pad::SplitStatements(text)) {
    number = statement.line;
    const std::vector<std::string>& w = statement.words;
    if (w.size() < 3) return fail("expected <key> <port> <control>");
    std::string key_name = w[0];
    // "Keypad 8 p1 UP" has four words: k = 1 adds "8", and the loop stops before the port.
    for (size_t k = 1; k + 2 < w.size(); ++k) key_name += " " + w[k];
    Binding b;
    b.key = SDL_GetKeyFromName(key_name.c_str());
    if (b.key == SDLK_UNKNOWN) return fail("unknown key '" + key_name + "'");
    std::string port = Lower(w[w.size() - 2]);
    if (port != "p0" && port != "p1") return fail("bad port '" + w[w.size() - 2] + "' (p0 or p1)");
    b.port = port[1] - '0';
    if (!ParseControl(w.back(), &b)) return fail("unknown control '" + w.back() + "'");
    map.push_back(b);
  }
  *out = std::move(map);
  return true;
}

bool LoadKeyMap(const std::string& path, KeyMap* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read the key map " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!ParseKeyMap(text.str(), out, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}

const KeyMap& DefaultKeyMap() {
  // Built on the first call; if the text failed to parse, the map would stay empty and the reason
  // be logged.
  static const KeyMap map = [] {
    KeyMap m;
    std::string error;
    if (!ParseKeyMap(kDefault, &m, &error)) SDL_Log("default key map: %s", error.c_str());
    return m;
  }();
  return map;
}

}  // namespace window
