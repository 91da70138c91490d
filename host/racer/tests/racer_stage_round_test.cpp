// Stage mode's first round played through the whole racer on the sample disc: from the title
// into stage mode, the name input and car select, each race driven to its goal along the course
// line with the pad, the replay after it under the ranking screen, the autosave and the way back
// to mode select; after the sixth race the ranking pages, and the round end that unlocks a car and
// opens round 2's car select. Each save is read back by a new machine's boot check.
//
// The races run over one lap (the Settings' lap count, which the set-up leaves at four in stage
// mode, is set to one as each race task starts), and the round is played in three parts (races
// 1-2, 3-5, 6): the later parts start from the standings the races before would have left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/racer/tests/racer_run_fixture.h"
#include "platform/card/store.h"
#include "racer/core/saveimage.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Ranking.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/race/race_state.h"

namespace {

using racertest::PadHand;
using racertest::ReadCardFile;

constexpr const char* kRecordPath = "/DUDOVA-20417/zepta.dat";
constexpr int8_t kName[3] = {25, 4, 15};  // Z E P
constexpr int kStageCursor = 1;           // mode select: STAGE
constexpr int32_t kFirstRaceRow = 6;      // round 1, race 1; each race takes three rows
constexpr int32_t kStageRaces = 6;

int32_t RaceRow(int race) { return kFirstRaceRow + 3 * (race - 1); }

// The standings of the eight rows: names and, per race of the round, time, best lap and points.
struct Standings {
  int8_t name[kStageRows][3];
  int32_t time[kStageRows][kStageRaces], lap[kStageRows][kStageRaces], points[kStageRows][kStageRaces];
  int32_t round_points[kStageRows];  // of round 1
  bool operator==(const Standings& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

// The rows of two standings that differ, for a failure message.
std::string Differences(const Standings& a, const Standings& b) {
  std::string out;
  for (int32_t row = 0; row < kStageRows; ++row) {
    const auto line = [&](const Standings& s) {
      std::string l = " [" + std::to_string(s.name[row][0]) + "," + std::to_string(s.name[row][1]) + "," +
                      std::to_string(s.name[row][2]) + "]";
      for (int32_t i = 0; i < kStageRaces; ++i)
        l += " " + std::to_string(s.time[row][i]) + "/" + std::to_string(s.lap[row][i]) + "/" +
             std::to_string(s.points[row][i]);
      return l + " round " + std::to_string(s.round_points[row]);
    };
    if (line(a) != line(b)) out += "\nrow " + std::to_string(row) + ":" + line(a) + "\n    vs" + line(b);
  }
  return out;
}

Standings StandingsNow() {
  Standings s{};
  for (int32_t row = 0; row < kStageRows; ++row) {
    myCF_Record_GetStageName(s.name[row], row);
    for (int32_t i = 0; i < kStageRaces; ++i) {
      s.time[row][i] = myCF_Record_GetStageTime(i, row);
      s.lap[row][i] = myCF_Record_GetStageLap(i, row);
      s.points[row][i] = myCF_Record_GetStagePoints(i, row);
    }
    myCF_StageScore score{};
    myCF_Record_GetStageScore(row, &score);
    s.round_points[row] = score.roundPoints[1];
  }
  return s;
}

// Puts the game where the races before `first_race` would have left it: the player and the
// opponents named, the car remembered, each earlier race's times (race k of the round stands at
// its course's position k - 1; the ranking screen of each later race counts their points), and
// the script on the race. The player won each of them; the opponents finished in row order in
// the first and third races and in the reverse order in the second, fourth and fifth, so none of
// them gathers many points.
void StartAt(int first_race) {
  myCF_Record_SetStageName(0, kName[0], kName[1], kName[2]);
  for (int32_t k = 1; k < kStageRows; ++k) myCF_Record_SetStageName(k, int8_t(k - 1), 26, int8_t(k));
  for (int32_t i = 0; i < first_race - 1; ++i) {
    for (int32_t row = 0; row < kStageRows; ++row) {
      myCF_StageScore s{};
      myCF_Record_GetStageScore(row, &s);
      // The player first, then the opponents a second apart.
      const int32_t place = row == 0 || i % 2 == 0 ? row : kStageRows - row;
      s.raceTime[i] = 40000 + 1000 * place + 100 * i;
      s.bestLap[i] = s.raceTime[i];
      myCF_Record_SetStageScore(row, &s);
    }
  }
  // Car 0 with the transmission car select offers first, as a decide on each page leaves them.
  myCF_SetPlayer(0);
  myCF_Progress_SetStageCar(0);
  myCF_Progress_SetStageOption(myCF_GetTransmission());
  myCF_Progress_SetScriptPos(RaceRow(first_race));
}

// The player of a part of the round.
struct StagePlayer {
  int first_race = 1;
  int last_race = 2;
  bool round_end = false;  // after the last race: the ranking pages, then on to round 2

  PadHand hand;
  std::vector<int> journey;  // the scenes in the order they were entered
  int64_t entered = 0;       // the field the current scene was entered
  int races = 0;             // races started
  int goals = 0;             // replays reached after a goal
  int longest_race = 0;      // the most laps a race was set up with
  int32_t line_point = -1;   // the course line's point near the player's car
  bool started = false, stopped = false;
  std::vector<int32_t> race_rows;  // the script row of each race as it started
  std::vector<int32_t> pages;      // the ranking screen's page timer at five looks in the last replay
  Standings saved{};               // the standings as the last autosave left them
  int32_t saved_row = -1;          // the script row then
  int32_t round2_limit = -1, round2_shown = -1;

  void Stop() {
    if (!stopped) platform::RequestStop(0);
    stopped = true;
  }
  int RaceNow() const { return first_race + races - 1; }

  void operator()(int64_t field) {
    const myCF_SceneId scene = myCF_Manager.current;
    const bool new_scene = scene != kSceneNone && (journey.empty() || journey.back() != scene);
    if (new_scene) {
      journey.push_back(scene);
      entered = field;
    }
    hand.Release();
    switch (scene) {
      case kSceneTitleDemo:
        if (!started && first_race > 1) StartAt(first_race);
        started = true;
        racertest::DriveTitle(hand);
        break;
      case kSceneModeSelect:
        if (new_scene && goals > 0 && goals == races) {
          // Back from the autosave of the race just run.
          saved = StandingsNow();
          saved_row = myCF_Progress.script_pos;
          if (RaceNow() == last_race && !round_end) Stop();
        }
        racertest::DriveModeSelect(hand, kStageCursor);
        break;
      case kSceneInputName: racertest::DriveNameInput(hand, kName); break;
      case kSceneCarSelect:
        if (goals > 0) {
          round2_limit = myCF_Progress_GetCarLimit();
          round2_shown = myCF_Progress_GetCarLimitShown();
          Stop();
        }
        racertest::DriveCarSelect(hand);
        break;
      case kSceneRace:
        if (new_scene) {
          ++races;
          race_rows.push_back(myCF_Progress.script_pos);
          myCF_SetLaps(1);
          line_point = -1;
        }
        if (Race.cars != nullptr) {
          longest_race = std::max(longest_race, int(Race.raceLaps));
          if (Race.phase == 6 || Race.phase == 7) hand.Hold(racertest::SteerAlongCourse(Race.cars[0], &line_point));
        }
        break;
      case kSceneRanking: Ranking(field); break;
      default:
        break;
    }
    hand.Apply();
  }

  // The replay: a look at the ranking screen (through all its pages after the last race of the
  // round), then CROSS ends it.
  void Ranking(int64_t field) {
    const int64_t in = field - entered;
    if (in == 1 && Race.replay == 1) ++goals;  // the replay run of a race that reached its goal
    const bool watch = round_end && RaceNow() == last_race;
    if (watch)
      for (int64_t at : {300, 750, 1050, 1350, 1650})
        if (in == at) pages.push_back(myCF_RankingScreen.page_timer);
    if (in > (watch ? 1700 : 60)) hand.Tap(pad::kCross, 60);
  }
};

// A new machine's boot check on the same card: the progress and standings it restores.
struct BootReader {
  Standings standings{};
  int32_t row = -1, car_limit = -1;
  bool read = false;
  void operator()(int64_t) {
    if (read || myCF_Manager.current != kSceneTitleDemo) return;
    read = true;
    standings = StandingsNow();
    row = myCF_Progress.script_pos;
    car_limit = myCF_Progress_GetCarLimit();
    platform::RequestStop(0);
  }
};

int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

class RacerStageRound : public racertest::RacerRun {
 protected:
  // Plays a part of the round and checks what every part shares: each race run on its script row
  // over one lap to its goal and its replay, and the save on the card read back by a new boot.
  void Play(StagePlayer& player, int64_t frames) {
    const platform::RunResult r = Boot(frames, std::ref(player));
    std::string journey;
    for (int s : player.journey) journey += " " + std::to_string(s);
    ASSERT_EQ(r.end, platform::RunEnd::kStopped)
        << r.message << "\nscenes" << journey << ", races " << player.races << ", goals " << player.goals
        << ", script row " << myCF_Progress.script_pos << "\n" << racertest::LogTail(r, 500);
    const int n = player.last_race - player.first_race + 1;
    ASSERT_EQ(player.races, n);
    EXPECT_EQ(player.goals, n);
    EXPECT_EQ(player.longest_race, 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(player.race_rows[size_t(i)], RaceRow(player.first_race + i)) << i;

    // The autosave after the last race: the player's name and the next row on the card...
    card::ResetPorts();
    card::SetStoreDirectory(CardFolder());
    const std::vector<uint8_t> record = ReadCardFile(kRecordPath);
    ASSERT_EQ(record.size(), size_t(kSaveRecordBytes));
    EXPECT_EQ(player.saved_row, RaceRow(player.last_race) + 2);  // its autosave row
    EXPECT_EQ(Word(record, kImgScriptPos), player.saved_row + 1);
    EXPECT_EQ(std::memcmp(record.data() + kImgStageRows, kName, 3), 0);
    // ... and the standings as the game had them, restored by the next boot.
    BootReader reader;
    const platform::RunResult again = Boot(1000, std::ref(reader));
    ASSERT_EQ(again.end, platform::RunEnd::kStopped) << again.message;
    EXPECT_EQ(reader.row, player.saved_row + 1);
    EXPECT_TRUE(reader.standings == player.saved) << Differences(reader.standings, player.saved);
    EXPECT_EQ(std::memcmp(reader.standings.name[0], kName, 3), 0);
    // The races driven were finished: the player starts from the back of the grid, so its places
    // (and points) are what the driving made of them.
    for (int race = player.first_race; race <= player.last_race; ++race) {
      EXPECT_GT(reader.standings.time[0][race - 1], 0) << "race " << race;
      EXPECT_GT(reader.standings.points[0][race - 1], 0) << "race " << race;
    }
  }
};

TEST_F(RacerStageRound, ANewStageNamesThePlayerPicksTheCarAndSavesAfterEachRace) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "whole races are too long under the address sanitizer";
#endif
  StagePlayer player;
  player.first_race = 1;
  player.last_race = 2;
  ASSERT_NO_FATAL_FAILURE(Play(player, 12000));
  // Title, mode select, the name input and car select through the progress scene, then each race
  // with its replay and back through the progress scene (the autosave) to mode select.
  const std::vector<int> journey = {
      kSceneTitleDemo, kSceneModeSelect, kSceneProgress, kSceneInputName, kSceneProgress,
      kSceneCarSelect, kSceneProgress,   kSceneSetUp,    kSceneRace,      kSceneRanking,
      kSceneProgress,  kSceneModeSelect, kSceneProgress, kSceneSetUp,     kSceneRace,
      kSceneRanking,   kSceneProgress,   kSceneModeSelect};
  EXPECT_EQ(player.journey, journey);
}

TEST_F(RacerStageRound, TheMiddleRacesOfTheRoundAreRunOnTheirCourses) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "whole races are too long under the address sanitizer";
#endif
  StagePlayer player;
  player.first_race = 3;
  player.last_race = 5;
  ASSERT_NO_FATAL_FAILURE(Play(player, 18000));
  // The earlier races' results are kept beside the new ones.
  EXPECT_EQ(player.saved.points[0][0], 10);
  EXPECT_EQ(player.saved.points[0][1], 10);
  int32_t sum = 0;
  for (int32_t i = 0; i < 5; ++i) sum += player.saved.points[0][i];
  EXPECT_EQ(player.saved.round_points[0], sum);
}

TEST_F(RacerStageRound, TheLastRaceShowsTheRankingPagesAndTheRoundEndOpensRoundTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "whole races are too long under the address sanitizer";
#endif
  StagePlayer player;
  player.first_race = 6;
  player.last_race = 6;
  player.round_end = true;
  ASSERT_NO_FATAL_FAILURE(Play(player, 14000));
  // The replay ran under the banner and each of the four pages in turn (the banner for 600
  // frames, then 300 a page: race result, best laps, round standings, the player's round).
  ASSERT_EQ(player.pages.size(), 5u);
  const int32_t page_start[6] = {0, 600, 900, 1200, 1500, 1800};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_GE(player.pages[k], page_start[k]) << k;
    EXPECT_LT(player.pages[k], page_start[k + 1]) << k;
  }
  // Fifty points before the last race and its own: first place passes the round end, the car
  // unlock (over fifty points) frees car 1, and round 2 opens with car select.
  EXPECT_EQ(player.saved.round_points[0], 50 + player.saved.points[0][5]);
  EXPECT_EQ(player.journey.back(), kSceneCarSelect);
  EXPECT_EQ(player.round2_limit, 1);
  EXPECT_EQ(player.round2_shown, 0);
}

}  // namespace
