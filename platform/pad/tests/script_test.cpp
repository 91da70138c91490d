/*
 * Parses short script texts and checks what the result holds: its list of events, and the input it
 * gives for a port and frame. The cases run from a script nobody parsed, through ranges that
 * overlap and events mixed with pressures, to lines that must be refused. No machine is started,
 * so a failure here lies in the parser or in the lookup and not in the pad library.
 */
#include "platform/pad/script.h"

#include <gtest/gtest.h>

namespace pad {
namespace {

TEST(PadScript, DefaultHasADualShock2OnPortZero) {
  Script s;
  ASSERT_EQ(s.Events().size(), 1u);
  EXPECT_EQ(s.Events()[0].port, 0);
  EXPECT_EQ(s.Events()[0].frame, 0);
  EXPECT_EQ(s.Events()[0].kind, Kind::kDualShock2);
  EXPECT_EQ(s.InputAt(0, 10).buttons, 0);
  EXPECT_EQ(s.InputAt(0, 10).lx, 128);
}

TEST(PadScript, InputOverFrameRanges) {
  Script s;
  std::string error;
  ASSERT_TRUE(Script::Parse(R"(
# comment line
10-19 p0 cross lx=0       # held for ten frames
15-   p0 START R2=100 ly=255
15    p0 L1
12    p1 connect digital
20-25 p1 up
)",
                            &s, &error))
      << error;
  // Rows sit at the edges of the ranges. Both ends are inclusive, so port 1 still holds up at 25
  // and not at 26, while "15-" has no end and holds at 100000. Overlapping lines add their
  // buttons, and a line moves just the axes it names: frame 15 has lx 0 from the first line and ly
  // 255 from the second.
  struct Case {
    int port;
    int64_t frame;
    uint16_t buttons;
    int lx, ly;
  } cases[] = {
      {0, 9, 0, 128, 128},
      {0, 10, kCross, 0, 128},
      {0, 15, kCross | kStart | kR2 | kL1, 0, 255},  // R2=100: held with pressure 100
      {0, 16, kCross | kStart | kR2, 0, 255},
      {0, 20, kStart | kR2, 128, 255},
      {0, 100000, kStart | kR2, 128, 255},
      {1, 19, 0, 128, 128},
      {1, 25, kUp, 128, 128},
      {1, 26, 0, 128, 128},
  };
  for (const auto& c : cases) {
    Input in = s.InputAt(c.port, c.frame);
    EXPECT_EQ(in.buttons, c.buttons) << c.port << " @" << c.frame;
    EXPECT_EQ(in.lx, c.lx) << c.frame;
    EXPECT_EQ(in.ly, c.ly) << c.frame;
  }
  Input at15 = s.InputAt(0, 15);
  EXPECT_EQ(at15.pressure[6], 255);  // CROSS held: full pressure
  EXPECT_EQ(at15.pressure[11], 100);  // R2 as given
  EXPECT_EQ(at15.pressure[8], 255);   // L1 held without a value
  // CROSS ended with frame 19, and its pressure must go with it.
  Input at30 = s.InputAt(0, 30);
  EXPECT_EQ(at30.pressure[6], 0);
  // The initial dualshock2 on port 0 is added, before the connect of port 1.
  ASSERT_EQ(s.Events().size(), 2u);
  EXPECT_EQ(s.Events()[0].port, 0);
  EXPECT_EQ(s.Events()[1].kind, Kind::kDigital);
  EXPECT_EQ(s.Events()[1].frame, 12);
}

TEST(PadScript, PressureValuesAndEvents) {
  Script s;
  std::string error;
  ASSERT_TRUE(Script::Parse("0 p0 disconnect\n5 p0 connect dualshock\n7 p0 analog\n"
                            "8 p0 error\n1-2 p0 R2=100 square\n",
                            &s, &error))
      << error;
  ASSERT_EQ(s.Events().size(), 4u);  // port 0 starts empty: no default connect
  EXPECT_EQ(s.Events()[0].type, Event::kDisconnect);
  EXPECT_EQ(s.Events()[2].type, Event::kAnalogButton);
  EXPECT_EQ(s.Events()[3].type, Event::kError);
  // Frame 1 lies after the disconnect at frame 0, yet the input is still reported: InputAt gives
  // what the script holds, whatever the events say about the port.
  Input in = s.InputAt(0, 1);
  EXPECT_EQ(in.buttons, kR2 | kSquare);
  EXPECT_EQ(in.pressure[11], 100);
  EXPECT_EQ(in.pressure[7], 255);
}

TEST(PadScript, MistakesNameTheLine) {
  const char* bad[] = {
      "10 p2 cross",            // port
      "x p0 cross",             // frame
      "10-5 p0 cross",          // range backwards
      "10 p0 jump",             // button
      "10 p0 lx",               // stick without value
      "10 p0 lx=256",           // value
      "10 p0 START=5",          // no pressure on START
      "10-20 p0 disconnect",    // event over a range
      "10 p0 connect joystick", // kind
      "10 p0",                  // too short
  };
  for (const char* line : bad) {
    Script s;
    std::string error;
    std::string text = std::string("0 p0 cross\n") + line + "\n";
    EXPECT_FALSE(Script::Parse(text, &s, &error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace pad
