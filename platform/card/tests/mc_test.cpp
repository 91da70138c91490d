/*
 * Exercises the mc library on a simulated machine, comparing results with the host directories
 * that hold the cards' files. An issuing call registers one command and returns 0 when it is
 * taken; mc::Sync then waits for it (mode 0) or polls it (mode 1) and hands over its number and
 * result. The next command is refused as busy until then, so the fixture's helpers issue and
 * collect in one step. A result may be an error, a byte count, a file position or a descriptor. An
 * exchanged card is reported as new by the next command, which many tests settle beforehand with
 * Info.
 */
#include "platform/card/mc.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/card/tests/card_fixture.h"
#include "platform/card/timing.h"
#include "platform/core/hardware.h"

namespace {

using card_test::Pattern;
using card_test::ReadHost;

// The listing test reads entries from a plain byte table at these offsets, so a change of layout
// has to fail here first.
static_assert(offsetof(mc::DirEntry, size) == 16);
static_assert(offsetof(mc::DirEntry, name) == 32);

// Keeps the variables that GetInfo fills, since the command writes them after the issuing call has
// returned.
class McTest : public card_test::MachineCardTest {
 protected:
  // Runs `body` on a machine with the racer's card modules loaded and the library started.
  void Run(const std::function<void()>& body) {
    InMachine({"MCMAN", "MCSERV"}, [&] {
      ASSERT_EQ(mc::Init(), mc::kInitOk);
      body();
    });
  }
  // Waits for the registered command: its result; checks its number.
  int Wait(int command) {
    int cmd = -1, result = 0;
    // Mode 0 blocks until the command is done and returns 1. It also frees the library for the
    // next command.
    EXPECT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(cmd, command);
    return result;
  }
  // Returns what GetInfo says about the card, such as new or same as before; the details are left
  // in type_, free_ and formatted_.
  int Info(int port = 0) {
    EXPECT_EQ(mc::GetInfo(port, 0, &type_, &free_, &formatted_), 0);
    return Wait(mc::kCmdGetInfo);
  }
  // Returns the descriptor, or the error if the open failed. The name only has to last for this
  // call, as the command is collected before it returns.
  int OpenFile(const char* name, int mode) {
    EXPECT_EQ(mc::Open(0, 0, name, mode), 0);
    return Wait(mc::kCmdOpen);
  }

  int32_t type_ = -1, free_ = -1, formatted_ = -1;
};

TEST_F(McTest, GetInfoTellsTheSameCardFromAnother) {
  Run([&] {
    EXPECT_EQ(Info(), mc::kResNewCard);  // the first look at this card
    EXPECT_EQ(type_, mc::kCardTypeConsole);
    EXPECT_EQ(free_, card::kUsableClusters);
    EXPECT_EQ(formatted_, 1);
    EXPECT_EQ(Info(), mc::kResOk);
    ASSERT_TRUE(card::InsertCard(0, dir_ / "other"));
    ASSERT_EQ(card::CardAt(0)->Unformat(), card::Status::kOk);
    // Both facts come in one result: the card is another one, and it is unformatted.
    EXPECT_EQ(Info(), mc::kResNewUnformattedCard);
    EXPECT_EQ(formatted_, 0);
    EXPECT_EQ(free_, 0);
    // kResOk means the same card as last time, not a usable one: it is still unformatted here.
    EXPECT_EQ(Info(), mc::kResOk);
    card::RemoveCard(0);
    EXPECT_LT(Info(), -10);  // none
    EXPECT_EQ(type_, 0);
    card::CardAt(0);
    EXPECT_EQ(Info(1), mc::kResNoCard);  // port 1 is empty
  });
}

TEST_F(McTest, OneCommandAtATimeUntilSynced) {
  Run([&] {
    int cmd = -1, result = -1;
    // Sync returns -1 with nothing registered, 0 while a command runs and 1 when it hands over a
    // finished one.
    EXPECT_EQ(mc::Sync(1, &cmd, &result), -1);  // nothing registered
    ASSERT_EQ(mc::GetInfo(0, 0, nullptr, nullptr, nullptr), mc::kIssueOk);
    EXPECT_EQ(mc::Sync(1, &cmd, &result), 0);
    EXPECT_EQ(mc::MkDir(0, 0, "/A"), mc::kIssueBusy);
    while (mc::Sync(1, &cmd, &result) == 0) platform::Spin();
    EXPECT_EQ(cmd, mc::kCmdGetInfo);
    EXPECT_EQ(result, mc::kResNewCard);
    // A finished command stays registered until Sync reports it.
    ASSERT_EQ(mc::GetInfo(0, 0, nullptr, nullptr, nullptr), mc::kIssueOk);
    // Ten times the card's time for a command is ample for it to finish, so the busy answer below
    // comes from the missing Sync and not from work still going on.
    Pass(10 * card::kCommandTime);
    EXPECT_EQ(mc::MkDir(0, 0, "/A"), mc::kIssueBusy);
    EXPECT_EQ(mc::Sync(1, &cmd, &result), 1);
    EXPECT_EQ(mc::Sync(1, &cmd, &result), -1);
    EXPECT_EQ(mc::MkDir(0, 0, "/A"), mc::kIssueOk);
    // Result 0 shows that the two refused MkDir calls had no effect; otherwise /A would exist and
    // this would be kResExists.
    EXPECT_EQ(Wait(mc::kCmdMkdir), 0);
  });
}

TEST_F(McTest, PortsAndSlotsThatDoNotExistAreRefused) {
  Run([&] {
    // Ports 0 and 1 and slot 0 are the ones used in these tests. Values outside them are refused
    // at issue, so no command is registered and Sync below finds nothing.
    EXPECT_EQ(mc::GetInfo(2, 0, nullptr, nullptr, nullptr), mc::kIssueInvalid);
    EXPECT_EQ(mc::GetInfo(-1, 0, nullptr, nullptr, nullptr), mc::kIssueInvalid);
    EXPECT_EQ(mc::GetInfo(0, 1, nullptr, nullptr, nullptr), mc::kIssueInvalid);
    int cmd, result;
    EXPECT_EQ(mc::Sync(1, &cmd, &result), -1);
  });
}

TEST_F(McTest, InitFailureCodes) {
  Run([&] {
    // Run has already started the library, so each failing Init also shows that a working library
    // stops taking commands afterwards.
    for (int code : {mc::kInitNoModule, mc::kInitBindFailed, mc::kInitServerFailed}) {
      mc::InjectInitResult(code);
      EXPECT_EQ(mc::Init(), code);
      EXPECT_EQ(mc::GetInfo(0, 0, nullptr, nullptr, nullptr), mc::kIssueInvalid);
    }
    // Injecting 0 lifts the forced failure, and a further Init brings the library back.
    mc::InjectInitResult(0);
    EXPECT_EQ(mc::Init(), mc::kInitOk);
  });
}

TEST_F(McTest, FilesOpenSeekReadWriteCloseWithCounts) {
  Run([&] {
    Info();
    ASSERT_EQ(mc::MkDir(0, 0, "/DUDOVA-20417"), 0);
    ASSERT_EQ(Wait(mc::kCmdMkdir), 0);
    // Without kCreate, a missing file is an error even when opened for writing.
    EXPECT_EQ(OpenFile("/DUDOVA-20417/zepta.dat", mc::kReadWrite), mc::kResNoEntry);
    int fd = OpenFile("/DUDOVA-20417/zepta.dat", mc::kReadWrite | mc::kCreate);
    ASSERT_GE(fd, 0);
    auto record = Pattern(3412, 4);
    ASSERT_EQ(mc::Write(fd, record.data(), 3412), 0);
    EXPECT_EQ(Wait(mc::kCmdWrite), 3412);
    ASSERT_EQ(mc::Flush(fd), 0);
    EXPECT_EQ(Wait(mc::kCmdFlush), 0);
    // Writing moved the position to the end, so it has to go back to 0 before the record can be
    // read.
    ASSERT_EQ(mc::Seek(fd, 0, mc::kSeekSet), 0);
    EXPECT_EQ(Wait(mc::kCmdSeek), 0);
    std::vector<uint8_t> back(4000, 0);
    ASSERT_EQ(mc::Read(fd, back.data(), 4000), 0);
    EXPECT_EQ(Wait(mc::kCmdRead), 3412);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), back.begin()));
    ASSERT_EQ(mc::Seek(fd, -12, mc::kSeekEnd), 0);
    // Seek's result is the new position: 12 bytes before the end of 3412 is 3400.
    EXPECT_EQ(Wait(mc::kCmdSeek), 3400);
    ASSERT_EQ(mc::Close(fd), 0);
    EXPECT_EQ(Wait(mc::kCmdClose), 0);
    EXPECT_EQ(ReadHost(dir_ / "card0/DUDOVA-20417/zepta.dat"), record);
    // A closed descriptor is no longer known.
    ASSERT_EQ(mc::Read(fd, back.data(), 4), 0);
    // The read is accepted at issue even with a closed descriptor; the refusal comes as its
    // result.
    EXPECT_EQ(Wait(mc::kCmdRead), mc::kResInvalid);

    // Mode: read only refuses writes; create over an existing file keeps its contents.
    fd = OpenFile("/DUDOVA-20417/zepta.dat", mc::kRead | mc::kCreate);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(mc::Write(fd, record.data(), 4), 0);
    EXPECT_EQ(Wait(mc::kCmdWrite), mc::kResDenied);
    ASSERT_EQ(mc::Close(fd), 0);
    Wait(mc::kCmdClose);
    EXPECT_EQ(ReadHost(dir_ / "card0/DUDOVA-20417/zepta.dat").size(), 3412u);
    // A directory cannot be opened as a file, although the name exists.
    EXPECT_EQ(OpenFile("/DUDOVA-20417", mc::kReadWrite), mc::kResDenied);
  });
}

TEST_F(McTest, SixFilesOpenAtOnceAndAllDescriptorsUsedUp) {
  Run([&] {
    Info();
    std::vector<int> fds;
    // Nothing is closed in the loop, so these opens use up all kMaxFiles descriptors and the next
    // open fails.
    for (int i = 0; i < mc::kMaxFiles; ++i) {
      std::string name = "/f" + std::to_string(i);
      int fd = OpenFile(name.c_str(), mc::kReadWrite | mc::kCreate);
      ASSERT_GE(fd, 0) << i;
      fds.push_back(fd);
    }
    EXPECT_EQ(OpenFile("/extra", mc::kReadWrite | mc::kCreate), mc::kResTooManyFiles);
  });
}

TEST_F(McTest, GetDirEntriesAreSixtyFourBytesWithDotEntriesFirst) {
  Run([&] {
    Info();
    ASSERT_EQ(mc::MkDir(0, 0, "/DUDOVA-20417"), 0);
    Wait(mc::kCmdMkdir);
    ASSERT_EQ(mc::ChDir(0, 0, "/DUDOVA-20417", nullptr), 0);
    Wait(mc::kCmdChdir);
    // The order matters: the listing below is expected to follow creation order, which here is not
    // alphabetical.
    const std::pair<const char*, int> files[] = {{"icon.sys", 964}, {"orin.ico", 33688}, {"zepta.dat", 3412},
                                                 {"DUDOVA-20417", 0}};
    for (auto [name, size] : files) {
      int fd = OpenFile(name, mc::kReadWrite | mc::kCreate);
      auto bytes = Pattern(size_t(size), 1);
      ASSERT_EQ(mc::Write(fd, bytes.data(), size), 0);
      EXPECT_EQ(Wait(mc::kCmdWrite), size);
      ASSERT_EQ(mc::Close(fd), 0);
      Wait(mc::kCmdClose);
    }
    // Room for seven entries while six are asked for; the 0xcc fill in the seventh shows whether
    // GetDir writes too far.
    uint8_t table[7 * 64];
    std::memset(table, 0xcc, sizeof table);
    ASSERT_EQ(mc::GetDir(0, 0, "*", 0, 6, reinterpret_cast<mc::DirEntry*>(table)), 0);
    ASSERT_EQ(Wait(mc::kCmdGetDir), 6);
    const char* names[] = {".", "..", "icon.sys", "orin.ico", "zepta.dat", "DUDOVA-20417"};
    // The size of "." is 6, the four files and the two dot entries. That of ".." is 3, as the root
    // holds its own two dot entries and DUDOVA-20417.
    const uint32_t sizes[] = {6, 3, 964, 33688, 3412, 0};  // a directory's size is its entry count
    for (int i = 0; i < 6; ++i) {
      uint32_t size;
      std::memcpy(&size, table + 64 * i + 16, 4);
      EXPECT_EQ(size, sizes[i]) << names[i];
      EXPECT_STREQ(reinterpret_cast<const char*>(table + 64 * i + 32), names[i]);
    }
    EXPECT_EQ(table[6 * 64], 0xcc);  // nothing past the maximum
    uint16_t attr;
    // Entry 2 is icon.sys, the first one after the dot entries; its attributes are read at byte 20
    // of the entry.
    std::memcpy(&attr, table + 64 * 2 + 20, 2);
    EXPECT_EQ(attr, card::kFileAttributes);

    // Continue the listing (mode 1) after the first two.
    ASSERT_EQ(mc::GetDir(0, 0, "/DUDOVA-20417/*", 0, 2, reinterpret_cast<mc::DirEntry*>(table)), 0);
    ASSERT_EQ(Wait(mc::kCmdGetDir), 2);
    ASSERT_EQ(mc::GetDir(0, 0, "/DUDOVA-20417/*", 1, 7, reinterpret_cast<mc::DirEntry*>(table)), 0);
    // Mode 0 returned the first two of six entries, so mode 1 has four left, although up to seven
    // are allowed. They are written from the start of the table, where icon.sys now stands.
    ASSERT_EQ(Wait(mc::kCmdGetDir), 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(table + 32), "icon.sys");
  });
}

TEST_F(McTest, CurrentDirectoryIsPerPort) {
  Run([&] {
    ASSERT_TRUE(card::InsertCard(1, dir_ / "card1"));
    // Looks at both cards first, so that the commands below are not answered with a new-card
    // result.
    Info(0);
    Info(1);
    for (int port : {0, 1}) {
      ASSERT_EQ(mc::MkDir(port, 0, "/D"), 0);
      Wait(mc::kCmdMkdir);
    }
    // Filled with a different text so that the "/" below must have come from ChDir, which hands
    // back the directory it leaves.
    char previous[1024] = "x";
    ASSERT_EQ(mc::ChDir(0, 0, "/D", previous), 0);
    EXPECT_EQ(Wait(mc::kCmdChdir), 0);
    EXPECT_STREQ(previous, "/");
    ASSERT_EQ(mc::Open(0, 0, "f", mc::kReadWrite | mc::kCreate), 0);
    EXPECT_GE(Wait(mc::kCmdOpen), 0);
    ASSERT_EQ(mc::Open(1, 0, "f", mc::kReadWrite | mc::kCreate), 0);
    EXPECT_GE(Wait(mc::kCmdOpen), 0);
    EXPECT_TRUE(card_test::HostExists(dir_ / "card0/D/f"));
    // Port 1 has a /D too but did not change into it, so the same relative name lands in its root.
    EXPECT_TRUE(card_test::HostExists(dir_ / "card1/f"));
    ASSERT_EQ(mc::ChDir(0, 0, "/NONE", nullptr), 0);
    EXPECT_EQ(Wait(mc::kCmdChdir), mc::kResNoEntry);
  });
}

TEST_F(McTest, ResultCodesFromCardConditions) {
  Run([&] {
    Info();
    ASSERT_EQ(mc::MkDir(0, 0, "/D"), 0);
    Wait(mc::kCmdMkdir);
    int fd = OpenFile("/D/f", mc::kReadWrite | mc::kCreate);
    ASSERT_GE(fd, 0);
    mc::DirEntry table[8];
    uint8_t buf[16] = {};

    struct Case {
      const char* what;
      std::function<void()> arrange;
      std::function<int()> issue;
      int command;
      int result;
    };
    // The cases depend on their order, as the card and fd carry over. The injected failure hits
    // one write only, so the next write through the same descriptor returns its 16 bytes. After
    // the exchange, the first MkDir reports the new card instead of making /E, and the later cases
    // work on that second card.
    const Case cases[] = {
        {"existing directory", [] {}, [] { return mc::MkDir(0, 0, "/D"); }, mc::kCmdMkdir, mc::kResExists},
        {"delete a directory with entries", [] {}, [] { return mc::Delete(0, 0, "/D"); }, mc::kCmdDelete,
         mc::kResNotEmpty},
        {"damaged directory", [&] { ASSERT_EQ(Card0().Damage("/D"), card::Status::kOk); },
         [&] { return mc::GetDir(0, 0, "/D/*", 0, 8, table); }, mc::kCmdGetDir, mc::kResBrokenDirectory},
        {"failing write", [&] { Card0().InjectFailure(card::Status::kCardError); },
         [&] { return mc::Write(fd, buf, 16); }, mc::kCmdWrite, mc::kResCardError},
        {"the descriptor outlives a failed write", [] {}, [&] { return mc::Write(fd, buf, 16); }, mc::kCmdWrite, 16},
        {"exchanged card", [&] { ASSERT_TRUE(card::InsertCard(0, dir_ / "other")); },
         [] { return mc::MkDir(0, 0, "/E"); }, mc::kCmdMkdir, mc::kResNewCard},
        {"unformatted card", [&] {
           ASSERT_EQ(card::CardAt(0)->Unformat(), card::Status::kOk);
           // Collects the card's changed state first, so that the MkDir below meets an unformatted
           // card and nothing else.
           Info();
         },
         [] { return mc::MkDir(0, 0, "/E"); }, mc::kCmdMkdir, mc::kResUnformatted},
        {"full card", [&] {
           ASSERT_EQ(card::CardAt(0)->Format(), card::Status::kOk);
           ASSERT_EQ(card::CardAt(0)->CreateFile("/big"), card::Status::kOk);
           // One file of all usable clusters fills the card, leaving no room for a new directory.
           // It is written directly to the card, without going through commands.
           std::vector<uint8_t> big(card::kUsableClusters * card::kClusterBytes, 0);
           ASSERT_EQ(card::CardAt(0)->Write("/big", 0, big.data(), uint32_t(big.size())), card::Status::kOk);
         },
         [] { return mc::MkDir(0, 0, "/E"); }, mc::kCmdMkdir, mc::kResFull},
        {"no card", [] { card::RemoveCard(0); }, [] { return mc::MkDir(0, 0, "/E"); }, mc::kCmdMkdir, mc::kResNoCard},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.arrange();
      ASSERT_EQ(c.issue(), 0);
      // Compared exactly, as a result can also be a success, like the 16 bytes of the repeated
      // write.
      EXPECT_EQ(Wait(c.command), c.result);
    }
  });
}

TEST_F(McTest, FormatAndUnformat) {
  Run([&] {
    Info();
    int fd = OpenFile("/f", mc::kReadWrite | mc::kCreate);
    ASSERT_GE(fd, 0);
    // fd is still open here; Unformat succeeds regardless.
    ASSERT_EQ(mc::Unformat(0, 0), 0);
    EXPECT_EQ(Wait(mc::kCmdUnformat), 0);
    Info();
    EXPECT_EQ(formatted_, 0);
    ASSERT_EQ(mc::Format(0, 0), 0);
    EXPECT_EQ(Wait(mc::kCmdFormat), 0);
    // 0 and not a new-card result: formatting does not turn the card into another one.
    EXPECT_EQ(Info(), 0);
    EXPECT_EQ(formatted_, 1);
    EXPECT_EQ(free_, card::kUsableClusters);
    EXPECT_FALSE(card_test::HostExists(dir_ / "card0/f"));
    card::CardAt(0)->SetBroken(true);
    // The command is accepted, and the broken card shows only in its result.
    ASSERT_EQ(mc::Format(0, 0), 0);
    EXPECT_EQ(Wait(mc::kCmdFormat), mc::kResCardError);
  });
}

// An open that truncates keeps the old contents on the card until its first write, which then
// replaces them whole; a close without a write empties the file. The descriptor itself reads
// the file as empty from the open on.
TEST_F(McTest, ATruncatingOpenEmptiesTheFileAtItsWriteOrItsClose) {
  const std::string host = dir_ / "card0/zepta.dat";
  const auto old_bytes = Pattern(3412, 1), new_bytes = Pattern(1000, 2);
  Run([&] {
    Info();
    int fd = OpenFile("/zepta.dat", mc::kReadWrite | mc::kCreate);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(mc::Write(fd, old_bytes.data(), 3412), 0);
    ASSERT_EQ(Wait(mc::kCmdWrite), 3412);
    ASSERT_EQ(mc::Close(fd), 0);
    Wait(mc::kCmdClose);

    fd = OpenFile("/zepta.dat", mc::kReadWrite | mc::kTruncate);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadHost(host), old_bytes);  // still whole on the card
    std::vector<uint8_t> back(16, 0);
    ASSERT_EQ(mc::Read(fd, back.data(), 16), 0);
    // The card still holds 3412 bytes, but through this descriptor the file is empty: the read
    // returns 0 bytes, and the seek to the end below gives position 0.
    EXPECT_EQ(Wait(mc::kCmdRead), 0);
    ASSERT_EQ(mc::Seek(fd, 0, mc::kSeekEnd), 0);
    EXPECT_EQ(Wait(mc::kCmdSeek), 0);
    ASSERT_EQ(mc::Write(fd, new_bytes.data(), 1000), 0);
    ASSERT_EQ(Wait(mc::kCmdWrite), 1000);
    // Exactly the 1000 new bytes: had the write gone over the old contents in place, 2412 old
    // bytes would follow them.
    EXPECT_EQ(ReadHost(host), new_bytes);  // the old tail is gone with the same step
    ASSERT_EQ(mc::Close(fd), 0);
    EXPECT_EQ(Wait(mc::kCmdClose), 0);
    EXPECT_EQ(ReadHost(host), new_bytes);

    fd = OpenFile("/zepta.dat", mc::kReadWrite | mc::kTruncate);
    ASSERT_GE(fd, 0);
    // The second truncating open changes nothing on the card either; without a write, it is the
    // close that empties the file.
    EXPECT_EQ(ReadHost(host).size(), 1000u);
    ASSERT_EQ(mc::Close(fd), 0);
    EXPECT_EQ(Wait(mc::kCmdClose), 0);
    EXPECT_TRUE(ReadHost(host).empty());
  });
}

}  // namespace
