// The key map, the pad input the host's devices make, where the picture goes in the window and
// the audio queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/window/audio_queue.h"
#include "host/window/controls.h"
#include "host/window/keymap.h"
#include "host/window/layout.h"

namespace window {
namespace {

TEST(KeyMapTest, LinesBindKeysToControls) {
  KeyMap map;
  std::string error;
  ASSERT_TRUE(ParseKeyMap("# a comment\n"
                          "x p0 cross\n"
                          "\n"
                          "Keypad 8 p1 UP   # the key's name has a space\n"
                          "Left Shift p0 lx-\n"
                          "F3 p1 plug\n"
                          "F4 p0 Analog\n",
                          &map, &error))
      << error;
  // Seven lines, of which the comment and the empty one bind nothing.
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map[0].key, SDLK_x);
  EXPECT_EQ(map[0].control, Binding::kButton);
  EXPECT_EQ(map[0].button, pad::kCross);
  EXPECT_EQ(map[1].key, SDLK_KP_8);
  EXPECT_EQ(map[1].port, 1);
  EXPECT_EQ(map[1].button, pad::kUp);
  EXPECT_EQ(map[2].key, SDLK_LSHIFT);
  EXPECT_EQ(map[2].control, Binding::kStick);
  EXPECT_EQ(map[2].stick, 0);
  EXPECT_EQ(map[2].direction, -1);
  EXPECT_EQ(map[3].control, Binding::kPlug);
  EXPECT_EQ(map[4].control, Binding::kAnalog);
}

TEST(KeyMapTest, MistakesNameTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x p0\n", "key map line 1: expected <key> <port> <control>"},
      {"x p0 CROSS\nNoSuchKey p0 CROSS\n", "key map line 2: unknown key 'NoSuchKey'"},
      {"\n\nx p2 CROSS\n", "key map line 3: bad port 'p2' (p0 or p1)"},
      {"x p0 JUMP\n", "key map line 1: unknown control 'JUMP'"},
      {"x p0 lz+\n", "key map line 1: unknown control 'lz+'"},
  };
  for (const auto& c : cases) {
    KeyMap map;
    std::string error;
    EXPECT_FALSE(ParseKeyMap(c.text, &map, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  KeyMap map;
  std::string error;
  // A file that cannot be opened has no line to name, so the message holds the path alone.
  EXPECT_FALSE(LoadKeyMap("/nonexistent/keys.txt", &map, &error));
  EXPECT_EQ(error, "cannot read the key map /nonexistent/keys.txt");
}

// The default map works both pads: every button, both sticks, the mode button, and port 1's
// plug, each on a key of its own.
TEST(KeyMapTest, TheDefaultMapCoversBothPads) {
  const KeyMap& map = DefaultKeyMap();
  uint16_t buttons[2] = {};
  int sticks[2] = {}, plugs = 0, analog = 0;
  std::vector<int32_t> keys;
  for (const Binding& b : map) {
    if (b.control == Binding::kButton) buttons[b.port] |= b.button;
    // Gives each direction a bit of its own: lx- is bit 0, lx+ bit 1, and so on to ry+ at 3 * 2 +
    // 1 = 7. All eight together make the 0xff expected below.
    if (b.control == Binding::kStick) sticks[b.port] |= 1 << (b.stick * 2 + (b.direction > 0));
    if (b.control == Binding::kPlug) plugs |= 1 << b.port;
    if (b.control == Binding::kAnalog) analog |= 1 << b.port;
    // Counted before the key is added, so only an earlier binding of the same key fails.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), b.key), 0) << SDL_GetKeyName(b.key) << " twice";
    keys.push_back(b.key);
  }
  for (int port = 0; port < 2; ++port) {
    EXPECT_EQ(buttons[port], 0xffff) << "port " << port;
    EXPECT_EQ(sticks[port], 0xff) << "port " << port;
  }
  // Bit 1 alone: port 1 has a plug key and port 0 has none.
  EXPECT_EQ(plugs, 2);
  // Both bits: each port has a mode key.
  EXPECT_EQ(analog, 3);
}

TEST(ControlsTest, KeysAndAControllerMakeThePadInput) {
  const KeyMap& map = DefaultKeyMap();
  ControllerState none;
  // X, J and T are port 0's cross, left stick left and right stick up. Keypad 0 belongs to port 1
  // and must leave no trace here.
  pad::Input in = InputFor(map, {SDLK_x, SDLK_j, SDLK_t, SDLK_KP_0}, 0, none);
  EXPECT_EQ(in.buttons, pad::kCross);
  EXPECT_EQ(in.pressure[6], 255);  // cross
  EXPECT_EQ(in.lx, 0);
  EXPECT_EQ(in.ly, 128);
  EXPECT_EQ(in.ry, 0);
  // The other way round: X is ignored on port 1, and its cross comes from keypad 0.
  EXPECT_EQ(InputFor(map, {SDLK_x, SDLK_KP_0}, 1, none).buttons, pad::kCross);
  // Both ways at once cancel.
  EXPECT_EQ(InputFor(map, {SDLK_j, SDLK_l}, 0, none).lx, 128);

  ControllerState pad;
  pad.present = true;
  pad.buttons = pad::kCircle | pad::kUp;
  pad.lx = -32768;
  pad.ly = 32767;
  pad.rx = 0;
  pad.right_trigger = 16384;  // half way: held with half the pressure
  pad.left_trigger = 4000;    // not yet held
  in = InputFor(map, {SDLK_s}, 0, pad);
  // Keys and controller add up: circle and up come from the controller's buttons, R2 from its
  // trigger, and triangle from the S key.
  EXPECT_EQ(in.buttons, pad::kCircle | pad::kUp | pad::kR2 | pad::kTriangle);
  EXPECT_EQ(in.pressure[11], 128);  // R2
  EXPECT_EQ(in.pressure[10], 0);    // L2
  EXPECT_EQ(in.pressure[2], 255);   // UP
  EXPECT_EQ(in.lx, 0);
  EXPECT_EQ(in.ly, 255);
  EXPECT_EQ(in.rx, 128);
  // A key's stick wins over the controller's.
  EXPECT_EQ(InputFor(map, {SDLK_l}, 0, pad).lx, 255);
  // The expected bytes are (axis + 32768) / 256 rounded down: -1 gives 32767 / 256 = 127, while 0
  // and 255 both give 128. Rest is therefore 128, and both ends of the axis reach the ends of the
  // byte.
  const struct { int16_t axis; uint8_t byte; } sticks[] = {
      {-32768, 0}, {-1, 127}, {0, 128}, {255, 128}, {256, 129}, {32767, 255}};
  for (auto s : sticks) EXPECT_EQ(StickByte(s.axis), s.byte) << s.axis;
}

// The expected places can be worked out by hand. For 640 x 448 in 1280 x 960 the scale 2.14 drops
// to 2, which gives 896 lines and a width of 896 * 4 / 3 = 1195; the margins are 85 / 2 = 42 and
// 64 / 2 = 32. In the 300 x 200 window the scale would drop to 0 and is held at 1, so the offsets
// turn negative and the picture is cut evenly on both sides.
TEST(PictureLayoutTest, ThePictureKeepsTheAspectAndWholeLines) {
  const struct {
    int iw, ih, ww, wh;
    bool integer;
    Rect expected;
  } cases[] = {
      {640, 480, 640, 480, true, {0, 0, 640, 480}},
      {640, 480, 1280, 960, true, {0, 0, 1280, 960}},
      {640, 480, 1279, 960, true, {319, 240, 640, 480}},  // a pixel short of two lines a line
      {640, 480, 1920, 1080, true, {320, 60, 1280, 960}},
      {640, 480, 1920, 1080, false, {240, 0, 1440, 1080}},
      {640, 448, 1280, 960, true, {42, 32, 1195, 896}},   // wider than 4:3: narrowed
      {640, 448, 1400, 900, true, {102, 2, 1195, 896}},
      {512, 224, 800, 600, true, {101, 76, 597, 448}},    // half the lines: twice as tall
      {640, 480, 300, 200, true, {-170, -140, 640, 480}}, // never below one line a line
      {0, 480, 640, 480, true, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlacePicture(c.iw, c.ih, c.ww, c.wh, c.integer), c.expected)
        << c.iw << "x" << c.ih << " in " << c.ww << "x" << c.wh;
}

TEST(AudioQueueTest, PullsWhatWasPushedInOrderAndCountsGapsAndDrops) {
  // The limit and the counts are in frames, each a left and a right sample, so the arrays hold
  // twice as many values.
  AudioQueue q(4);
  const int16_t a[] = {1, -1, 2, -2, 3, -3};
  q.Push(a, 3);
  int16_t out[8];
  q.Pull(out, 2);
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{1, -1, 2, -2}));
  q.Pull(out, 4);  // one left, three silent
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{3, -3, 0, 0, 0, 0, 0, 0}));
  const int16_t b[] = {4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
  q.Push(b, 6);  // two more than the queue keeps: the oldest go
  EXPECT_EQ(q.queued(), 4u);
  q.Pull(out, 1);
  // Frames 4 and 5 were dropped, so the queue now starts at 6.
  EXPECT_EQ(out[0], 6);
  AudioQueue::Counts c = q.counts();
  // The counts balance: 9 pushed are 4 played, 2 dropped and 3 still queued. Silent frames stand
  // apart, as they were never pushed.
  EXPECT_EQ(c.pushed, 9u);
  EXPECT_EQ(c.played, 4u);
  EXPECT_EQ(c.silent, 3u);
  EXPECT_EQ(c.dropped, 2u);
}

}  // namespace
}  // namespace window
