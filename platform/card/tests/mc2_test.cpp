/*
 * Exercises the mc2 library on a simulated machine, comparing its results with the host directory
 * that holds the card's files. A request is issued on a socket by an Async call, which returns 0
 * once it is taken; how it went is learned afterwards from Check or CheckAsync. The fixture starts
 * the libraries, opens the shared socket sock_ and collects results through Wait, which also
 * checks the command number. A socket runs one request at a time, so a test collects each before
 * issuing the next there. Card faults are set up on the card itself, before a request or while it
 * runs.
 */
#include "platform/card/mc2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/card/dbc.h"
#include "platform/card/tests/card_fixture.h"
#include "platform/card/timing.h"
#include "platform/core/hardware.h"

namespace {

using card_test::Pattern;
using card_test::ReadHost;
using card_test::TempDir;

// Test bodies are lambdas handed to Run, so the socket they share with the helpers is kept in the
// fixture. Run sets it before the body starts.
class Mc2Test : public card_test::MachineCardTest {
 protected:
  // Runs `body` on a machine with the shooter's card modules loaded, both libraries started and
  // a socket open on port 0.
  void Run(const std::function<void()>& body) {
    InMachine({"DBCMAN", "MC2_S1"}, [&] {
      ASSERT_EQ(dbc::Init(), 0);
      // dbc has to be started first: mc2::Init answers kNotReady without it.
      ASSERT_EQ(mc2::Init(0), 0);
      sock_ = mc2::CreateSocket(&param_, work_);
      ASSERT_GE(sock_, 0);
      // A failed ASSERT inside body returns from body alone, so the two End calls below still run.
      body();
      mc2::End();
      dbc::End();
    });
  }

  // Waits for the socket's request; its result. Checks that it was `command`.
  int Wait(int command, int socket = -1) {
    int cmd = -1, result = 0;
    // A negative socket means the fixture's own. These are EXPECTs because gtest's ASSERT macros
    // need a function returning void, and this one returns the result.
    EXPECT_EQ(mc2::Check(socket < 0 ? sock_ : socket, &cmd, &result), mc2::kCheckFinished);
    EXPECT_EQ(cmd, command);
    return result;
  }
  // Failures are negative results with the code packed inside; successes, byte counts included,
  // become 0. A write that returns 324 therefore gives 0 and cannot pass for an error code.
  int Code(int result) { return result < 0 ? mc2::CodeOf(result) : 0; }

  void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The file must not exist yet, since creating an existing one finishes with kExists. Empty
    // bytes are allowed: the write is then for 0 bytes and must return 0.
    ASSERT_EQ(mc2::CreateFileAsync(sock_, path.c_str()), 0);
    ASSERT_EQ(Wait(mc2::kCmdCreateFile), 0);
    ASSERT_EQ(mc2::WriteFileAsync(sock_, path.c_str(), bytes.data(), 0, int(bytes.size())), 0);
    ASSERT_EQ(Wait(mc2::kCmdWriteFile), int(bytes.size()));
  }

  // The first field is the device and the last the port; the socket test below spoils one of them
  // at a time.
  mc2::SocketParam param_{2, 2, 0};
  alignas(16) uint8_t work_[mc2::kWorkAreaSize];
  int sock_ = -1;
};

// Follows one request through its three states: running, finished, then idle once its result has
// been handed over.
TEST_F(Mc2Test, RequestsFinishAfterModelledTimeAndAreCollectedOnce) {
  Run([&] {
    // The -1 in each field shows whether the library has written to the record yet.
    mc2::CardInfo info{-1, -1, -1, -1};
    platform::Ticks start = platform::Now();
    ASSERT_EQ(mc2::GetInfoAsync(sock_, &info), 0);
    int cmd = -1, result = -1;
    EXPECT_EQ(mc2::CheckAsync(sock_, &cmd, &result), mc2::kCheckRunning);
    EXPECT_EQ(info.type, -1);  // nothing written before the request finishes
    // A second request while the first runs is refused as busy.
    EXPECT_EQ(mc2::CodeOf(mc2::FormatAsync(sock_)), mc2::kBusy);
    while (mc2::CheckAsync(sock_, &cmd, &result) == mc2::kCheckRunning) platform::Spin();
    EXPECT_EQ(cmd, mc2::kCmdGetInfo);
    EXPECT_EQ(result, 0);
    // Only a lower bound, because crossing the link and polling add to the card's own time.
    EXPECT_GE(platform::Now() - start, card::kCommandTime);
    EXPECT_EQ(info.type, 2);
    EXPECT_EQ(info.formatted, 1);
    EXPECT_EQ(info.free_kb, card::kUsableClusters);
    // The loop's last CheckAsync took the result, so there is nothing left to report. Check also
    // returns idle here instead of waiting.
    EXPECT_EQ(mc2::CheckAsync(sock_, &cmd, &result), mc2::kCheckIdle);
    EXPECT_EQ(mc2::Check(sock_, &cmd, &result), mc2::kCheckIdle);
  });
}

TEST_F(Mc2Test, WritingTakesLongerThanACommand) {
  Run([&] {
    ASSERT_EQ(mc2::CreateFileAsync(sock_, "/big"), 0);
    ASSERT_EQ(Wait(mc2::kCmdCreateFile), 0);
    auto bytes = Pattern(33688, 3);
    // The clock starts after the create has been collected, so the measured time covers the write
    // alone.
    platform::Ticks start = platform::Now();
    ASSERT_EQ(mc2::WriteFileAsync(sock_, "/big", bytes.data(), 0, 33688), 0);
    ASSERT_EQ(Wait(mc2::kCmdWriteFile), 33688);
    EXPECT_GE(platform::Now() - start, card::WorkTime(card::Work::kWrite, 33688));
    EXPECT_GT(platform::Now() - start, 10 * platform::kNtscField);  // the icon takes several frames
  });
}

TEST_F(Mc2Test, LibraryNeedsTheDeviceLibraryAndValidSockets) {
  Run([&] {
    // Run has already started both libraries, so they are shut down here to try mc2::Init without
    // dbc.
    mc2::End();
    dbc::End();
    EXPECT_EQ(mc2::CodeOf(mc2::Init(0)), mc2::kNotReady);
    dbc::Init();
    ASSERT_EQ(mc2::Init(0), 0);
    mc2::SocketParam bad_device{1, 2, 0}, bad_port{2, 2, 2};
    EXPECT_EQ(mc2::CodeOf(mc2::CreateSocket(&bad_device, work_)), mc2::kInvalid);
    EXPECT_EQ(mc2::CodeOf(mc2::CreateSocket(&bad_port, work_)), mc2::kInvalid);
    EXPECT_EQ(mc2::CodeOf(mc2::CreateSocket(&param_, nullptr)), mc2::kInvalid);
    // All kMaxSockets creations succeed, so the socket Run opened no longer takes a place after
    // mc2::End, and neither do the three refused creations above.
    int ids[mc2::kMaxSockets];
    for (int& id : ids) ASSERT_GE(id = mc2::CreateSocket(&param_, work_), 0);
    EXPECT_EQ(mc2::CodeOf(mc2::CreateSocket(&param_, work_)), mc2::kTooManySockets);
    EXPECT_EQ(mc2::DeleteSocket(ids[0]), 0);
    int cmd, result;
    // A deleted id is refused directly by the call itself, for polling and for issuing alike; no
    // request is started that would need collecting.
    EXPECT_EQ(mc2::CodeOf(mc2::CheckAsync(ids[0], &cmd, &result)), mc2::kBadSocket);
    EXPECT_EQ(mc2::CodeOf(mc2::GetInfoAsync(ids[0], nullptr)), mc2::kBadSocket);
    // The socket opened by Run ended with mc2::End, so sock_ is pointed at one that is still open.
    sock_ = ids[1];
  });
}

TEST_F(Mc2Test, WriteReadListSearchDelete) {
  Run([&] {
    ASSERT_EQ(mc2::MkdirAsync(sock_, "/DUDOVA-20417"), 0);
    ASSERT_EQ(Wait(mc2::kCmdMkdir), 0);
    // Different seeds and sizes keep the files distinguishable in the listing and when read back.
    auto icon = Pattern(33688, 1);
    auto record = Pattern(324, 2);
    WriteFile("/DUDOVA-20417/orin.ico", icon);
    WriteFile("/DUDOVA-20417/DUDOVA-20417", {});
    WriteFile("/DUDOVA-20417/telvoda", record);
    EXPECT_EQ(ReadHost(dir_ / "card0/DUDOVA-20417/telvoda"), record);

    // Read with offset and a size past the end: the byte count read.
    std::vector<uint8_t> back(400, 0xee);
    // From offset 4 a 324-byte file has 320 bytes left, so asking for 400 gives 320. back[320]
    // must keep its 0xee fill, which shows that nothing was written beyond the count.
    ASSERT_EQ(mc2::ReadFileAsync(sock_, "/DUDOVA-20417/telvoda", back.data(), 4, 400), 0);
    ASSERT_EQ(Wait(mc2::kCmdReadFile), 320);
    EXPECT_TRUE(std::equal(record.begin() + 4, record.end(), back.begin()));
    EXPECT_EQ(back[320], 0xee);

    mc2::DirEntry list[16];
    int count = -1;
    ASSERT_EQ(mc2::GetDirAsync(sock_, "/DUDOVA-20417/*", 0, 16, list, &count), 0);
    // The result is 0 on success and the number of entries comes back through count, unlike
    // mc::GetDir, whose result is the number itself.
    ASSERT_EQ(Wait(mc2::kCmdGetDir), 0);
    ASSERT_EQ(count, 3);  // no "." or ".." in this library's listings
    // Entries come in the order the files were created, not by name: sorted, DUDOVA-20417 would
    // precede orin.ico.
    EXPECT_STREQ(list[0].name, "orin.ico");
    EXPECT_EQ(list[0].size, 33688u);
    EXPECT_STREQ(list[1].name, "DUDOVA-20417");
    EXPECT_EQ(list[1].size, 0u);
    EXPECT_STREQ(list[2].name, "telvoda");
    EXPECT_EQ(list[2].attributes, card::kFileAttributes);
    // Start entry and maximum.
    ASSERT_EQ(mc2::GetDirAsync(sock_, "/DUDOVA-20417/*", 1, 1, list, &count), 0);
    ASSERT_EQ(Wait(mc2::kCmdGetDir), 0);
    // Start 1 skips orin.ico and the maximum of 1 stops before telvoda, leaving just the middle
    // entry.
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].name, "DUDOVA-20417");

    // Look-up in the current directory, then delete.
    ASSERT_EQ(mc2::ChdirAsync(sock_, "/DUDOVA-20417"), 0);
    ASSERT_EQ(Wait(mc2::kCmdChdir), 0);
    mc2::DirEntry found{};
    ASSERT_EQ(mc2::SearchFileAsync(sock_, "telvoda", &found), 0);
    ASSERT_EQ(Wait(mc2::kCmdSearchFile), 0);
    EXPECT_EQ(found.size, 324u);
    ASSERT_EQ(mc2::DeleteAsync(sock_, "telvoda"), 0);
    ASSERT_EQ(Wait(mc2::kCmdDelete), 0);
    // With a null record the search still runs and simply tells whether the name exists.
    ASSERT_EQ(mc2::SearchFileAsync(sock_, "telvoda", nullptr), 0);
    EXPECT_EQ(Wait(mc2::kCmdSearchFile), mc2::Error(mc2::kNoEntry));
    EXPECT_FALSE(card_test::HostExists(dir_ / "card0/DUDOVA-20417/telvoda"));
  });
}

TEST_F(Mc2Test, CurrentDirectoryIsPerSocket) {
  Run([&] {
    // A second socket on the same port, so both see the same card.
    int other = mc2::CreateSocket(&param_, work_);
    ASSERT_GE(other, 0);
    ASSERT_EQ(mc2::MkdirAsync(sock_, "/A"), 0);
    ASSERT_EQ(Wait(mc2::kCmdMkdir), 0);
    ASSERT_EQ(mc2::ChdirAsync(sock_, "A"), 0);
    ASSERT_EQ(Wait(mc2::kCmdChdir), 0);
    ASSERT_EQ(mc2::CreateFileAsync(sock_, "f"), 0);
    ASSERT_EQ(Wait(mc2::kCmdCreateFile), 0);
    // The same relative name works twice because this socket is still at the root. With a shared
    // current directory the second create would finish with kExists.
    ASSERT_EQ(mc2::CreateFileAsync(other, "f"), 0);
    ASSERT_EQ(Wait(mc2::kCmdCreateFile, other), 0);
    EXPECT_TRUE(card_test::HostExists(dir_ / "card0/A/f"));
    EXPECT_TRUE(card_test::HostExists(dir_ / "card0/f"));
    // Both sockets run requests at the same time.
    ASSERT_EQ(mc2::GetInfoAsync(sock_, nullptr), 0);
    ASSERT_EQ(mc2::GetInfoAsync(other, nullptr), 0);
    // Collected in the opposite order to the issuing: each socket keeps its own result until
    // asked.
    EXPECT_EQ(Wait(mc2::kCmdGetInfo, other), 0);
    EXPECT_EQ(Wait(mc2::kCmdGetInfo), 0);
  });
}

// Every code the save and load flows act on, from the card condition that causes it.
TEST_F(Mc2Test, ResultCodesFromCardConditions) {
  Run([&] {
    ASSERT_EQ(mc2::MkdirAsync(sock_, "/DUDOVA-20417"), 0);
    ASSERT_EQ(Wait(mc2::kCmdMkdir), 0);
    WriteFile("/DUDOVA-20417/telvoda", Pattern(324, 1));
    mc2::DirEntry list[16];
    int count = 0;
    mc2::CardInfo info{};
    uint8_t buf[324];

    // arrange brings about the card condition, issue starts the request that meets it, and code is
    // the error expected once that request has finished.
    struct Case {
      const char* what;
      std::function<void()> arrange;
      std::function<int()> issue;
      int command;
      uint16_t code;
    };
    const std::string other_card = dir_ / "other";
    // The order of the cases matters, because the card keeps its state from one to the next: the
    // damaged directory stays damaged, the broken flag lasts until the unformatted case clears it,
    // and the last cases swap and then remove the card. Note that a missing directory gives
    // kNoPath when listed but kNoEntry when changed into.
    const Case cases[] = {
        {"listing a missing directory", [] {},
         [&] { return mc2::GetDirAsync(sock_, "/NONE/*", 0, 16, list, &count); }, mc2::kCmdGetDir, mc2::kNoPath},
        {"reading a missing file", [] {},
         [&] { return mc2::ReadFileAsync(sock_, "/DUDOVA-20417/none", buf, 0, 324); }, mc2::kCmdReadFile, mc2::kNoEntry},
        {"changing into a missing directory", [] {}, [&] { return mc2::ChdirAsync(sock_, "/NONE"); }, mc2::kCmdChdir,
         mc2::kNoEntry},
        {"making an existing directory", [] {}, [&] { return mc2::MkdirAsync(sock_, "/DUDOVA-20417"); }, mc2::kCmdMkdir,
         mc2::kExists},
        {"creating an existing file", [] {}, [&] { return mc2::CreateFileAsync(sock_, "/DUDOVA-20417/telvoda"); },
         mc2::kCmdCreateFile, mc2::kExists},
        {"a damaged directory", [&] { ASSERT_EQ(Card0().Damage("/DUDOVA-20417"), card::Status::kOk); },
         [&] { return mc2::GetDirAsync(sock_, "/DUDOVA-20417/*", 0, 16, list, &count); }, mc2::kCmdGetDir,
         mc2::kDamagedDirectory},
        {"a failing card", [&] { Card0().InjectFailure(card::Status::kCardError); },
         [&] { return mc2::GetInfoAsync(sock_, &info); }, mc2::kCmdGetInfo, mc2::kAccessFailed},
        {"a failing write", [&] { Card0().InjectFailure(card::Status::kCardError); },
         [&] { return mc2::WriteFileAsync(sock_, "/DUDOVA-20417/telvoda", buf, 0, 324); }, mc2::kCmdWriteFile,
         mc2::kAccessFailed},
        {"a broken card", [&] { Card0().SetBroken(true); }, [&] { return mc2::GetInfoAsync(sock_, &info); },
         mc2::kCmdGetInfo, mc2::kCardBroken},
        {"an unformatted card", [&] { Card0().SetBroken(false); ASSERT_EQ(Card0().Unformat(), card::Status::kOk); },
         [&] { return mc2::GetInfoAsync(sock_, &info); }, mc2::kCmdGetInfo, mc2::kUnformatted},
        {"another card", [&] { ASSERT_TRUE(card::InsertCard(0, other_card)); },
         [&] { return mc2::GetInfoAsync(sock_, &info); }, mc2::kCmdGetInfo, mc2::kCardChanged},
        {"no card", [] { card::RemoveCard(0); }, [&] { return mc2::GetInfoAsync(sock_, &info); }, mc2::kCmdGetInfo,
         mc2::kNoCard},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.arrange();
      // Even requests bound to fail are accepted with 0; the error shows up only in the result
      // that Wait collects.
      ASSERT_EQ(c.issue(), 0);
      int result = Wait(c.command);
      EXPECT_LT(result, 0);
      EXPECT_EQ(Code(result), c.code);
    }
  });
}

TEST_F(Mc2Test, InterruptedWriteReportsFailureAndKeepsTheOldRecord) {
  Run([&] {
    auto old_record = Pattern(324, 1);
    WriteFile("/telvoda", old_record);
    // Stops the next write before its rename, the step after which the new contents would stand
    // under the file's name.
    Card0().InjectInterruptBeforeRename();
    auto new_record = Pattern(324, 2);
    ASSERT_EQ(mc2::WriteFileAsync(sock_, "/telvoda", new_record.data(), 0, 324), 0);
    EXPECT_EQ(Code(Wait(mc2::kCmdWriteFile)), mc2::kAccessFailed);
    EXPECT_EQ(ReadHost(dir_ / "card0/telvoda"), old_record);
    std::vector<uint8_t> back(324);
    // Reading through the library as well shows that the socket still works after the failed
    // write.
    ASSERT_EQ(mc2::ReadFileAsync(sock_, "/telvoda", back.data(), 0, 324), 0);
    ASSERT_EQ(Wait(mc2::kCmdReadFile), 324);
    EXPECT_EQ(back, old_record);
  });
}

TEST_F(Mc2Test, CardChangedOnceThenTheNewCardWorks) {
  Run([&] {
    ASSERT_EQ(mc2::MkdirAsync(sock_, "/A"), 0);
    ASSERT_EQ(Wait(mc2::kCmdMkdir), 0);
    ASSERT_EQ(mc2::ChdirAsync(sock_, "/A"), 0);
    ASSERT_EQ(Wait(mc2::kCmdChdir), 0);
    ASSERT_TRUE(card::InsertCard(0, dir_ / "other"));
    mc2::CardInfo info{};
    ASSERT_EQ(mc2::GetInfoAsync(sock_, &info), 0);
    // The exchange is reported once, by the first request after it; the same request issued again
    // succeeds.
    EXPECT_EQ(Code(Wait(mc2::kCmdGetInfo)), mc2::kCardChanged);
    ASSERT_EQ(mc2::GetInfoAsync(sock_, &info), 0);
    EXPECT_EQ(Wait(mc2::kCmdGetInfo), 0);
    // The socket starts over at the root of the new card.
    ASSERT_EQ(mc2::CreateFileAsync(sock_, "f"), 0);
    EXPECT_EQ(Wait(mc2::kCmdCreateFile), 0);
    EXPECT_TRUE(card_test::HostExists(dir_ / "other/f"));
  });
}

TEST_F(Mc2Test, CardPulledWhileTheRequestRuns) {
  Run([&] {
    ASSERT_EQ(mc2::CreateFileAsync(sock_, "/f"), 0);
    // The request was accepted while the card was present. The card is gone before the work is
    // done, so the failure arrives as the result and not from the issuing call.
    card::RemoveCard(0);
    EXPECT_EQ(Code(Wait(mc2::kCmdCreateFile)), mc2::kNoCard);
  });
}

TEST_F(Mc2Test, FormatEmptiesTheCard) {
  Run([&] {
    WriteFile("/f", Pattern(2000, 1));
    // Starting from an unformatted card shows that FormatAsync does not need a readable one.
    ASSERT_EQ(Card0().Unformat(), card::Status::kOk);
    ASSERT_EQ(mc2::FormatAsync(sock_), 0);
    ASSERT_EQ(Wait(mc2::kCmdFormat), 0);
    mc2::CardInfo info{};
    ASSERT_EQ(mc2::GetInfoAsync(sock_, &info), 0);
    ASSERT_EQ(Wait(mc2::kCmdGetInfo), 0);
    EXPECT_EQ(info.formatted, 1);
    // The file's space is free again. free_kb is compared with a number of clusters, so one
    // cluster counts as one KB here.
    EXPECT_EQ(info.free_kb, card::kUsableClusters);
  });
}

// Bad arguments are not refused at issue, as a bad socket is: the call returns 0 and kInvalid
// comes as the result, so the request still has to be collected.
TEST_F(Mc2Test, MalformedArgumentsFinishWithInvalid) {
  Run([&] {
    std::string long_path = "/" + std::string(2000, 'a');
    uint8_t buf[4];
    ASSERT_EQ(mc2::CreateFileAsync(sock_, nullptr), 0);
    EXPECT_EQ(Code(Wait(mc2::kCmdCreateFile)), mc2::kInvalid);
    ASSERT_EQ(mc2::CreateFileAsync(sock_, long_path.c_str()), 0);
    EXPECT_EQ(Code(Wait(mc2::kCmdCreateFile)), mc2::kInvalid);
    // This test creates no /f, yet the result is kInvalid and not kNoEntry: the arguments are
    // judged before the file is looked up.
    ASSERT_EQ(mc2::WriteFileAsync(sock_, "/f", buf, -1, 4), 0);
    EXPECT_EQ(Code(Wait(mc2::kCmdWriteFile)), mc2::kInvalid);
    ASSERT_EQ(mc2::ReadFileAsync(sock_, "/f", nullptr, 0, 4), 0);
    EXPECT_EQ(Code(Wait(mc2::kCmdReadFile)), mc2::kInvalid);
    ASSERT_EQ(mc2::GetDirAsync(sock_, "/*", 0, 4, nullptr, nullptr), 0);
    EXPECT_EQ(Code(Wait(mc2::kCmdGetDir)), mc2::kInvalid);
  });
}

}  // namespace
