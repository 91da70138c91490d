// The pit crew: the sample disc's pit pack loaded beside a player car and freed again, the keyed
// stop frame by frame (a stop joined midway, the whole work, the idle swing), and the crew,
// drills, tyres and figures drawn and read back as pixels.
#include <gtest/gtest.h>

#include <array>

#include "racer/race/car_model.h"
#include "racer/race/pit.h"
#include "racer/race/tests/car_model_fixture.h"
#include "racer/race/tests/race_fixture.h"
#include "tools/mkdisc/racer_pit.h"
#include "tools/qdx/pac_writer.h"

namespace {

const float kOffset[4] = {0, 0, 0, 0};
const float kFactor[4] = {1, 1, 1, 1};

class PitTest : public carmodeltest::CarDrawTest {
 protected:
  void SetUp() override {
    CarDrawTest::SetUp();
    disc_->files["cdrom0:\\ZEPT\\DATA\\PIT\\PIT.PAC;1"] = mkdisc::RacerPitPack();
    racetest::ClearEffects();
    ASSERT_EQ(CarModel_Alloc(&set_, 1, 0), 0);
    CarModel_SetEntry(&set_, 0, 0, 0, kCarPlayer, 0);
    ASSERT_EQ(CarModel_LoadAll(&set_, kOffset, kFactor, kOffset), 0);
  }
  void TearDown() override {
    Pit_Destroy(pit_, companion_);
    CarModel_Free(&set_);
    ModelCache_Reset();
    CarDrawTest::TearDown();
  }
  void Create(int32_t withCompanion) {
    Pit_Create(&pit_, &companion_, withCompanion, 0, set_.entries[0].wheels, kOffset, kFactor);
    ASSERT_NE(pit_, nullptr);
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) Pit_Update(pit_);
  }

  CarModelSet set_{};
  PitRecord* pit_ = nullptr;
  PitCompanion* companion_ = nullptr;
};

uint32_t Red(uint32_t p) { return p & 0xff; }
uint32_t Blue(uint32_t p) { return (p >> 16) & 0xff; }

TEST_F(PitTest, LoadsCrewDrillsTyresAndFiguresAndFreesThemWithTheHeapBack) {
  const int before = InUse();
  Create(1);
  ASSERT_NE(companion_, nullptr);
  for (int32_t m = 0; m < kPitCrew; ++m) {
    ASSERT_NE(pit_->crewModels[m], nullptr) << m;
    ASSERT_NE(pit_->crewModels[m]->animation, nullptr) << m;
    ASSERT_NE(pit_->crewModels[m]->hierarchy, nullptr) << m;
    EXPECT_GT(pit_->crewModels[m]->hierarchy->count, pit_->crew[m].node) << "member " << m << "'s hand node";
  }
  for (ModelInstance* d : pit_->drillModels) EXPECT_NE(d, nullptr);
  EXPECT_EQ(ModelCache_RefCount("DRILL.bin"), 4) << "one drill model shared four times";
  for (ModelInstance* t : pit_->tyreModels) EXPECT_NE(t, nullptr);
  for (ModelInstance* f : companion_->models) EXPECT_NE(f, nullptr);
  EXPECT_EQ(pit_->state, kPitIdle);
  EXPECT_EQ(pit_->crewMotion, kPitMotionNone);
  EXPECT_EQ(companion_->active, 1);
  Pit_Destroy(pit_, companion_);
  pit_ = nullptr;
  companion_ = nullptr;
  ModelCache_ClearNames();
  EXPECT_EQ(InUse(), before);

  // Without the companion flag no record is made; a record given anyway gets no figures.
  Create(0);
  EXPECT_EQ(companion_, nullptr);
  PitCompanion spare{};
  Pit_Free(pit_, nullptr);
  ModelCache_ClearNames();
  Pit_Init(pit_, &spare, 0);
  ASSERT_EQ(Pit_Load(pit_, &spare, set_.entries[0].wheels, kOffset, kFactor, 0), 0);
  for (ModelInstance* f : spare.models) EXPECT_EQ(f, nullptr);
  Pit_Animate(&spare);
  for (const PitFigure& f : spare.figures) EXPECT_EQ(f.frame, 0);
  Scene();
  spare.basePosition = Vec4{0, 0, 0, 1};
  Pit_DrawCompanion(&spare);
  EndAndRun();
  EXPECT_EQ(Map().find_first_not_of(".\n"), std::string::npos) << Map();
}

TEST_F(PitTest, APackWithoutTheCrewFailsAndTheStopStillEnds) {
  disc_->files["cdrom0:\\ZEPT\\DATA\\PIT\\PIT.PAC;1"] = qdx::MakePacFile({{"OTHER.BIN", {1, 2, 3, 4}}});
  PitRecord pit{};
  Pit_Init(&pit, nullptr, 0);
  EXPECT_EQ(Pit_Load(&pit, nullptr, set_.entries[0].wheels, kOffset, kFactor, 0), kPitLoadFailed);
  for (ModelInstance* m : pit.crewModels) EXPECT_EQ(m, nullptr);
  // A crew without motions still comes to the end of its work.
  Pit_SetState(&pit, kPitStart);
  Pit_Update(&pit);
  Pit_SetCrewMotion(&pit, kPitMotionWorking, 0);
  Pit_Update(&pit);
  EXPECT_EQ(pit.crewMotion, kPitMotionFinished);
  Pit_Free(&pit, nullptr);
}

// The keyed changes of the frames before the start frame are applied at once.
TEST_F(PitTest, AStopJoinedMidwayShowsTheTyresAndDrillsOfItsFrame) {
  struct Case {
    int32_t start;
    std::array<uint8_t, 8> shown, inHand;
    std::array<uint8_t, 4> drillAtRest;
    uint32_t wheels;  // Pit_CrewFlags
    uint8_t jack;
    size_t sounds;
  };
  const Case cases[] = {
      {0, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1}, 0xF, 0, 0},
      {300, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0}, 0x0, 1, 4},
      {400, {1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 0}, 0xF, 1, 4},
      {500, {1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {1, 1, 1, 1}, 0xF, 1, 8},
  };
  Create(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Pit_Reset(pit_, nullptr);
    racetest::ClearEffects();
    Pit_SetCrewMotion(pit_, kPitMotionWorking, c.start);
    std::array<uint8_t, 8> shown{}, inHand{};
    std::array<uint8_t, 4> rest{};
    for (int t = 0; t < 8; ++t) shown[size_t(t)] = pit_->tyreShown[t], inHand[size_t(t)] = pit_->tyreInHand[t];
    for (int j = 0; j < 4; ++j) rest[size_t(j)] = pit_->drillAtRest[j];
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(inHand, c.inHand);
    EXPECT_EQ(rest, c.drillAtRest);
    EXPECT_EQ(Pit_CrewFlags(pit_), c.wheels);
    EXPECT_EQ(pit_->jackUp, c.jack);
    EXPECT_EQ(racetest::QueuedEffects(), std::vector<int>(c.sounds, kPitDrillSe));
    for (const PitCrewSlot& s : pit_->crew) EXPECT_EQ(s.frame, c.start);
  }
}

TEST_F(PitTest, TheStopEndsWhenEveryMemberHasFinishedItsWork) {
  Create(0);
  Pit_SetState(pit_, kPitStart);
  EXPECT_EQ(pit_->active, 1);
  EXPECT_EQ(pit_->crewMotion, kPitMotionWaiting);
  Pit_Update(pit_);
  EXPECT_EQ(pit_->state, kPitRunning);
  EXPECT_EQ(pit_->crew[0].frame, 0) << "the start frame only starts";
  Updates(40);
  EXPECT_EQ(pit_->crew[0].stage, kPitMotionWaiting) << "the waiting motion swings on";
  Pit_SetCrewMotion(pit_, kPitMotionWorking, 0);
  Updates(10);
  Pit_SetCrewMotion(pit_, kPitMotionWorking, 0);
  EXPECT_EQ(pit_->crew[0].frame, 10) << "the same stage again does not restart";

  racetest::ClearEffects();
  // Member m works kPitWorkFrames[m] frames; its next update finds the motion stopped.
  std::vector<int> jackChanges;
  std::array<int, kPitCrew> finishedAt{};
  uint8_t jack = pit_->jackUp;
  int updates = 10;
  while (updates < 1000 && pit_->crewMotion != kPitMotionFinished) {
    Pit_Update(pit_);
    ++updates;
    for (int32_t m = 0; m < kPitCrew; ++m)
      if (finishedAt[size_t(m)] == 0 && pit_->crew[m].stage == kPitMotionFinished) finishedAt[size_t(m)] = updates;
    if (pit_->jackUp != jack) jackChanges.push_back(updates);
    jack = pit_->jackUp;
    if (updates == 300) {
      EXPECT_EQ(Pit_CrewFlags(pit_), 0u) << "every wheel is off the car";
    }
  }
  for (int32_t m = 0; m < kPitCrew; ++m)
    EXPECT_EQ(finishedAt[size_t(m)], int(mkdisc::kPitWorkFrames[m]) + 1) << "member " << m;
  EXPECT_EQ(updates, int(mkdisc::kPitWorkFrames[0]) + 1) << "the stop ends with the last member";
  EXPECT_EQ(jackChanges, (std::vector<int>{53, 520}));
  EXPECT_EQ(racetest::QueuedEffects(), std::vector<int>(8, kPitDrillSe));
  EXPECT_EQ(Pit_CrewFlags(pit_), 0xFu);
  for (int32_t m = 0; m < kPitCrew; ++m) {
    EXPECT_EQ(pit_->crew[m].motion.once, 0);
    EXPECT_EQ(pit_->crew[m].motion.firstKey, PitCrewMotions[m][1].lastKey);
    EXPECT_EQ(pit_->crew[m].motion.lastKey, PitCrewMotions[m][1].lastKey + 2);
  }
  // Done: the members swing between their last keys and nothing more is keyed.
  racetest::ClearEffects();
  std::vector<int32_t> directions;
  for (int i = 0; i < 60; ++i) {
    Pit_Update(pit_);
    if (directions.empty() || directions.back() != pit_->crew[1].direction) directions.push_back(pit_->crew[1].direction);
  }
  EXPECT_GE(directions.size(), 3u);
  EXPECT_EQ(pit_->crewMotion, kPitMotionFinished);
  EXPECT_TRUE(racetest::QueuedEffects().empty());
  // Idle: nothing moves, and the crew motion is forgotten.
  Pit_SetState(pit_, kPitIdle);
  const int32_t frame = pit_->crew[2].frame;
  Pit_Update(pit_);
  EXPECT_EQ(pit_->active, 0);
  EXPECT_EQ(pit_->crewMotion, kPitMotionNone);
  EXPECT_EQ(pit_->crew[2].frame, frame);
}

// Seen from above with the base position at the origin: crew member 0 before the nose at
// z = -3.6, drills at rest, the replacement tyres lying beside the members.
TEST_F(PitTest, CrewDrillsAndTyresDrawnAroundTheBasePosition) {
  Create(1);
  pit_->basePosition = Vec4{0, 0, 0, 1};
  Pit_SetState(pit_, kPitStart);
  Pit_Update(pit_);
  Pit_Update(pit_);
  Scene();
  Pit_DrawCrew(pit_);
  EndAndRun();
  const uint32_t shoulder = At(0.22f, -1.5f, -3.6f);
  EXPECT_GT(Blue(shoulder), Red(shoulder) + 40) << "crew member 0's overalls\n" << Map();
  const Vec4 d = PitDrillPlacement[0].rest;
  const uint32_t drill = At(-d.x, -0.16f, -d.z - 0.1f);
  EXPECT_GT(Red(drill), Blue(drill) + 40) << "drill 0 at rest\n" << Map();
  const Vec4 t1 = pit_->tyrePositions[1];
  EXPECT_NE(At(-t1.x, -t1.y, -t1.z), ClearRgb()) << "tyre 1 lies ready\n" << Map();
  const Vec4 t0 = pit_->tyrePositions[0];
  EXPECT_EQ(At(-t0.x, -t0.y, -t0.z), ClearRgb()) << "tyre 0 is on the car\n" << Map();

  // Joined at frame 300 the drills are in hand and the old tyres lie beside the car.
  Pit_SetCrewMotion(pit_, kPitMotionWorking, 300);
  Pit_Update(pit_);
  Scene();
  Pit_DrawCrew(pit_);
  EndAndRun();
  EXPECT_EQ(At(-d.x, -0.16f, -d.z - 0.1f), ClearRgb()) << "drill 0 in hand\n" << Map();
  EXPECT_NE(At(-t0.x, -t0.y, -t0.z), ClearRgb()) << "tyre 0 off the car\n" << Map();

  // The figures stand at base position - offset.
  companion_->basePosition = Vec4{0, 0, 0, 1};
  Pit_Animate(companion_);
  EXPECT_EQ(companion_->figures[1].frame, PitRqSteps[1]);
  Scene();
  Pit_DrawCompanion(companion_);
  EndAndRun();
  const Vec4 o = PitRqPlacement[0].offset;
  const uint32_t figure = At(-o.x + 0.2f, -1.5f, -o.z);  // its overalls beside the helmet
  EXPECT_GT(Red(figure), Blue(figure) + 60) << "figure 0\n" << Map();
}

}  // namespace
