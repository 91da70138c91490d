// Car models: the car packs of the sample disc loaded into a set and freed again, the level of
// detail, the per-frame update of a car's entry, and cars, wheels, shadows and effects drawn
// from their records and read back as pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "racer/race/car_model.h"
#include "racer/race/car_trail.h"
#include "racer/race/tests/car_fixture.h"

namespace {

const float kOffset[4] = {0, 0, 0, 0};
const float kFactor[4] = {1, 1, 1, 1};
const float kShadowOffset[4] = {0, 0, 0, 0};

class CarModelTest : public cartest::CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    CarModelLinks = CarModelLinkTable{};
    CarModelLinks.race_status = [](const CarRecord*) { return 0; };
  }
  void TearDown() override {
    CarModel_Free(&set_);
    CarModelLinks = CarModelLinkTable{};
    CarTest::TearDown();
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
  CarModelSet set_{};
};

TEST_F(CarModelTest, Explore) {
  LoadOneScreen(0, 0);
  CarRecord car = Car(0);
  set_.entries[0].car = &car;
  set_.entries[0].viewShown = 1;
  Scene();
  CarModel_Draw(&set_, 1, -1, -1);
  EndAndRun();
  std::printf("%s\n", Map().c_str());
  for (float z : {-2.0f, -1.0f, 0.0f, 1.0f}) for (float x : {-0.5f, 0.0f, 0.95f}) std::printf("%g %g: %06x\n", x, z, At(x, -0.6f, z));
}

}  // namespace
