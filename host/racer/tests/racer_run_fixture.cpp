/*
 * Boots the racer inside the test process and plays it through the pad. Boot hangs the caller's
 * driver on a frame hook; at each field the driver reads the game's state, asks its PadHand for a
 * tap or a hold, and ends with Apply, which passes the input to the port. The Drive functions can
 * be called at every field, because they hold back during a scene switch and a PadHand refuses a
 * tap while another runs.
 */
#include "host/racer/tests/racer_run_fixture.h"

#include <algorithm>
#include <cmath>

#include "host/racer/racer_wiring.h"
#include "platform/card/store.h"
#include "platform/disc/drive.h"
#include "platform/pad/pad.h"
#include "racer/core/sysmain.h"
#include "racer/frontend/myCF_CarSelect.h"
#include "racer/frontend/myCF_InputName.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_ModeSelect.h"
#include "racer/race/car.h"
#include "racer/race/pathline.h"
#include "tools/mkdisc/sample_disc.h"
#include "tools/mkdisc/tree_output.h"

namespace racertest {

// Stays set from one boot to the next, so a test that sets it has to put it back to null.
void (*AfterWiring)() = nullptr;

void RacerEntry(int argc, char** argv) {
  RegisterRacerModules();
  WireRacer();
  if (AfterWiring) AfterWiring();
  CheckRacerWiring();
  Sys_Main(argc, argv);
}

std::vector<uint8_t> ReadCardFile(const std::string& path) {
  card::Card* c = card::CardAt(0);
  card::Entry e;
  if (c == nullptr || c->Stat(path, &e) != card::Status::kOk) return {};
  std::vector<uint8_t> out(e.size);
  uint32_t got = 0;
  if (e.size) c->Read(path, 0, e.size, out.data(), &got);
  // Cut to what was read: `got` starts at 0, so a read that delivers nothing gives an empty result
  // rather than zeros.
  out.resize(got);
  return out;
}

void RacerRun::SetUp() {
  std::string error;
  ASSERT_TRUE(mkdisc::WriteTree(mkdisc::BuildSampleDisc(), dir_ / "disc", &error)) << error;
  ASSERT_TRUE(disc::Mount(dir_ / "disc", &error)) << error;
  card::ResetPorts();
}

void RacerRun::TearDown() {
  pad::SetScript(pad::Script{});
  card::ResetPorts();
}

platform::RunResult RacerRun::Boot(int64_t frames, const RunDriver& driver, const std::string& card) {
  card::ResetPorts();
  card::SetStoreDirectory(CardFolder(card));
  pad::SetScript(pad::Script{});
  // The hook holds `driver` by reference, so it must be removed before Boot returns. A null driver
  // leaves the pad alone.
  const int hook = platform::AddFrameHook([&driver](int64_t field) {
    if (driver) driver(field);
  });
  platform::RunConfig config;
  config.echo = false;
  config.frames = frames;
  platform::RunResult r = platform::Run(config, RacerEntry, "racer", {"1", "2", "3", "4", "5", "6", "0000"});
  platform::RemoveHook(hook);
  return r;
}

std::string LogTail(const platform::RunResult& r, size_t bytes) {
  return r.log.substr(r.log.size() > bytes ? r.log.size() - bytes : 0);
}

bool PadHand::Tap(uint16_t buttons, int gap) {
  if (left_ > 0) return false;
  tap_ = buttons;
  gap_ = gap;
  // With a gap of 10 this is 12: pressed at 12 and 11, released for the ten fields after.
  left_ = 2 + gap;
  return true;
}

void PadHand::Apply() {
  pad::Input in = held_;
  if (left_ > 0) {
    if (left_ > gap_) in.buttons |= tap_;
    --left_;
  }
  // Sent on idle fields too; otherwise the tapped button would stay down.
  pad::SetLiveInput(port_, in);
}

void DriveModeSelect(PadHand& hand, int cursor) {
  const myCF_ModeSelectState* s = myCF_ModeSelect_State();
  if (s == nullptr || s->decision != 0 || myCF_Manager_IsSwitchPending()) return;
  if (s->cursor < cursor)
    hand.Tap(pad::kRight, 12);
  else if (s->cursor > cursor)
    hand.Tap(pad::kLeft, 12);
  else
    hand.Tap(pad::kCross, 30);
}

void DriveNameInput(PadHand& hand, const int8_t name[3]) {
  const myCF_InputNameState* s = myCF_InputName_State();
  if (s == nullptr || s->editor.done || myCF_Manager_IsSwitchPending()) return;
  const myCF_NameEditor& e = s->editor;
  // `length` is the index of the next glyph; once the name is full the target becomes END, which
  // also keeps the read inside `name`.
  const int8_t want = e.length < kNameGlyphs ? name[e.length] : kGlyphEnd;
  if (e.cursor < want)
    hand.Tap(pad::kRight, 6);
  else if (e.cursor > want)
    hand.Tap(pad::kLeft, 6);
  else
    hand.Tap(pad::kCross, 20);
}

void DriveCarSelect(PadHand& hand) {
  const myCF_CarSelectState* s = myCF_CarSelect_State();
  if (s == nullptr || s->fade_in > 0.0f || myCF_Manager_IsSwitchPending()) return;
  hand.Tap(pad::kCross, 60);
}

void DriveTitle(PadHand& hand) {
  if (!myCF_Manager_IsSwitchPending()) hand.Tap(pad::kStart, 60);
}

pad::Input SteerAlongCourse(const CarRecord& car, int32_t* point) {
  pad::Input in;
  in.buttons = pad::kCross;
  const PathLine* line = car.pathLines[kCarLineMain].line;
  if (line == nullptr || line->count == 0) return in;
  // The point of the line nearest to the car (level distance), looked for a little behind and
  // ahead of the last one found, so that a line crossing itself does not turn the car round.
  const int32_t count = int32_t(line->count);
  // A start of -1, or a point left from a longer line, is replaced by the car's own point.
  if (*point < 0 || *point >= count) *point = std::clamp(car.pathLines[kCarLineMain].point, 0, count - 1);
  const Vec4& at = car.matrix.row[3];
  int32_t nearest = *point;
  float best = 1e30f;
  for (int32_t k = -3; k <= 12; ++k) {
    // The second modulo wraps negatives: point 1 with k = -3 on 100 points gives 98.
    const int32_t i = ((*point + k) % count + count) % count;
    const Vec4& p = line->points[i].position;
    const float dx = p.x - at.x, dz = p.z - at.z;
    if (dx * dx + dz * dz < best) {
      best = dx * dx + dz * dz;
      nearest = i;
    }
  }
  *point = nearest;
  // Looks further ahead with speed: 3 points at rest, 5 at 0.5, 7 from 1.0 up.
  const uint32_t ahead = 3 + uint32_t(std::min(car.speed * 4.0f, 4.0f));
  const Vec4& target = line->points[(uint32_t(nearest) + ahead) % line->count].position;
  // The nose points along the negative heading row; the angle's sign is the steering's.
  const float fx = -car.matrix.row[2].x, fz = -car.matrix.row[2].z;
  const float tx = target.x - at.x, tz = target.z - at.z;
  const float angle = std::atan2(fz * tx - fx * tz, fx * tx + fz * tz);
  // Full lock from 0.625 radians; an angle of 0.25 gives 0.4, a stick value of 178.
  const float steer = std::clamp(1.6f * angle, -1.0f, 1.0f);
  in.lx = uint8_t(std::clamp(128.0f + 127.0f * steer, 0.0f, 255.0f));
  // Steering is kept while coasting, and the throttle returns once the speed falls to 0.8.
  if (std::fabs(angle) > 0.6f && car.speed > 0.8f) in.buttons = 0;
  return in;
}

}  // namespace racertest
