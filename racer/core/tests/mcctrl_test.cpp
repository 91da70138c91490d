/*
 * Drives the card layer against a simulated memory card and checks what it files after a command:
 * result, count, card state, last command and table of open files. A wrapper's return value tells
 * whether the command was issued, 0 for yes and -1 for a bad port or descriptor, while the card's
 * own outcome is read afterwards with McCtrl_LastResult. The last argument of a command picks the
 * wait: with 0 the outcome is filed on return, with 1 the command stays registered until
 * McCtrl_Sync collects it. Tests begin with a get-info so that the card is known before files are
 * touched.
 */
#include "racer/core/mcctrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "racer/core/tests/card_fixture.h"

namespace {

using racer_card_test::RacerCardTest;

class McCtrlTest : public RacerCardTest {};

// The state is made dirty first, with a known card and an open file, so that the second Init has
// something to clear. The clearing must happen even when the library fails to start: the return
// value drops to 0, but the fields end up the same as after a good start.
TEST_F(McCtrlTest, InitResetsTheLayerAndReportsTheLibrarysStart) {
  struct Case {
    int init;
    int expect;
  };
  for (Case c : {Case{0, 1}, Case{mc::kInitNoModule, 0}, Case{mc::kInitBindFailed, 0},
                 Case{mc::kInitServerFailed, 0}}) {
    InMachine({"MCMAN", "MCSERV"}, [&] {
      ASSERT_EQ(McCtrl_Init(), 1);
      ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
      McCtrl_Open(0, "/F", kMcOpenCreate, 0);
      ASSERT_EQ(McCtrl_LastFd(), 0);
      mc::InjectInitResult(c.init);
      EXPECT_EQ(McCtrl_Init(), c.expect) << c.init;
      // Taken back at once, because the next case begins with an Init that has to succeed.
      mc::InjectInitResult(0);
      EXPECT_EQ(McCtrl_GetCardState(0), kMcCardNone);
      EXPECT_EQ(McCtrl_GetCardState(1), kMcCardNone);
      EXPECT_EQ(McCtrl_LastFd(), -1);
      EXPECT_EQ(McCtrl_LastCommand(), -1);
      EXPECT_EQ(McCtrl_GetOpenFile(0).fd, -1);
      McPortStatus st;
      McCtrl_GetStatus(0, &st);
      EXPECT_EQ(st.lastResult, 0);
      EXPECT_EQ(st.count, 0);
    });
  }
}

// The return value stays 0 with a card, without one and on an empty port, so a caller learns about
// the card from McCtrl_GetCardState. The first look at a card files -1, and a second look at the
// same card files kMcCardSame.
TEST_F(McCtrlTest, GetInfoFilesTheCardStateAndAlwaysSucceeds) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    EXPECT_EQ(McCtrl_GetCardState(0), -1);  // a card other than the last one
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    EXPECT_EQ(McCtrl_LastCommand(), kMcCmdGetInfo);
    McPortStatus st;
    McCtrl_GetStatus(0, &st);
    EXPECT_EQ(st.type, 2);
    EXPECT_EQ(st.formatted, 1);
    // Nothing has been written yet, so the free count is the whole usable size.
    EXPECT_EQ(st.freeClusters, card::kUsableClusters);
    EXPECT_EQ(st.lastCommand, kMcCmdGetInfo);
    ASSERT_EQ(McCtrl_CheckCard(0, 0), 0);
    EXPECT_EQ(McCtrl_GetCardState(0), kMcCardSame);
    card::RemoveCard(0);
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    EXPECT_EQ(McCtrl_GetCardState(0), kMcCardNone);  // the library says below -10
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    ASSERT_EQ(McCtrl_GetInfo(1, 0), 0);  // port 1 is empty
    EXPECT_EQ(McCtrl_GetCardState(1), kMcCardNone);
  });
}

// Ports other than 0 and 1, and descriptors missing from the open-file table, are turned down
// before the library is called. The get-info at the start has been collected, so a Sync that
// returns -1 proves that none of these calls registered a command.
TEST_F(McCtrlTest, BadPortsAndUnknownDescriptorsIssueNothing) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    EXPECT_EQ(McCtrl_GetInfo(2, 0), -1);
    EXPECT_EQ(McCtrl_MkDir(-1, "/X", 0), -1);
    EXPECT_EQ(McCtrl_Open(5, "/X", kMcOpenCreate, 0), -1);
    char buf[4];
    EXPECT_EQ(McCtrl_Read(7, buf, 4, 0), -1);
    EXPECT_EQ(McCtrl_Write(7, buf, 4, 0), -1);
    EXPECT_EQ(McCtrl_Seek(7, 0, 0, 0), -1);
    EXPECT_EQ(McCtrl_Close(7, 0), -1);
    EXPECT_EQ(McCtrl_Sync(1), -1);  // nothing was issued
    // A refused command (one is still registered) returns the library's value, files nothing.
    ASSERT_EQ(McCtrl_CheckCard(0, 1), 0);
    // The check above is still registered, so the library refuses this one. Sync then collects the
    // check, not the directory: it returns 1 once, and -1 when asked again.
    EXPECT_EQ(McCtrl_MkDir(0, "/X", 1), mc::kIssueBusy);
    EXPECT_EQ(McCtrl_Sync(0), 1);
    EXPECT_EQ(McCtrl_LastCommand(), kMcCmdGetInfo);
    EXPECT_EQ(McCtrl_Sync(0), -1);
    // A negative cluster count means the path does not exist, so the refused command left no trace
    // on the card.
    EXPECT_FALSE(Card0().UsedClusters("/X") >= 0);
  });
}

// The count holds whatever number the last transfer gave: 3000 bytes written, then position 100
// after the seek, then 50 bytes read. The table entry keeps a count of its own beside that of the
// port.
TEST_F(McCtrlTest, TransfersFileTheirCountsPerFile) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    ASSERT_EQ(McCtrl_Open(0, "/DATA", kMcOpenCreate, 0), 0);
    int fd = McCtrl_LastFd();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(McCtrl_GetOpenFile(0).fd, fd);
    EXPECT_EQ(McCtrl_GetOpenFile(0).port, 0);
    std::vector<uint8_t> data = card_test::Pattern(3000, 5);
    ASSERT_EQ(McCtrl_Write(fd, data.data(), 3000, 0), 0);
    EXPECT_EQ(McCtrl_GetCount(0), 3000);
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    EXPECT_EQ(McCtrl_GetOpenFile(0).count, 3000);
    // The position was 3000 after the write. A result of 100 shows that this seek counts from the
    // start of the file, and the read below must match the data from offset 100.
    ASSERT_EQ(McCtrl_Seek(fd, 100, 0, 0), 0);
    EXPECT_EQ(McCtrl_GetCount(0), 100);
    std::vector<uint8_t> back(50);
    ASSERT_EQ(McCtrl_Read(fd, back.data(), 50, 0), 0);
    EXPECT_EQ(McCtrl_GetCount(0), 50);
    EXPECT_EQ(0, std::memcmp(back.data(), data.data() + 100, 50));
    ASSERT_EQ(McCtrl_Close(fd, 0), 0);
    EXPECT_EQ(McCtrl_GetOpenFile(0).fd, -1);
    EXPECT_EQ(McCtrl_LastCommand(), kMcCmdClose);
    EXPECT_EQ(McCtrl_Read(fd, back.data(), 50, 0), -1);  // forgotten with the close
    EXPECT_EQ(GetFile("/DATA"), data);
  });
}

// The table has five entries, filled by /F0 to /F4. The sixth file is opened on the card and its
// descriptor is reported, but reads look descriptors up in the table, so this one is refused with
// -1.
TEST_F(McCtrlTest, ASixthOpenCompletesButRegistersNoEntry) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    for (int i = 0; i < kMcOpenFiles; ++i) {
      std::string name = "/F" + std::to_string(i);
      ASSERT_EQ(McCtrl_Open(0, name.c_str(), kMcOpenCreate, 0), 0);
    }
    ASSERT_EQ(McCtrl_Open(0, "/F5", kMcOpenCreate, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    int sixth = McCtrl_LastFd();
    EXPECT_GE(sixth, 0);
    for (int i = 0; i < kMcOpenFiles; ++i) EXPECT_NE(McCtrl_GetOpenFile(i).fd, sixth);
    char b = 0;
    EXPECT_EQ(McCtrl_Read(sixth, &b, 1, 0), -1);
  });
}

// One failed write on descriptor a also drops b, whose own write had succeeded. After a failure
// callers must open their files again, since both old descriptors now give -1.
TEST_F(McCtrlTest, AFailedWriteForgetsEveryFileOfThePort) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    ASSERT_EQ(McCtrl_Open(0, "/A", kMcOpenCreate, 0), 0);
    int a = McCtrl_LastFd();
    ASSERT_EQ(McCtrl_Open(0, "/B", kMcOpenCreate, 0), 0);
    int b = McCtrl_LastFd();
    char data[16] = {1, 2, 3};
    // Shows that b is registered and working before the failure, so the -1 it gives later comes
    // from the failure.
    ASSERT_EQ(McCtrl_Write(b, data, 16, 0), 0);
    Card0().InjectFailure(card::Status::kNoSpace, 1);
    ASSERT_EQ(McCtrl_Write(a, data, 16, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), mc::kResFull);
    EXPECT_EQ(McCtrl_GetCount(0), 0);
    EXPECT_EQ(McCtrl_GetOpenFile(0).fd, -1);
    EXPECT_EQ(McCtrl_GetOpenFile(1).fd, -1);
    EXPECT_EQ(McCtrl_Write(a, data, 16, 0), -1);
    EXPECT_EQ(McCtrl_Write(b, data, 16, 0), -1);
    // An outcome below -10 is filed as -99.
    ASSERT_EQ(McCtrl_Open(0, "/C", kMcOpenCreate, 0), 0);
    int c = McCtrl_LastFd();
    Card0().InjectFailure(card::Status::kCardError, 1);
    ASSERT_EQ(McCtrl_Write(c, data, 16, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), kMcResultLost);
  });
}

// The library's error code is not passed on for these two commands: a broken card gives a plain 1
// in McCtrl_LastResult. The wrappers still return 0, because the commands were issued.
TEST_F(McCtrlTest, FormatAndUnformatFailuresAreFiledAsOne) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    ASSERT_EQ(McCtrl_Format(0, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    EXPECT_EQ(McCtrl_LastCommand(), kMcCmdFormat);
    card::Card& c = Card0();
    c.SetBroken(true);
    ASSERT_EQ(McCtrl_Format(0, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 1);
    ASSERT_EQ(McCtrl_Unformat(0, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 1);
    EXPECT_EQ(McCtrl_LastCommand(), kMcCmdUnformat);
  });
}

TEST_F(McCtrlTest, DirectoriesAndListingsFileTheirResults) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    ASSERT_EQ(McCtrl_ChDir(0, "/NONE", nullptr, 0), 0);  // the wrapper's 0: issued and waited
    EXPECT_EQ(McCtrl_LastResult(0), mc::kResNoEntry);
    ASSERT_EQ(McCtrl_MkDir(0, "/D", 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    ASSERT_EQ(McCtrl_MkDir(0, "/D", 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), mc::kResExists);
    ASSERT_EQ(McCtrl_ChDir(0, "/D", nullptr, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    mc::DirEntry table[8];
    ASSERT_EQ(McCtrl_GetDir(0, "*", 0, 8, table, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), 0);
    // A new directory holds just its own entry and its parent's, hence 2.
    EXPECT_EQ(McCtrl_GetCount(0), 2);
    EXPECT_STREQ(table[0].name, ".");
    EXPECT_STREQ(table[1].name, "..");
    // A failed listing leaves the count as it was.
    ASSERT_EQ(Card0().Damage("/D"), card::Status::kOk);
    // The 2 seen after this call is left from the listing above, so McCtrl_LastResult has to be
    // checked before the count is used.
    ASSERT_EQ(McCtrl_GetDir(0, "*", 0, 8, table, 0), 0);
    EXPECT_EQ(McCtrl_LastResult(0), mc::kResBrokenDirectory);
    EXPECT_EQ(McCtrl_GetCount(0), 2);
  });
}

// The write to b is still running when the abort comes. It is collected first, which files its 8
// bytes in entry 1, and then the file in entry 0 is closed. Entry 1 does not move down, so b stays
// open and usable.
TEST_F(McCtrlTest, AbortWaitsThenClosesOnlyTheFirstOpenFile) {
  Run([&] {
    ASSERT_EQ(McCtrl_GetInfo(0, 0), 0);
    ASSERT_EQ(McCtrl_Open(0, "/A", kMcOpenCreate, 0), 0);
    ASSERT_EQ(McCtrl_Open(0, "/B", kMcOpenCreate, 0), 0);
    int b = McCtrl_LastFd();
    char data[8] = {};
    ASSERT_EQ(McCtrl_Write(b, data, 8, 1), 0);  // in flight
    McCtrl_Abort();
    EXPECT_EQ(McCtrl_Sync(1), -1);
    EXPECT_EQ(McCtrl_LastCommand(), kMcCmdClose);
    EXPECT_EQ(McCtrl_GetOpenFile(0).fd, -1);
    EXPECT_EQ(McCtrl_GetOpenFile(1).fd, b);
    EXPECT_EQ(McCtrl_GetOpenFile(1).count, 8);  // the write was filed before the close
  });
}

// These counters need no card or machine. The timer gives 1 on the 32nd call and starts over, so
// the second round again has 31 zeros. The transfer's state and error are separate: setting the
// error leaves the state running, and McCtrl_ClearXfer resets both.
TEST(McCtrlScreen, TimerAndPollCounters) {
  McCtrl_InitScreen();
  for (int i = 0; i < 31; ++i) EXPECT_EQ(McCtrl_TickTimer(), 0) << i;
  EXPECT_EQ(McCtrl_TickTimer(), 1);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(McCtrl_TickTimer(), 0) << i;
  EXPECT_EQ(McCtrl_TickTimer(), 1);
  McCtrl_SetXferState(kMcXferRunning);
  McCtrl_SetXferError();
  EXPECT_EQ(McCtrl_GetXferState(), kMcXferRunning);
  EXPECT_EQ(McCtrl_GetXferError(), 1);
  McCtrl_ClearXferError();
  EXPECT_EQ(McCtrl_GetXferError(), 0);
  McCtrl_SetXferError();
  McCtrl_ClearXfer();
  EXPECT_EQ(McCtrl_GetXferState(), kMcXferIdle);
  EXPECT_EQ(McCtrl_GetXferError(), 0);
}

TEST_F(McCtrlTest, PollCardIssuesSevenGetInfosThenReportsOne) {
  Run([&] {
    McCtrl_ResetPoll();
    int infos = 0;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(McCtrl_PollCard(), 0) << i;
      // Collecting the command here matters: one left registered would make the library refuse the
      // next poll's get-info.
      if (McCtrl_Sync(0) == 1 && McCtrl_LastCommand() == kMcCmdGetInfo) ++infos;
    }
    EXPECT_EQ(infos, 7);
    EXPECT_EQ(McCtrl_PollCard(), 1);
    EXPECT_EQ(McCtrl_Sync(1), -1);  // the eighth call issued nothing
    // The ninth call starts a new round, and the Sync after it finds the get-info it issued.
    EXPECT_EQ(McCtrl_PollCard(), 0);
    EXPECT_EQ(McCtrl_Sync(0), 1);
  });
}

}  // namespace
