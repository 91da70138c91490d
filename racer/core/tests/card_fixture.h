// Test helpers for the racer's card code: a machine run with the racer's card modules loaded and
// the access layer started, a plan runner that drives SaveData_Step as the card screens do, and
// a small in-memory stand-in for the option, progress and record stores behind the save image.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/card/tests/card_fixture.h"
#include "platform/core/hardware.h"
#include "racer/core/mcctrl.h"
#include "racer/core/savedata.h"
#include "racer/core/saveimage.h"

namespace racer_card_test {

// A completed card command: its number and the result the access layer filed.
struct Done {
  int command;
  int result;
};

class RacerCardTest : public card_test::MachineCardTest {
 protected:
  void Run(const std::function<void()>& body) {
    InMachine({"MCMAN", "MCSERV"}, [&] {
      ASSERT_EQ(McCtrl_Init(), 1);
      McCtrl_InitScreen();
      body();
    });
  }
  // Collects the command in flight (if any), then steps the plan until it ends: the step's last
  // result (1 or -1). Every completed command is appended to `done`.
  static int RunPlan(std::vector<Done>* done = nullptr) {
    for (int guard = 0; guard < 200; ++guard) {
      int s;
      while ((s = McCtrl_Sync(1)) == 0) platform::Spin();
      if (s == 1 && done) done->push_back({McCtrl_LastCommand(), McCtrl_LastResult(0)});
      int r = SaveData_Step();
      if (r != 0) return r;
    }
    ADD_FAILURE() << "plan did not end";
    return 0;
  }
  // A host-side file on port 0's card with the given bytes (directories made on the way).
  void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    card::Card& c = Card0();
    std::string dir = path.substr(0, path.rfind('/'));
    if (!dir.empty()) c.MakeDirectory(dir);
    c.CreateFile(path);
    ASSERT_EQ(c.Truncate(path, 0), card::Status::kOk);
    if (!bytes.empty()) {
      ASSERT_EQ(c.Write(path, 0, bytes.data(), uint32_t(bytes.size())), card::Status::kOk);
    }
  }
  std::vector<uint8_t> GetFile(const std::string& path) {
    card::Entry e;
    if (Card0().Stat(path, &e) != card::Status::kOk) return {};
    std::vector<uint8_t> out(e.size);
    uint32_t got = 0;
    if (e.size) Card0().Read(path, 0, e.size, out.data(), &got);
    out.resize(got);
    return out;
  }
};

// The stores behind the save image, with the insertion rules of the rankings.
struct FakeStores {
  struct RaceRow {
    int8_t name[3];
    uint32_t time;
    int car;
  };
  struct LapRow {
    int8_t name[3];
    uint32_t time;
    int mode;
  };
  int options[8] = {};  // item 0, vibration, music, effects, no-autosave, levels 0-2
  int fixed_flag = 0;
  RaceRow race[6][26] = {};
  LapRow lap[6][9] = {};
  myCF_StageScore stage[8] = {};
  int script_pos = 0, car_limit_shown = 0, car_limit = 0, stage_car = 0, stage_colour = 0,
      stage_option = 0;

  static FakeStores* current;
  static const SaveImageLinkTable kAccess;
};

// Fills every store value with a pattern that differs per value (seed varies it).
void FillStores(FakeStores* s, int seed);
// Every value of two stores equal (race rows 0-24, lap rows 0-8); the first difference is named.
::testing::AssertionResult SameStores(const FakeStores& a, const FakeStores& b);

}  // namespace racer_card_test
