// Car models: the car packs of the sample disc loaded into a set and freed again, the level of
// detail, the per-frame update of a car's entry, and cars, wheels, shadows and effects drawn
// from their records and read back as pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "racer/race/car_model.h"
#include "racer/race/car_trail.h"
#include "racer/race/tests/car_model_fixture.h"
#include "tools/model/model_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

const float kOffset[4] = {0, 0, 0, 0};
const float kFactor[4] = {1, 1, 1, 1};
const float kShadowOffset[4] = {0, 0, 0, 0};

class CarModelTest : public carmodeltest::CarDrawTest {
 protected:
  void SetUp() override {
    CarDrawTest::SetUp();
    CarModelLinks = CarModelLinkTable{};
    CarModelLinks.race_status = [](const CarRecord*) { return 0; };
  }
  void TearDown() override {
    CarModel_Free(&set_);
    CarModelLinks = CarModelLinkTable{};
    CarDrawTest::TearDown();
  }
  // A one-screen set: a player car and computer cars, loaded.
  void LoadOneScreen(int32_t playerModel, int32_t livery, std::vector<int32_t> computers = {}) {
    ASSERT_EQ(CarModel_Alloc(&set_, 1 + int32_t(computers.size()), 0), 0);
    CarModel_SetEntry(&set_, playerModel, livery, 0, kCarPlayer, 0);
    for (size_t i = 0; i < computers.size(); ++i) {
      CarModel_SetEntry(&set_, computers[i], int32_t(i) % 9, int32_t(i) + 1, kCarComputer, 0);
    }
    ASSERT_EQ(CarModel_LoadAll(&set_, kOffset, kFactor, kShadowOffset), 0);
  }
  // A one-screen set of one player car of the model and livery, its record car_ (seen from
  // `view`: 0 the cockpit, else outside) attached.
  CarModelEntry& PlayerCar(int32_t model, int32_t livery, int32_t view = 1) {
    LoadOneScreen(model, livery);
    car_ = Car(model);
    car_.view = uint8_t(view);
    set_.entries[0].car = &car_;
    set_.entries[0].viewShown = view;
    return set_.entries[0];
  }
  CarModelSet set_{};
  CarRecord car_{};
};

uint32_t Red(uint32_t p) { return p & 0xff; }
uint32_t Green(uint32_t p) { return (p >> 8) & 0xff; }
uint32_t Blue(uint32_t p) { return (p >> 16) & 0xff; }

TEST_F(CarModelTest, PacksLoadEveryPartAndFreeGivesTheHeapBack) {
  LoadOneScreen(0, 0, {1});  // what stays once made is made here
  CarModel_Free(&set_);
  ModelCache_Reset();
  struct Case {
    int32_t player;
    std::vector<int32_t> computers;
  };
  const Case cases[] = {{0, {1, 1, 4}}, {1, {0}}, {2, {}}, {3, {3, 2}}, {4, {0, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player model " << c.player);
    const int before = InUse();
    LoadOneScreen(c.player, 3, c.computers);
    const CarModelEntry& p = set_.entries[0];
    for (ModelInstance* m : {p.body, p.cockpit, p.bodyReflection, p.cockpitReflection, p.bodyZone, p.cockpitZone,
                             p.brakeLights, p.steeringWheel, p.needle, p.shadow, p.wheels[0], p.wheels[1],
                             p.wheels[2], p.wheels[3]}) {
      EXPECT_NE(m, nullptr);
    }
    EXPECT_NE(p.zoneTarget, nullptr);
    ASSERT_NE(p.steeringWheel, nullptr);
    EXPECT_NE(p.steeringWheel->animation, nullptr);
    EXPECT_NE(p.steeringWheel->hierarchy, nullptr);
    EXPECT_EQ(p.farModels[0], nullptr);
    EXPECT_EQ(p.effects.mask, kCarEffectAllKinds);
    EXPECT_EQ(p.bodyZone->parts[0].drawTexture, p.zoneTarget);
    EXPECT_EQ(p.body->parts[0].drawTexture, CarTextureCaches[c.player == 4 ? 1 : 0].textures[3]);
    for (size_t i = 0; i < c.computers.size(); ++i) {
      const CarModelEntry& e = set_.entries[i + 1];
      EXPECT_NE(e.farModels[0], nullptr);
      EXPECT_NE(e.farModels[1], nullptr);
      EXPECT_EQ(e.farModels[2], nullptr);
      EXPECT_EQ(e.body, nullptr);
      EXPECT_EQ(e.effects.mask, 0x80u);  // kind 7 only
    }
    EXPECT_NE(Trails.blocks[0], nullptr);
    EXPECT_EQ(Trails.blocks[1], nullptr);
    EXPECT_EQ(CurrentPack, nullptr);
    EXPECT_EQ(CarModel_Free(&set_), 0);
    EXPECT_EQ(set_.entries, nullptr);
    EXPECT_EQ(Trails.blocks[0], nullptr);
    ModelCache_Reset();
    EXPECT_EQ(InUse(), before);
  }
}

TEST_F(CarModelTest, SplitScreenCarsGetFarModelsAndClonesAndRefuseComputerCars) {
  ASSERT_EQ(CarModel_Alloc(&set_, 2, 1), 0);
  CarModel_SetEntry(&set_, 2, 0, 0, kCarPlayer, 0);
  CarModel_SetEntry(&set_, 2, 1, 1, kCarPlayer, 1);
  ASSERT_EQ(CarModel_LoadAll(&set_, kOffset, kFactor, kShadowOffset), 0);
  for (int32_t i = 0; i < 2; ++i) {
    const CarModelEntry& e = set_.entries[i];
    for (ModelInstance* m : e.farModels) EXPECT_NE(m, nullptr);
    EXPECT_EQ(e.needle, nullptr);
    EXPECT_EQ(e.zoneTarget, nullptr);
    EXPECT_EQ(e.bodyReflection, nullptr);
    ASSERT_EQ(CarModel_CreateInstances(&set_, i), 0);
    for (ModelInstance* m : e.wheelClones) EXPECT_NE(m, nullptr);
    EXPECT_NE(e.brakeLightsClone, nullptr);
  }
  // Each player car has brake lights of its own; the bodies share one build.
  EXPECT_NE(set_.entries[0].brakeLights->parts[0].primitives, set_.entries[1].brakeLights->parts[0].primitives);
  EXPECT_EQ(set_.entries[0].body->parts[0].primitives, set_.entries[1].body->parts[0].primitives);
  EXPECT_EQ(set_.entries[0].effects.mask, kCarEffectAllKinds);
  EXPECT_EQ(set_.entries[1].effects.mask, 0x17fu);
  EXPECT_NE(set_.entries[1].effects.entries[0][0].instance, nullptr);
  EXPECT_NE(Trails.blocks[1], nullptr);
  EXPECT_EQ(CarModel_CreateInstances(&set_, 2), kCarModelFailed);
  CarModel_Free(&set_);

  ASSERT_EQ(CarModel_Alloc(&set_, 2, 1), 0);
  CarModel_SetEntry(&set_, 0, 0, 0, kCarPlayer, 0);
  CarModel_SetEntry(&set_, 1, 0, 1, kCarComputer, 0);
  EXPECT_EQ(CarModel_LoadAll(&set_, kOffset, kFactor, kShadowOffset), kCarModelFailed);
  EXPECT_EQ(CurrentPack, nullptr);
}

TEST_F(CarModelTest, AllocAndEntriesOutOfRange) {
  EXPECT_EQ(CarModel_Alloc(&set_, 0, 0), kCarModelFailed);
  ASSERT_EQ(CarModel_Alloc(&set_, 1, 0), 0);
  CarModel_SetEntry(&set_, 3, 2, 1, kCarPlayer, 0);  // index not below count: nothing
  CarModel_SetEntry(&set_, 3, 2, 0, kCarComputer, 0);
  const CarModelEntry& e = set_.entries[0];
  EXPECT_EQ(e.model, 3);
  EXPECT_EQ(e.handState, 2);
  EXPECT_EQ(e.wheelMask, ~0u);
  EXPECT_FLOAT_EQ(e.steeringPivot.x, -0.29f);
  EXPECT_FLOAT_EQ(e.needlePivot.z, 0.6187f);
  CarModel_SetReflection(&set_, 5, nullptr);
  CarModel_UpdateEffects(&set_, 1, nullptr);
}

TEST_F(CarModelTest, LevelOfDetailBySquaredDistanceScreenAndView) {
  struct Case {
    float distance2;
    uint32_t split;
    int32_t view;
    int32_t level;
  };
  const Case cases[] = {
      {81, 0, 1, 1},    {64, 0, 1, 0},     {72, 0, 0, 0},     {72.5f, 0, 0, 1},  {109, 0, 2, 1},
      {12500, 0, 0, 1}, {12501, 0, 0, -1}, {18000, 0, 3, 1},  {18751, 0, 3, -1}, {120, 1, 0, 2},
      {100, 1, 0, 1},   {22000, 1, 3, 2},  {22501, 1, 3, -1}, {12501, 1, 1, -1},
  };
  for (const Case& c : cases) {
    const Vec4 camera{0, 0, 0, 1}, car{std::sqrt(c.distance2), 0, 0, 1};
    EXPECT_EQ(CarModel_SelectLod(camera, car, c.split, c.view), c.level)
        << c.distance2 << " split " << c.split << " view " << c.view;
  }
}

// The outside set of a player car seen from above: livery paint on the roof, the wheels beside
// the body, a turned front wheel.
TEST_F(CarModelTest, PlayerCarDrawnFromItsRecord) {
  struct Case {
    int32_t livery;
    int channel;  // strongest channel of the paint: 0 red, 1 green, 2 blue
  };
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{3, 1}}) {
    PlayerCar(0, c.livery);
    Scene();
    CarModel_Draw(&set_, 1, -1, -1);
    EndAndRun();
    const uint32_t roof = At(-0.3f, -1.06f, 0.3f);
    const uint32_t rgb[3] = {Red(roof), Green(roof), Blue(roof)};
    for (int k = 0; k < 3; ++k) {
      if (k == c.channel) continue;
      EXPECT_GT(rgb[c.channel], rgb[k] + 40) << "livery " << c.livery << "\n" << Map();
    }
    CarModel_Free(&set_);
    ModelCache_Reset();
  }
  // The front wheels: placed at position - hub, beside the body; the tyre is dark.
  PlayerCar(0, 0);
  CarRecord& car = car_;
  const Vec4 hub = car.wheelHubs[0];  // (-0.89, 0.27, 1.4): at x = 0.89, z = -1.4
  const float wx = -hub.x + 0.07f, wy = -hub.y - car.wheelRadius, wz = -hub.z;
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  const uint32_t tyre = At(wx, wy, wz + 0.15f);
  EXPECT_NE(tyre, ClearRgb()) << Map();
  EXPECT_LT(Red(tyre) + Green(tyre), 120u);
  // Turned by 0.6 radians, the wheel's rim reaches where the straight wheel left the ground
  // showing.
  const float s = std::sin(0.6f), co = std::cos(0.6f), r = car.wheelRadius * 0.8f;
  const float tx = -hub.x + r * s, tz = -hub.z + r * co;
  EXPECT_EQ(At(tx + 0.05f, wy, tz), ClearRgb()) << Map();
  car.wheels[0].steerAngle = 0.6f;
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  EXPECT_NE(At(tx + 0.05f, wy, tz), ClearRgb()) << Map();
}

TEST_F(CarModelTest, FiveModelsHaveFiveShapes) {
  std::vector<std::string> maps;
  for (int32_t model = 0; model < kCarModels; ++model) {
    PlayerCar(model, 4);
    Scene();
    CarModel_Draw(&set_, 1, -1, -1);
    EndAndRun();
    maps.push_back(Map());
    for (size_t other = 0; other + 1 < maps.size(); ++other) {
      EXPECT_NE(maps[other], maps.back()) << "models " << other << " and " << model;
    }
    CarModel_Free(&set_);
    ModelCache_Reset();
  }
}

TEST_F(CarModelTest, CockpitSetShowsOnlyTheFrontWheels) {
  PlayerCar(0, 0, 0);
  const CarRecord& car = car_;
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  for (int32_t w = 0; w < 4; ++w) {
    const Vec4 hub = car.wheelHubs[w];
    const float x = -hub.x + (hub.x < 0 ? 0.04f : -0.04f);
    EXPECT_EQ(At(x, -hub.y - car.wheelRadius, -hub.z) != ClearRgb(), w < 2) << "wheel " << w << "\n" << Map();
  }
}

// The shadow darkens the ground under the car when all four wheels are on it.
TEST_F(CarModelTest, ShadowUnderTheCar) {
  PlayerCar(1, 0);
  Scene();
  CarModel_DrawTrails(&set_);
  EndAndRun();
  const uint32_t under = At(0, 0, 0);
  EXPECT_LT(Green(under), Green(ClearRgb())) << Map();
  EXPECT_EQ(At(0, 0, 3.5f), ClearRgb());
  set_.entries[0].wheelMask = 0x7;  // a wheel off the car (the pit crew has it)
  Scene();
  CarModel_DrawTrails(&set_);
  EndAndRun();
  EXPECT_EQ(At(0, 0, 0), ClearRgb());
}

TEST_F(CarModelTest, UpdateMovesNeedleBrakeLightsAndTriggersEffects) {
  LoadOneScreen(0, 0, {2});
  CarRecord car = Car(0), other = Car(2, 5, 0);
  other.kind = kCarComputer;
  set_.entries[0].car = &car;
  set_.entries[1].car = &other;
  struct Needle {
    float rpm, angle;
  };
  for (const Needle& n : {Needle{3000, 0}, Needle{6000, 0}, Needle{12000, 2.356194f}, Needle{18000, -1.570796f}}) {
    car.engineSpeed = n.rpm;
    CarModel_UpdateEffects(&set_, 0, &car);
    EXPECT_NEAR(set_.entries[0].needleAngle, n.angle, 1e-5f) << n.rpm;
  }
  EXPECT_EQ(set_.entries[0].viewShown, 1);  // the car's view
  car.brake = 1;
  CarModel_UpdateEffects(&set_, 0, &car);
  EXPECT_FLOAT_EQ(set_.entries[0].brakeLevel, 0.35f * 96);
  car.brake = 0;
  for (int i = 0; i < 40; ++i) CarModel_UpdateEffects(&set_, 0, &car);
  EXPECT_EQ(set_.entries[0].brakeLevel, 0.0f);
  // Downshifts: automatic gears always flame, manual only at the new gear's top speed.
  struct Shift {
    int32_t gearMode;
    float speed;
    bool flames;
  };
  for (const Shift& sh : {Shift{1, 0.2f, true}, Shift{0, 0.2f, false}, Shift{0, 5.0f, true}}) {
    CarModel_ResetEffects(&set_);
    car.handling.gearTop[2] = 1.0f;
    car.gear = 2;
    car.previousGear = 3;
    car.gearMode = sh.gearMode;
    car.speed = sh.speed;
    CarModel_UpdateEffects(&set_, 0, &car);
    EXPECT_EQ(CarEffect_IsRunning(&set_.entries[0].effects, kCarEffectExhaust) != 0, sh.flames)
        << "gear mode " << sh.gearMode << " speed " << sh.speed;
  }
  // Tyre smoke at the top of first gear: held while the car stays there, let go after.
  CarModel_ResetEffects(&set_);
  car.gear = car.previousGear = 1;
  car.handling.gearTop[1] = 0.5f;
  car.speed = 0.47f;
  for (int i = 0; i < 20; ++i) CarModel_UpdateEffects(&set_, 0, &car);
  const CarEffect& smoke = set_.entries[0].effects.entries[kCarEffectSmoke][0];
  EXPECT_EQ(smoke.stage, 1);
  EXPECT_EQ(smoke.frame, 0.0f);
  car.speed = 0.6f;
  int updates = 0;
  while (smoke.state != 0 && updates < 100) {
    CarModel_UpdateEffects(&set_, 0, &car);
    ++updates;
  }
  EXPECT_EQ(updates, 18);
  // The speed streaks: kind 6 for the player, kind 7 for a computer car.
  CarModel_ResetEffects(&set_);
  car.gear = car.previousGear = 1;
  car.speed = other.speed = 1.21f;
  CarModel_UpdateEffects(&set_, 0, &car);
  CarModel_UpdateEffects(&set_, 1, &other);
  EXPECT_NE(CarEffect_IsRunning(&set_.entries[0].effects, kCarEffectSpeed), 0u);
  EXPECT_NE(CarEffect_IsRunning(&set_.entries[1].effects, kCarEffectSpeedComputer), 0u);
  CarModel_ResetEffects(&set_);
  for (int32_t k = 0; k < kCarEffectKinds; ++k) EXPECT_EQ(CarEffect_IsRunning(&set_.entries[0].effects, k), 0u);
}

// Flames drawn behind the tail of a car after a downshift, gone once the flip-book has run.
TEST_F(CarModelTest, ExhaustFlamesDrawnBehindTheCar) {
  LoadOneScreen(0, 0);
  CarRecord car = Car(0);
  set_.entries[0].car = &car;
  car.gearMode = 1;
  car.gear = 2;
  car.previousGear = 3;
  CarModel_UpdateEffects(&set_, 0, &car);
  car.previousGear = 2;
  const Vec4& exhaust = CarModelDrawTables[0].exhaust;  // (-0.135, 0.1712, -1.729): the tail side
  const float x = -exhaust.x, y = -exhaust.y, z = -exhaust.z + 0.3f;
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  EXPECT_GT(Red(At(x, y, z)), 0x40u) << Map();
  EXPECT_GT(Red(At(-x, y, z)), 0x40u) << Map();  // both sides
  for (int i = 0; i < 11; ++i) CarModel_UpdateEffects(&set_, 0, &car);
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  EXPECT_EQ(At(x, y, z), ClearRgb()) << Map();
}

// Computer cars: far model 0 near the camera, none beyond the limit or outside the sections
// around the player.
TEST_F(CarModelTest, ComputerCarsByDistanceAndSection) {
  LoadOneScreen(0, 0, {1});
  CarRecord car = Car(0, 0, 30), other = Car(1, 0, 0);  // the player out of the picture
  other.kind = kCarComputer;
  set_.entries[0].car = &car;
  set_.entries[1].car = &other;
  set_.entries[0].viewShown = 1;
  struct Case {
    int32_t section;   // of the computer car; the player is in section 3 of 8
    bool drawn;
  };
  for (const Case& c : {Case{3, true}, Case{5, true}, Case{2, true}, Case{1, false}, Case{6, false}}) {
    set_.entries[0].section = 3;
    set_.entries[1].section = c.section;
    Scene();
    CarModel_Draw(&set_, 8, -1, -1);
    EndAndRun();
    EXPECT_EQ(At(0, -0.3f, 0) != ClearRgb(), c.drawn) << "section " << c.section << "\n" << Map();
  }
  // Special stretch 2..4 around the player's section 3: every section shows.
  set_.entries[1].section = 7;
  Scene();
  CarModel_Draw(&set_, 8, 2, 4);
  EndAndRun();
  EXPECT_NE(At(0, -0.3f, 0), ClearRgb());
}

// Skid marks: pairs across the rear wheels, broken by a gap, refused when full, faded after the
// wait, and drawn dark on the ground.
TEST_F(CarModelTest, SkidMarksGrowBreakFadeAndDraw) {
  ASSERT_EQ(Trail_Alloc(0, kOffset, kFactor), 0);
  Mat4 rows;
  Mat4_Identity(rows);
  TrailSide& side = Trails.blocks[0]->sides[0];
  for (int i = 0; i < 10; ++i) {
    Trail_AddPoint(0, 0, Vec4{0, 0, -2.0f + 0.4f * float(i), 1}, rows, 0.6f);
    Trail_Update(0);
  }
  EXPECT_EQ(side.count, 20);
  EXPECT_FLOAT_EQ(side.points[0].x, -0.3f);
  EXPECT_FLOAT_EQ(side.points[1].x, 0.3f);
  Scene();
  Trail_Draw(0);
  EndAndRun();
  EXPECT_LT(Green(At(0, 0, 0)), Green(ClearRgb())) << Map();
  EXPECT_EQ(At(0.6f, 0, 0), ClearRgb());
  Trail_Update(0);  // a frame without a pair: the next pair starts a new piece
  Trail_AddPoint(0, 0, Vec4{3, 0, 0, 1}, rows, 0.6f);
  EXPECT_EQ(side.count, 24);
  EXPECT_EQ(side.points[21].y, kTrailFreeY);
  for (int i = 0; i < 300; ++i) Trail_AddPoint(0, 0, Vec4{3, 0, 0, 1}, rows, 0.6f);
  EXPECT_EQ(side.count, 510);  // a pair that would reach 512 is refused
  for (int i = 0; i < 180; ++i) Trail_Update(0);
  EXPECT_EQ(side.alpha, kTrailAlpha);
  for (int i = 0; i < 60; ++i) Trail_Update(0);
  EXPECT_EQ(side.count, 510);  // alpha 0, not yet below it
  Trail_Update(0);
  EXPECT_EQ(side.count, 0);
  EXPECT_EQ(side.points[0].y, kTrailFreeY);
  Trail_Free();
}

// The zone view: the course around a player car in a zone rendered into its own target on two
// frames of three, and shown on the body by the zone overlay.
TEST_F(CarModelTest, ZoneViewRendersTwoFramesInThreeAndShowsOnTheBody) {
  CarModelEntry& e = PlayerCar(0, 0);
  CarRecord& car = car_;
  car.zoneCode = 1;
  std::vector<tools::model::Vertex> quad(6);
  const float corners[6][2] = {{-4, -4}, {4, -4}, {4, 4}, {-4, -4}, {4, 4}, {-4, 4}};
  for (int i = 0; i < 6; ++i) {
    quad[i].position = {corners[i][0], 0, corners[i][1], 1};
    quad[i].colour = {20, 20, 120, 128};
  }
  const Bytes data = tools::model::Write(tools::model::Triangles(quad));
  ModelInstance* section = nullptr;
  ASSERT_EQ(Model_Build(&section, data.data(), uint32_t(data.size()), nullptr, 0), 0);
  std::vector<int32_t> counters;
  for (int frame = 0; frame < 4; ++frame) {
    Scene();
    CarModel_RenderZoneView(&set_, 0, colour_, depth_, section);
    EXPECT_EQ(RhmState.colourTarget, colour_);  // drawing goes back to the race's targets
    EXPECT_EQ(RhmState.depthTarget, depth_);
    EndAndRun();
    counters.push_back(e.zoneCounter);
    if (frame == 1) {
      const uint32_t centre = Pixel(e.zoneTarget, 64, 64) & 0xffffff;
      EXPECT_EQ(centre, rhmtest::Rgba(20, 20, 120, 0)) << std::hex << centre;
    }
  }
  EXPECT_EQ(counters, (std::vector<int32_t>{1, 2, 0, 1}));
  // On the roof the overlay shows the zone view (blue) over the red paint.
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  const uint32_t roof = At(-0.3f, -1.08f, 0.3f);
  EXPECT_GT(Blue(roof), Red(roof)) << Map();
  // Out of the zone the counter stays at 0 and the body shows its paint.
  car.zoneCode = 0;
  CarModel_RenderZoneView(&set_, 0, colour_, depth_, section);
  EXPECT_EQ(e.zoneCounter, 0);
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  const uint32_t paint = At(-0.3f, -1.08f, 0.3f);
  EXPECT_GT(Red(paint), Blue(paint) + 40) << Map();
  Model_Free(section);
}

// The hands follow a shift-key change through their key range and stop at its end.
TEST_F(CarModelTest, HandsPlayTheShiftAndStop) {
  CarModelEntry& e = PlayerCar(0, 0, 0);
  CarRecord& car = car_;
  car.previousShiftKey = 0;
  car.shiftKey = 1;
  std::vector<int32_t> states;
  for (int i = 0; i < 6; ++i) {
    CarModel_UpdateEffects(&set_, 0, &car);
    car.previousShiftKey = car.shiftKey;
    states.push_back(e.handState);
  }
  EXPECT_EQ(states.front(), 0);
  EXPECT_EQ(states.back(), 2);
  EXPECT_EQ(e.handTime, 0);
  // Nothing runs without a change.
  CarModel_UpdateEffects(&set_, 0, &car);
  EXPECT_EQ(e.handState, 2);
}

// In the split screen the other player's car is a far model, chosen by distance.
TEST_F(CarModelTest, SplitScreenShowsTheOtherPlayersCarAsAFarModel) {
  ASSERT_EQ(CarModel_Alloc(&set_, 2, 1), 0);
  CarModel_SetEntry(&set_, 3, 1, 0, kCarPlayer, 0);
  CarModel_SetEntry(&set_, 3, 0, 1, kCarPlayer, 1);
  ASSERT_EQ(CarModel_LoadAll(&set_, kOffset, kFactor, kShadowOffset), 0);
  for (int32_t i = 0; i < 2; ++i) ASSERT_EQ(CarModel_CreateInstances(&set_, i), 0);
  CarRecord own = Car(3, 0, 40), other = Car(3, 0, 0);  // the own car out of the picture
  own.player = 0;
  other.player = 1;
  set_.entries[0].car = &own;
  set_.entries[1].car = &other;
  set_.entries[0].viewShown = set_.entries[1].viewShown = 1;
  Scene();  // the camera 10 above the other car: squared distance 100, far model 1
  CarModel_DrawSplit(&set_, 0);
  EndAndRun();
  const uint32_t roof = At(-0.2f, -1.05f, 0.0f);
  EXPECT_GT(Red(roof), Blue(roof) + 40) << Map();  // livery 0 on far model 1
  const Vec4 hub = other.wheelHubs[0];
  EXPECT_EQ(At(-hub.x + 0.04f, -hub.y - other.wheelRadius, -hub.z), ClearRgb()) << Map();  // no wheels
  Scene();
  CarModel_DrawSplit(&set_, 1);  // its own viewport: the full car with its wheels
  EndAndRun();
  EXPECT_NE(At(-hub.x + 0.04f, -hub.y - other.wheelRadius, -hub.z), ClearRgb()) << Map();
}

}  // namespace
