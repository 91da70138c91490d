// The card libraries reach the card through their I/O processor modules: each request crosses
// the link to the module's server thread, which waits the card's time, does the work and sends
// the reply back; without the modules the libraries refuse to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/card/dbc.h"
#include "platform/card/mc.h"
#include "platform/card/mc2.h"
#include "platform/card/requests.h"
#include "platform/card/tests/card_fixture.h"
#include "platform/card/timing.h"
#include "platform/core/iop_kernel.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"

namespace {

using card_test::Pattern;
using card_test::ReadHost;

class CardLinkTest : public card_test::MachineCardTest {};

// The least a request can take: its card time and the link both ways.
platform::Ticks RoundTrip(platform::Ticks card_time, uint32_t send_data = 0, uint32_t reply_data = 0) {
  return card_time + sif::TransferTime(sizeof(card::Request) + send_data) +
         sif::TransferTime(sizeof(card::Reply) + reply_data);
}

TEST_F(CardLinkTest, TheShootersRequestsAreServedByMc2S1) {
  InMachine({"DBCMAN", "MC2_S1"}, [&] {
    EXPECT_TRUE(sif::ServerRegistered(card::kDbcmanServer));
    EXPECT_TRUE(sif::ServerRegistered(card::kMc2Server));
    ASSERT_EQ(dbc::Init(), 0);
    ASSERT_EQ(mc2::Init(0), 0);
    mc2::SocketParam param{2, 2, 0};
    alignas(16) uint8_t work[mc2::kWorkAreaSize];
    int sock = mc2::CreateSocket(&param, work);
    ASSERT_GE(sock, 0);
    EXPECT_EQ(IopThreadWait(card::kMc2Priority), iop::kWaitSleep);  // the server waits for calls

    mc2::CardInfo info{-1, -1, -1, -1};
    platform::Ticks start = platform::Now();
    ASSERT_EQ(mc2::GetInfoAsync(sock, &info), 0);
    Pass(card::kCommandTime / 2);
    // The request has crossed: the module's thread is waiting the card's time.
    EXPECT_EQ(IopThreadWait(card::kMc2Priority), iop::kWaitDelay);
    int cmd = -1, result = -1;
    EXPECT_EQ(mc2::CheckAsync(sock, &cmd, &result), mc2::kCheckRunning);
    EXPECT_EQ(info.free_kb, -1);
    ASSERT_EQ(mc2::Check(sock, &cmd, &result), mc2::kCheckFinished);
    EXPECT_EQ(cmd, mc2::kCmdGetInfo);
    EXPECT_EQ(result, 0);
    EXPECT_GE(platform::Now() - start, RoundTrip(card::kCommandTime));
    // The reply came back into the caller's record.
    EXPECT_EQ(info.type, 2);
    EXPECT_EQ(info.free_kb, card::kUsableClusters);
    EXPECT_EQ(IopThreadWait(card::kMc2Priority), iop::kWaitSleep);

    // More than a call carries: the data crosses in pieces and comes back whole.
    auto bytes = Pattern(20000, 9);
    ASSERT_EQ(mc2::CreateFileAsync(sock, "/big"), 0);
    ASSERT_EQ(mc2::Check(sock, &cmd, &result), mc2::kCheckFinished);
    start = platform::Now();
    ASSERT_EQ(mc2::WriteFileAsync(sock, "/big", bytes.data(), 0, 20000), 0);
    ASSERT_EQ(mc2::Check(sock, &cmd, &result), mc2::kCheckFinished);
    EXPECT_EQ(result, 20000);
    EXPECT_GE(platform::Now() - start, 3 * card::kCommandTime + card::kWriteTimePerByte * 20000);
    EXPECT_EQ(ReadHost(dir_ / "card0/big"), bytes);
    std::vector<uint8_t> back(20010, 0);
    ASSERT_EQ(mc2::ReadFileAsync(sock, "/big", back.data(), 0, 20010), 0);
    ASSERT_EQ(mc2::Check(sock, &cmd, &result), mc2::kCheckFinished);
    EXPECT_EQ(result, 20000);
    back.resize(20000);
    EXPECT_EQ(back, bytes);
    mc2::End();
    dbc::End();
  });
}

TEST_F(CardLinkTest, TheShootersLibraryRefusesWithoutItsModules) {
  struct Case {
    std::vector<std::string> modules;
    int dbc_init;
  };
  const Case cases[] = {{{}, -1}, {{"DBCMAN"}, 0}, {{"MC2_S1"}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules.empty() ? "no module" : c.modules[0]);
    InMachine(c.modules, [&] {
      EXPECT_EQ(dbc::Init(), c.dbc_init);
      EXPECT_EQ(mc2::Init(0), mc2::Error(mc2::kNotReady));
      mc2::SocketParam param{2, 2, 0};
      alignas(16) uint8_t work[mc2::kWorkAreaSize];
      EXPECT_EQ(mc2::CreateSocket(&param, work), mc2::Error(mc2::kNotReady));
      EXPECT_EQ(mc2::GetInfoAsync(0, nullptr), mc2::Error(mc2::kNotReady));
      int cmd, result;
      EXPECT_EQ(mc2::CheckAsync(0, &cmd, &result), mc2::Error(mc2::kNotReady));
      dbc::End();
    });
  }
}

TEST_F(CardLinkTest, TheRacersCommandsAreServedByMcserv) {
  InMachine({"MCMAN", "MCSERV"}, [&] {
    EXPECT_TRUE(sif::ServerRegistered(card::kMcservServer));
    ASSERT_EQ(mc::Init(), mc::kInitOk);
    EXPECT_EQ(IopThreadWait(card::kMcservPriority), iop::kWaitSleep);

    int32_t type = -1, free_clusters = -1, formatted = -1;
    platform::Ticks start = platform::Now();
    ASSERT_EQ(mc::GetInfo(0, 0, &type, &free_clusters, &formatted), 0);
    Pass(card::kCommandTime / 2);
    EXPECT_EQ(IopThreadWait(card::kMcservPriority), iop::kWaitDelay);
    int cmd = -1, result = 0;
    EXPECT_EQ(mc::Sync(1, &cmd, &result), 0);
    EXPECT_EQ(free_clusters, -1);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(cmd, mc::kCmdGetInfo);
    EXPECT_EQ(result, mc::kResNewCard);
    EXPECT_GE(platform::Now() - start, RoundTrip(card::kCommandTime));
    EXPECT_EQ(type, mc::kCardTypeConsole);
    EXPECT_EQ(free_clusters, card::kUsableClusters);
    EXPECT_EQ(formatted, 1);

    auto bytes = Pattern(20000, 5);
    ASSERT_EQ(mc::Open(0, 0, "/big", mc::kReadWrite | mc::kCreate), 0);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    int fd = result;
    ASSERT_GE(fd, 0);
    start = platform::Now();
    ASSERT_EQ(mc::Write(fd, bytes.data(), 20000), 0);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(result, 20000);
    EXPECT_GE(platform::Now() - start, 3 * card::kCommandTime + card::kWriteTimePerByte * 20000);
    EXPECT_EQ(ReadHost(dir_ / "card0/big"), bytes);
    ASSERT_EQ(mc::Seek(fd, 0, mc::kSeekSet), 0);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    std::vector<uint8_t> back(20010, 0);
    ASSERT_EQ(mc::Read(fd, back.data(), 20010), 0);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(result, 20000);
    back.resize(20000);
    EXPECT_EQ(back, bytes);
    ASSERT_EQ(mc::Close(fd), 0);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
  });
}

TEST_F(CardLinkTest, TheRacersLibraryRefusesWithoutItsModules) {
  struct Case {
    std::vector<std::string> modules;
    int init;
  };
  // Without MCSERV there is no server to reach; without MCMAN the server cannot start the library.
  const Case cases[] = {{{}, mc::kInitNoModule}, {{"MCMAN"}, mc::kInitNoModule}, {{"MCSERV"}, mc::kInitServerFailed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules.empty() ? "no module" : c.modules[0]);
    InMachine(c.modules, [&] {
      EXPECT_EQ(mc::Init(), c.init);
      EXPECT_EQ(mc::GetInfo(0, 0, nullptr, nullptr, nullptr), mc::kIssueInvalid);
      int cmd, result;
      EXPECT_EQ(mc::Sync(1, &cmd, &result), -1);
    });
  }
}

// A reset of the I/O processor ends the modules: a command in flight completes without its
// reply, the library refuses until the modules are loaded again and it is started anew.
TEST_F(CardLinkTest, AnIopResetEndsTheRacersModules) {
  InMachine({"MCMAN", "MCSERV"}, [&] {
    ASSERT_EQ(mc::Init(), mc::kInitOk);
    ASSERT_EQ(mc::MkDir(0, 0, "/A"), 0);
    ASSERT_EQ(sceSifRebootIop("cdrom0:\\MODULES\\IOPRP280.IMG;1"), 1);
    while (!sceSifSyncIop()) {
    }
    int cmd = -1, result = 0;
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(cmd, mc::kCmdMkdir);
    EXPECT_EQ(result, mc::kResCardError);
    EXPECT_FALSE(card_test::HostExists(dir_ / "card0/A"));
    EXPECT_EQ(mc::GetInfo(0, 0, nullptr, nullptr, nullptr), mc::kIssueInvalid);
    EXPECT_EQ(mc::Init(), mc::kInitNoModule);
    for (const char* m : {"cdrom0:\\MODULES\\MCMAN.IRX;1", "cdrom0:\\MODULES\\MCSERV.IRX;1"}) {
      ASSERT_GE(sceSifLoadModule(m, 0, nullptr), 1) << m;
    }
    ASSERT_EQ(mc::Init(), mc::kInitOk);
    ASSERT_EQ(mc::GetInfo(0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(mc::Sync(0, &cmd, &result), 1);
    EXPECT_EQ(result, mc::kResNewCard);
  });
}

}  // namespace
