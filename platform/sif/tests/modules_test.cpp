/*
 * Checks module loading, the I/O processor's reset and heap, and the main CPU's file calls by
 * running small programs on an emulated machine against a disc tree built on the host. The tree is
 * made once for the suite and mounted anew for each test. The test module starts a remote-call
 * server, so a bind or a call shows whether its thread really runs. Runs that must halt are judged
 * afterwards by how they ended and by their message.
 */
#include "platform/sif/modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"
#include "platform/disc/tests/disc_fixture.h"
#include "platform/sif/file_io.h"
#include "platform/sif/rpc.h"

namespace {

using machinetest::RunOnMachine;
using disc::testing::Contents;

constexpr const char* kImage = "cdrom0:\\MODULES\\IOPRP280.IMG;1";

// Modules with behaviour of their own, which this test program does not register: the sound
// library's, the card library's and the two sound servers.
const char* const kUnregistered[] = {
    "LIBSD",  "SDRDRV",   "MODHSYN", "MODMIDI", "MODSEIN", "MODSESQ", "STRADPCM", "SKSOUND",
    "SKSADPCM", "SKHSYNTH", "SKSESQ", "DBCMAN",  "MC2_S1",  "MCMAN",   "MCSERV",   "VOICESRV",
    "TUNESRV",
};
constexpr uint32_t kTestServer = 0x4242;

// A module of our own: records its arguments and starts a server thread.
std::vector<std::string> g_args;
int g_server_thread = 0;
iop::sceSifQueueData g_queue;
iop::sceSifServeData g_serve;

// Non-zero holds a call inside Echo for that long, so that a reset can fall in the middle of it.
uint32_t g_echo_delay_us = 0;
// Replies with the receive buffer itself, which lies in I/O memory as a reply must, so the caller
// gets its own bytes back.
void* Echo(int, void* buffer, int) {
  if (g_echo_delay_us) iop::DelayThread(g_echo_delay_us);
  return buffer;
}

// The queue is set first because registering checks its handle. Requests may be up to the buffer's
// 64 bytes. The loop does not return; a reset ends the thread.
void TestServerThread(void*) {
  uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, 64);
  iop::sceSifSetRpcQueue(&g_queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_serve, kTestServer, Echo, iop::HostPtr<void>(buf), 64, nullptr,
                         nullptr, &g_queue);
  iop::sceSifRpcLoop(&g_queue);
}

// Keeps the arguments after argv[0], which is the path. The serving loop needs a thread of its
// own, because the load returns only when this entry does.
int TestModule(int argc, char** argv) {
  g_args.assign(argv + 1, argv + argc);
  iop::ThreadParam param;
  param.thread = TestServerThread;
  param.priority = 40;
  g_server_thread = iop::CreateThread(param);
  iop::StartThread(g_server_thread, nullptr);
  return 0;
}

class SifModulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new std::string(disc::testing::MakeTree("sif"));
    namespace fs = std::filesystem;
    std::ofstream(fs::path(*tree_) / "MODULES" / "TESTMOD.IRX") << "module";
    // A file with no host module, to tell kLoadNoModule from kLoadNoFile.
    std::ofstream(fs::path(*tree_) / "MODULES" / "UNKNOWN.IRX") << "module";
    for (const char* name : kUnregistered)
      std::ofstream(fs::path(*tree_) / "MODULES" / (std::string(name) + ".IRX")) << "module";
    // Registered in lower case while the tests load TESTMOD.IRX;1, which covers matching without
    // case or version.
    sif::RegisterModule("testmod.irx", TestModule);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*tree_);
    delete tree_;
  }
  // Tests leave faults set, such as a hidden module file or an open tray, so they are cleared both
  // before and after a test.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(disc::Mount(*tree_, &error)) << error;
    disc::ClearFaults();
    g_args.clear();
  }
  void TearDown() override {
    disc::ClearFaults();
    disc::Unmount();
  }
  static std::string* tree_;
};
std::string* SifModulesTest::tree_;

TEST_F(SifModulesTest, LoadByDiscPathWithAndWithoutTheFile) {
  auto r = RunOnMachine([] {
    sceSifInitRpc(0);
    int a = sceSifLoadModule("cdrom0:\\MODULES\\SIO2MAN.IRX;1", 0, nullptr);
    EXPECT_GE(a, 1);
    // Ids follow one another, and the host module is found by the file name whatever the
    // directory.
    EXPECT_EQ(sceSifLoadModule("cdrom0:\\ZEPT\\MODULES\\LGDEV.IRX;1", 0, nullptr), a + 1);
    // The array is 13 bytes long: 5 and 6 letters, each word with its NUL. The loader splits it
    // into two arguments.
    const char args[] = "first\0second";
    EXPECT_GE(sceSifLoadModule("cdrom0:\\MODULES\\TESTMOD.IRX;1", sizeof(args), args), 1);
    EXPECT_EQ(g_args, (std::vector<std::string>{"first", "second"}));
    // The module's server answers.
    static sceSifClientData cd;
    sceSifBindRpc(&cd, kTestServer, kSifRpcWait);
    EXPECT_NE(cd.server, 0);
    EXPECT_EQ(sceSifLoadModule("cdrom0:\\MODULES\\PADMAN.IRX;1", 0, nullptr), kLoadNoFile);
    EXPECT_EQ(sceSifLoadModule("cdrom0:\\MODULES\\UNKNOWN.IRX;1", 0, nullptr), kLoadNoModule);
    // An earlier load does not help: the file must be on the disc each time. Failed loads add
    // nothing to the list checked below.
    disc::HideFile("\\MODULES\\SIO2MAN.IRX");
    EXPECT_EQ(sceSifLoadModule("cdrom0:\\MODULES\\SIO2MAN.IRX;1", 0, nullptr), kLoadNoFile);
    EXPECT_EQ(sif::LoadedModules(),
              (std::vector<std::string>{"SIO2MAN.IRX", "LGDEV.IRX", "TESTMOD.IRX"}));
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(SifModulesTest, RetryingAMissingModuleForEverIsNamed) {
  platform::RunConfig config;
  // Two seconds of machine time for the same failing load before the run is halted; Spin lets that
  // time pass.
  config.retry_limit = 2 * platform::kTicksPerSecond;
  auto r = RunOnMachine(
      [] {
        while (sceSifLoadModule("cdrom0:\\MODULES\\MISSING.IRX;1", 0, nullptr) < 0)
          platform::Spin();
      },
      config);
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("MISSING.IRX"), std::string::npos) << r.message;
}

TEST_F(SifModulesTest, AModuleWithBehaviourLoadsOnlyOnceRegistered) {
  auto r = RunOnMachine([] {
    sceSifInitRpc(0);
    for (const char* name : kUnregistered) {
      // The fixture put this file on the disc, so the load gets past the file check and fails on
      // the host module.
      const std::string path = std::string("cdrom0:\\MODULES\\") + name + ".IRX;1";
      EXPECT_EQ(sceSifLoadModule(path.c_str(), 0, nullptr), kLoadNoModule) << name;
    }
    EXPECT_TRUE(sif::LoadedModules().empty());
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  for (const char* name : kUnregistered) {
    const std::string line = std::string("sceSifLoadModule: no module for cdrom0:\\MODULES\\") +
                             name + ".IRX;1\n";
    EXPECT_NE(r.log.find(line), std::string::npos) << name;
  }
}

// The file exists here and the host module is missing, which counts as a retry just as a missing
// file does.
TEST_F(SifModulesTest, RetryingAnUnregisteredModuleHaltsNamingIt) {
  auto r = RunOnMachine([] {
    while (sceSifLoadModule("cdrom0:\\MODULES\\SKSOUND.IRX;1", 0, nullptr) < 0) platform::Spin();
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("SKSOUND.IRX"), std::string::npos) << r.message;
}

TEST_F(SifModulesTest, ResetEndsEveryModuleAndThread) {
  auto r = RunOnMachine([] {
    sceSifInitRpc(0);
    ASSERT_GE(sceSifLoadModule("cdrom0:\\MODULES\\TESTMOD.IRX;1", 0, nullptr), 1);
    static sceSifClientData cd;
    sceSifBindRpc(&cd, kTestServer, kSifRpcWait);
    ASSERT_NE(cd.server, 0);
    uint32_t block = sceSifAllocIopHeap(1024);
    ASSERT_NE(block, 0u);
    // Refused for want of its image, so it must not count as a reset; the RebootCount of 1 below
    // confirms that.
    EXPECT_EQ(sceSifRebootIop("cdrom0:\\MODULES\\NOIMAGE.IMG;1"), 0);
    platform::Ticks start = platform::Now();
    ASSERT_EQ(sceSifRebootIop(kImage), 1);
    // An unfinished sceSifSyncIop lets time pass, so the loop ends by itself. At least one poll
    // must fail, since the reset takes 50 ms.
    int polls = 0;
    while (!sceSifSyncIop()) ++polls;
    EXPECT_GT(polls, 0);
    EXPECT_GE(platform::Now() - start, sif::kRebootTime);
    EXPECT_EQ(sif::RebootCount(), 1);
    EXPECT_TRUE(sif::LoadedModules().empty());
    EXPECT_FALSE(sif::ServerRegistered(kTestServer));
    EXPECT_LT(iop::ReferThreadStatus(g_server_thread, nullptr), 0);  // the thread is gone
    auto* send = static_cast<uint8_t*>(ee::Malloc(16));
    // The record still holds the old server handle, but its generation is out of date, so the call
    // is refused instead of waiting for a reply.
    EXPECT_EQ(sceSifCallRpc(&cd, 0, kSifRpcWait, send, 16, nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(sceSifFreeIopHeap(block), -1);  // memory starts empty again
    // Modules load again after the reset.
    EXPECT_GE(sceSifLoadModule("cdrom0:\\MODULES\\TESTMOD.IRX;1", 0, nullptr), 1);
    sceSifBindRpc(&cd, kTestServer, kSifRpcWait);
    EXPECT_NE(cd.server, 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(SifModulesTest, RetryingAResetWithoutItsImageIsNamed) {
  platform::RunConfig config;
  // A reset refused again and again halts the run in the same way as a missing module.
  config.retry_limit = 2 * platform::kTicksPerSecond;
  auto r = RunOnMachine(
      [] {
        while (!sceSifRebootIop("cdrom0:\\MODULES\\IOPRP999.IMG;1")) platform::Spin();
      },
      config);
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("IOPRP999.IMG"), std::string::npos) << r.message;
}

// A blocking call whose server goes away in a reset returns (without a reply).
int g_call_result = 99;
bool g_call_returned = false;
sceSifClientData g_slow_cd;
// Sends 64 bytes of 0x5a, which Echo would send back, and zeroes the reply block first, so a 0
// there means that nothing was copied. The call blocks, so it needs its own thread while the test
// body starts the reset.
void SlowCaller(void*) {
  auto* block = static_cast<uint8_t*>(ee::Malloc(64));
  std::memset(block, 0x5a, 64);
  auto* reply = static_cast<uint8_t*>(ee::Malloc(64));
  std::memset(reply, 0, 64);
  g_call_result = sceSifCallRpc(&g_slow_cd, 0, kSifRpcWait, block, 64, reply, 64, nullptr,
                                nullptr);
  EXPECT_EQ(reply[0], 0);  // no reply came
  g_call_returned = true;
}

TEST_F(SifModulesTest, ResetEndsACallInFlight) {
  // Echo sleeps for 100 ms and the test body waits 1 ms, so the reset comes while the function is
  // still asleep.
  g_echo_delay_us = 100000;
  g_call_returned = false;
  auto r = RunOnMachine([] {
    sceSifInitRpc(0);
    ASSERT_GE(sceSifLoadModule("cdrom0:\\MODULES\\TESTMOD.IRX;1", 0, nullptr), 1);
    sceSifBindRpc(&g_slow_cd, kTestServer, kSifRpcWait);
    ASSERT_NE(g_slow_cd.server, 0);
    ee::ThreadParam param;
    param.entry = SlowCaller;
    param.initial_priority = 10;
    int id = ee::CreateThread(param);
    ASSERT_GT(id, 0);
    ee::StartThread(id, nullptr);
    disc::WaitFor(1000 * platform::kTicksPerMicrosecond);  // the call is being served
    EXPECT_FALSE(g_call_returned);
    ASSERT_EQ(sceSifRebootIop(kImage), 1);
    while (!sceSifSyncIop()) {
    }
    while (!g_call_returned) platform::Spin();
    // The reset frees the record, which ends the wait on busy, and the call returns 0 as a
    // completed one does.
    EXPECT_EQ(g_call_result, 0);
  });
  g_echo_delay_us = 0;
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_TRUE(g_call_returned);
}

TEST_F(SifModulesTest, IopHeapLoadsADiscFile) {
  auto r = RunOnMachine([] {
    EXPECT_EQ(sceSifInitIopHeap(), 0);
    // Room for the 5000-byte file; the 256-byte block below is too small for it and gives -22.
    uint32_t block = sceSifAllocIopHeap(8192);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(sceSifLoadIopHeap("cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", block), 0);
    auto want = Contents(5000, 1);
    EXPECT_EQ(std::memcmp(iop::HostPtr<uint8_t>(block), want.data(), 5000), 0);
    uint32_t small = sceSifAllocIopHeap(256);
    EXPECT_EQ(sceSifLoadIopHeap("cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", small), -22);
    EXPECT_EQ(sceSifLoadIopHeap("cdrom0:\\NOPE.BIN;1", block), -2);
    EXPECT_EQ(sceSifFreeIopHeap(block), 0);
    EXPECT_EQ(sceSifFreeIopHeap(block), -1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(SifModulesTest, MainCpuFileCallsGoThroughTheLink) {
  auto r = RunOnMachine([] {
    sceSifInitRpc(0);
    auto want = Contents(70000, 3);
    auto* buf = static_cast<uint8_t*>(ee::Malloc(80000));
    int fd = sceOpen("cdrom0:\\TELVO\\SOUND\\BGM1\\M_S01.VB;1", kSceRdOnly);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(sceLseek(fd, 0, kSceSeekEnd), 70000);
    EXPECT_EQ(sceLseek(fd, 0, kSceSeekSet), 0);
    platform::Ticks start = platform::Now();
    EXPECT_EQ(sceRead(fd, buf, 32768), 32768);
    platform::Ticks took = platform::Now() - start;
    // 32768 bytes are 16 sectors of 2048 bytes.
    EXPECT_GE(took, 16 * disc::kSectorTime);  // the caller waited for the drive
    EXPECT_LT(took, platform::kNtscField);
    // After the first 32768 of 70000 bytes, 37232 remain, and the read returns that number
    // although more was asked for.
    EXPECT_EQ(sceRead(fd, buf + 32768, 80000), 70000 - 32768);  // short at the end
    EXPECT_EQ(std::memcmp(buf, want.data(), 70000), 0);
    EXPECT_EQ(sceRead(fd, buf, 100), 0);
    EXPECT_EQ(sceClose(fd), 0);
    EXPECT_EQ(sceRead(fd, buf, 100), -9);
    EXPECT_EQ(sceOpen("cdrom0:\\TELVO\\NOPE.VB;1", kSceRdOnly), -2);
    fd = sceOpen("cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", kSceRdOnly);
    // One failure is set up, so the first read returns -5 and the next succeeds on the same
    // descriptor.
    disc::FailReads(1);
    EXPECT_EQ(sceRead(fd, buf, 100), -5);
    EXPECT_EQ(sceRead(fd, buf, 100), 100);
    sceClose(fd);
    disc::SetTrayOpen(true);
    EXPECT_LT(sceOpen("cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", kSceRdOnly), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
