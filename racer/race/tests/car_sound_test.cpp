// The car's sounds against voicesrv: the engine loop started with the player's tag and its
// pitch following the engine speed, the pass-by cue panned to the other car's side, and the
// light-zone effect sent to the stream server.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sound/synth.h"
#include "racer/core/tests/sound_fixture.h"
#include "racer/race/car_params.h"
#include "racer/race/car_sound.h"
#include "racer/race/car_update.h"

namespace {

using namespace voicesrv;

class CarSound : public sndtest::SoundLinksTest {};

void Boot() {
  Sound_LoadModules();
  Sound_Init();
}

template <class T>
T SentRecord(int row) {
  T t;
  std::memcpy(&t, SoundRows[row].send_copy, sizeof(T));
  return t;
}

const sound::SoundingEffect* Sounding(uint32_t id) {
  static std::vector<sound::SoundingEffect> now;
  now = sound::SoundingEffects();
  for (const auto& e : now)
    if (e.effect_id == id) return &e;
  return nullptr;
}

void MakePlayer(CarRecord* car, int32_t player) {
  Car_LoadParams();
  *car = CarRecord{};
  Car_Init(car, 3, 0, 0, 0, kCarPlayer, player, 0, 1);
  Car_SetControlState(car, kCarRacing);
}

TEST_F(CarSound, EnginePitchFollowsTheEngineSpeedOnVoicesrv) {
  srvtest::Disc disc = sndtest::MakeDisc("car-pitch");
  auto r = srvtest::Run(disc, [] {
    Boot();
    CarRecord car;
    MakePlayer(&car, 1);
    Car_StartEngineSound(&car);
    Sound_Flush(1);
    const uint32_t id = 45u + 0x20000000u;
    ASSERT_NE(Sounding(id), nullptr) << "the engine loop is not sounding";
    struct Step {
      float engine;
      int32_t pitch;   // value stored on the car
      bool sends;
      int amount;      // the timed change voicesrv was asked for
      int direction;
    } steps[] = {{3000, 0, false, 0, 0},     {9000, 600, true, 600, 0}, {9300, 600, false, 0, 0},
                 {20000, 1500, true, 900, 0}, {2000, 0, true, 1500, 1}};
    for (const Step& s : steps) {
      car.engineSpeed = s.engine;
      for (int32_t f = 0; f < 31; ++f) Car_SoundCues(&car);
      EXPECT_EQ(Sound_QueueCount(1), 0) << s.engine;  // pitch goes out every 32 frames only
      car.engineSpeed = s.engine;
      Car_SoundCues(&car);
      EXPECT_EQ(car.enginePitch, s.pitch) << s.engine;
      ASSERT_EQ(Sound_QueueCount(1), s.sends ? 1 : 0) << s.engine;
      if (!s.sends) continue;
      auto sent = SentRecord<SeSqTimeParam>(100);
      EXPECT_EQ(SoundRows[100].function, 0x8b50u);
      EXPECT_EQ(sent.time, kCarPitchTime);
      EXPECT_EQ(sent.direction, s.direction) << s.engine;
      EXPECT_EQ(sent.effect_id, id);
      Sound_Flush(1);
      const sound::SoundingEffect* e = Sounding(id);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->pitch_change, s.amount) << s.engine;
    }
    Car_StopEngineSound(&car);
    Sound_Flush(2);
    EXPECT_EQ(Sounding(id), nullptr);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// The effects the queued rows of this frame start, then the rows sent.
std::vector<uint32_t> Played() {
  std::vector<uint32_t> ids;
  for (int row = 100; row < 100 + Sound_QueueCount(1); ++row) {
    if (SoundRows[row].function == 0x8a40u) ids.push_back(SentRecord<SeSqSeParam>(row).effect_id);
  }
  Sound_Flush(1);
  return ids;
}

TEST_F(CarSound, CuesCoolDownAndTheGearLimitCueRunsItsStages) {
  srvtest::Disc disc = sndtest::MakeDisc("car-cues");
  auto r = srvtest::Run(disc, [] {
    Boot();
    CarRecord car;
    MakePlayer(&car, 0);
    // Squeal: the car slides on the road; the cue waits 42 frames between plays.
    car.material = 0;
    Vu0_Normalize(car.travel, Vec4{0.3f, 0, 1, 0});
    std::vector<int32_t> squeals;
    for (int32_t f = 0; f < 100; ++f) {
      Car_SoundCues(&car);
      for (uint32_t id : Played()) {
        EXPECT_EQ(id, 38u);
        squeals.push_back(f);
      }
    }
    EXPECT_EQ(squeals, (std::vector<int32_t>{0, 42, 84}));
    // Gear limit: at the top of first gear, then one stage a frame once the speed drops.
    car.travel = car.matrix.row[2];
    const float top = car.handling.gearTop[1];
    const float speeds[] = {top - 0.02f, top - 0.01f, 0.1f, 0.1f, 0.1f, 0.1f};
    std::vector<uint32_t> heard;
    for (float v : speeds) {
      car.speed = v;
      Car_SoundCues(&car);
      for (uint32_t id : Played()) heard.push_back(id);
    }
    EXPECT_EQ(heard, (std::vector<uint32_t>{38, 37, 36, 3}));
    EXPECT_EQ(car.gearCue, -1);
    // A downshift plays at once, whatever the cool-downs.
    car.previousGear = 3;
    car.gear = 2;
    Car_SoundCues(&car);
    EXPECT_EQ(Played(), (std::vector<uint32_t>{8}));
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CarSound, MutedAndComputerCarsStaySilent) {
  srvtest::Disc disc = sndtest::MakeDisc("car-mute");
  auto r = srvtest::Run(disc, [] {
    Boot();
    CarRecord car;
    MakePlayer(&car, 0);
    Car_SetSoundMute(&car, 1);
    Car_PassBySound(&car, 2, 3.0f, 10.0f);
    Car_PlayCue(&car, 9, false);
    EXPECT_EQ(Sound_QueueCount(1), 0);
    Car_SetSoundMute(&car, 0);
    EXPECT_EQ(car.mute, 0);
    Car_Init(&car, 3, 0, 0, 0, kCarComputer, 0, 0, 1);
    Car_SetSoundMute(&car, 0);
    EXPECT_EQ(car.mute, 1);
    Car_StartEngineSound(&car);
    EXPECT_EQ(Sound_QueueCount(1), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CarSound, PassByCuePlaysOncePannedToTheOtherCarsSide) {
  srvtest::Disc disc = sndtest::MakeDisc("car-pass");
  auto r = srvtest::Run(disc, [] {
    Boot();
    CarRecord car;
    MakePlayer(&car, 0);
    struct Step {
      int32_t other;
      float lateral, distance;
      bool plays;
      uint32_t effect;
      int pan;
    } steps[] = {
        {3, 2.0f, 100, true, 35, 112},   // odd car: cue 23
        {3, 2.0f, 100, false, 0, 0},     // already passing
        {3, 0.5f, 100, false, 0, 0},     // close beside: the flag clears
        {3, -2.0f, 224, true, 35, 16},
        {4, -2.0f, 225, false, 0, 0},    // too far
        {4, 1.0f, 50, true, 6, 112},     // even car: cue 22
    };
    for (const Step& s : steps) {
      Car_PassBySound(&car, s.other, s.lateral, s.distance);
      ASSERT_EQ(Sound_QueueCount(1), s.plays ? 2 : 0) << s.other << " " << s.lateral;
      if (!s.plays) continue;
      EXPECT_EQ(SoundRows[100].function, 0x8a40u);
      EXPECT_EQ(SentRecord<SeSqSeParam>(100).effect_id, s.effect);
      EXPECT_EQ(SoundRows[101].function, 0x8b60u);
      auto pan = SentRecord<SeSqTimeParam>(101);
      EXPECT_EQ(pan.time, 100);
      EXPECT_EQ(pan.amount, s.pan);
      EXPECT_EQ(pan.effect_id, s.effect);
      Sound_Flush(1);
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CarSound, LightZoneSwitchesTheStreamServersEffectOnAndOff) {
  srvtest::Disc disc = sndtest::MakeDisc("car-zone");
  auto r = srvtest::Run(disc, [] {
    Boot();
    Sound_Flush(2);
    CarRecord car;
    MakePlayer(&car, 0);
    struct Step {
      uint8_t light, dark;
      int32_t state;
      bool sends;
      uint32_t code;
      int16_t depth;
    } steps[] = {
        {0, 0, 0, false, 0, 0},          {1, 0, 1, true, kCarZoneLight, kCarZoneDepth},
        {1, 0, 3, false, 0, 0},          {1, 0, 3, false, 0, 0},
        {0, 0, 2, true, kCarZoneNormal, 0}, {0, 0, 0, false, 0, 0},
        {1, 1, 1, true, kCarZoneDark, kCarZoneDepth},
    };
    for (const Step& s : steps) {
      car.lightZone = s.light;
      car.darkZone = s.dark;
      Car_ZoneEffect(&car);
      EXPECT_EQ(car.zoneEffectState, s.state);
      ASSERT_EQ(Sound_QueueCount(0), s.sends ? 1 : 0);
      if (!s.sends) continue;
      EXPECT_EQ(SoundRows[0].function & 0xffu, 0x71u);
      auto p = SentRecord<SndDrvReverbParam>(0);
      EXPECT_EQ(p.mode, s.code);
      EXPECT_EQ(p.depth_left, s.depth);
      EXPECT_EQ(p.depth_right, s.depth);
      Sound_Flush(0);
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
