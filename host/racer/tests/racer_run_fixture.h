// Whole-program runs of the racer: the sample disc written and mounted, a card folder of the
// test's own, the racer booted by its own start-up (modules, wiring, Sys_Main with the launcher's
// arguments), and a driver called at every vertical-blank start that plays the pads by what the
// game shows (the current scene, the race's phase, the player's car) through the pad's live input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/machine.h"
#include "platform/core/tests/temp_dir.h"
#include "platform/pad/script.h"

struct CarRecord;

namespace racertest {

// The racer's program entry as the executable has it: modules, wiring and its check, Sys_Main.
// A test that wraps a wired routine sets `AfterWiring`: it runs between the wiring and its check.
void RacerEntry(int argc, char** argv);
extern void (*AfterWiring)();

// The bytes of a file on the card in port 0 (empty when there is none).
std::vector<uint8_t> ReadCardFile(const std::string& path);

// The driver of a run: called at each vertical-blank start with the field number (1 first).
using RunDriver = std::function<void(int64_t field)>;

class RacerRun : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Boots the racer on the sample disc and the card in `card` (a folder under the test's
  // directory) and runs it for `frames` frames, or until it ends; `driver` runs at every field.
  platform::RunResult Boot(int64_t frames, const RunDriver& driver, const std::string& card = "card");

  // The folder of a card (under the test's own directory).
  std::string CardFolder(const std::string& card = "card") const { return dir_ / card; }

  platform_test::TempDir dir_{"racer-run"};
};

// The last part of a run's log (for failure messages).
std::string LogTail(const platform::RunResult& r, size_t bytes = 3000);

// One hand on a pad: taps buttons (held for two fields, then released for `gap` fields before
// the next tap is taken) and holds input, given to the port as its live input at each Apply.
class PadHand {
 public:
  explicit PadHand(int port = 0) : port_(port) {}
  // Taps `buttons` unless a tap (or its gap) is still running; true when the tap was taken.
  bool Tap(uint16_t buttons, int gap = 30);
  // Input held (besides any tap) until changed.
  void Hold(const pad::Input& input) { held_ = input; }
  void Release() { held_ = pad::Input{}; }
  bool Busy() const { return left_ > 0; }
  // Gives this field's input to the port.
  void Apply();

 private:
  int port_;
  pad::Input held_{};
  uint16_t tap_ = 0;
  int left_ = 0;  // fields of the tap and its gap left
  int gap_ = 0;
};

// The menus played with a hand, one call a field while the scene runs (each taps only when the
// hand is free and the scene takes input):
// - mode select: moves the cursor to `cursor` (0 race, 1 stage, 2 two players, 3 records, 4 one
//   car, 5 options) and decides;
// - the name input: spells `name` (three glyphs, 0-25 the letters A to Z), then decides on END;
// - car select: decides every 60 fields once its fade-in is over (car, transmission, yes);
// - the title: START.
void DriveModeSelect(PadHand& hand, int cursor);
void DriveNameInput(PadHand& hand, const int8_t name[3]);
void DriveCarSelect(PadHand& hand);
void DriveTitle(PadHand& hand);

// The pad input that drives a car along its racing line: the accelerator (CROSS) held and the
// left stick turned towards the point of the car's main line some way ahead; off the throttle
// in sharp turns at speed. `point` keeps the line's point last found near the car (start with
// -1 for each race).
pad::Input SteerAlongCourse(const CarRecord& car, int32_t* point);

}  // namespace racertest
