/*
 * Runs small programs on the emulated machine and checks the pad library's states, requests and
 * data at chosen frames. A test sets its script, if it needs one, before RunOnMachine; the program
 * then opens the ports, waits for a frame and compares what the library reports. Timing matters
 * throughout, because a state such as found lasts a single frame. Each test ends by checking that
 * the program ran to its return.
 */
#include "platform/pad/pad.h"

#include <gtest/gtest.h>

#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"

namespace {

using machinetest::RunOnMachine;

// Counts from the current frame, which suits requests, as their length runs from the moment they
// are made.
void WaitFrames(int64_t n) {
  int64_t until = platform::FieldCount() + n;
  while (platform::FieldCount() < until) platform::Spin();
}

// Waits for a frame as the scripts number it, and returns at once if that frame has already been
// reached.
void WaitUntilFrame(int64_t frame) {
  while (platform::FieldCount() < frame) platform::Spin();
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// parse the result is the default script.
pad::Script Parse(const char* text) {
  pad::Script s;
  std::string error;
  EXPECT_TRUE(pad::Script::Parse(text, &s, &error)) << error;
  return s;
}

// One allocation serves both ports: the second half starts 256 bytes in, a multiple of 64, so it
// is aligned too. The returned pointer is also port 0's buffer.
uint8_t* OpenPorts() {
  auto* buf = static_cast<uint8_t*>(ee::Memalign(64, 2 * kPadDmaBufferSize));
  EXPECT_EQ(scePadInit(0), 1);
  EXPECT_EQ(scePadPortOpen(0, 0, buf), 1);
  EXPECT_EQ(scePadPortOpen(1, 0, buf + kPadDmaBufferSize), 1);
  return buf;
}

class PadTest : public ::testing::Test {
 protected:
  // A script stays set until replaced, so the default goes back for tests that set none and count
  // on a dualshock2 in port 0.
  void TearDown() override { pad::SetScript(pad::Script()); }
};

// The refused opens must leave port 0 closed, or the valid open after them would fail.
TEST_F(PadTest, PortOpenChecks) {
  auto r = RunOnMachine([] {
    auto* buf = static_cast<uint8_t*>(ee::Memalign(64, 4 * kPadDmaBufferSize));
    EXPECT_EQ(scePadPortOpen(0, 0, buf), 0);  // before init
    scePadInit(0);
    EXPECT_EQ(scePadPortOpen(2, 0, buf), 0);
    EXPECT_EQ(scePadPortOpen(0, 1, buf), 0);
    EXPECT_EQ(scePadPortOpen(0, 0, buf + 16), 0);  // not 64-byte aligned
    EXPECT_EQ(scePadPortOpen(0, 0, buf), 1);
    EXPECT_EQ(scePadPortOpen(0, 0, buf), 0);  // already open
    EXPECT_EQ(scePadPortClose(0, 0), 1);
    EXPECT_EQ(scePadPortClose(0, 0), 0);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconn);  // closed
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// The shooter's and the racer's set-up of a dualshock2: connect, switch to analog with the lock,
// pressure mode, actuators; the locked mode button does nothing; pulled out and back.
TEST_F(PadTest, ConnectModeLockPressureAndDisconnect) {
  // The disconnect at frame 0 keeps the default controller out, so the whole connection can be
  // watched from frame 10. The mode button comes at 40, after the lock is in place.
  pad::SetScript(Parse(R"(
0 p0 disconnect
10 p0 connect dualshock2
40 p0 analog
30- p0 CROSS R2=77 lx=0 ry=255
100 p0 disconnect
120 p0 connect dualshock2
)"));
  auto r = RunOnMachine([] {
    uint8_t* dma = OpenPorts();
    uint8_t data[32];
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconn);
    EXPECT_EQ(scePadGetState(1, 0), kPadStateDisconn);  // port 1 empty
    EXPECT_EQ(scePadRead(0, 0, data), 0);
    EXPECT_EQ(data[0], 0xff);
    // Searching covers frames 10 to 12, found is frame 13 and stable starts at 14.
    WaitUntilFrame(10);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateFindPad);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 0);
    WaitUntilFrame(13);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateFindCtp1);
    WaitUntilFrame(14);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateStable);
    // A dualshock2 starts in digital mode with its mode table.
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 4);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurExId, 0), 4);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeIdTable, -1), 2);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeIdTable, 1), 7);
    EXPECT_EQ(scePadRead(0, 0, data), 32);
    // High nibble 4 for digital, low nibble 1 for the single half-word of buttons.
    EXPECT_EQ(data[1], 0x41);
    // Analog with the lock: busy for the request's frames.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);
    EXPECT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 0);  // one request at a time
    EXPECT_EQ(scePadGetState(0, 0), kPadStateExecute);
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqBusy);
    // The request is made at frame 14 and takes 4 frames, so it is finished at 18.
    WaitFrames(pad::kRequestFrames);
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqComplete);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateStable);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 7);
    EXPECT_TRUE(pad::ModeLocked(0));
    // Pressure mode.
    EXPECT_EQ(scePadInfoPressMode(0, 0), 1);
    // Depends on the finished switch to analog, as pressure mode is refused in digital mode or
    // while a request runs.
    ASSERT_EQ(scePadEnterPressMode(0, 0), 1);
    while (scePadGetReqState(0, 0) == kPadReqBusy) platform::Spin();
    // Actuators.
    EXPECT_EQ(scePadInfoAct(0, 0, kPadActCount, 0), 2);
    const uint8_t align[6] = {0, 1, 0xff, 0xff, 0xff, 0xff};
    ASSERT_EQ(scePadSetActAlign(0, 0, align), 1);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateExecute);
    while (scePadGetState(0, 0) == kPadStateExecute) platform::Spin();
    EXPECT_EQ(pad::ActAlign(0)[1], 1);
    const uint8_t motors[6] = {1, 200, 0, 0, 0, 0};
    EXPECT_EQ(scePadSetActDirect(0, 0, motors), 1);
    EXPECT_EQ(pad::Motors(0)[1], 200);
    // The data: cross held with full pressure, R2 held with 77, sticks as scripted.
    WaitUntilFrame(45);  // after the analog button (locked: ignored)
    // Without the lock, the button press at frame 40 would have put the controller back to id 4.
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 7);
    ASSERT_EQ(scePadRead(0, 0, data), 32);
    EXPECT_EQ(data[0], 0);
    // The low nibble 9 stands for nine half-words, 18 bytes: the buttons, the sticks and the
    // twelve pressures in bytes 2 to 19.
    EXPECT_EQ(data[1], 0x79);
    EXPECT_EQ(data[2], 0xff);
    // The held bits add up to 0x42, and inverted they give 0xbd.
    EXPECT_EQ(data[3], 0xbd);    // CROSS (0x4000) and R2 (0x0200): bits 6 and 1 of byte 3
    EXPECT_EQ(data[4], 128);     // right x
    EXPECT_EQ(data[5], 255);     // right y
    EXPECT_EQ(data[6], 0);       // left x
    EXPECT_EQ(data[7], 128);     // left y
    // CROSS is entry 6 of kPressureOrder, and the script gives it no value, so it reads 255.
    EXPECT_EQ(data[8 + 6], 255); // cross pressure
    // R2 is entry 11, which puts it in byte 19, the last pressure byte.
    EXPECT_EQ(data[8 + 11], 77); // R2 pressure
    EXPECT_EQ(data[8 + 0], 0);   // RIGHT not held
    EXPECT_EQ(dma[3], 0xbd);     // the DMA buffer holds the same data
    // Pulled out: nothing to read; plugged back: digital and unlocked again.
    WaitUntilFrame(100);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconn);
    EXPECT_EQ(scePadRead(0, 0, data), 0);
    EXPECT_EQ(scePadSetActDirect(0, 0, motors), 0);
    // Plugged in at 120, searched for until 123, found for that frame and stable at 124.
    WaitUntilFrame(124);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateStable);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 4);
    EXPECT_FALSE(pad::ModeLocked(0));
    EXPECT_EQ(scePadEnd(), 1);
    EXPECT_EQ(scePadGetState(0, 0), kPadStateDisconn);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PadTest, UnlockedModeButtonLeavesAnalog) {
  // There is no event at frame 0, so the default dualshock2 is in port 0 and stable from frame 4.
  pad::SetScript(Parse("20 p0 analog\n"));
  auto r = RunOnMachine([] {
    OpenPorts();
    WaitUntilFrame(5);
    // The mode and pressure requests take 4 frames each from frame 5, so both are over well before
    // the button press at 20.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeUnlock), 1);
    WaitFrames(pad::kRequestFrames);
    ASSERT_EQ(scePadEnterPressMode(0, 0), 1);
    WaitFrames(pad::kRequestFrames);
    uint8_t data[32];
    scePadRead(0, 0, data);
    EXPECT_EQ(data[1], 0x79);
    WaitUntilFrame(20);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 4);
    scePadRead(0, 0, data);
    EXPECT_EQ(data[1], 0x41);  // digital, and pressure mode ended with analog
    EXPECT_EQ(scePadEnterPressMode(0, 0), 0);  // only in analog mode
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PadTest, DigitalAndPlainAnalogControllers) {
  // The connect for port 0 at frame 0 replaces the default dualshock2 with a plain dualshock.
  pad::SetScript(Parse("0 p1 connect digital\n0 p0 connect dualshock\n0- p1 SQUARE\n"));
  auto r = RunOnMachine([] {
    OpenPorts();
    WaitUntilFrame(5);
    EXPECT_EQ(scePadGetState(1, 0), kPadStateStable);
    EXPECT_EQ(scePadInfoMode(1, 0, kPadInfoModeCurId, 0), 4);
    EXPECT_EQ(scePadInfoMode(1, 0, kPadInfoModeCurExId, 0), 0);
    EXPECT_EQ(scePadInfoMode(1, 0, kPadInfoModeIdTable, -1), 0);
    // Refused because a digital controller has no mode table to switch in.
    EXPECT_EQ(scePadSetMainMode(1, 0, 1, kPadModeLock), 0);
    EXPECT_EQ(scePadInfoPressMode(1, 0), 0);
    EXPECT_EQ(scePadInfoAct(1, 0, kPadActCount, 0), 0);
    uint8_t data[32];
    ASSERT_EQ(scePadRead(1, 0, data), 32);
    EXPECT_EQ(data[1], 0x41);
    // SQUARE is bit 7 of this byte, so 0xff without 0x80 leaves 0x7f.
    EXPECT_EQ(data[3], 0x7f);  // SQUARE
    // A dualshock: analog, but no pressure mode.
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);
    WaitFrames(pad::kRequestFrames);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 7);
    EXPECT_EQ(scePadInfoPressMode(0, 0), 0);
    EXPECT_EQ(scePadEnterPressMode(0, 0), 0);
    scePadRead(0, 0, data);
    // Three half-words follow: the buttons and the two sticks, bytes 2 to 7, with no pressures.
    EXPECT_EQ(data[1], 0x73);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PadTest, AFailedRequestChangesNothing) {
  auto r = RunOnMachine([] {
    OpenPorts();
    WaitUntilFrame(5);
    // Must come before the request it is to fail. That request is still accepted with 1, and the
    // failure shows only when its frames are over.
    pad::FailNextRequest(0);
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);
    WaitFrames(pad::kRequestFrames);
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqFailed);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 4);
    // The lock was part of the failed request, so it was not applied either.
    EXPECT_FALSE(pad::ModeLocked(0));
    ASSERT_EQ(scePadSetMainMode(0, 0, 1, kPadModeLock), 1);  // asked again, it works
    // The new request replaces the failed state with busy at once.
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqBusy);
    WaitFrames(pad::kRequestFrames);
    EXPECT_EQ(scePadGetReqState(0, 0), kPadReqComplete);
    EXPECT_EQ(scePadInfoMode(0, 0, kPadInfoModeCurId, 0), 7);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PadTest, ConnectAndDisconnectFromATest) {
  auto r = RunOnMachine([] {
    OpenPorts();
    EXPECT_EQ(scePadGetState(1, 0), kPadStateDisconn);
    pad::Connect(1, pad::Kind::kDualShock2);
    // The connection counts from the current frame, so the search shows without waiting for a
    // vertical blank.
    EXPECT_EQ(scePadGetState(1, 0), kPadStateFindPad);
    // Three frames of searching and one of found come before stable.
    WaitFrames(pad::kSearchFrames + 1);
    EXPECT_EQ(scePadGetState(1, 0), kPadStateStable);
    pad::Disconnect(1);
    EXPECT_EQ(scePadGetState(1, 0), kPadStateDisconn);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
