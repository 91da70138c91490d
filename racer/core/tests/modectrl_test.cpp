/*
 * Checks the order in which the mode controller calls the enter, update, draw and leave routines
 * in its link table. A request is only noted; the next ModeCtrl_Run leaves the old mode, enters
 * the new one, then updates and draws it. Fake modes write their calls into a trace string, and
 * the tests compare that string frame by frame.
 */
#include "racer/core/modectrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every routine of every mode appends to one trace: "e0 u0 d0 l0 ...".
std::string g_trace;
int g_request_in_update = -2;  // a mode to request from the next update, -2 for none

template <int kMode>
struct Mode {
  static void Enter() { g_trace += "e" + std::to_string(kMode) + " "; }
  static void Update() {
    g_trace += "u" + std::to_string(kMode) + " ";
    // The value is cleared after use, so one setting makes one request. The empty mark is -2
    // because kModeNone is itself a valid request.
    if (g_request_in_update != -2) {
      ModeCtrl_Request(g_request_in_update);
      g_request_in_update = -2;
    }
  }
  static void Draw() { g_trace += "d" + std::to_string(kMode) + " "; }
  static void Leave() { g_trace += "l" + std::to_string(kMode) + " "; }
};

class ModeCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One row per mode: enter, update, draw, leave. The last row has gaps to show that null
    // routines are skipped.
    ModeCtrlLinks = {Mode<0>::Enter, Mode<0>::Update, Mode<0>::Draw, Mode<0>::Leave,
                     Mode<1>::Enter, Mode<1>::Update, Mode<1>::Draw, Mode<1>::Leave,
                     nullptr,        Mode<2>::Update, nullptr,       nullptr};
    ModeCtrl_Reset();
    g_trace.clear();
    g_request_in_update = -2;
  }
  void TearDown() override {
    ModeCtrlLinks = {};
  }
  // Runs one frame and returns what it called.
  std::string Frame() {
    g_trace.clear();
    ModeCtrl_Run();
    return g_trace;
  }
};

TEST_F(ModeCtrlTest, ResetLeavesNoModeAndRunDoesNothing) {
  EXPECT_EQ(ModeCtrl_Current(), kModeNone);
  EXPECT_EQ(Frame(), "");
}

TEST_F(ModeCtrlTest, PendingChangeLeavesOldEntersNewAndRunsItInTheSameFrame) {
  ModeCtrl_Request(kModeRace);
  EXPECT_EQ(ModeCtrl_Current(), kModeNone);  // nothing happens inside the request
  EXPECT_EQ(Frame(), "e0 u0 d0 ");
  EXPECT_EQ(Frame(), "u0 d0 ");
  ModeCtrl_Request(kModeFrontEnd);
  EXPECT_EQ(Frame(), "l0 e1 u1 d1 ");
  EXPECT_EQ(ModeCtrl_Current(), kModeFrontEnd);
  // The movie has only an update.
  ModeCtrl_Request(kModeMovie);
  // Mode 2 has no enter or draw routine, and later no leave routine either, so the change away
  // from it shows no "l2".
  EXPECT_EQ(Frame(), "l1 u2 ");
  ModeCtrl_Request(kModeRace);
  EXPECT_EQ(Frame(), "e0 u0 d0 ");
}

TEST_F(ModeCtrlTest, RequestsOutsideTheTableAreIgnoredAndALaterRequestReplaces) {
  ModeCtrl_Request(kModeRace);
  Frame();
  // 3 is the first number past the table, and -128 and 127 are the ends of a signed byte.
  for (int bad : {3, 4, 127, -2, -128}) ModeCtrl_Request(bad);
  EXPECT_EQ(Frame(), "u0 d0 ");
  // Two requests before one run: the later one wins and mode 2 is never entered.
  ModeCtrl_Request(kModeMovie);
  ModeCtrl_Request(kModeFrontEnd);
  EXPECT_EQ(Frame(), "l0 e1 u1 d1 ");
}

// The current mode is not filtered out, so requesting it works as a restart.
TEST_F(ModeCtrlTest, RequestingTheCurrentModeLeavesAndEntersItAgain) {
  ModeCtrl_Request(kModeRace);
  Frame();
  ModeCtrl_Request(kModeRace);
  EXPECT_EQ(Frame(), "l0 e0 u0 d0 ");
}

TEST_F(ModeCtrlTest, RequestDuringUpdateKeepsThatFramesDrawAndChangesNextFrame) {
  ModeCtrl_Request(kModeRace);
  Frame();
  g_request_in_update = kModeFrontEnd;
  // The request comes in the middle of the frame, yet mode 0 is still drawn; the change waits for
  // the next run.
  EXPECT_EQ(Frame(), "u0 d0 ");
  EXPECT_EQ(ModeCtrl_Current(), kModeRace);
  EXPECT_EQ(Frame(), "l0 e1 u1 d1 ");
}

TEST_F(ModeCtrlTest, RequestingNoneLeavesAndThenNothingRuns) {
  ModeCtrl_Request(kModeFrontEnd);
  Frame();
  g_request_in_update = kModeNone;
  EXPECT_EQ(Frame(), "u1 d1 ");
  // Leaving for no mode takes a frame of its own with nothing to update. After that the controller
  // idles until a new request.
  EXPECT_EQ(Frame(), "l1 ");
  EXPECT_EQ(ModeCtrl_Current(), kModeNone);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(Frame(), "");
  ModeCtrl_Request(kModeRace);
  EXPECT_EQ(Frame(), "e0 u0 d0 ");
}

}  // namespace
