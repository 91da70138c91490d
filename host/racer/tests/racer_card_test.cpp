// The racer's memory-card screens on a booted racer: the boot check on an empty card, on a card
// holding a save made before (its values restored) and on cards whose save is damaged; the card
// operations' paths (no card, an unformatted card, a full card, a failed write) through the card
// store; and the message window's picture, its choices and its cursor read back from the screen.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/racer/racer_wiring.h"
#include "host/racer/tests/racer_disc.h"
#include "host/racer/tests/racer_run_fixture.h"
#include "platform/card/store.h"
#include "platform/core/tests/temp_dir.h"
#include "platform/gs/display.h"
#include "platform/gs/graph.h"
#include "racer/core/input.h"
#include "racer/core/savedata.h"
#include "racer/core/sysmain.h"
#include "racer/data/card_pictures.h"
#include "racer/frontend/myCF_CardScenes.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myMemcard.h"
#include "racer/frontend/myMemcard_Window.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "tools/mkdisc/racer_card.h"

namespace {

using racertest::RacerDisc;
using racertest::ReadCardFile;

constexpr const char* kRecordPath = "/DUDOVA-20417/zepta.dat";
constexpr const char* kIconPath = "/DUDOVA-20417/icon.sys";
constexpr const char* kModelPath = "/DUDOVA-20417/orin.ico";
constexpr int kFrameGuard = 3000;

// The values a save carries, as this test changes them.
struct Values {
  myCF_OptionValues options;
  uint32_t race_time;  // course 3, place 1
  int32_t race_glyph;
  int32_t car_limit;
};

Values Now() {
  return {myCF_Options, uint32_t(myCF_Record_GetRaceTime(3, 1)), myCF_Record_GetRaceName(3, 1, 0),
          myCF_Progress_GetCarLimit()};
}

void ChangeValues() {
  myCF_Option_SetAll(2, 5, 1, 4, 4, 4, 0, 1);
  const int8_t name[3] = {7, 8, 9};
  myCF_Record_InsertRace(1, 3, 123456, name, 2);
  myCF_Progress_SetCarLimit(3);
}

// What an operation showed, frame by frame.
struct Seen {
  std::set<int> messages;
  std::set<int> errors;
  int frames = 0;
};

class RacerCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    card::ResetPorts();
    card::SetStoreDirectory(dir_ / "card0");
    RegisterRacerModules();
    WireRacer();
    SysMainLinks.logo_show = [] { return int32_t(0); };
  }
  void TearDown() override {
    UnwireRacer();
    card::ResetPorts();
  }

  // Boots the racer to its title request on port 0's card, then runs `after` on the machine.
  platform::RunResult Boot(const std::function<void()>& after = {}) {
    srvtest::Disc disc = RacerDisc("racer_card");
    char arg0[] = "racer";
    char* argv[] = {arg0, nullptr};
    return srvtest::Run(disc, [&] {
      Sys_Boot(1, argv);
      if (after) after();
    });
  }

  // One frame of a card screen: the step, then (for the tests that look at the screen) the window
  // drawn as the boot check draws it, or only the wait for the vertical blank.
  static void Frame(Seen* seen) {
    myMemcard_Step();
    if (drawing_) {
      if (RhmFrame_Begin() == 0) {
        RhmState_SetTest(1, 1, 0, 1, 0, 0, 1);
        myMemcard_Draw();
        RhmFrame_End();
      }
      RhmFrame_Flip(1);
    } else {
      gs::SyncV(0);
    }
    if (seen) {
      seen->messages.insert(myMemcard_WindowMessage());
      seen->errors.insert(myMemcard.error);
      ++seen->frames;
    }
  }
  // Frames until `until` holds (false when the guard ran out first).
  static bool RunUntil(const std::function<bool()>& until, Seen* seen = nullptr) {
    for (int f = 0; f < kFrameGuard; ++f) {
      if (until()) return true;
      Frame(seen);
    }
    return until();
  }
  // The window shows the picture of the sequencer's state (and error): its question is asked.
  static bool Showing() {
    int32_t m = myMemcard_StateMessage(myMemcard.op, myMemcard.state);
    if (m == kMcMessageByError) m = myMemcard_ErrorMessage(myMemcard.op, myMemcard.error);
    return m >= 0 && myMemcard_WindowMessage() == m && myMemcard.state == myMemcard.next_state;
  }
  static bool AtQuestion() {
    return (myMemcard.state == kMcStError || myMemcard.state == kMcStAsk1 ||
            myMemcard.state == kMcStAsk2) &&
           Showing();
  }
  // Answers the question on screen with the pad: the left (1) or the right (0) choice.
  static void Answer(int left) {
    InputState& in = Input.player[0].state;
    in = InputState{};
    in.source = kInputSourcePad;
    in.held = left ? kVbLeft : kVbRight;
    Frame(nullptr);
    in.held = 0;
    in.pressed = kVbDecide;
    const uint16_t state = myMemcard.state;
    Frame(nullptr);
    in = InputState{};
    for (int f = 0; f < 200 && myMemcard.state == state; ++f) Frame(nullptr);
  }
  // Runs an operation to its end, answering every question with `answer`.
  static Seen RunOp(int32_t op, int answer = 1) {
    Seen seen;
    myMemcard_Begin();
    myMemcard_Start(op);
    for (int q = 0; q < 8 && !myMemcard_IsDone(); ++q) {
      EXPECT_TRUE(RunUntil(
          [] {
            return myMemcard_IsDone() || AtQuestion();
          },
          &seen));
      if (!myMemcard_IsDone()) Answer(answer);
    }
    EXPECT_TRUE(myMemcard_IsDone());
    myMemcard_Close();
    myMemcard_End();
    return seen;
  }

  platform_test::TempDir dir_{"racer-card"};
  static inline bool drawing_ = false;
};

TEST_F(RacerCardTest, TheBootCheckOnAnEmptyCardKeepsTheDefaultsAndWritesNothing) {
  Values after{};
  int32_t op = -1;
  const platform::RunResult r = Boot([&] {
    after = Now();
    op = myMemcard.op;
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(op, kMcOpNone);  // closed
  EXPECT_EQ(after.options.bgm_volume, 3);
  EXPECT_EQ(after.options.vibration, 1);
  EXPECT_EQ(after.car_limit, 0);
  std::vector<card::Entry> root;
  ASSERT_EQ(card::CardAt(0)->List("/", "*", &root), card::Status::kOk);
  EXPECT_EQ(root.size(), 2u);  // "." and ".."
}

// A save made by the save operation on one boot, loaded by the boot check of the next; and the
// same save damaged between the two boots in several ways.
TEST_F(RacerCardTest, TheBootCheckRestoresAGoodSaveAndSurvivesADamagedOne) {
  Values saved{};
  ASSERT_EQ(Boot([&] {
              ChangeValues();
              saved = Now();
              RunOp(kMcOpSave);
            }).end,
            platform::RunEnd::kReturned);
  ASSERT_EQ(ReadCardFile(kRecordPath).size(), size_t(kSaveRecordBytes));
  const std::vector<uint8_t> good = ReadCardFile(kRecordPath);
  const std::vector<uint8_t> icon = ReadCardFile(kIconPath), model = ReadCardFile(kModelPath);

  const struct {
    const char* name;
    std::function<void(card::Card&)> damage;
    bool restored;
  } cases[] = {
      {"good", [](card::Card&) {}, true},
      {"one byte longer",
       [](card::Card& c) { ASSERT_EQ(c.Write(kRecordPath, kSaveRecordBytes, "x", 1), card::Status::kOk); },
       false},
      {"cut short", [](card::Card& c) { ASSERT_EQ(c.Truncate(kRecordPath, 100), card::Status::kOk); }, false},
      {"missing", [](card::Card& c) { ASSERT_EQ(c.Remove(kRecordPath), card::Status::kOk); }, false},
      {"every byte 0xFF",
       [](card::Card& c) {
         const std::vector<uint8_t> ff(kSaveRecordBytes, 0xFF);
         ASSERT_EQ(c.Write(kRecordPath, 0, ff.data(), uint32_t(ff.size())), card::Status::kOk);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    card::Card& store = *card::CardAt(0);
    card::Entry entry;
    if (store.Stat(kRecordPath, &entry) != card::Status::kOk) store.CreateFile(kRecordPath);
    ASSERT_EQ(store.Truncate(kRecordPath, 0), card::Status::kOk);
    ASSERT_EQ(store.Write(kRecordPath, 0, good.data(), uint32_t(good.size())), card::Status::kOk);
    c.damage(store);
    Values loaded{};
    const platform::RunResult r = Boot([&] { loaded = Now(); });
    ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    if (c.restored) {
      EXPECT_EQ(loaded.options.bgm_volume, 5);
      EXPECT_EQ(loaded.options.se_volume, 1);
      EXPECT_EQ(loaded.options.vibration, 0);
      EXPECT_EQ(loaded.options.no_autosave, 1);
      EXPECT_EQ(loaded.race_time, 123456u);
      EXPECT_EQ(loaded.race_glyph, 7);
      EXPECT_EQ(loaded.car_limit, 3);
    } else {
      // The defaults stay (a damaged image's values out of range take them too).
      EXPECT_EQ(loaded.options.bgm_volume, 3);
      EXPECT_EQ(loaded.options.vibration, 1);
      EXPECT_GE(loaded.race_glyph, 0);
      EXPECT_LE(loaded.race_glyph, kGlyphMax);
    }
    // Nothing else on the card is touched by the check.
    EXPECT_EQ(ReadCardFile(kIconPath), icon);
    EXPECT_EQ(ReadCardFile(kModelPath), model);
  }
}

// Each path runs on a fresh card of its own, after a boot on an empty card.
TEST_F(RacerCardTest, EachCardPathEndsInItsErrorAndItsQuestion) {
  int row = 0;
  const auto fresh = [&] { ASSERT_TRUE(card::InsertCard(0, dir_ / ("row" + std::to_string(++row)))); };
  const auto fill = [] {
    card::Card& c = *card::CardAt(0);
    c.CreateFile("/FILLER");
    const std::vector<uint8_t> block(card::kClusterBytes * size_t(c.FreeClusters() - 96), 1);
    ASSERT_EQ(c.Write("/FILLER", 0, block.data(), uint32_t(block.size())), card::Status::kOk);
    ASSERT_EQ(c.FreeClusters(), 96);
  };
  const struct {
    const char* name;
    std::function<void()> setup;
    int32_t op;
    std::function<void()> during;  // each frame of the operation, before the step
    int32_t error;                  // the error of the question (or of the end)
    int32_t message;                // its picture
    bool asks;
  } cases[] = {
      {"no card", [] { card::RemoveCard(0); }, kMcOpBootCheck, {}, kMcErrNoCard, 26, true},
      {"unformatted at boot", [] { card::CardAt(0)->Unformat(); }, kMcOpBootCheck, {},
       kMcErrUnformatted, 10, false},
      {"full", fill, kMcOpBootCheck, {}, kMcErrNoSpace, 25, true},
      {"full, save", fill, kMcOpSave, {}, kMcErrNoSpace, 27, true},
      {"no save to load", [] {}, kMcOpLoad, {}, kMcErrNoSave, 34, false},
      {"write fails", [] {},
       kMcOpSave,
       [] {
         if (myMemcard.state == kMcStAct && myMemcard.sub_step == 1)
           card::CardAt(0)->InjectFailure(card::Status::kCardError, 1000);
       },
       kMcErrAccess, 32, true},
      {"card pulled while writing", [] {}, kMcOpSave,
       [] {
         if (myMemcard.state == kMcStAct && myMemcard.sub_step == 1 && card::CardAt(0)) card::RemoveCard(0);
       },
       kMcErrAccess, 32, true},
  };
  const platform::RunResult r = Boot([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      fresh();
      c.setup();
      myMemcard_Begin();
      myMemcard_Start(c.op);
      Seen seen;
      const bool reached = RunUntil(
          [&] {
            if (c.during) c.during();
            if (myMemcard_IsDone()) return true;
            return c.asks && myMemcard.state == kMcStError && Showing();
          },
          &seen);
      EXPECT_TRUE(reached);
      EXPECT_EQ(myMemcard.error, c.error);
      if (c.asks) {
        EXPECT_FALSE(myMemcard_IsDone());
        EXPECT_EQ(myMemcard_WindowMessage(), c.message);
        EXPECT_EQ(CardPictures[c.message].choices, 1);
        Answer(1);  // go on without the card
        EXPECT_TRUE(RunUntil(myMemcard_IsDone));
      } else {
        EXPECT_TRUE(seen.messages.count(c.message)) << "message " << c.message << " not shown";
        EXPECT_TRUE(RunUntil(myMemcard_IsDone));
      }
      myMemcard_Close();
      myMemcard_End();
      if (!card::CardAt(0)) fresh();
    }
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// Saving on an unformatted card: the format question, the format, then the save created.
TEST_F(RacerCardTest, SavingOnAnUnformattedCardFormatsItAndCreatesTheSave) {
  Seen seen;
  const platform::RunResult r = Boot([&] {
    card::CardAt(0)->Unformat();
    seen = RunOp(kMcOpSave, 1);
  });

  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_TRUE(seen.messages.count(6));  // format the card?
  EXPECT_TRUE(seen.messages.count(5));  // formatting
  EXPECT_TRUE(seen.messages.count(19)); // saved
  EXPECT_TRUE(card::CardAt(0)->formatted());
  EXPECT_EQ(ReadCardFile(kRecordPath).size(), size_t(kSaveRecordBytes));
  EXPECT_EQ(ReadCardFile(kIconPath).size(), size_t(kIconSysBytes));
}

// The overwrite question on screen: the picture's number in its digits, the two choices with the
// one the cursor points at bright; the right answer asks the second question, whose right answer
// starts the operation again.
TEST_F(RacerCardTest, TheWindowShowsThePictureAndItsChoicesAsPixels) {
  gs::Image right_chosen, left_chosen;
  int32_t second = -1, restarted_state = -1;
  const platform::RunResult r = Boot([&] {
    RunOp(kMcOpSave);  // a save to overwrite
    drawing_ = true;
    myMemcard_Begin();
    myMemcard_Start(kMcOpSave);
    ASSERT_TRUE(RunUntil([] { return myMemcard.state == kMcStAsk1 && myMemcard_WindowMessage() == 31; }));
    for (int f = 0; f < 3; ++f) Frame(nullptr);
    gs::ReadDisplay(right_chosen);
    InputState& in = Input.player[0].state;
    in = InputState{};
    in.source = kInputSourcePad;
    in.held = kVbLeft;
    for (int f = 0; f < 3; ++f) Frame(nullptr);
    gs::ReadDisplay(left_chosen);
    in = InputState{};
    Answer(0);  // do not overwrite
    EXPECT_TRUE(RunUntil([] { return myMemcard.state == kMcStAsk2 && Showing(); }));
    second = myMemcard_WindowMessage();
    Answer(0);  // do not leave: start again
    restarted_state = myMemcard.state;
    drawing_ = false;
    myMemcard_Close();
    myMemcard_End();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(second, 20);
  EXPECT_EQ(restarted_state, kMcStStart);

  // Picture 31 (52 texels high) sits at (110, 180 - 26), drawn one and a half times its size.
  const CardPicture& p = CardPictures[31];
  ASSERT_EQ(p.rect.h, 52);
  const int top = 154;
  const int digits[2] = {3, 1};
  for (int d = 0; d < 2; ++d)
    for (int cy = 0; cy < 5; ++cy)
      for (int cx = 0; cx < 3; ++cx) {
        const float tx = float(mkdisc::kCardDigitsX + (d * 4 + cx) * mkdisc::kCardDigitCell + 1);
        const float ty = float(mkdisc::kCardDigitsY + cy * mkdisc::kCardDigitCell + 1);
        const int x = 110 + int(1.5f * tx), y = top + int(1.5f * ty);
        const uint32_t red = right_chosen.Pixel(x, y) & 0xff;
        if (mkdisc::CardDigitCellLit(digits[d], cx, cy))
          EXPECT_GE(red, 100u) << "digit " << d << " cell " << cx << "," << cy;
        else
          EXPECT_LE(red, 60u) << "digit " << d << " cell " << cx << "," << cy;
      }
  // The choices under the picture, at y 154 + 78 + 20: the left strip is green, the right red;
  // the chosen one is drawn at full intensity, the other at 48 of 128.
  const int strip_y = top + 78 + 20 + 10;
  const auto green = [](const gs::Image& im) { return (im.Pixel(180, strip_y) >> 8) & 0xff; };
  const auto red = [](const gs::Image& im) { return im.Pixel(400, strip_y) & 0xff; };
  EXPECT_GT(red(right_chosen), 2 * green(right_chosen));
  EXPECT_GT(green(left_chosen), 2 * red(left_chosen));
}

// The window's pacing: a change asked for "later" 30 frames after a message appeared is let
// through 50 frames after that; the cursor square's pulse turns every 10 frames between alpha
// 40 and 128.
TEST_F(RacerCardTest, TheWindowPacesLaterChangesAndPulsesItsCursor) {
  int frames_to_apply = -1;
  std::vector<int> alphas;
  const platform::RunResult r = Boot([&] {
    myMemcard_Begin();
    myMemcard_Start(kMcOpSave);
    myMemcard.state = uint16_t(kMcStAsk1);
    myMemcard.next_state = int16_t(kMcStAsk1);
    myMemcard.transition = kMcTransAtOnce;
    ASSERT_EQ(myMemcard_WindowStep(), 1);  // message 31 appears
    ASSERT_EQ(myMemcard_WindowMessage(), 31);
    myMemcard.transition = kMcTransNone;
    for (int f = 0; f < 30; ++f) ASSERT_EQ(myMemcard_WindowStep(), 0);
    myMemcard_RequestState(kMcStAsk2, 0);
    for (int f = 1; f <= 100 && frames_to_apply < 0; ++f)
      if (myMemcard_WindowStep() == 1) frames_to_apply = f;
    const myMemcard_WindowRec* w = myMemcard_Window();
    for (int f = 0; f < 21; ++f) {
      myMemcard_WindowPulse();
      alphas.push_back(int(128.0f * w->pulse + 40.0f * (1.0f - w->pulse)));
    }
    myMemcard_Close();
    myMemcard_End();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(frames_to_apply, 50);
  ASSERT_EQ(alphas.size(), 21u);
  EXPECT_EQ(alphas[0], 48);   // 0.1: 12.8 + 36
  EXPECT_EQ(alphas[9], 128);  // the top, after ten frames
  EXPECT_EQ(alphas[19], 40);  // the bottom, ten frames later
  EXPECT_EQ(alphas[20], 48);  // rising again
}

// The card test menu: buttons pressed together start the last of their operations; the menu
// comes back when it is done, and leaving the scene keeps the window for the next start.
TEST_F(RacerCardTest, TheCardTestMenuStartsTheLastPressedOperationAndComesBack) {
  int32_t op = -1, shown_while_running = -1, shown_after = -1;
  bool window_kept = false;
  const platform::RunResult r = Boot([&] {
    myCF_CardTest_Init();
    InputState& in = Input.player[0].state;
    in = InputState{};
    in.source = kInputSourcePad;
    in.pressed = kVbTriangle | kVbLeft;
    myCF_CardTest_Update(0);
    in = InputState{};
    op = myMemcard.op;
    shown_while_running = myCF_CardTest_MenuShown();
    for (int f = 0; f < kFrameGuard && !myCF_CardTest_MenuShown(); ++f) {
      myCF_CardTest_Update(0);
      gs::SyncV(0);
    }
    shown_after = myCF_CardTest_MenuShown();
    myCF_CardTest_Exit();
    window_kept = myMemcard_Window() != nullptr;
    myMemcard_Close();
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(op, kMcOpLoad);
  EXPECT_EQ(shown_while_running, 0);
  EXPECT_EQ(shown_after, 1);  // the load found no save and ended after its message
  EXPECT_TRUE(window_kept);
}

}  // namespace
