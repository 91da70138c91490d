// The options screen played through the whole racer on the sample disc: vibration switched on
// (the pad's sample vibration felt), the music and effect volumes changed (heard at the new
// levels on the sound processor), the game saved from the screen's card row; then a new machine
// booted on the same card finds the values again, plays at them, and shows them on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/racer/tests/racer_run_fixture.h"
#include "platform/card/store.h"
#include "platform/pad/pad.h"
#include "platform/sound/synth.h"
#include "platform/spu/spu.h"
#include "racer/core/input.h"
#include "racer/core/saveimage.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Option.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myMemcard.h"

namespace {

using racertest::PadHand;
using racertest::ReadCardFile;

constexpr const char* kRecordPath = "/DUDOVA-20417/zepta.dat";
constexpr int kOptionsCursor = 5;  // mode select: OPTIONS
constexpr int32_t kWantVibration = 0, kWantBgm = 1, kWantSe = 5;

// The music stream's two voices on the second core: left volume of the first, right of the
// second.
uint32_t StreamVolumes() {
  return uint32_t(spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft)) << 16 |
         spu::GetVoiceParam(1, 23, spu::VoiceParam::kVolumeRight);
}

// The last volume the sound server gave each effect port of the synthesizer (-1 none).
std::vector<int64_t> EffectPortVolumes() {
  std::vector<int64_t> last(kSeSetPositions, -1);
  for (const sound::ModuleCall& c : sound::CallsOf("modhsyn", 10))
    if (c.args.size() == 2 && c.args[0] >= 0 && c.args[0] < kSeSetPositions) last[size_t(c.args[0])] = c.args[1];
  return last;
}
// What the effect ports of the current set play at for an effect volume option (a port's volume
// goes to the server as one byte: 255 at most).
std::vector<int64_t> EffectPortVolumesFor(int option) {
  std::vector<int64_t> want(kSeSetPositions, -1);
  for (int p = 0; p < kSeSetPositions; ++p) {
    const int8_t bank = SeSetTable[SeCurrentSet][p];
    if (bank >= 0) want[size_t(p)] = std::min(Sound_SeBankVolume(bank, option), 255);
  }
  return want;
}

// What the runs saw on the options screen.
struct Seen {
  bool in_options = false;
  bool motors_on = false;          // the pad's motors ran during the sample vibration
  int vibrating_frames = 0;        // frames the screen waited for it
  uint32_t stream_volumes = 0;     // after the music volume was changed (or on arrival)
  std::vector<int64_t> effect_volumes, effect_volumes_wanted;
  myCF_OptionValues values{};      // on leaving (or on arrival)
  int32_t card_error = -1;         // of the save
  std::vector<int> journey;
};

void Track(Seen& seen) {
  const myCF_SceneId scene = myCF_Manager.current;
  if (scene != kSceneNone && (seen.journey.empty() || seen.journey.back() != scene)) seen.journey.push_back(scene);
}

// The first boot: title, mode select, the options screen: vibration on, music 1, effects 5, save,
// exit; stops back on mode select.
struct ChangeAndSave {
  PadHand hand;
  Seen seen;
  bool saved = false, save_started = false, stopped = false;

  void operator()(int64_t) {
    Track(seen);
    const myCF_SceneId scene = myCF_Manager.current;
    if (scene == kSceneTitleDemo) racertest::DriveTitle(hand);
    if (scene == kSceneModeSelect) {
      if (seen.in_options && !stopped) {
        stopped = true;
        platform::RequestStop(0);
      }
      racertest::DriveModeSelect(hand, kOptionsCursor);
    }
    if (scene == kSceneOption) Options();
    hand.Apply();
  }

  void Options() {
    myCF_OptionContext* c = myCF_Option_Context();
    if (c == nullptr) return;
    seen.in_options = true;
    const myCF_OptionValues& v = myCF_Options;
    seen.values = v;
    if (pad::Motors(0)[0] != 0 || pad::Motors(0)[1] != 0) seen.motors_on = true;
    if (Input_IsVibrating(0)) ++seen.vibrating_frames;
    if (save_started && !c->card_active && !saved) {
      saved = true;
      seen.card_error = myMemcard_GetError();
    }
    if (c->card_active) save_started = true;
    if (c->entry_countdown > 0 || c->card_active || c->confirm_wait > 0 || Input_IsVibrating(0)) return;
    if (c->mode == 0) {
      int32_t want = kOptionRowExit;
      if (v.vibration != kWantVibration) want = kOptionRowVibration;
      else if (v.bgm_volume != kWantBgm || v.se_volume != kWantSe) want = kOptionRowVolumes;
      else if (!saved) want = kOptionRowCard;
      if (c->row_cursor < want) hand.Tap(pad::kRight, 10);
      else if (c->row_cursor > want) hand.Tap(pad::kLeft, 10);
      else hand.Tap(pad::kCross, 10);
      return;
    }
    switch (c->row_cursor) {
      case kOptionRowVibration:
        hand.Tap(v.vibration != kWantVibration ? pad::kLeft : pad::kCross, 10);
        break;
      case kOptionRowVolumes:
        if (c->field_cursor == 0 && v.bgm_volume != kWantBgm) {
          hand.Tap(v.bgm_volume > kWantBgm ? pad::kLeft : pad::kRight, 10);
        } else if (c->field_cursor == 0) {
          seen.stream_volumes = StreamVolumes();
          hand.Tap(pad::kDown, 10);
        } else if (v.se_volume != kWantSe) {
          hand.Tap(v.se_volume > kWantSe ? pad::kLeft : pad::kRight, 10);
        } else {
          seen.effect_volumes = EffectPortVolumes();
          seen.effect_volumes_wanted = EffectPortVolumesFor(kWantSe);
          hand.Tap(pad::kCross, 10);
        }
        break;
      case kOptionRowCard:
        if (c->field_cursor != 0) hand.Tap(pad::kUp, 10);
        else hand.Tap(pad::kCross, 10);
        break;
      default:
        break;
    }
  }
};

// The second boot: title, mode select, the options screen; looks at what it shows and plays.
struct LookAgain {
  PadHand hand;
  Seen seen;
  int frames_in_options = 0;

  void operator()(int64_t) {
    Track(seen);
    const myCF_SceneId scene = myCF_Manager.current;
    if (scene == kSceneTitleDemo) racertest::DriveTitle(hand);
    if (scene == kSceneModeSelect) racertest::DriveModeSelect(hand, kOptionsCursor);
    if (scene == kSceneOption && myCF_Option_Context() != nullptr && ++frames_in_options == 120) {
      seen.in_options = true;
      seen.values = myCF_Options;
      seen.stream_volumes = StreamVolumes();
      seen.effect_volumes = EffectPortVolumes();
      seen.effect_volumes_wanted = EffectPortVolumesFor(kWantSe);
      platform::RequestStop(0);
    }
    hand.Apply();
  }
};

// The effect ports' volumes are read from the sound modules' call record.
class RacerOptionsRun : public racertest::RacerRun {
 protected:
  void SetUp() override {
    RacerRun::SetUp();
    sound::RecordCalls(true);
  }
  void TearDown() override {
    sound::RecordCalls(false);
    sound::ClearCalls();
    RacerRun::TearDown();
  }
};

TEST_F(RacerOptionsRun, OptionsChangedAndSavedAreBackAfterAFreshBoot) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "two whole-program boots are too long under the address sanitizer";
#endif
  ChangeAndSave first;
  const platform::RunResult r1 = Boot(6000, std::ref(first));
  ASSERT_EQ(r1.end, platform::RunEnd::kStopped) << r1.message << "\n" << racertest::LogTail(r1);
  EXPECT_EQ(first.seen.journey, (std::vector<int>{kSceneTitleDemo, kSceneModeSelect, kSceneOption, kSceneModeSelect}));
  EXPECT_EQ(first.seen.values.vibration, kWantVibration);
  EXPECT_EQ(first.seen.values.bgm_volume, kWantBgm);
  EXPECT_EQ(first.seen.values.se_volume, kWantSe);
  EXPECT_TRUE(first.seen.motors_on);
  EXPECT_GT(first.seen.vibrating_frames, 20);
  EXPECT_EQ(first.seen.stream_volumes, uint32_t(Sound_BgmVolumeOf(kWantBgm)) * 0x10001u);
  EXPECT_EQ(first.seen.effect_volumes, first.seen.effect_volumes_wanted);
  EXPECT_TRUE(first.saved);
  EXPECT_EQ(first.seen.card_error, 0);

  // The save on the card holds the values.
  card::ResetPorts();
  card::SetStoreDirectory(CardFolder());
  const std::vector<uint8_t> record = ReadCardFile(kRecordPath);
  ASSERT_EQ(record.size(), size_t(kSaveRecordBytes));
  EXPECT_EQ(record[kImgOptions + kOptVibration], kWantVibration);
  EXPECT_EQ(record[kImgOptions + kOptBgmVolume], kWantBgm);
  EXPECT_EQ(record[kImgOptions + kOptSeVolume], kWantSe);
  EXPECT_EQ(record[kImgOptions + kOptNoAutoSave], 0);

  LookAgain second;
  const platform::RunResult r2 = Boot(4000, std::ref(second));
  ASSERT_EQ(r2.end, platform::RunEnd::kStopped) << r2.message << "\n" << racertest::LogTail(r2);
  ASSERT_TRUE(second.seen.in_options);
  EXPECT_EQ(second.seen.values.vibration, kWantVibration);
  EXPECT_EQ(second.seen.values.bgm_volume, kWantBgm);
  EXPECT_EQ(second.seen.values.se_volume, kWantSe);
  EXPECT_EQ(second.seen.stream_volumes, uint32_t(Sound_BgmVolumeOf(kWantBgm)) * 0x10001u);
  EXPECT_EQ(second.seen.effect_volumes, second.seen.effect_volumes_wanted);
}

}  // namespace
