/*
 * Runs the racer's save plans against a card kept in a host directory and checks the bytes they
 * leave there. A test fills FakeStores, plans a create, rewrite or load with the SaveData calls,
 * drives it to its end with RunPlan inside Run, then reads the files back or asks SaveData_Check
 * for a verdict. The accessors in SaveImageLinks reach the stores through FakeStores::current, so
 * both must be set before an image is packed or applied. Queue, header and record are module state
 * shared between plans, so a test that needs a known counter resets the header before it packs.
 */
#include "racer/core/savedata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "racer/core/mcctrl.h"
#include "racer/core/tests/card_fixture.h"
#include "shared/card_icons/save_icons.h"

namespace {

using racer_card_test::Done;
using racer_card_test::FakeStores;
using racer_card_test::FillStores;
using racer_card_test::RacerCardTest;
using racer_card_test::SameStores;

// The racer and the shooter share this directory, and the empty marker file inside it has the same
// name.
const std::string kDir = "/DUDOVA-20417";

class SaveDataTest : public RacerCardTest {
 protected:
  void SetUp() override {
    RacerCardTest::SetUp();
    FillStores(&stores_, 1);
    FakeStores::current = &stores_;
    SaveImageLinks = FakeStores::kAccess;
  }
  void TearDown() override {
    // Both globals are cleared because stores_ dies with the fixture, and current would otherwise
    // point at a dead object in the next test.
    SaveImageLinks = {};
    FakeStores::current = nullptr;
    RacerCardTest::TearDown();
  }
  // Creates a save as the card screens do; every command must succeed.
  void CreateSave() {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    SaveData_ResetHeader();
    ASSERT_EQ(SaveData_PlanCreate(), 1);
    std::vector<Done> done;
    ASSERT_EQ(RunPlan(&done), 1);
    for (const Done& d : done) {
      // The directory may already exist from an earlier save. Making it then fails and the plan
      // goes on, so this one result is not held to 0.
      if (d.command != kMcCmdMkDir) {
        EXPECT_EQ(d.result, 0) << "command " << d.command;
      }
    }
  }
  std::vector<std::string> ListSaveDir() {
    std::vector<card::Entry> list;
    EXPECT_EQ(Card0().List(kDir, "*", &list), card::Status::kOk);
    std::vector<std::string> names;
    for (const card::Entry& e : list) names.push_back(e.name);
    return names;
  }
  // The shared directory as the shooter leaves it: its save first, then the shared files.
  void ShooterSave() {
    // Only telvoda is the shooter's own. The icon files and the marker are what the racer's check
    // accepts too, so after this the racer's set lacks only zepta.dat.
    PutFile(kDir + "/telvoda", card_test::Pattern(324, 9));
    PutFile(kDir + "/icon.sys", std::vector<uint8_t>(SaveData_IconSys(), SaveData_IconSys() + kIconSysBytes));
    PutFile(kDir + "/orin.ico", std::vector<uint8_t>(IconModel(), IconModel() + kIconModelSize));
    PutFile(kDir + "/DUDOVA-20417", {});
  }

  FakeStores stores_;
};

TEST_F(SaveDataTest, ACreatedSaveHoldsTheSetAndPassesTheCheck) {
  Run([&] {
    CreateSave();
    EXPECT_EQ(ListSaveDir(), (std::vector<std::string>{".", "..", "icon.sys", "orin.ico", "zepta.dat",
                                                       "DUDOVA-20417"}));
    std::vector<uint8_t> icon = GetFile(kDir + "/icon.sys");
    ASSERT_EQ(icon.size(), 964u);
    EXPECT_EQ(0, std::memcmp(icon.data(), "PS2D", 4));
    EXPECT_EQ(icon[6], 32);
    EXPECT_EQ(icon[12], 114);
    EXPECT_EQ(icon[16 + 4], 127);  // upper-left green
    float f;
    std::memcpy(&f, icon.data() + 128, 4);
    EXPECT_FLOAT_EQ(f, 0.7f);
    EXPECT_STREQ(reinterpret_cast<const char*>(icon.data() + 260), "orin.ico");
    EXPECT_STREQ(reinterpret_cast<const char*>(icon.data() + 388), "orin.ico");
    EXPECT_TRUE(std::all_of(icon.begin() + 452, icon.end(), [](uint8_t b) { return b == 0; }));
    std::vector<uint8_t> model = GetFile(kDir + "/orin.ico");
    ASSERT_EQ(model.size(), 33688u);
    EXPECT_EQ(0, std::memcmp(model.data(), IconModel(), model.size()));
    EXPECT_EQ(model[2], 1);  // header 0x10000
    EXPECT_EQ(model[16], 36);
    // The record: the packed image and the counter 1.
    std::vector<uint8_t> rec = GetFile(kDir + "/zepta.dat");
    ASSERT_EQ(rec.size(), 3412u);
    std::vector<uint8_t> img(kSaveImageBytes);
    // The stores have not changed since the creation, so packing them again gives the image that
    // fills the first 3,408 bytes of the record. The counter follows it, low byte first.
    SaveData_Pack(img.data());
    EXPECT_EQ(0, std::memcmp(rec.data(), img.data(), kSaveImageBytes));
    EXPECT_EQ(rec[3408], 1);
    EXPECT_EQ(rec[3409], 0);
    EXPECT_TRUE(GetFile(kDir + "/DUDOVA-20417").empty());
    EXPECT_EQ(SaveData_Check(), 1);
  });
}

TEST_F(SaveDataTest, ARewriteThenALoadGivesTheRecordBackByteForByte) {
  Run([&] {
    CreateSave();
    // Files 0 and 1 are not touched by a rewrite: mark them on the card.
    std::vector<uint8_t> marked_icon(964, 0x3C);
    PutFile(kDir + "/icon.sys", marked_icon);
    FakeStores saved;
    FillStores(&saved, 4);
    stores_ = saved;
    SaveData_ResetHeader();
    // A creation packs the stores by itself, but a rewrite does not: SaveData_PackSlot must fill
    // the record before SaveData_PlanSave queues it, or older values would be written.
    SaveData_PackSlot();
    SaveData_PlanSave();
    std::vector<Done> done;
    ASSERT_EQ(RunPlan(&done), 1);
    for (const Done& d : done) EXPECT_EQ(d.result, 0) << "command " << d.command;
    EXPECT_EQ(GetFile(kDir + "/icon.sys"), marked_icon);
    std::vector<uint8_t> rec = GetFile(kDir + "/zepta.dat");
    ASSERT_EQ(rec.size(), 3412u);
    EXPECT_EQ(0, std::memcmp(rec.data(), SaveData_Record(), 3412));
    // Bytes 1 and 0 give 1 | (0 << 8) = 1. The header was reset before this pack, so the count
    // starts over.
    EXPECT_EQ(int16_t(rec[3408] | (rec[3409] << 8)), 1);
    EXPECT_TRUE(GetFile(kDir + "/DUDOVA-20417").empty());

    // Load it into a cleared record and apply it to empty stores.
    std::memset(SaveData_Record(), 0xEE, sizeof(McSaveRecord));
    SaveHeader before = *SaveData_Header();
    ASSERT_EQ(McCtrl_CheckCard(0, 0), 0);
    SaveData_PlanLoad();
    done.clear();
    ASSERT_EQ(RunPlan(&done), 1);
    for (const Done& d : done) EXPECT_EQ(d.result, 0) << "command " << d.command;
    EXPECT_EQ(0, std::memcmp(SaveData_Record(), rec.data(), 3412));
    EXPECT_EQ(0, std::memcmp(SaveData_Header(), &before, sizeof(SaveHeader)));  // the marker is empty
    FakeStores loaded;
    FakeStores::current = &loaded;
    SaveData_ApplySlot();
    EXPECT_TRUE(SameStores(saved, loaded));
  });
}

// A record file longer than the image (left by an earlier build or a damaged write) must not
// keep its tail: both plans leave exactly the new record, which passes the check and loads.
TEST_F(SaveDataTest, APlanOverALongerRecordLeavesExactlyTheNewRecord) {
  const struct {
    const char* what;
    bool create;
  } cases[] = {{"rewrite", false}, {"create", true}};
  for (const auto& c : cases) {
    Run([&] {
      CreateSave();
      // With a record of 3,412 bytes this file has 4,112, so a write that did not cut it would
      // leave 700 old bytes behind the new record.
      std::vector<uint8_t> longer = card_test::Pattern(kSaveRecordBytes + 700, 5);
      PutFile(kDir + "/zepta.dat", longer);
      PutFile(kDir + "/icon.sys", card_test::Pattern(kIconSysBytes + 36, 6));
      ASSERT_EQ(SaveData_Check(), 0) << c.what;
      FillStores(&stores_, 7);
      if (c.create) {
        ASSERT_EQ(SaveData_PlanCreate(), 1);
      } else {
        SaveData_PackSlot();
        SaveData_PlanSave();
      }
      std::vector<Done> done;
      ASSERT_EQ(RunPlan(&done), 1) << c.what;
      for (const Done& d : done) {
        if (d.command != kMcCmdMkDir) {
          EXPECT_EQ(d.result, 0) << c.what << " command " << d.command;
        }
      }
      std::vector<uint8_t> rec = GetFile(kDir + "/zepta.dat");
      ASSERT_EQ(rec.size(), size_t(kSaveRecordBytes)) << c.what;
      // The header is not reset between CreateSave and this plan, so the counter is compared with
      // the record in memory and not with a fixed number.
      EXPECT_EQ(0, std::memcmp(rec.data(), SaveData_Record(), kSaveRecordBytes)) << c.what;
      std::vector<uint8_t> img(kSaveImageBytes);
      SaveData_Pack(img.data());
      EXPECT_EQ(0, std::memcmp(rec.data(), img.data(), kSaveImageBytes)) << c.what;
      // Only the creation writes the icon files; it writes them whole.
      EXPECT_EQ(GetFile(kDir + "/icon.sys").size(), size_t(c.create ? kIconSysBytes : kIconSysBytes + 36))
          << c.what;
      // After a rewrite icon.sys is still 36 bytes too long and the set is still refused, so only
      // the creation is held to a 1.
      if (c.create) {
        EXPECT_EQ(SaveData_Check(), 1) << c.what;
      }
    });
  }
}

// Without the save image's accessors the creation halts before it touches the card: the player's
// record stays as it was instead of being replaced by an image of zeros.
TEST_F(SaveDataTest, ACreationWithoutTheAccessorsHaltsAndLeavesTheRecord) {
  std::vector<uint8_t> before;
  Run([&] {
    CreateSave();
    before = GetFile(kDir + "/zepta.dat");
  });
  // Guards the last comparison, since two empty results would also be equal.
  ASSERT_EQ(before.size(), size_t(kSaveRecordBytes));
  SaveImageLinks = {};
  // FakeStores::current is still set, so the empty link table is the only thing taken away. The
  // machine is run directly because the test needs its RunResult, which tells how the run ended
  // and with what message.
  platform::RunResult r = RunInMachine({"MCMAN", "MCSERV"}, [&] {
    ASSERT_EQ(McCtrl_Init(), 1);
    McCtrl_InitScreen();
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    SaveData_ResetHeader();
    SaveData_PlanCreate();
    RunPlan();
    ADD_FAILURE() << "the creation went on";
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_EQ(r.message, "wiring: SaveImageLinks.option_get_item0 is empty");
  EXPECT_EQ(GetFile(kDir + "/zepta.dat"), before);
}

TEST_F(SaveDataTest, TheCheckJudgesTheSharedDirectory) {
  // The verdict is 1 for a set that passes, 0 for a directory whose set is incomplete or damaged,
  // and -1 when there is no directory.
  struct Case {
    const char* what;
    std::function<void()> build;
    int expect;
  };
  auto racer_files = [&](uint32_t record_size) {
    // The content is filler, yet cases with 3,412 bytes of it pass: the check goes by the record's
    // size, not by what it holds.
    PutFile(kDir + "/zepta.dat", std::vector<uint8_t>(record_size, 1));
  };
  // Sizes are tried one byte off: 3,413 against 3,412 and 33,687 against 33,688. The sixteen
  // entries are the two dot entries, four files from ShooterSave, nine x files and zepta.dat, 2 +
  // 4 + 9 + 1, so the search must reach the very last one. Without the marker the listing still
  // has six entries, as many as a newly created save.
  const Case cases[] = {
      {"the shooter's save listed first", [&] { ShooterSave(); racer_files(3412); }, 1},
      {"no save directory", [] {}, -1},
      {"the shooter's save alone", [&] { ShooterSave(); }, 0},
      {"a record of 3,413 bytes", [&] { ShooterSave(); racer_files(3413); }, 0},
      {"an icon of the wrong size",
       [&] { ShooterSave(); racer_files(3412); PutFile(kDir + "/orin.ico", std::vector<uint8_t>(33687)); }, 0},
      {"a marker that is not empty",
       [&] { ShooterSave(); racer_files(3412); PutFile(kDir + "/DUDOVA-20417", {1, 2, 3, 4, 5, 6}); }, 0},
      {"no marker, one other file",
       [&] {
         ShooterSave();
         racer_files(3412);
         Card0().Remove(kDir + "/DUDOVA-20417");
       },
       1},
      {"sixteen entries",
       [&] {
         ShooterSave();
         for (int i = 0; i < 9; ++i) PutFile(kDir + "/x" + std::to_string(i), {});
         racer_files(3412);
       },
       1},
      {"a damaged directory",
       [&] {
         ShooterSave();
         racer_files(3412);
         Card0().Damage(kDir);
       },
       0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Card0().Format(), card::Status::kOk);
    c.build();
    Run([&] {
      ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
      EXPECT_EQ(SaveData_Check(), c.expect) << c.what;
    });
  }
}

TEST_F(SaveDataTest, ARacerSaveBesideTheShootersLoads) {
  ShooterSave();
  Run([&] {
    CreateSave();  // over the shooter's directory: its make-directory fails, which is fine
    // Files that were there keep their places and the new record goes to the end. That is why the
    // marker comes before zepta.dat here but after it in a save made on an empty card.
    EXPECT_EQ(ListSaveDir(), (std::vector<std::string>{".", "..", "telvoda", "icon.sys", "orin.ico",
                                                       "DUDOVA-20417", "zepta.dat"}));
    EXPECT_EQ(GetFile(kDir + "/telvoda"), card_test::Pattern(324, 9));
    EXPECT_EQ(SaveData_Check(), 1);
    ASSERT_EQ(McCtrl_CheckCard(0, 0), 0);
    SaveData_PlanLoad();
    EXPECT_EQ(RunPlan(), 1);
  });
}

TEST_F(SaveDataTest, ALoadWithoutTheMarkerFailsAtItsOpen) {
  ShooterSave();
  Card0().Remove(kDir + "/DUDOVA-20417");
  PutFile(kDir + "/zepta.dat", std::vector<uint8_t>(3412, 7));
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    // The check lets the missing marker pass, so the load is the first to meet it.
    ASSERT_EQ(SaveData_Check(), 1);
    SaveData_PlanLoad();
    std::vector<Done> done;
    EXPECT_EQ(RunPlan(&done), 1);  // the step goes on; the screens see the failed open
    ASSERT_FALSE(done.empty());
    bool failed_open = false;
    for (const Done& d : done) failed_open |= d.command == kMcCmdOpen && d.result == mc::kResNoEntry;
    EXPECT_TRUE(failed_open);
    EXPECT_EQ(SaveData_Record()->image[0], 7);  // the record itself was read
  });
}

TEST_F(SaveDataTest, ALoadFromASwappedCardFailsAtTheNextCardCheck) {
  Run([&] {
    CreateSave();
    ASSERT_EQ(McCtrl_CheckCard(0, 0), 0);
    SaveData_PlanLoad();
    // Step through the record's file, then exchange the card before the marker's file.
    for (int guard = 0; guard < 20; ++guard) {
      while (McCtrl_Sync(1) == 0) platform::Spin();
      const SaveQueue* q = SaveData_Queue();
      if (q->file == kSaveFileRecord && q->descriptor == -1) break;
      ASSERT_EQ(SaveData_Step(), 0);
    }
    ASSERT_EQ(SaveData_Queue()->file, kSaveFileRecord);
    ASSERT_TRUE(card::InsertCard(0, dir_ / "other"));
    EXPECT_EQ(RunPlan(), -1);
  });
}

TEST_F(SaveDataTest, TheDirectoryIsTriedSixTimes) {
  // Five failures leave the sixth try to succeed, and the plan ends with 1. Six use up every try,
  // and it ends with -1.
  for (int failures : {5, 6}) {
    Run([&] {
      CreateSave();
      SaveData_ResetHeader();
      SaveData_PackSlot();
      SaveData_PlanSave();
      // Set only after the creation and the planning, so the failures fall on the run of this
      // plan.
      Card0().InjectFailure(card::Status::kCardError, failures);
      EXPECT_EQ(RunPlan(), failures == 6 ? -1 : 1) << failures;
      Card0().InjectFailure(card::Status::kOk, 0);
    });
  }
}

TEST_F(SaveDataTest, ANewSaveFitsInItsNeededClusters) {
  EXPECT_EQ(SaveData_NeededClusters(), 95);
  struct Case {
    int free;
    bool fits;
  };
  // With 30 clusters free the icon model alone cannot fit: 33,688 bytes need 33 clusters of 1,024.
  for (Case c : {Case{95, true}, Case{30, false}}) {
    ASSERT_EQ(Card0().Format(), card::Status::kOk);
    int fill = Card0().FreeClusters() - c.free;
    PutFile("/FILL", std::vector<uint8_t>(size_t(fill) * 1024, 0));
    ASSERT_EQ(Card0().FreeClusters(), c.free);
    Run([&] {
      ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
      SaveData_ResetHeader();
      SaveData_PlanCreate();
      std::vector<Done> done;
      // A full card does not end the plan. RunPlan still returns 1, and kResFull shows only in the
      // results of single commands, so it is the check that reports the incomplete set.
      EXPECT_EQ(RunPlan(&done), 1);
      bool full = false;
      for (const Done& d : done) full |= d.result == mc::kResFull;
      EXPECT_EQ(full, !c.fits) << c.free;
      EXPECT_EQ(SaveData_Check(), c.fits ? 1 : 0) << c.free;
    });
    if (c.fits) {
      EXPECT_LE(Card0().UsedClusters(kDir), SaveData_NeededClusters());
    }
  }
}

TEST_F(SaveDataTest, QueueHoldsThirtyTwoChunks) {
  SaveData_BeginQueue(kSaveSave);
  char b;
  // The remainder deals the 32 chunks out to files 0 to 3, eight each, which uses up the queue.
  for (int i = 0; i < kSaveChunks; ++i) EXPECT_EQ(SaveData_AddChunk(i % 4, &b, 1), 0) << i;
  EXPECT_EQ(SaveData_AddChunk(0, &b, 1), -1);
  EXPECT_EQ(SaveData_AddChunk(4, &b, 1), -1);
  // A new queue has room again, so the refusal of file -1 comes from its number alone. File 0 held
  // chunks before, and its null head shows that starting a queue drops them.
  SaveData_BeginQueue(kSaveLoad);
  EXPECT_EQ(SaveData_AddChunk(-1, &b, 1), -1);
  EXPECT_EQ(SaveData_AddChunk(2, &b, 1), 0);
  const SaveQueue* q = SaveData_Queue();
  EXPECT_EQ(q->head[2]->buffer, &b);
  EXPECT_EQ(q->head[0], nullptr);
}

// The play_se hook below captures nothing, so it leaves its argument here; -1 means it was not
// called since the last reset.
int g_se = -1;

TEST_F(SaveDataTest, TestOperationsFormatAndCreate) {
  SaveDataLinks.play_se = [](int e) { g_se = e; };
  PutFile("/OLD", std::vector<uint8_t>(5000, 1));
  Run([&] {
    SaveData_DebugOp(5);
    EXPECT_EQ(Card0().UsedClusters("/OLD"), -1);  // formatted first
    EXPECT_EQ(SaveData_Check(), 1);
    g_se = -1;
    SaveData_DebugOp(1);
    EXPECT_EQ(g_se, 1);
    EXPECT_FALSE(Card0().formatted());
    g_se = -1;
    SaveData_DebugOp(2);  // nothing
    EXPECT_EQ(g_se, -1);
  });
  SaveDataLinks = {};
}

// The save is killed (the process ends) after every host step it makes: a rewrite over an
// earlier save, and a first save onto an empty card. The card then holds the earlier record or
// the new one, whole, which the next boot's check passes and its load reads back. Only a first
// save killed before its set is complete leaves a set the check refuses (and nothing saved
// before it existed to be lost).
TEST_F(SaveDataTest, ASaveKilledAfterAnyStepLeavesTheOldOrTheNewRecord) {
  const std::string before = dir_ / "before";
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "a rewrite over an earlier save" : "a first save");
    card::ResetPorts();
    std::filesystem::remove_all(CardDir());
    ReopenCard();
    std::vector<uint8_t> old;
    if (earlier) {
      FillStores(&stores_, 1);
      Run([&] { CreateSave(); });
      old = GetFile(kDir + "/zepta.dat");
      ASSERT_EQ(old.size(), size_t(kSaveRecordBytes));
    }
    CopyCard(before);
    // Both kinds of save reset the header and use seed 4, so each run writes the same bytes and
    // fresh can be compared with what a killed run leaves.
    auto save = [&] {
      if (earlier) {
        FillStores(&stores_, 4);
        ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
        SaveData_ResetHeader();
        SaveData_PackSlot();
        SaveData_PlanSave();
        ASSERT_EQ(RunPlan(), 1);
      } else {
        FillStores(&stores_, 4);
        CreateSave();
      }
    };
    // One full run counts the host changes. The kills then go from 1 to steps - 1, because after
    // the last change the save is complete; with 10 changes, k runs from 1 to 9.
    const int steps = HostChangesOf([&] { Run(save); });
    const std::vector<uint8_t> fresh = GetFile(kDir + "/zepta.dat");
    ASSERT_EQ(fresh.size(), size_t(kSaveRecordBytes));
    ASSERT_NE(fresh, old);
    ASSERT_GT(steps, 0);
    for (int k = 1; k < steps; ++k) {
      SCOPED_TRACE(k);
      KillSaveAfter(before, k, [&] { Run(save); });
      const std::vector<uint8_t> left = GetFile(kDir + "/zepta.dat");
      // No verdict of the check is -2, so the value shows when the body below stopped before
      // asking.
      int check = -2;
      std::vector<uint8_t> loaded;
      Run([&] {
        ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
        check = SaveData_Check();
        if (check != 1) return;
        ASSERT_EQ(McCtrl_CheckCard(0, 0), 0);
        std::memset(SaveData_Record(), 0xEE, sizeof(McSaveRecord));
        SaveData_PlanLoad();
        ASSERT_EQ(RunPlan(), 1);
        const auto* r = reinterpret_cast<const uint8_t*>(SaveData_Record());
        loaded.assign(r, r + kSaveRecordBytes);
      });
      if (earlier) {
        // Either record will do, but not a mix of them or a short file, and the load must return
        // the same bytes that lie on the card.
        EXPECT_TRUE(left == old || left == fresh) << left.size() << " bytes";
        EXPECT_EQ(check, 1);
        EXPECT_EQ(loaded, left);
      } else if (check == 1) {
        EXPECT_EQ(loaded, fresh);
      } else {
        // A verdict of -1 is not accepted, so even the earliest kill must leave a directory
        // behind.
        EXPECT_EQ(check, 0);  // reported damaged
      }
    }
  }
}

}  // namespace
