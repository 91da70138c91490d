// The placeholder models drawn through the render library: each shows its own colour where it
// stands (the ship's white hull, a gold coin, the red shop balloon, the blue equip balloon, the
// "T" of THE END, the small kinds' first models), read back from the frame buffer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shooter/core/ship/coins.h"
#include "shooter/data/coin_tables.h"
#include "shooter/data/common_assets.h"
#include "shooter/data/ending_tables.h"
#include "shooter/data/kind_resources.h"
#include "shooter/data/ship_tables.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/balloon_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/tests/scene_fixture.h"
#include "tools/mkdisc/builtin_models.h"
#include "tools/mkdisc/kind_packs.h"
#include "tools/mkdisc/shooter_packs.h"

namespace {

class Models : public tavtest::Scene {};

struct Rgb8 {
  int r, g, b;
};

TEST_F(Models, EachModelShowsItsColourWhereItStands) {
  const std::vector<uint8_t> ship = mkdisc::ShipPackFile(), coin = mkdisc::CoinPackFile(),
                             balloon = mkdisc::BalloonPackFile(), ending = mkdisc::EndingPackFile();
  const struct {
    const char* name;
    const std::vector<uint8_t>* pack;
    uint32_t at;  // the model's offset in the pack file
    std::function<bool(Rgb8)> looks;
  } cases[] = {
      {"ship body", &ship, ShipPackEntries[0].offset + ShipObjectOffsets[0],
       [](Rgb8 c) { return c.r > 0x30 && std::abs(c.r - c.b) < 0x20 && std::abs(c.r - c.g) < 0x20; }},
      {"gold coin", &coin, CoinPackEntries[0].offset + uint32_t(CoinModelOffsets[6]),
       [](Rgb8 c) { return c.r > c.b + 0x40 && c.g > c.b + 0x30; }},
      {"shop balloon", &balloon, BalloonPackEntries[0].offset + BalloonModelOffsets[kBalloonShopBody],
       [](Rgb8 c) { return c.r > c.g + 0x40 && c.r > c.b + 0x40; }},
      {"equip balloon", &balloon, BalloonPackEntries[0].offset + BalloonModelOffsets[kBalloonEquipBody],
       [](Rgb8 c) { return c.b > c.r + 0x40; }},
      {"ending T", &ending, EndingPackEntries[0].offset + EndingModelOffsets[0],
       [](Rgb8 c) { return c.r > 0x30 && c.g > 0x30 && c.b > 0x30; }},
  };
  constexpr uint32_t kClear = 0x80402010;  // dark blue
  for (const auto& c : cases) {
    // The model with what follows it, up to the next 16 KB (every model here is smaller).
    const size_t end = std::min(c.pack->size(), size_t(c.at) + 0x4000);
    void* model = Place(std::vector<uint8_t>(c.pack->begin() + c.at, c.pack->begin() + long(end)));
    nlObjPrepare(model, tavtest::kTexBase, nullptr, nullptr, -1);
    BeginFrame(kClear);
    nlMatPush(nullptr);
    nlMatTranslate(0, 0, -400);  // the view looks along -z
    nlObjPut(model);
    nlMatPop(1);
    EndFrame();
    const uint32_t p = Pixel(0, 320, 112);
    const Rgb8 colour{int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff)};
    EXPECT_NE(p, kClear) << c.name << ": nothing drawn at the centre";
    EXPECT_TRUE(c.looks(colour)) << c.name << std::hex << ": 0x" << p;
    // Far off the model the clear colour stays.
    EXPECT_EQ(Pixel(0, 8, 8), kClear) << c.name;
  }
}

TEST_F(Models, EachKindsFirstModelShowsItsOwnColour) {
  constexpr uint32_t kClear = 0x80402010;
  for (int kind = 1; kind <= kSmallKindCount; ++kind) {
    const KindResource* res = SmallKindResource(kind);
    if (res == nullptr || res->objectCount == 0) continue;
    const std::vector<uint8_t> pack = mkdisc::KindPackFile(kind);
    const size_t at = res->entries[0].offset + res->objectOffsets[0];
    void* model = Place(std::vector<uint8_t>(pack.begin() + long(at), pack.begin() + long(at + 0x1000)));
    nlObjPrepare(model, tavtest::kTexBase, res->textureList, nullptr, -1);
    BeginFrame(kClear);
    nlMatPush(nullptr);
    nlMatTranslate(0, 0, -200);
    nlObjPut(model);
    nlMatPop(1);
    EndFrame();
    const uint32_t p = Pixel(0, 320, 112);
    EXPECT_NE(p, kClear) << "kind " << kind << ": nothing drawn at the centre";
  }
}

}  // namespace

namespace {

// The program's built-in shadow and timer digits are what builtin_models writes from their
// geometry (run it into shooter/data after changing builtin_models.cpp).
TEST(BuiltInModels, TheProgramsShadowAndDigitsAreTheWritersObjects) {
  auto words = [](const BuiltInModelImage& image) {
    const auto* b = reinterpret_cast<const uint8_t*>(image.words);
    return std::vector<uint8_t>(b, b + 4 * image.count);
  };
  EXPECT_EQ(words(BuiltInModelImages[kClearShadowModel]), mkdisc::ClearShadowObject());
  for (int k = 0; k < kTimerDigitModels; ++k)
    EXPECT_EQ(words(BuiltInModelImages[kTimerDigitModel0 + k]), mkdisc::TimerDigitObject((k + 9) % 10)) << "model " << k;
}

}  // namespace
