// The start signal: the countdown numbers and lamps with their beeps frame by frame, the start
// in the frame the countdown reaches 0, the silent replay countdown, and the light loaded from
// the sample disc's SIGNAL.PAC and drawn in front of the camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/race/signal.h"
#include "racer/race/tests/model_fixture.h"
#include "tools/mkdisc/racer_signal.h"

namespace {

// What the signal did, frame by frame.
struct Event {
  int frame;
  char kind;  // 'n' layer number, 's' sound effect, 'g' the race started (state 3), 'i' idle
  int value;
  bool operator==(const Event&) const = default;
};

std::vector<Event>* Log = nullptr;
int Frame = 0;

void InstallLog(std::vector<Event>* log) {
  Log = log;
  Frame = 0;
  SignalLinks.play_se = [](int e) {
    Log->push_back({Frame, 's', e});
    return 0;
  };
  SignalLinks.set_countdown = [](int32_t n) { Log->push_back({Frame, 'n', n}); };
}

// Runs the signal until it is idle again (at most 20 s) and logs its state changes.
void RunSignal(SignalRecord* s) {
  int32_t state = s->state;
  for (Frame = 1; Frame < 1200 && s->state != kSignalIdle; ++Frame) {
    Signal_Update(s);
    if (s->state != state && s->state == kSignalStarted) Log->push_back({Frame, 'g', 0});
    if (s->state != state && s->state == kSignalIdle) Log->push_back({Frame, 'i', 0});
    state = s->state;
  }
}

// The frame in which a countdown from `from` seconds first drops below `to` (to 0 for 0).
int FrameBelow(float from, float to) {
  float c = from;
  int frame = 0;
  while (to == 0.0f ? c > 0.0f : c >= to) {
    c = c - kFrameSeconds < 0.0f ? 0.0f : c - kFrameSeconds;
    ++frame;
  }
  return frame;
}

class Signal : public ::testing::Test {
 protected:
  void TearDown() override { SignalLinks = {}; }
  std::vector<Event> log_;
};

TEST_F(Signal, CountdownNumbersAndLampsFrameByFrame) {
  // The whole seconds change in the frames the value drops below 3, 2 and 1.
  const int one = FrameBelow(4, 3), two = FrameBelow(4, 2), three = FrameBelow(4, 1), go = FrameBelow(4, 0);
  ASSERT_EQ(go, 240) << "four seconds of 1/59.94 s end in frame 240";
  struct Case {
    int32_t mode;
    int32_t sound;
    std::vector<Event> want;
  };
  const Case cases[] = {
      {kSignalNumbers, 1,
       {{one, 'n', 3}, {one, 's', 41}, {two, 'n', 2}, {two, 's', 42}, {three, 'n', 1}, {three, 's', 43},
        {go, 'n', 0}, {go, 's', 44}, {go, 'g', 0}, {go + 60, 'n', -1}, {go + 60, 'i', 0}}},
      // The replay run: the numbers change, no beep.
      {kSignalNumbers, 0,
       {{one, 'n', 3}, {two, 'n', 2}, {three, 'n', 1}, {go, 'n', 0}, {go, 'g', 0}, {go + 60, 'n', -1},
        {go + 60, 'i', 0}}},
      {kSignalLight, 1, {{two, 's', 26}, {go, 's', 27}, {go, 'g', 0}, {go + 60, 'i', 0}}},
      {kSignalNone, 1, {{go, 'g', 0}, {go + 60, 'i', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " sound " + std::to_string(c.sound));
    log_.clear();
    InstallLog(&log_);
    SignalRecord s;
    Signal_Setup(&s, c.mode);
    Signal_SetSoundOn(&s, c.sound);
    Signal_SetState(&s, kSignalCounting);
    RunSignal(&s);
    EXPECT_EQ(log_, c.want);
    EXPECT_EQ(s.countdown, 0.0f);
    EXPECT_EQ(s.lamp, c.mode == kSignalLight ? 2 : 0);
  }
}

TEST_F(Signal, StageCountdownOfFiveStartsWithTwoSilentSeconds) {
  InstallLog(&log_);
  SignalRecord s;
  Signal_Setup(&s, kSignalNumbers);
  Signal_SetValue(&s, 5);
  Signal_SetState(&s, kSignalCounting);
  RunSignal(&s);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.front(), (Event{FrameBelow(5, 3), 'n', 3}));
  EXPECT_GT(log_.front().frame, 119) << "two silent seconds first";
  EXPECT_EQ(log_.back(), (Event{FrameBelow(5, 0) + 60, 'i', 0}));
}

TEST_F(Signal, StatesArmedAndIdleDoNotCountAndBadStatesAreIgnored) {
  InstallLog(&log_);
  SignalRecord s;
  Signal_Setup(&s, 7);
  EXPECT_EQ(s.mode, kSignalNone) << "a mode outside -1..1 becomes -1";
  EXPECT_EQ(s.countdown, 4.0f);
  for (int32_t state : {kSignalIdle, kSignalArmed}) {
    Signal_SetState(&s, state);
    for (int i = 0; i < 100; ++i) Signal_Update(&s);
    EXPECT_EQ(s.countdown, 4.0f);
  }
  for (int32_t bad : {-1, 4, 99}) {
    Signal_SetState(&s, bad);
    EXPECT_EQ(s.state, kSignalArmed);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(Signal, InitRearmsAndKeepsModeAndParts) {
  SignalRecord s;
  Signal_Setup(&s, kSignalLight);
  s.model = reinterpret_cast<ModelInstance*>(&s);  // stands for a loaded part; never used
  s.lamp = 2, s.countdown = 0, s.soundOn = 0, s.state = kSignalStarted, s.afterStart = 0.3f;
  Signal_Init(&s);
  EXPECT_EQ(s.mode, kSignalLight);
  EXPECT_EQ(s.model, reinterpret_cast<ModelInstance*>(&s));
  EXPECT_EQ(s.state, kSignalIdle);
  EXPECT_EQ(s.soundOn, 1);
  EXPECT_EQ(s.lamp, 0);
  EXPECT_EQ(s.countdown, 4.0f);
  EXPECT_EQ(s.afterStart, 1.0f);
}

class SignalLight : public racetest::ModelTest {};

TEST_F(SignalLight, LoadsTheLightFromThePackAndFreesItWithTheHeapBack) {
  disc_->files["cdrom0:\\ZEPT\\DATA\\SIGNAL\\SIGNAL.PAC;1"] = mkdisc::RacerSignalPack();
  // The first read of the disc claims the reader's buffers for good; the level is taken after it.
  SignalRecord s;
  Signal_Setup(&s, kSignalLight);
  ASSERT_EQ(Signal_Load(&s), 0);
  Signal_Free(&s);
  const int before = InUse();
  Signal_Setup(&s, kSignalLight);
  ASSERT_EQ(Signal_Load(&s), 0);
  ASSERT_NE(s.model, nullptr);
  for (RhmTexture* t : s.texture) EXPECT_NE(t, nullptr);
  EXPECT_EQ(CurrentPack, nullptr) << "the pack is closed after the load";
  Signal_Free(&s);
  EXPECT_EQ(s.model, nullptr);
  EXPECT_EQ(InUse(), before);

  SignalRecord numbers;
  Signal_Setup(&numbers, kSignalNumbers);
  EXPECT_EQ(Signal_Load(&numbers), 0);
  EXPECT_EQ(numbers.model, nullptr) << "mode 0 loads nothing";
}

}  // namespace
