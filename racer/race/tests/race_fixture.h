// Set-up of the race tests: a RaceState with cars made by Car_Init, the front-end and pit links
// as stand-ins that log what the race asked for, and the sound effects read back from the sound
// client's effect queue.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "iop/voicesrv/protocol/voicesrv_protocol.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/race/car_params.h"
#include "racer/race/car_update.h"
#include "racer/race/race_phase.h"
#include "racer/race/race_state.h"
#include "racer/race/race_update.h"

namespace racetest {

// What the race asked of the front end, in order ("next 3", "dispatch", ...).
inline std::vector<std::string> FrontLog;
inline int32_t GoalShown = 0, TimeOverShown = 0, RaceRank = 0, LapRank = 0;

inline void LogFront(const std::string& s) { FrontLog.push_back(s); }

// Clears the log before filling the links, so each test reads only its own calls. Links that log
// nothing return a fixed value or do nothing, which keeps FrontLog to the requests that tests
// compare in order.
inline void InstallRaceStandIns() {
  FrontLog.clear();
  GoalShown = TimeOverShown = RaceRank = LapRank = 0;
  RaceLinkTable& l = RaceLinks;
  l.scene_flow_reset = [] { LogFront("flow reset"); };
  l.scene_flow_set_next = [](int8_t c) { LogFront("next " + std::to_string(c)); };
  l.scene_flow_dispatch = [] { LogFront("dispatch"); };
  l.change_scene = [](int32_t s) { LogFront("scene " + std::to_string(s)); };
  l.exit_scene = [] { LogFront("exit scene"); };
  l.add_scene_task = [] { return int32_t(-1); };
  l.reset_race_layer = [] {};
  l.goal_shown = [] { return GoalShown; };
  l.time_over_shown = [] { return TimeOverShown; };
  l.load_map_obj = [](int32_t, int32_t, const float*, const float*) { LogFront("load map obj"); };
  l.add_map_obj_task = [] { return int32_t(-1); };
  l.create_map_obj = [] {};
  l.release_map_obj = [] { LogFront("release map obj"); };
  l.gate_set_state = [](int32_t open) { LogFront("gate " + std::to_string(open)); };
  l.record_race_rank = [](int32_t, uint32_t) { return RaceRank; };
  l.record_lap_rank = [](int32_t, uint32_t) { return LapRank; };
  l.progress_finish = [] { LogFront("finish"); };
  l.progress_quit = [] { LogFront("quit"); };
  l.progress_time_over = [] { LogFront("time over"); };
  l.option_vibration = [] { return int32_t(0); };
  l.pit_create = [](void**, void**, int32_t, CarModelEntry*, const float*, const float*) {};
  l.pit_free = [](void*, void*) {};
  l.pit_reset = [](void*, void*) {};
  l.pit_set_state = [](void*, int32_t s) { LogFront("pit state " + std::to_string(s)); };
  l.pit_set_crew_motion = [](void*, int32_t, int32_t) {};
  l.pit_crew_motion = [](void*) { return int32_t(-1); };
  l.pit_jack_up = [](void*) { return int32_t(0); };
  l.pit_crew_flags = [](void*) { return uint32_t(0); };
  l.pit_set_base = [](void*, const Vec4&) {};
  l.pit_set_companion_base = [](void*, const Vec4&) {};
  l.pit_update = [](void*) {};
  l.pit_animate = [](void*) {};
  SignalLinks.play_se = Sound_PlaySe;
  SignalLinks.set_countdown = [](int32_t) {};
}

// The effect numbers queued to the effect server since the last ClearEffects.
inline std::vector<int> QueuedEffects() {
  std::vector<int> out;
  // Without sound rows there is no queue to read, and the result is empty.
  if (SoundRows == nullptr) return out;
  for (int i = 0; i < SoundClient.count[1]; ++i) {
    // The queue can hold other commands too; only play requests count as effects.
    if (SoundRows[kSoundQueueRows + i].function != (voicesrv::SESQ_CMD_SE_PLAY | kSoundMark)) continue;
    voicesrv::SeSqSeParam p;
    // Copied out bytewise, so the row's buffer needs no particular alignment or type.
    std::memcpy(&p, SoundRows[kSoundQueueRows + i].send_copy, sizeof p);
    // Turns the queued effect_id back into its index in SeTable. The first match wins if two
    // entries share an id, and an id not in the table adds nothing to the result.
    for (int e = 0; e < kSeEffects; ++e)
      if (SeTable[e].effect_id == p.effect_id) {
        out.push_back(e);
        break;
      }
  }
  return out;
}
// Only the count is reset. Old rows stay in memory, but QueuedEffects stops at the count and does
// not see them.
inline void ClearEffects() { SoundClient.count[1] = 0; }

class RaceLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRaceStandIns();
    ClearEffects();
    Music.requested = 0;
    Car_LoadParams();
    Race = RaceState{};
  }
  void TearDown() override {
    RaceLinks = {};
    SignalLinks = {};
    // Race.cars points into cars_, which dies with the fixture, so the global must not keep the
    // pointer.
    Race = RaceState{};
  }
  // `count` cars of race type `type` on course 1 with `laps` laps; car 0 is the player.
  void MakeRace(int32_t type, int32_t count, int32_t laps) {
    // Replaces the cars of an earlier MakeRace, so pointers taken into cars_ before this call are
    // no longer valid.
    cars_.assign(size_t(count), CarRecord{});
    Race.raceType = type;
    Race.course = 1;
    Race.carCount = count;
    Race.raceLaps = laps;
    Race.twoScreens = type == kPlayTwoPlayer ? 1 : 0;
    Race.timeLimit = 100.0f;
    Race.cars = cars_.data();
    Race.phase = kPhaseRacing;
    // With count 3, car 0 is kCarPlayer and cars 1 and 2 are kCarComputer.
    for (int32_t i = 0; i < count; ++i)
      Car_Init(&cars_[size_t(i)], laps, 0, i, i, i == 0 ? kCarPlayer : kCarComputer, 0, 0, 1);
    Signal_Setup(&Race.signal, kSignalNone);
    // Set after Signal_Setup, so that the set-up cannot overwrite it.
    Race.signal.countdown = 0.0f;  // started
  }
  std::vector<CarRecord> cars_;
};

}  // namespace racetest
