#include "platform/disc/cdvd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/memory.h"
#include "platform/core/tests/machine_fixture.h"
#include "platform/disc/drive.h"
#include "platform/disc/iop_file.h"
#include "platform/disc/tests/disc_fixture.h"

namespace {

using machinetest::RunOnMachine;
using disc::testing::Contents;

class CdvdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tree_ = new std::string(disc::testing::MakeTree("cdvd")); }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*tree_);
    delete tree_;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(disc::Mount(*tree_, &error)) << error;
    disc::ClearFaults();
  }
  void TearDown() override {
    disc::ClearFaults();
    disc::Unmount();
  }
  static std::string* tree_;
};
std::string* CdvdTest::tree_;

constexpr const char* kMusic = "\\TELVO\\SOUND\\BGM1\\M_S01.VB;1";  // 70000 bytes, seed 3

TEST_F(CdvdTest, SearchFillsTheRecord) {
  auto r = RunOnMachine([] {
    EXPECT_EQ(sceCdInit(kCdInit), 1);
    EXPECT_EQ(sceCdMmode(kCdMediaCd), 1);
    EXPECT_EQ(sceCdGetMediaMode(), kCdMediaCd);
    EXPECT_EQ(sceCdMmode(7), 0);
    sceCdlFILE file;
    ASSERT_EQ(sceCdSearchFile(&file, kMusic), 1);
    EXPECT_EQ(file.size, 70000u);
    EXPECT_STREQ(file.name, "M_S01.VB;1");
    EXPECT_EQ(file.lsn, disc::Current()->Find(kMusic)->lsn);
    EXPECT_EQ(sceCdSearchFile(&file, "cdrom0:\\telvo\\sound\\bgm1\\m_s01.vb"), 1);
    EXPECT_EQ(sceCdSearchFile(&file, "\\TELVO\\SOUND\\BGM1\\M_S99.VB;1"), 0);
    disc::HideFile(kMusic);
    EXPECT_EQ(sceCdSearchFile(&file, kMusic), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdvdTest, ReadFinishesAfterTheDriveTimeAndInOrder) {
  auto r = RunOnMachine([] {
    sceCdlFILE file;
    ASSERT_EQ(sceCdSearchFile(&file, kMusic), 1);
    auto* buf = static_cast<uint8_t*>(ee::Memalign(64, 16 * 2048));
    std::memset(buf, 0xee, 16 * 2048);
    sceCdRMode mode{0, kCdSpinNormal, kCdSector2048, 0};
    platform::Ticks start = platform::Now();
    ASSERT_EQ(sceCdRead(file.lsn, 16, buf, &mode), 1);
    EXPECT_EQ(sceCdSync(kCdNoWait), 1);
    EXPECT_EQ(sceCdRead(file.lsn, 1, buf, &mode), 0);  // one read at a time
    EXPECT_EQ(buf[0], 0xee);                            // nothing lands before the end
    EXPECT_EQ(sceCdSync(kCdWait), 0);
    platform::Ticks took = platform::Now() - start;
    EXPECT_GE(took, 16 * disc::kSectorTime);
    EXPECT_LT(took, platform::kNtscField);  // 32 KB well inside a frame
    auto want = Contents(70000, 3);
    EXPECT_EQ(std::memcmp(buf, want.data(), 16 * 2048), 0);
    EXPECT_EQ(sceCdGetError(), 0);
    // A read that continues where the last ended is quicker than a seek.
    start = platform::Now();
    ASSERT_EQ(sceCdRead(file.lsn + 16, 16, buf, &mode), 1);
    sceCdSync(kCdWait);
    EXPECT_EQ(platform::Now() - start, 16 * disc::kSectorTime);
    EXPECT_EQ(std::memcmp(buf, want.data() + 16 * 2048, 16 * 2048), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdvdTest, FaultsReachTheErrorCode) {
  auto r = RunOnMachine([] {
    sceCdlFILE file;
    ASSERT_EQ(sceCdSearchFile(&file, kMusic), 1);
    auto* buf = static_cast<uint8_t*>(ee::Malloc(2048));
    std::memset(buf, 0xee, 2048);
    sceCdRMode mode{0, kCdSpinStream, kCdSector2048, 0};
    disc::FailReads(1);
    ASSERT_EQ(sceCdRead(file.lsn, 1, buf, &mode), 1);
    sceCdSync(kCdWait);
    EXPECT_EQ(sceCdGetError(), disc::kErrRead);
    EXPECT_EQ(buf[0], 0xee);
    ASSERT_EQ(sceCdRead(file.lsn, 1, buf, &mode), 1);  // the next one works again
    sceCdSync(kCdWait);
    EXPECT_EQ(sceCdGetError(), 0);
    EXPECT_EQ(buf[0], Contents(1, 3)[0]);
    disc::SetTrayOpen(true);
    EXPECT_EQ(sceCdDiskReady(kCdNoWait), kCdNotReady);
    EXPECT_EQ(sceCdRead(file.lsn, 1, buf, &mode), 0);
    EXPECT_EQ(sceCdGetError(), 0x13);
    disc::SetTrayOpen(false);
    EXPECT_EQ(sceCdDiskReady(kCdNoWait), kCdComplete);
    disc::SetInitFails(true);
    EXPECT_EQ(sceCdInit(kCdInit), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdvdTest, WaitingForAnOpenTrayIsNamedByTheWatchdog) {
  disc::SetTrayOpen(true);
  platform::RunConfig config;
  config.retry_limit = platform::kTicksPerSecond;
  auto r = RunOnMachine([] { sceCdDiskReady(kCdWait); }, config);
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("waiting for the drive"), std::string::npos) << r.message;
}

TEST_F(CdvdTest, StreamDeliversSectorsAtTheDriveRate) {
  auto r = RunOnMachine([] {
    sceCdlFILE file;
    ASSERT_EQ(sceCdSearchFile(&file, "\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS;1"), 1);
    uint32_t ring = iop::AllocSysMemory(iop::kAllocLow, 80 * 2048 + 16);
    ASSERT_NE(ring, 0u);
    auto* buf = static_cast<uint8_t*>(ee::Memalign(64, 32 * 2048));
    uint32_t err = 99;
    EXPECT_EQ(sceCdStRead(32, buf, kCdStreamBlock, &err), 0);  // not started
    ASSERT_EQ(sceCdStInit(80, 5, ring), 1);
    ASSERT_EQ(sceCdStStart(file.lsn, nullptr), 1);
    EXPECT_EQ(sceCdStRead(32, buf, kCdStreamNoBlock, &err), 0);  // nothing read ahead yet
    platform::Ticks start = platform::Now();
    ASSERT_EQ(sceCdStRead(32, buf, kCdStreamBlock, &err), 32);
    EXPECT_EQ(err, 0u);
    EXPECT_GE(platform::Now() - start, 32 * disc::kSectorTime);
    auto want = Contents(300000, 4);
    EXPECT_EQ(std::memcmp(buf, want.data(), 32 * 2048), 0);
    ASSERT_EQ(sceCdStRead(32, buf, kCdStreamBlock, &err), 32);
    EXPECT_EQ(std::memcmp(buf, want.data() + 32 * 2048, 32 * 2048), 0);
    // A failing read delivers nothing and reports the error; a seek goes on from there.
    disc::FailReads(1);
    EXPECT_EQ(sceCdStRead(32, buf, kCdStreamBlock, &err), 0);
    EXPECT_EQ(err, uint32_t(disc::kErrRead));
    ASSERT_EQ(sceCdStSeek(file.lsn + 64), 1);
    ASSERT_EQ(sceCdStRead(32, buf, kCdStreamBlock, &err), 32);
    EXPECT_EQ(std::memcmp(buf, want.data() + 64 * 2048, 32 * 2048), 0);
    EXPECT_EQ(sceCdStStop(), 1);
    EXPECT_EQ(sceCdStRead(32, buf, kCdStreamBlock, &err), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// The same tree as a directory and as an ISO image made by genisoimage, read back through the
// library's file search and sector reads.
TEST_F(CdvdTest, IsoAndDirectoryReadTheSameThroughTheLibrary) {
  std::string iso = disc::testing::MakeIso(*tree_);
  ASSERT_FALSE(iso.empty()) << "genisoimage failed";
  for (const std::string& root : {*tree_, iso}) {
    SCOPED_TRACE(root);
    std::string error;
    ASSERT_TRUE(disc::Mount(root, &error)) << error;
    auto r = RunOnMachine([] {
      for (const auto& f : disc::testing::FixtureFiles()) {
        std::string path = std::string("\\") + f.path + ";1";
        sceCdlFILE file;
        ASSERT_EQ(sceCdSearchFile(&file, path.c_str()), 1) << path;
        EXPECT_EQ(file.size, f.size);
        uint32_t sectors = (f.size + 2047) / 2048;
        if (sectors == 0) continue;
        auto* buf = static_cast<uint8_t*>(ee::Memalign(64, sectors * 2048));
        sceCdRMode mode{0, kCdSpinNormal, kCdSector2048, 0};
        ASSERT_EQ(sceCdRead(file.lsn, sectors, buf, &mode), 1);
        sceCdSync(kCdWait);
        EXPECT_EQ(sceCdGetError(), 0);
        auto want = Contents(f.size, f.seed);
        EXPECT_EQ(std::memcmp(buf, want.data(), f.size), 0) << path;
        ee::Free(buf);
      }
    });
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  }
  std::filesystem::remove(iso);
}

// A sector count whose bytes do not fit in memory (4 GB and more wrap a 32-bit count to a small
// one) halts like any buffer that passes the end of memory; on a disc larger than 4 GB the read
// would otherwise go ahead with gigabytes for a small buffer.
TEST_F(CdvdTest, SectorCountsWhoseBytesPassTheEndOfMemoryHalt) {
  // Two sparse files of nearly 4 GB each: the disc has some 2^22 sectors.
  const std::string big = disc::testing::WriteTree("cdvd_big", {{"A.DAT", {}}, {"B.DAT", {}}});
  for (const char* name : {"A.DAT", "B.DAT"}) std::filesystem::resize_file(big + "/" + name, 0xfffff000u);
  std::string error;
  ASSERT_TRUE(disc::Mount(big, &error)) << error;
  ASSERT_GE(uint64_t(disc::Current()->SectorCount()), uint64_t(disc::Current()->Find("\\A.DAT;1")->lsn) + 0x200001);
  enum class Call { kRead, kStreamInit };
  struct Case {
    Call call;
    uint32_t sectors;
  };
  const Case cases[] = {
      {Call::kRead, 16385},       {Call::kRead, 0x200000},      {Call::kRead, 0x200001},
      {Call::kRead, 0x80000001},  {Call::kStreamInit, 1025},    {Call::kStreamInit, 0x200000},
      {Call::kStreamInit, 0x200001}, {Call::kStreamInit, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.call == Call::kRead ? "sceCdRead " : "sceCdStInit ") << c.sectors);
    static Case current;
    current = c;
    auto r = RunOnMachine([] {
      if (current.call == Call::kRead) {
        sceCdlFILE file;
        ASSERT_EQ(sceCdSearchFile(&file, "\\A.DAT;1"), 1);
        void* buf = ee::Memalign(64, 2048);
        sceCdRMode mode{0, kCdSpinNormal, kCdSector2048, 0};
        sceCdRead(file.lsn, current.sectors, buf, &mode);
        sceCdSync(kCdWait);
      } else {
        uint32_t ring = iop::AllocSysMemory(iop::kAllocLow, 2048);
        sceCdStInit(current.sectors, 1, ring);
      }
    });
    EXPECT_EQ(r.end, platform::RunEnd::kHalted);
    EXPECT_NE(r.message.find("outside"), std::string::npos) << r.message;
  }
  disc::Unmount();
  std::filesystem::remove_all(big);
}

// Starts `entry` as an I/O processor thread of `priority`.
void StartIopThread(void (*entry)(void*), int priority) {
  iop::ThreadParam param;
  param.thread = entry;
  param.priority = priority;
  int id = iop::CreateThread(param);
  EXPECT_GT(id, 0);
  if (id > 0) iop::StartThread(id, nullptr);
}

// Runs `entry` on an I/O processor thread of a machine until it sets `done`.
platform::RunResult RunOnIopThread(void (*entry)(void*), const bool& done) {
  return RunOnMachine([&] {
    StartIopThread(entry, 20);
    while (!done) platform::Spin();
  });
}

// I/O processor file I/O, on an I/O processor thread.
struct IopFileResult {
  bool done = false;
  platform::Ticks read_time = 0;
};
IopFileResult g_iop;

void IopFileThread(void*) {
  uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, 8192);
  uint8_t* p = iop::HostPtr<uint8_t>(buf);
  auto want = Contents(5000, 1);
  int fd = iop::IoOpen("cdrom0:\\TELVO\\ETC\\BIN\\fonts.bin;1", iop::kIoRdOnly);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(iop::IoLseek(fd, 0, iop::kIoSeekEnd), 5000);
  EXPECT_EQ(iop::IoLseek(fd, 0, iop::kIoSeekSet), 0);
  platform::Ticks start = platform::Now();
  EXPECT_EQ(iop::IoRead(fd, p, 3000), 3000);
  g_iop.read_time = platform::Now() - start;
  EXPECT_EQ(std::memcmp(p, want.data(), 3000), 0);
  EXPECT_EQ(iop::IoRead(fd, p, 3000), 2000);  // short at the end
  EXPECT_EQ(std::memcmp(p, want.data() + 3000, 2000), 0);
  EXPECT_EQ(iop::IoRead(fd, p, 3000), 0);
  EXPECT_EQ(iop::IoLseek(fd, -10, iop::kIoSeekEnd), 4990);
  EXPECT_EQ(iop::IoLseek(fd, 5, iop::kIoSeekCur), 4995);
  EXPECT_EQ(iop::IoRead(fd, p, 100), 5);
  EXPECT_EQ(p[0], want[4995]);
  EXPECT_EQ(iop::IoLseek(fd, -1, iop::kIoSeekSet), iop::kIoInvalid);
  EXPECT_EQ(iop::IoLseek(fd, 0, 3), iop::kIoInvalid);
  EXPECT_EQ(iop::IoRead(fd, p, 0), 0);
  EXPECT_EQ(iop::IoClose(fd), 0);
  EXPECT_EQ(iop::IoRead(fd, p, 1), iop::kIoBadFd);
  EXPECT_EQ(iop::IoClose(fd), iop::kIoBadFd);
  EXPECT_EQ(iop::IoOpen("cdrom0:\\NOPE.BIN;1", iop::kIoRdOnly), iop::kIoNoEntry);
  EXPECT_EQ(iop::IoOpen("host0:fonts.bin", iop::kIoRdOnly), iop::kIoNoDevice);
  EXPECT_EQ(iop::IoOpen("cdrom0:\\EMPTY.DAT;1", 2), iop::kIoInvalid);  // not read-only
  fd = iop::IoOpen("cdrom0:\\EMPTY.DAT;1", iop::kIoRdOnly);
  EXPECT_EQ(iop::IoRead(fd, p, 10), 0);
  disc::FailReads(1);
  EXPECT_EQ(iop::IoLseek(fd, 0, iop::kIoSeekSet), 0);
  iop::IoClose(fd);
  fd = iop::IoOpen("cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", iop::kIoRdOnly);
  EXPECT_EQ(iop::IoRead(fd, p, 10), iop::kIoError);
  iop::IoClose(fd);
  g_iop.done = true;
}

TEST_F(CdvdTest, IopFileIo) {
  g_iop = {};
  auto r = RunOnIopThread(IopFileThread, g_iop.done);
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_TRUE(g_iop.done);
  EXPECT_GE(g_iop.read_time, 2 * disc::kSectorTime);  // the thread waited for the drive
}


// A read on an I/O processor thread waits for the drive while the other threads run; one of them
// moves the descriptor's position, or closes it, meanwhile.
enum class Meanwhile { kSeek, kClose, kCloseAndOpenAgain };
struct ReadCase {
  const char* what;
  int start;         // the position the read starts from
  Meanwhile other;
  int seek_to;       // kSeek: where the other thread moves the position
  int want_result;   // the read's result
  int want_pos;      // the position after it (kSeek)
};
constexpr const char* kMovie = "cdrom0:\\ZEPT\\DATA\\ZPEDM\\ZPEDM.PSS;1";  // 300000 bytes, seed 4
constexpr int kReadBytes = 4096;

struct ReadMeanwhile {
  const ReadCase* c = nullptr;
  int fd = -1;
  bool other_ran = false;
  int reopened = -1;
  int result = 0;
  int pos = -1;
  std::vector<uint8_t> got;
  bool done = false;
};
ReadMeanwhile g_meanwhile;

void OtherThread(void*) {
  ReadMeanwhile& m = g_meanwhile;
  switch (m.c->other) {
    case Meanwhile::kSeek: EXPECT_EQ(iop::IoLseek(m.fd, m.c->seek_to, iop::kIoSeekSet), m.c->seek_to); break;
    case Meanwhile::kClose: EXPECT_EQ(iop::IoClose(m.fd), 0); break;
    case Meanwhile::kCloseAndOpenAgain:
      EXPECT_EQ(iop::IoClose(m.fd), 0);
      m.reopened = iop::IoOpen(kMovie, iop::kIoRdOnly);
      break;
  }
  m.other_ran = true;
}

void ReaderThread(void*) {
  ReadMeanwhile& m = g_meanwhile;
  uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, kReadBytes);
  uint8_t* p = iop::HostPtr<uint8_t>(buf);
  std::memset(p, 0xee, kReadBytes);
  m.fd = iop::IoOpen(kMovie, iop::kIoRdOnly);
  EXPECT_GE(m.fd, 0);
  EXPECT_EQ(iop::IoLseek(m.fd, m.c->start, iop::kIoSeekSet), m.c->start);
  // The other thread has a lower priority: it runs once the read waits for the drive.
  StartIopThread(OtherThread, 30);
  EXPECT_FALSE(m.other_ran);
  m.result = iop::IoRead(m.fd, p, kReadBytes);
  m.got.assign(p, p + kReadBytes);
  m.pos = iop::IoLseek(m.fd, 0, iop::kIoSeekCur);
  iop::IoClose(m.fd);
  m.done = true;
}

TEST_F(CdvdTest, AnIopReadTakesTheBytesAtItsStartWhateverOtherThreadsDoMeanwhile) {
  const ReadCase cases[] = {
      {"seek forward", 0, Meanwhile::kSeek, 6000, kReadBytes, 6000},
      {"seek back", 8192, Meanwhile::kSeek, 0, kReadBytes, 0},
      {"close", 8192, Meanwhile::kClose, 0, iop::kIoBadFd, 0},
      {"close and open again", 8192, Meanwhile::kCloseAndOpenAgain, 0, iop::kIoBadFd, 0},
  };
  const auto want = Contents(300000, 4);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_meanwhile = {};
    g_meanwhile.c = &c;
    auto r = RunOnIopThread(ReaderThread, g_meanwhile.done);
    ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    const ReadMeanwhile& m = g_meanwhile;
    EXPECT_TRUE(m.other_ran);
    EXPECT_EQ(m.result, c.want_result);
    ASSERT_EQ(m.got.size(), size_t(kReadBytes));
    if (c.want_result == kReadBytes) {
      // The bytes at the read's start, and the position the other thread chose.
      EXPECT_TRUE(std::equal(m.got.begin(), m.got.end(), want.begin() + c.start));
      EXPECT_EQ(m.pos, c.want_pos);
    } else {
      // Nothing landed in the buffer.
      EXPECT_EQ(std::count(m.got.begin(), m.got.end(), uint8_t(0xee)), kReadBytes);
    }
    if (c.other == Meanwhile::kCloseAndOpenAgain) {
      EXPECT_EQ(m.reopened, m.fd);  // the same descriptor
    }
  }
}

// Two I/O processor threads open files at once: the second open starts while the first waits for
// the drive. Each gets a descriptor of its own, which reads its own file and closes once.
struct OpenCase {
  const char* what;
  const char* first;
  const char* second;
};
struct OpenAtOnce {
  const OpenCase* c = nullptr;
  int fd[2] = {-1, -1};
  std::vector<uint8_t> got[2];
  int closed[2] = {1, 1};
  bool second_done = false;
  bool done = false;
};
OpenAtOnce g_open_at_once;

void SecondOpener(void*) {
  OpenAtOnce& o = g_open_at_once;
  o.fd[1] = iop::IoOpen(o.c->second, iop::kIoRdOnly);
  o.second_done = true;
}

void FirstOpener(void*) {
  OpenAtOnce& o = g_open_at_once;
  StartIopThread(SecondOpener, 30);  // runs once the first open waits
  o.fd[0] = iop::IoOpen(o.c->first, iop::kIoRdOnly);
  while (!o.second_done) platform::Spin();
  uint32_t buf = iop::AllocSysMemory(iop::kAllocLow, 1000);
  uint8_t* p = iop::HostPtr<uint8_t>(buf);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(iop::IoRead(o.fd[i], p, 1000), 1000);
    o.got[i].assign(p, p + 1000);
  }
  for (int i = 0; i < 2; ++i) o.closed[i] = iop::IoClose(o.fd[i]);
  o.done = true;
}

TEST_F(CdvdTest, IopOpensAtOnceGetADescriptorEach) {
  constexpr const char* kFonts = "cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1";  // 5000 bytes, seed 1
  const OpenCase cases[] = {
      {"two files", kFonts, kMovie},
      {"one file twice", kMovie, kMovie},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_open_at_once = {};
    g_open_at_once.c = &c;
    auto r = RunOnIopThread(FirstOpener, g_open_at_once.done);
    ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    const OpenAtOnce& o = g_open_at_once;
    EXPECT_GE(o.fd[0], 0);
    EXPECT_GE(o.fd[1], 0);
    EXPECT_NE(o.fd[0], o.fd[1]);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const bool fonts = std::string(i == 0 ? c.first : c.second) == kFonts;
      const auto want = fonts ? Contents(5000, 1) : Contents(300000, 4);
      ASSERT_EQ(o.got[i].size(), 1000u);
      EXPECT_TRUE(std::equal(o.got[i].begin(), o.got[i].end(), want.begin()));
      EXPECT_EQ(o.closed[i], 0);
    }
  }
}

}  // namespace
