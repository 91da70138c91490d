// Both games' card libraries on one card: what one writes the other lists and reads, and both
// count the same free clusters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/card/dbc.h"
#include "platform/card/mc.h"
#include "platform/card/mc2.h"
#include "platform/card/tests/card_fixture.h"

namespace {

using card_test::Pattern;

constexpr const char* kDir = "/DUDOVA-20417";

class SharedStoreTest : public card_test::MachineCardTest {
 protected:
  // Runs `body` on a machine with both games' card modules loaded and both libraries started.
  void Run(const std::function<void()>& body) {
    InMachine({"DBCMAN", "MC2_S1", "MCMAN", "MCSERV"}, [&] {
      ASSERT_EQ(dbc::Init(), 0);
      ASSERT_EQ(mc2::Init(0), 0);
      sock_ = mc2::CreateSocket(&param_, work_);
      ASSERT_GE(sock_, 0);
      ASSERT_EQ(mc::Init(), 0);
      RacerInfo();  // the racer's first look at the card
      body();
      mc2::End();
      dbc::End();
    });
  }

  // ---- The shooter's side ----
  int ShooterWait(int command) {
    int cmd = -1, result = 0;
    EXPECT_EQ(mc2::Check(sock_, &cmd, &result), mc2::kCheckFinished);
    EXPECT_EQ(cmd, command);
    return result;
  }
  int ShooterFreeKb() {
    mc2::CardInfo info{};
    EXPECT_EQ(mc2::GetInfoAsync(sock_, &info), 0);
    EXPECT_EQ(ShooterWait(mc2::kCmdGetInfo), 0);
    return info.free_kb;
  }
  // Creates (an existing file is fine) and writes a file whole; the write's result.
  int ShooterWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(mc2::CreateFileAsync(sock_, path.c_str()), 0);
    int r = ShooterWait(mc2::kCmdCreateFile);
    EXPECT_TRUE(r == 0 || mc2::CodeOf(r) == mc2::kExists) << path;
    EXPECT_EQ(mc2::WriteFileAsync(sock_, path.c_str(), bytes.data(), 0, int(bytes.size())), 0);
    return ShooterWait(mc2::kCmdWriteFile);
  }
  void ShooterMkdir(const std::string& path) {
    ASSERT_EQ(mc2::MkdirAsync(sock_, path.c_str()), 0);
    int r = ShooterWait(mc2::kCmdMkdir);
    EXPECT_TRUE(r == 0 || mc2::CodeOf(r) == mc2::kExists);
  }

  // ---- The racer's side ----
  int RacerWait(int command) {
    int cmd = -1, result = 0;
    EXPECT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(cmd, command);
    return result;
  }
  int RacerInfo() {
    EXPECT_EQ(mc::GetInfo(0, 0, nullptr, &racer_free_, nullptr), 0);
    return RacerWait(mc::kCmdGetInfo);
  }
  int RacerFree() {
    EXPECT_EQ(RacerInfo(), 0);
    return racer_free_;
  }
  int RacerWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(mc::Open(0, 0, path.c_str(), mc::kReadWrite | mc::kCreate), 0);
    int fd = RacerWait(mc::kCmdOpen);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(mc::Write(fd, bytes.data(), int(bytes.size())), 0);
    int written = RacerWait(mc::kCmdWrite);
    EXPECT_EQ(mc::Close(fd), 0);
    RacerWait(mc::kCmdClose);
    return written;
  }
  std::vector<uint8_t> RacerRead(const std::string& path, int size) {
    EXPECT_EQ(mc::Open(0, 0, path.c_str(), mc::kReadWrite), 0);
    int fd = RacerWait(mc::kCmdOpen);
    EXPECT_GE(fd, 0) << path;
    std::vector<uint8_t> bytes(size_t(size) + 16);
    EXPECT_EQ(mc::Read(fd, bytes.data(), int(bytes.size())), 0);
    bytes.resize(size_t(std::max(RacerWait(mc::kCmdRead), 0)));
    EXPECT_EQ(mc::Close(fd), 0);
    RacerWait(mc::kCmdClose);
    return bytes;
  }
  std::vector<std::pair<std::string, uint32_t>> RacerList(const std::string& pattern, int max) {
    std::vector<mc::DirEntry> table(static_cast<size_t>(max));
    EXPECT_EQ(mc::GetDir(0, 0, pattern.c_str(), 0, max, table.data()), 0);
    int n = RacerWait(mc::kCmdGetDir);
    std::vector<std::pair<std::string, uint32_t>> out;
    for (int i = 0; i < n; ++i) out.emplace_back(table[size_t(i)].name, table[size_t(i)].size);
    return out;
  }

  mc2::SocketParam param_{2, 2, 0};
  alignas(16) uint8_t work_[mc2::kWorkAreaSize];
  int sock_ = -1;
  int32_t racer_free_ = -1;

  const std::vector<uint8_t> icon_sys_ = Pattern(964, 1);
  const std::vector<uint8_t> icon_ = Pattern(33688, 2);
  const std::vector<uint8_t> telvoda_ = Pattern(324, 3);
  const std::vector<uint8_t> zepta_ = Pattern(3412, 4);
};

TEST_F(SharedStoreTest, TheShooterWritesAndTheRacerListsAndReads) {
  Run([&] {
    // The shooter's save set, in the order its save flow writes it.
    ShooterMkdir(kDir);
    ASSERT_EQ(ShooterWrite("/DUDOVA-20417/orin.ico", icon_), 33688);
    ASSERT_EQ(ShooterWrite("/DUDOVA-20417/DUDOVA-20417", {}), 0);
    ASSERT_EQ(ShooterWrite("/DUDOVA-20417/telvoda", telvoda_), 324);
    ASSERT_EQ(ShooterWrite("/DUDOVA-20417/icon.sys", icon_sys_), 964);

    ASSERT_EQ(mc::ChDir(0, 0, kDir, nullptr), 0);
    ASSERT_EQ(RacerWait(mc::kCmdChdir), 0);
    auto list = RacerList("*", 16);
    EXPECT_EQ(list, (std::vector<std::pair<std::string, uint32_t>>{
                        {".", 6}, {"..", 3}, {"orin.ico", 33688}, {"DUDOVA-20417", 0}, {"telvoda", 324}, {"icon.sys", 964}}));
    EXPECT_EQ(RacerRead("telvoda", 324), telvoda_);
    EXPECT_EQ(RacerRead("/DUDOVA-20417/orin.ico", 33688), icon_);
    EXPECT_EQ(RacerFree(), ShooterFreeKb());
    EXPECT_EQ(RacerFree(), card::kUsableClusters - 38);
  });
}

TEST_F(SharedStoreTest, TheRacerWritesAndTheShooterListsAndReads) {
  Run([&] {
    ASSERT_EQ(mc::MkDir(0, 0, kDir), 0);
    ASSERT_EQ(RacerWait(mc::kCmdMkdir), 0);
    ASSERT_EQ(RacerWrite("/DUDOVA-20417/icon.sys", icon_sys_), 964);
    ASSERT_EQ(RacerWrite("/DUDOVA-20417/orin.ico", icon_), 33688);
    ASSERT_EQ(RacerWrite("/DUDOVA-20417/zepta.dat", zepta_), 3412);
    ASSERT_EQ(RacerWrite("/DUDOVA-20417/DUDOVA-20417", {}), 0);
    // The shooter adds its record to the shared directory.
    ShooterMkdir(kDir);
    ASSERT_EQ(ShooterWrite("/DUDOVA-20417/telvoda", telvoda_), 324);

    mc2::DirEntry list[16];
    int count = 0;
    ASSERT_EQ(mc2::GetDirAsync(sock_, "/DUDOVA-20417/*", 0, 16, list, &count), 0);
    ASSERT_EQ(ShooterWait(mc2::kCmdGetDir), 0);
    ASSERT_EQ(count, 5);
    const char* names[] = {"icon.sys", "orin.ico", "zepta.dat", "DUDOVA-20417", "telvoda"};
    const uint32_t sizes[] = {964, 33688, 3412, 0, 324};
    int kb = 0;
    for (int i = 0; i < count; ++i) {
      EXPECT_STREQ(list[i].name, names[i]);
      EXPECT_EQ(list[i].size, sizes[i]);
      kb += int((list[i].size + 1023) / 1024);
    }
    // The directory's KB as the shooter reckons it from a listing is what the card charges.
    kb += (count + 3) / 2;
    EXPECT_EQ(kb, Card0().UsedClusters(kDir));
    EXPECT_EQ(ShooterFreeKb(), card::kUsableClusters - kb);
    EXPECT_EQ(RacerFree(), ShooterFreeKb());

    std::vector<uint8_t> back(3412);
    ASSERT_EQ(mc2::ReadFileAsync(sock_, "/DUDOVA-20417/zepta.dat", back.data(), 0, 3412), 0);
    ASSERT_EQ(ShooterWait(mc2::kCmdReadFile), 3412);
    EXPECT_EQ(back, zepta_);
    // And back: the racer reads the shooter's record.
    EXPECT_EQ(RacerRead("/DUDOVA-20417/telvoda", 324), telvoda_);
  });
}

// A 95 KB save (a directory with one 93 KB file: 93 clusters and a 2-cluster table) on a card
// with 95 and with 94 free clusters.
TEST_F(SharedStoreTest, NinetyFiveKilobyteBoundary) {
  Run([&] {
    const auto save = Pattern(93 * 1024, 7);
    for (int free : {95, 94}) {
      SCOPED_TRACE(free);
      ASSERT_EQ(Card0().Format(), card::Status::kOk);
      ASSERT_EQ(Card0().CreateFile("/filler"), card::Status::kOk);
      std::vector<uint8_t> filler(size_t(card::kUsableClusters - free) * card::kClusterBytes - 100, 0);
      ASSERT_EQ(Card0().Write("/filler", 0, filler.data(), uint32_t(filler.size())), card::Status::kOk);
      EXPECT_EQ(ShooterFreeKb(), free);
      EXPECT_EQ(RacerFree(), free);

      ShooterMkdir(kDir);
      int written = ShooterWrite("/DUDOVA-20417/telvoda", save);
      if (free == 95) {
        EXPECT_EQ(written, 93 * 1024);
        EXPECT_EQ(ShooterFreeKb(), 0);
        EXPECT_EQ(RacerFree(), 0);
      } else {
        EXPECT_EQ(mc2::CodeOf(written), mc2::kNoSpace);
        EXPECT_EQ(ShooterFreeKb(), free - 2);  // the directory and the empty file's entry
        EXPECT_EQ(RacerFree(), free - 2);
        // The racer's write of the same bytes is refused alike.
        EXPECT_EQ(RacerWrite("/DUDOVA-20417/telvoda", save), mc::kResFull);
        EXPECT_EQ(card_test::ReadHost(dir_ / "card0/DUDOVA-20417/telvoda").size(), 0u);
      }
    }
  });
}

}  // namespace
