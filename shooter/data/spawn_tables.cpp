#include "shooter/data/spawn_tables.h"

#include <array>
#include <cstddef>
#include <vector>

namespace {

// One schedule's storage: its rows, their parameter lists and the blocks they point at.
struct ScheduleData {
  std::vector<SpawnRow> rows;
  std::vector<SpawnParamList> lists;
  std::vector<std::vector<SpawnParams>> blocks;

  void Add(float time, int32_t kind, std::vector<SpawnParams> params) {
    rows.push_back({time, kind, static_cast<int32_t>(params.size())});
    blocks.push_back(std::move(params));
  }
  SpawnSchedule Finish() {
    lists.clear();
    for (const std::vector<SpawnParams>& b : blocks) lists.push_back({static_cast<int32_t>(b.size()), b.data()});
    return {rows.data(), lists.data(), static_cast<int32_t>(rows.size())};
  }
};

constexpr int32_t kSwitchTime[kSpawnStages] = {127, 156, 163, 215, 265, 268, 265, 127, 185, 220, 213, 199};
constexpr int32_t kFirstCount[kSpawnStages] = {54, 46, 64, 83, 114, 124, 78, 54, 68, 101, 95, 58};
constexpr int32_t kSecondCount[kSpawnStages] = {3, 8, 12, 12, 11, 10, 4, 3, 10, 3, 12, 5};

// The small kinds each stage's waves are made of: kinds the stage loads (its kind list in the
// stage tables), less those that only bases launch (ENE006, ENE011, ENE015, ENE026, ENE028,
// ENE032, ENE033: their spawn routines make bare members for a launch to fill in).
const std::vector<int32_t> kStageKinds[kSpawnStages] = {
    {4, 3, 5},          {7, 8, 9, 10},      {12, 13, 14, 8},  {16, 17, 18, 19, 20}, {21, 22, 18, 13},
    {23, 20, 17, 9},    {24, 21, 19, 10},   {4, 3, 5},        {25, 27, 16},         {29, 30, 19},
    {31, 18, 13},       {34, 22, 25}};

// The heights waves enter at, taken in turn.
constexpr float kEntryY[] = {391.0f, 103.0f, 266.0f, 439.0f, 114.0f, 320.0f, 180.0f};

// Rows after `from` up to `count`, spread evenly over [start, end) seconds and taking the
// stage's kinds in turn, one group each of one to four members.
void Spread(ScheduleData& s, int stage, int from, int count, float start, float end) {
  const std::vector<int32_t>& kinds = kStageKinds[stage];
  const int n = count - from;
  for (int i = 0; i < n; ++i) {
    const float time = start + (end - start) * static_cast<float>(i) / static_cast<float>(n);
    const int32_t members = 1 + (i % 4);
    const float y = kEntryY[(i + stage) % (sizeof kEntryY / sizeof kEntryY[0])];
    s.Add(time, kinds[static_cast<size_t>(i) % kinds.size()], {{0, members, 0, y}});
  }
}

// Stage 0's first schedule opens with its fixed rows; stage 7 shares stage 0's schedules.
void FirstRows(ScheduleData& s, int stage) {
  int from = 0;
  if (stage == 0 || stage == 7) {
    s.Add(1.0f, 4, {{0, 1, 0, 391.0f}, {0, 1, 0, 103.0f}});
    s.Add(5.0f, 3, {{0, 1, 0, 439.0f}, {0, 1, 3, 114.0f}});
    s.Add(5.5f, 3, {{0, 1, 0, 439.0f}, {0, 1, 3, 114.0f}});
    s.Add(8.0f, 5, {{0, 4, 0, 266.0f}});
    from = 4;
  }
  const float start = from == 0 ? 1.0f : 10.0f;
  Spread(s, stage, from, kFirstCount[stage], start, static_cast<float>(kSwitchTime[stage] - 3));
}

void SecondRows(ScheduleData& s, int stage) {
  if (stage == 0 || stage == 7) {
    s.Add(130.0f, 4, {{0, 1, 0, 391.0f}, {0, 1, 0, 103.0f}});
    s.Add(134.0f, 4, {{0, 1, 0, 266.0f}});
    s.Add(136.0f, 4, {{0, 1, 0, 439.0f}, {0, 1, 0, 114.0f}});
    return;
  }
  const float start = static_cast<float>(kSwitchTime[stage] + 3);
  Spread(s, stage, 0, kSecondCount[stage], start, start + 3.0f * static_cast<float>(kSecondCount[stage]));
}

}  // namespace

const StageSpawnTable& StageSpawns(int stage) {
  struct Tables {
    std::array<ScheduleData, kSpawnStages> first, second;
    std::array<StageSpawnTable, kSpawnStages> stages{};
    Tables() {
      for (size_t s = 0; s < kSpawnStages; ++s) {
        FirstRows(first[s], static_cast<int>(s));
        SecondRows(second[s], static_cast<int>(s));
        stages[s] = {first[s].Finish(), kSwitchTime[s], second[s].Finish()};
      }
    }
  };
  static const Tables tables;
  return tables.stages[static_cast<size_t>(stage)];
}

const int16_t FireThresholdTable[kSpawnStages][kGameLevels][kFireThresholds] = {
    {{60, 180, 360, 540, 720}, {120, 240, 480, 720, 960}, {180, 480, 960, 1440, 1920}},
    {{0, 180, 360, 540, 720}, {0, 240, 480, 720, 960}, {180, 480, 960, 1440, 1920}},
    {{0, 180, 300, 480, 660}, {0, 180, 420, 660, 900}, {120, 420, 900, 1380, 1860}},
    {{0, 180, 240, 420, 600}, {0, 180, 420, 660, 900}, {30, 420, 900, 1380, 1860}},
    {{0, 120, 240, 420, 600}, {0, 180, 360, 600, 840}, {20, 360, 840, 1320, 1800}},
    {{0, 60, 180, 360, 540}, {0, 180, 360, 600, 840}, {10, 300, 780, 1260, 1740}},
    {{0, 0, 180, 360, 540}, {0, 120, 240, 480, 720}, {0, 240, 720, 1200, 1680}},
    {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {{0, 0, 180, 360, 540}, {0, 120, 240, 480, 720}, {0, 240, 720, 1200, 1680}},
    {{0, 0, 180, 360, 540}, {0, 120, 240, 480, 720}, {0, 240, 720, 1200, 1680}},
    {{0, 0, 120, 300, 480}, {0, 60, 180, 420, 660}, {0, 180, 660, 1140, 1620}},
    {{0, 0, 60, 240, 420}, {0, 60, 180, 420, 660}, {0, 180, 660, 1140, 1620}},
};

const int16_t ShotHeadStartTable[6] = {0, 60, 35, 70, 45, 90};
const int16_t BombHeadStartTable[13] = {0, 0, 0, 0, 0, 0, 0, 35, 60, 60, 60, 60, 180};
const int16_t EngineHeadStartTable[6] = {0, 0, 15, 30, 45, 0};
