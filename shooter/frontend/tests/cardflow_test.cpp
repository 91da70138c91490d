// The save and load flows on a machine with the card modules loaded, over a card store in a
// temporary directory: files written and read back, the racer's file beside the set, the result
// codes the flows act on (made by the store's injection), the 95 KB rule, a damaged record, and
// the questions answered by a pad script.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/card/tests/card_fixture.h"
#include "shared/card_icons/save_icons.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pads.h"
#include "shooter/frontend/cardflow.h"
#include "shooter/frontend/cardscreen.h"
#include "shooter/frontend/cardsteps.h"
#include "shooter/frontend/saverecord.h"

namespace {

using card::Status;

// One line of a pad script: when the flow is in `state` (and after `skip` earlier visits to it
// are passed over), press `buttons` that frame and run `action` first.
struct Cue {
  int32_t state;
  uint16_t buttons;
  std::function<void()> action = nullptr;
};

struct FlowRun {
  std::vector<int32_t> states;  // the state of every frame, in order, without repeats
  int frames = 0;
  bool Visited(int32_t s) const {
    for (int32_t v : states) {
      if (v == s) return true;
    }
    return false;
  }
};


void NoClear() {}
void Note(SpriteRecord*) {}

int StartInline(void (*)()) {
  LoaderBusy = 0;  // the pictures are not on the test disc: the thread is done at once
  return 0;
}

std::vector<uint8_t> RecordBytes(const GameSaveRecord& r) {
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  return std::vector<uint8_t>(b, b + sizeof r);
}

class CardFlowTest : public card_test::MachineCardTest {
 protected:
  // Boots the record as the start-up does, then runs `flow` a frame at a time until it leaves
  // (its state back at 0 after the first frame), pressing the script's buttons.
  FlowRun RunFlow(void (*flow)(), std::vector<Cue> script, std::function<void()> before = nullptr) {
    FlowRun run;
    InMachine({"DBCMAN", "MC2_S1"}, [&] {
      CardScreenLinks = {Note, NoClear};
      CardFlowLinks = {StartInline, platform::DoNothing{}};
      InitSaveDefaults();
      GameSave.settings.frequency = 1;
      if (before) before();
      size_t cue = 0;
      do {
        const int32_t state = CardLayer.flowState;
        if (run.states.empty() || run.states.back() != state) run.states.push_back(state);
        GamePads[0].pressed = 0;
        if (cue < script.size() && script[cue].state == state) {
          if (script[cue].action) script[cue].action();
          GamePads[0].pressed = script[cue].buttons;
          ++cue;
        }
        if (auto a = answers_.find(state); a != answers_.end()) GamePads[0].pressed |= a->second;
        flow();
        Pass(platform::kNtscField);
      } while (CardLayer.flowState != 0 && ++run.frames < 3000);
      EXPECT_EQ(cue, script.size()) << "the script was not used up";
      after_(run);
    });
    EXPECT_LT(run.frames, 3000) << "the flow did not leave";
    return run;
  }
  // Checks run inside the machine, right after the flow (the live record is reset afterwards).
  std::function<void(const FlowRun&)> after_ = [](const FlowRun&) {};
  // Buttons pressed on every frame the flow spends in a state, besides the script.
  std::map<int32_t, uint16_t> answers_;

  std::string Host(const std::string& card_path) { return dir_ / ("card0" + card_path); }
  std::vector<uint8_t> HostFile(const std::string& card_path) { return card_test::ReadHost(Host(card_path)); }
  bool HasFile(const std::string& card_path) {
    card::Entry e;
    return Card0().Stat(card_path, &e) == Status::kOk;
  }
  void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(Card0().CreateFile(path), Status::kOk) << path;
    if (!bytes.empty()) {
      ASSERT_EQ(Card0().Write(path, 0, bytes.data(), uint32_t(bytes.size())), Status::kOk);
    }
  }
  // The whole save set with `record` as "telvoda" (its checksum as given).
  void PutSet(const GameSaveRecord& record) {
    ASSERT_EQ(Card0().MakeDirectory("/DUDOVA-20417"), Status::kOk);
    PutFile("/DUDOVA-20417/orin.ico", std::vector<uint8_t>(IconModel(), IconModel() + kIconModelSize));
    PutFile("/DUDOVA-20417/DUDOVA-20417", {});
    PutFile("/DUDOVA-20417/telvoda", RecordBytes(record));
    PutFile("/DUDOVA-20417/icon.sys", std::vector<uint8_t>(IconSysTemplate(), IconSysTemplate() + kIconSysSize));
  }
  static GameSaveRecord Defaults() {
    GameSaveRecord saved = GameSave;
    std::memset(&GameSave, 0, sizeof GameSave);
    InitSaveDefaults();
    GameSave.settings.frequency = 1;
    GameSaveRecord r = GameSave;
    r.checksum = SaveChecksum();
    GameSave = saved;
    return r;
  }
  // Fills the card with one root file so that `free_kb` clusters stay free.
  void LeaveFree(int free_kb) {
    const int used = card::kUsableClusters - free_kb - Card0().UsedClusters("/");
    std::vector<uint8_t> filler(size_t(used) * 1024, 0x5a);
    PutFile("/filler", filler);
    ASSERT_EQ(Card0().FreeClusters(), free_kb);
  }
};

// ---- load --------------------------------------------------------------------------------

TEST_F(CardFlowTest, BootOnAnEmptyCardCreatesTheSetWithTheDefaults) {
  after_ = [](const FlowRun&) { EXPECT_EQ(SceneState, 1); };
  FlowRun run = RunFlow(LoadFlow, {});
  EXPECT_TRUE(run.Visited(kLoadCheckSpace));
  EXPECT_TRUE(run.Visited(kLoadWriteSet));
  EXPECT_EQ(HostFile("/DUDOVA-20417/orin.ico"), std::vector<uint8_t>(IconModel(), IconModel() + kIconModelSize));
  EXPECT_EQ(HostFile("/DUDOVA-20417/icon.sys"), std::vector<uint8_t>(IconSysTemplate(), IconSysTemplate() + kIconSysSize));
  EXPECT_TRUE(HasFile("/DUDOVA-20417/DUDOVA-20417"));
  EXPECT_TRUE(HostFile("/DUDOVA-20417/DUDOVA-20417").empty());
  std::vector<uint8_t> telvoda = HostFile("/DUDOVA-20417/telvoda");
  ASSERT_EQ(telvoda.size(), 324u);
  EXPECT_EQ(telvoda, RecordBytes(Defaults()));
  uint32_t sum;
  std::memcpy(&sum, telvoda.data() + 0x140, 4);
  EXPECT_EQ(sum, 8912u);
}

TEST_F(CardFlowTest, SaveThenLoadBringsBackTheRecordByteForByte) {
  GameSaveRecord written{};
  after_ = [&](const FlowRun&) {
    EXPECT_EQ(SceneState, 2);
    written = GameSave;
  };
  RunFlow(SaveFlow, {}, [] {
    PlayMode = 0;
    GameSave.rankings[1][0] = RankingRow{99999990u, {'Z', 'Y', 'X', ' '}, 11};
    GameSave.settings.lives = 5;
    GameSave.settings.level = 0;
    GameSave.settings.country = 1;
    GameSave.settings.reserved0[1] = 0x77;
    GameSave.settings.reserved1[3] = 0x12345678;  // 0x11c, saved as it stands
    GameSave.LabPurchaseMask = 0x0f;
    GameSave.bank = 123456;
    GameSave.galleryMaskHigh = 0x80000001u;
  });
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), RecordBytes(written));
  EXPECT_EQ(written.checksum, SaveChecksumOf(written));

  after_ = [&](const FlowRun&) {
    EXPECT_EQ(RecordBytes(GameSave), RecordBytes(written));
    EXPECT_EQ(GameLevel, 0);
    EXPECT_EQ(CountrySetting, 1);
    EXPECT_EQ(SceneState, 1);
  };
  FlowRun load = RunFlow(LoadFlow, {}, [] { GameLevel = 2; });
  EXPECT_TRUE(load.Visited(kLoadReadRecord));
  EXPECT_FALSE(load.Visited(kLoadWriteSet));
}

TEST_F(CardFlowTest, SavingToACompleteSetWritesOnlyTheRecord) {
  PutSet(Defaults());
  const std::vector<uint8_t> icon = HostFile("/DUDOVA-20417/orin.ico");
  after_ = [](const FlowRun&) {};
  FlowRun run = RunFlow(SaveFlow, {}, [] { GameSave.bank = 777; });
  EXPECT_TRUE(run.Visited(kSaveWriteRecord));
  EXPECT_FALSE(run.Visited(kSaveWriteSet));
  GameSaveRecord expect = Defaults();
  expect.bank = 777;
  expect.checksum = SaveChecksumOf(expect);
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), RecordBytes(expect));
  EXPECT_EQ(HostFile("/DUDOVA-20417/orin.ico"), icon);
}

TEST_F(CardFlowTest, TheRacersFileInTheSharedDirectoryStaysAndIsCounted) {
  ASSERT_EQ(Card0().MakeDirectory("/DUDOVA-20417"), Status::kOk);
  PutFile("/DUDOVA-20417/icon.sys", std::vector<uint8_t>(IconSysTemplate(), IconSysTemplate() + kIconSysSize));
  PutFile("/DUDOVA-20417/orin.ico", std::vector<uint8_t>(IconModel(), IconModel() + kIconModelSize));
  PutFile("/DUDOVA-20417/zepta.dat", card_test::Pattern(3412, 9));
  PutFile("/DUDOVA-20417/DUDOVA-20417", {});
  int32_t used = -1;
  FlowRun run = RunFlow(LoadFlow, {{kLoadCheckSpace, 0, [&] { used = CardLayer.usedKb; }}});
  // 1 + 33 + 4 + 0 KB of files and (4 + 3) / 2 for the directory's table.
  EXPECT_EQ(used, 41);
  EXPECT_TRUE(run.Visited(kLoadWriteSet));
  EXPECT_EQ(HostFile("/DUDOVA-20417/zepta.dat"), card_test::Pattern(3412, 9));
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), RecordBytes(Defaults()));
}

TEST_F(CardFlowTest, ALongListingIsCountedInFull) {
  PutSet(Defaults());
  for (int i = 0; i < 11; ++i) PutFile("/DUDOVA-20417/x" + std::to_string(i), std::vector<uint8_t>(1500, 1));
  int32_t used = -1;
  RunFlow(LoadFlow, {{kLoadReadRecord, 0, [&] { used = CardLayer.usedKb; }}});
  // 16 entries: 33 + 0 + 1 + 1 KB of the set, 11 x 2 KB, (16 + 3) / 2 for the table.
  EXPECT_EQ(used, 35 + 22 + 9);
}

TEST_F(CardFlowTest, NewSaveNeeds95KbLessWhatTheDirectoryTakes) {
  struct Case {
    int free_kb;
    bool asks;
  } cases[] = {{94, true}, {95, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free_kb);
    card::ResetPorts();
    card::SetStoreDirectory(dir_ / ("card" + std::to_string(c.free_kb)));
    LeaveFree(c.free_kb);
    std::vector<Cue> script;
    if (c.asks) script.push_back({kLoadAskLowSpace, kPadCircle});  // YES: go on without saving
    FlowRun run = RunFlow(LoadFlow, script);
    EXPECT_EQ(run.Visited(kLoadAskLowSpace), c.asks);
    EXPECT_EQ(HasFile("/DUDOVA-20417/telvoda"), !c.asks);
  }
}

// ---- the result codes ----------------------------------------------------------------------

TEST_F(CardFlowTest, NoCardYesGoesOnWithTheDefaults) {
  card::RemoveCard(0);
  after_ = [](const FlowRun&) {
    EXPECT_EQ(SceneState, 1);
    EXPECT_EQ(GameSave.settings.lives, 3u);
    EXPECT_EQ(GameSave.rankings[0][0].score, 12000u);
  };
  FlowRun run = RunFlow(LoadFlow, {{kLoadAskNoCard, kPadCircle}});
  EXPECT_TRUE(run.Visited(kLoadAskNoCard));
  EXPECT_FALSE(run.Visited(kLoadCheckDir));
}

TEST_F(CardFlowTest, NoCardNoChecksAgainAndACardInsertedGoesOn) {
  const std::string dir = dir_ / "card0";
  card::RemoveCard(0);
  FlowRun run = RunFlow(SaveFlow, {{kSaveAskNoCard, uint16_t(kPadRight | kPadCross)},
                               {kSaveAskNoCard, 0, [dir] { card::InsertCard(0, dir); }}});
  // NO went back to the card check; the card inserted under the question moved the flow on.
  const std::vector<int32_t> head = {kSaveStart, kSaveWaitPictures, kSaveOpen, kSaveCardInfo, kSaveAskNoCard,
                                     kSaveCardInfo, kSaveAskNoCard, kSaveCheckDir};
  ASSERT_GE(run.states.size(), head.size());
  EXPECT_EQ(std::vector<int32_t>(run.states.begin(), run.states.begin() + long(head.size())), head);
  EXPECT_TRUE(HasFile("/DUDOVA-20417/telvoda"));
}

TEST_F(CardFlowTest, UnformattedCardAnsweredYesIsFormattedAndGetsTheSet) {
  ASSERT_EQ(Card0().Unformat(), Status::kOk);
  int cursorShown = -1;
  // The cursor starts on NO: LEFT, then CIRCLE.
  FlowRun run = RunFlow(LoadFlow, {{kLoadAskFormat, kPadLeft, [&] { cursorShown = CardCursor; }},
                               {kLoadAskFormat, kPadCircle}});
  EXPECT_EQ(cursorShown, 1);
  EXPECT_TRUE(run.Visited(kLoadFormat));
  EXPECT_TRUE(Card0().formatted());
  EXPECT_TRUE(HasFile("/DUDOVA-20417/telvoda"));
}

TEST_F(CardFlowTest, UnformattedCardAnsweredNoIsLeftAlone) {
  ASSERT_EQ(Card0().Unformat(), Status::kOk);
  FlowRun run = RunFlow(SaveFlow, {{kSaveAskFormat, kPadCross}, {kSaveFormatRefused, kPadCircle}});
  EXPECT_TRUE(run.Visited(kSaveFormatRefused));
  EXPECT_FALSE(Card0().formatted());
}

TEST_F(CardFlowTest, CardErrorsAfterTheRetriesShowTheFailure) {
  struct Case {
    const char* what;
    std::function<void(card::Card&)> spoil;
  } cases[] = {
      {"access failed (0x86)", [](card::Card& c) { c.InjectFailure(Status::kCardError, 6); }},
      {"broken (0x9001)", [](card::Card& c) { c.SetBroken(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    card::ResetPorts();
    card::SetStoreDirectory(dir_ / c.what);
    c.spoil(Card0());
    FlowRun run = RunFlow(LoadFlow, {{kLoadFailed, kPadCircle}});
    EXPECT_TRUE(run.Visited(kLoadFailed));
    EXPECT_FALSE(run.Visited(kLoadCheckDir));
    Card0().SetBroken(false);
    EXPECT_FALSE(HasFile("/DUDOVA-20417"));
  }
}

TEST_F(CardFlowTest, FiveFailuresAreRetriedAndTheSixthReachesTheFlow) {
  // Five failed writes of the record: the sixth try succeeds.
  PutSet(Defaults());
  FlowRun ok = RunFlow(SaveFlow, {{kSaveWriteRecord, 0, [this] { Card0().InjectFailure(Status::kCardError, 5); }}});
  EXPECT_FALSE(ok.Visited(kSaveFailed));
  // Six: "Save failed!", and the file keeps what it had.
  const std::vector<uint8_t> before = HostFile("/DUDOVA-20417/telvoda");
  FlowRun bad = RunFlow(SaveFlow, {{kSaveWriteRecord, 0, [this] { Card0().InjectFailure(Status::kCardError, 6); }},
                               {kSaveFailed, kPadCircle}},
                    [] { GameSave.bank = 5; });
  EXPECT_TRUE(bad.Visited(kSaveFailed));
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), before);
}

TEST_F(CardFlowTest, ADamagedDirectoryIsDeletedAndWrittenAgain) {
  GameSaveRecord old = Defaults();
  old.bank = 42;
  old.checksum = SaveChecksumOf(old);
  PutSet(old);
  ASSERT_EQ(Card0().Damage("/DUDOVA-20417"), Status::kOk);
  FlowRun run = RunFlow(LoadFlow, {});
  EXPECT_TRUE(run.Visited(kLoadDeleteSet));
  EXPECT_TRUE(run.Visited(kLoadWriteSet));
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), RecordBytes(Defaults()));
}

TEST_F(CardFlowTest, ASetMissingItsMarkerIsCorruptOnLoadAndRewrittenOnSave) {
  PutSet(Defaults());
  ASSERT_EQ(Card0().Remove("/DUDOVA-20417/DUDOVA-20417"), Status::kOk);
  FlowRun load = RunFlow(LoadFlow, {{kLoadCorrupt, kPadCircle}});
  EXPECT_TRUE(load.Visited(kLoadCorrupt));
  EXPECT_FALSE(HasFile("/DUDOVA-20417/DUDOVA-20417"));
  FlowRun save = RunFlow(SaveFlow, {});
  EXPECT_TRUE(save.Visited(kSaveWriteSet));
  EXPECT_TRUE(HasFile("/DUDOVA-20417/DUDOVA-20417"));
}

// ---- damaged records -------------------------------------------------------------------------

TEST_F(CardFlowTest, AChangedByteMakesTheRecordCorruptAndTheDefaultsStay) {
  GameSaveRecord bad = Defaults();
  bad.bank = 1000;  // changed without a new checksum
  PutSet(bad);
  after_ = [](const FlowRun&) {
    EXPECT_EQ(GameSave.bank, 0u);
    EXPECT_EQ(GameSave.rankings[2][6].score, 1000u);
  };
  FlowRun load = RunFlow(LoadFlow, {{kLoadCorrupt, kPadCross}});
  EXPECT_TRUE(load.Visited(kLoadCorrupt));
  RunFlow(SaveFlow, {});
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), RecordBytes(Defaults()));
}

TEST_F(CardFlowTest, AShortRecordIsCorrupt) {
  PutSet(Defaults());
  ASSERT_EQ(Card0().Truncate("/DUDOVA-20417/telvoda", 323), Status::kOk);
  FlowRun load = RunFlow(LoadFlow, {{kLoadCorrupt, kPadCross}});
  EXPECT_TRUE(load.Visited(kLoadCorrupt));
}

TEST_F(CardFlowTest, OutOfRangeSettingsInAValidRecordTakeTheirDefaults) {
  GameSaveRecord odd = Defaults();
  odd.settings.lives = 9;
  odd.settings.level = 7;
  odd.settings.country = 3;
  odd.settings.buttonLayout = 1;  // in range: kept
  odd.bank = 31337;
  odd.checksum = SaveChecksumOf(odd);
  PutSet(odd);
  after_ = [](const FlowRun&) {
    EXPECT_EQ(GameSave.settings.lives, 3u);
    EXPECT_EQ(GameSave.settings.level, 1u);
    EXPECT_EQ(GameSave.settings.country, 0);
    EXPECT_EQ(GameSave.settings.buttonLayout, 1);
    EXPECT_EQ(GameSave.bank, 31337u);
    EXPECT_EQ(GameLevel, 1);
  };
  FlowRun load = RunFlow(LoadFlow, {});
  EXPECT_FALSE(load.Visited(kLoadCorrupt));
  EXPECT_EQ(HostFile("/DUDOVA-20417/telvoda"), RecordBytes(odd));  // the card is not touched
}

// ---- where the save goes on ------------------------------------------------------------------

TEST_F(CardFlowTest, SaveReturnsToTheChallengeSceneOrTheTitle) {
  struct Case {
    int32_t mode;
    int32_t scene;
  } cases[] = {{0, 2}, {1, 2}, {2, 6}};
  for (const Case& c : cases) {
    int32_t scene = -1;
    after_ = [&](const FlowRun&) { scene = SceneState; };
    RunFlow(SaveFlow, {}, [&] { PlayMode = c.mode; });
    EXPECT_EQ(scene, c.scene) << c.mode;
  }
}

// ---- a save killed part way ------------------------------------------------------------------

// The save is killed (the process ends) after every host step it makes, over an earlier save
// and onto an empty card. The card then holds the earlier record or the new one, whole, and the
// next boot loads that one. Only a first save killed before its set is complete leaves a set
// the boot reports damaged (and nothing saved before it existed to be lost).
TEST_F(CardFlowTest, ASaveKilledAfterAnyStepLeavesTheOldOrTheNewRecord) {
  GameSaveRecord old = Defaults();
  old.bank = 111;
  old.checksum = SaveChecksumOf(old);
  auto saveNew = [] { GameSave.bank = 222; };
  const std::string before = dir_ / "before";
  answers_[kLoadCorrupt] = kPadCross;  // keep the defaults
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "over an earlier save" : "onto an empty card");
    card::ResetPorts();
    std::filesystem::remove_all(CardDir());
    ReopenCard();
    if (earlier) PutSet(old);
    CopyCard(before);
    const int steps = HostChangesOf([&] { RunFlow(SaveFlow, {}, saveNew); });
    const std::vector<uint8_t> fresh = HostFile("/DUDOVA-20417/telvoda");
    ASSERT_EQ(fresh.size(), sizeof(GameSaveRecord));
    ASSERT_GT(steps, 0);
    for (int k = 1; k < steps; ++k) {
      SCOPED_TRACE(k);
      KillSaveAfter(before, k, [&] { RunFlow(SaveFlow, {}, saveNew); });
      const std::vector<uint8_t> left = HostFile("/DUDOVA-20417/telvoda");
      GameSaveRecord loaded{};
      after_ = [&](const FlowRun&) { loaded = GameSave; };
      FlowRun boot = RunFlow(LoadFlow, {});
      if (earlier) {
        EXPECT_TRUE(left == RecordBytes(old) || left == fresh) << left.size() << " bytes";
        EXPECT_EQ(RecordBytes(loaded), left);
        EXPECT_FALSE(boot.Visited(kLoadCorrupt));
      } else if (RecordBytes(loaded) != fresh) {
        // The first save's set was cut short: reported or written anew, with the defaults.
        EXPECT_TRUE(boot.Visited(kLoadCorrupt) || boot.Visited(kLoadWriteSet));
        EXPECT_EQ(loaded.bank, 0u);
      }
      after_ = [](const FlowRun&) {};
    }
  }
}

}  // namespace
