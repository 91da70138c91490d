/*
 * Tests that WireRacer fills the racer's link tables, that UnwireRacer empties them and that
 * CheckRacerWiring stops at an empty slot. The tables are global, so the fixture empties them
 * before and after each test, and a test that needs them filled calls WireRacer itself. The check
 * ends the process when it fails, so those cases are death tests. The last test follows option
 * values through to their readers.
 */
#include "host/racer/racer_wiring.h"

#include <gtest/gtest.h>

#include <string>

#include "racer/core/input.h"
#include "racer/core/modectrl.h"
#include "racer/core/savedata.h"
#include "racer/core/saveimage.h"
#include "racer/core/sound.h"
#include "racer/core/sysmain.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/race/race_state.h"

namespace {

class RacerWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { UnwireRacer(); }
  void TearDown() override { UnwireRacer(); }
};

TEST_F(RacerWiringTest, WiringFillsEverySlotOfEveryTable) {
  WireRacer();
  const std::vector<RacerLinkTableSlots> tables = RacerWiringSlots();
  std::vector<std::string> names;
  for (const RacerLinkTableSlots& t : tables) {
    names.push_back(t.table);
    EXPECT_FALSE(t.slots.empty()) << t.table;
    for (const platform::LinkSlot& slot : t.slots) {
      EXPECT_TRUE(slot.filled) << t.table << "." << slot.name;
    }
  }
  // The whole list is compared, so a missing, extra or reordered table fails here. A table added
  // to RacerWiringSlots needs its name at the same place in this list.
  EXPECT_EQ(names, (std::vector<std::string>{"SaveImageLinks", "SaveDataLinks", "SoundLinks",
                                             "WheelLinks", "InputLinks", "ModeCtrlLinks",
                                             "myCF_FrontEndLinks", "myCF_ModelLayerLinks",
                                             "myCF_ManagerLinks", "myMemcardLinks",
                                             "myCF_CardSceneLinks", "myCF_RankingLinks",
                                             "SysMainLinks", "RaceDrawLinks",
                                             "CarModelLinks",
                                             "CarContactLinks", "CarCollisionLinks", "SignalLinks",
                                             "RaceLinks", "myCF_AccessLinks",
                                             "myCF_SetUpLinks", "MapObjLinks"}));
  CheckRacerWiring();  // returns
  // Once a table is emptied, its first empty slot must be its very first one, which shows that
  // UnwireRacer reached that table.
  UnwireRacer();
  for (const RacerLinkTableSlots& t : RacerWiringSlots()) {
    EXPECT_STREQ(platform::FirstEmptyLink(t.slots), t.slots.front().name) << t.table;
  }
}

// SetUp has just emptied the tables, so the check must stop at the first slot of the first table.
TEST_F(RacerWiringTest, TheCheckBeforeTheWiringHaltsAtTheFirstSlot) {
  EXPECT_EXIT(CheckRacerWiring(), testing::ExitedWithCode(platform::kHaltExitCode),
              "wiring: SaveImageLinks\\.option_get_item0 is empty");
}

TEST_F(RacerWiringTest, AnEmptySlotAfterTheWiringHaltsTheCheckNamingIt) {
  const struct {
    void (*empty)();
    const char* message;
  } cases[] = {
      {[] { SaveImageLinks.record_set_stage_score = nullptr; },
       "wiring: SaveImageLinks\\.record_set_stage_score is empty"},
      {[] { SoundLinks.se_volume = nullptr; }, "wiring: SoundLinks\\.se_volume is empty"},
      {[] { InputLinks.sync = nullptr; }, "wiring: InputLinks\\.sync is empty"},
      {[] { ModeCtrlLinks.movie_leave = nullptr; }, "wiring: ModeCtrlLinks\\.movie_leave is empty"},
      {[] { myCF_ModelLayerLinks.load_texture = nullptr; },
       "wiring: myCF_ModelLayerLinks\\.load_texture is empty"},
      {[] { myCF_ManagerLinks.wait_vblank = nullptr; },
       "wiring: myCF_ManagerLinks\\.wait_vblank is empty"},
      {[] { SysMainLinks.logo_show = nullptr; }, "wiring: SysMainLinks\\.logo_show is empty"},
  };
  // Each round wires everything again, which refills the slot emptied in the round before.
  // EXPECT_EXIT runs the check in a child process, so the halt does not end this loop.
  for (const auto& c : cases) {
    WireRacer();
    c.empty();
    EXPECT_EXIT(CheckRacerWiring(), testing::ExitedWithCode(platform::kHaltExitCode), c.message);
  }
}

// The option values are the options module's: the sound layer and the save image read them.
TEST_F(RacerWiringTest, TheOptionValuesReachTheSoundLayerAndTheSaveImage) {
  WireRacer();
  // The options are global, so they are put back for later tests. The EXPECT checks below carry on
  // after a failure, so the restore is still reached.
  const myCF_OptionValues kept = myCF_Options;
  myCF_Options.bgm_volume = 5;
  myCF_Options.se_volume = 0;
  myCF_Options.level[1] = 2;
  EXPECT_EQ(Sound_OptionBgmVolume(), 5);
  EXPECT_EQ(Sound_OptionSeVolume(), 0);
  EXPECT_EQ(SaveImageLinks.option_get_level(1), 2);
  // Level 4 is not set in this test: reading 1 here and 2 above shows that the index is passed
  // through.
  EXPECT_EQ(SaveImageLinks.option_get_level(4), 1);
  myCF_Options = kept;
}

}  // namespace
