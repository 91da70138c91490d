// The CD stream file layer on the machine's disc: clipping at the end of a file, unaligned
// stream reads, sector reads that stay inside the caller's buffer, the request ring and the
// refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "platform/disc/cdvd.h"
#include "platform/disc/drive.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/tests/fixture/machine_fixture.h"

namespace {

using coretest::Contents;
using coretest::RunOnMachine;
using coretest::WaitFrame;

// Large enough for the longest unaligned read below, which ends at byte 135168.
constexpr uint32_t kMusicSize = 200000;
// Two whole sectors of 2048 bytes and 904 bytes in a third, so the tests can reach a partly filled
// last sector.
constexpr uint32_t kShortSize = 5000;
// The drive's form of the name, with backslashes and a version suffix. The disc is mounted with
// the same path in forward slashes and without the suffix.
const char* const kMusic = "\\TELVO\\SOUND\\BGM1\\M_S01.VB;1";
const char* const kShort = "\\TELVO\\SOUND\\BGM2\\SHORT.VB;1";

class CdFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    coretest::MountDisc("cdfile", {{"TELVO/SOUND/BGM1/M_S01.VB", Contents(kMusicSize, 1)},
                                   {"TELVO/SOUND/BGM2/SHORT.VB", Contents(kShortSize, 2)}});
  }
  void TearDown() override { disc::ClearFaults(); }
};

// A destination with guard bytes around it, in main memory.
struct Buffer {
  // Two sectors on each side, so a copy that runs over by a whole sector still lands in bytes that
  // are checked. As a multiple of 64 it also keeps data() aligned like base.
  static constexpr uint32_t kGuard = 4096;
  // The struct has no destructor, so copies share this memory and a growing vector can move its
  // elements without freeing a buffer.
  uint8_t* base;
  uint32_t size;
  explicit Buffer(uint32_t n) : size(n) {
    base = static_cast<uint8_t*>(ee::Memalign(64, n + 2 * kGuard));
    std::memset(base, 0xcc, n + 2 * kGuard);
  }
  uint8_t* data() const { return base + kGuard; }
  bool GuardsIntact() const {
    for (uint32_t i = 0; i < kGuard; ++i) {
      // The rear guard begins directly after the last wanted byte, even for odd sizes, so an
      // overrun of one byte is found.
      if (base[i] != 0xcc || base[kGuard + size + i] != 0xcc) return false;
    }
    return true;
  }
  bool Holds(const std::vector<uint8_t>& file, uint32_t from, uint32_t n) const {
    return std::memcmp(data(), file.data() + from, n) == 0;
  }
};

// Serves requests frame by frame until the handle is done; the frames it took.
int ServeUntilDone(int handle, int limit = 100) {
  int frames = 0;
  // A handle with nothing pending returns 0 frames. One that never finishes returns the limit, and
  // the caller's checks of the data then fail.
  while (!FileIsDone(handle) && frames < limit) {
    // The service runs before the frame wait so that a read started here has the frame to finish
    // in; a later call completes it.
    FileService();
    WaitFrame();
    ++frames;
  }
  return frames;
}

TEST_F(CdFileTest, StreamReadAtTheEndQueuesOnlyWhatRemains) {
  platform::RunResult r = RunOnMachine([] {
    FileTableReset();
    int h = FileOpen(kShort, kFileStream);
    ASSERT_EQ(h, 0);
    EXPECT_EQ(FileIsDone(h), 1);
    EXPECT_EQ(FileLseek(h, -1000, 2), int(kShortSize) - 1000);
    Buffer buf(2000);
    // Position 4000 leaves 1000 of the 5000 bytes, so the request is cut to that and the return
    // value says so.
    EXPECT_EQ(FileRead(h, buf.data(), 2000), 1000);
    // The position moves when the read is queued, not when the data arrives; the handle is still
    // busy here.
    EXPECT_EQ(FileLseek(h, 0, 1), int(kShortSize));
    EXPECT_EQ(FileIsDone(h), 0);
    EXPECT_EQ(FileRead(h, buf.data(), 2000), -1);  // at the end: nothing queued
    EXPECT_EQ(FileQueueCount(), 1);
    // Seeking beyond the end is allowed and gives 5100; it is the read from there that is refused.
    EXPECT_EQ(FileLseek(h, 100, 1), int(kShortSize) + 100);
    EXPECT_EQ(FileRead(h, buf.data(), 10), -1);  // past the end
    ServeUntilDone(h);
    EXPECT_EQ(FileIsDone(h), 1);
    EXPECT_TRUE(buf.Holds(Contents(kShortSize, 2), kShortSize - 1000, 1000));
    // The cut request must leave the rest of the caller's buffer as it was.
    for (uint32_t i = 1000; i < 2000; ++i) ASSERT_EQ(buf.data()[i], 0xcc) << i;
    EXPECT_TRUE(buf.GuardsIntact());
  });
  // A halt inside the machine would end the body early, so the run must also be seen to return.
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

struct UnalignedCase {
  int position;
  int size;
};

TEST_F(CdFileTest, UnalignedStreamReadsCopyOutExactlyTheWantedBytes) {
  platform::RunResult r = RunOnMachine([] {
    // The cases cover a start inside a sector, a single byte, one byte on each side of a sector
    // edge, whole sectors, and a spill into one more sector. The last runs from byte 6143 to
    // 135167, sectors 2 to 65, exactly the 64 that the bounce buffer holds.
    const UnalignedCase cases[] = {
        {3000, 5000}, {1, 1}, {2047, 2}, {4096, 24576}, {100, 49152}, {2048 * 3 - 1, 2048 * 63 + 1},
    };
    std::vector<uint8_t> file = Contents(kMusicSize, 1);
    FileTableReset();
    int h = FileOpen(kMusic, kFileStream);
    for (const UnalignedCase& c : cases) {
      Buffer buf(uint32_t(c.size));
      EXPECT_EQ(FileLseek(h, c.position, 0), c.position);
      EXPECT_EQ(FileRead(h, buf.data(), c.size), c.size);
      EXPECT_EQ(FileLseek(h, 0, 1), c.position + c.size);
      ServeUntilDone(h);
      EXPECT_TRUE(buf.Holds(file, uint32_t(c.position), uint32_t(c.size))) << c.position;
      EXPECT_TRUE(buf.GuardsIntact()) << c.position;
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdFileTest, AStreamRequestBeyondTheBounceBufferIsRefused) {
  platform::RunResult r = RunOnMachine([] {
    FileTableReset();
    int h = FileOpen(kMusic, kFileStream);
    Buffer buf(kBounceSize + 2048);
    EXPECT_EQ(FileRead(h, buf.data(), int(kBounceSize)), int(kBounceSize));  // 64 sectors
    ServeUntilDone(h);
    FileLseek(h, 1, 0);
    // The size is the same as before, but starting at byte 1 moves the last byte into sector 64.
    // What counts is the sectors touched, not the bytes wanted.
    EXPECT_EQ(FileRead(h, buf.data(), int(kBounceSize)), -1);  // 65 sectors from sector 0
    // A refused read leaves the position, the handle and the queue unchanged.
    EXPECT_EQ(FileLseek(h, 0, 1), 1);
    EXPECT_EQ(FileIsDone(h), 1);
    EXPECT_EQ(FileQueueCount(), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdFileTest, SectorReadsStayInsideTheCallersBuffer) {
  platform::RunResult r = RunOnMachine([] {
    std::vector<uint8_t> file = Contents(kShortSize, 2);
    FileTableReset();
    int h = FileOpen(kShort, 0);
    EXPECT_EQ(FileHandleTable[h].mode.spindlctrl, kCdSpinNormal);
    Buffer head(3000);
    // Without the stream flag the return value and the position count whole sectors: 3000 bytes
    // become two sectors, 4096. The guards show that only the wanted bytes reach the buffer.
    EXPECT_EQ(FileRead(h, head.data(), 3000), 4096);  // whole sectors queued
    EXPECT_EQ(FileLseek(h, 0, 1), 4096);
    ServeUntilDone(h);
    EXPECT_TRUE(head.Holds(file, 0, 3000));
    EXPECT_TRUE(head.GuardsIntact());

    Buffer tail(4096);
    // Only one sector is left, so 2048 is returned although just 904 bytes of it belong to the
    // file. The rest of the buffer must keep its fill.
    EXPECT_EQ(FileRead(h, tail.data(), 4096), 2048);  // 904 bytes remain
    ServeUntilDone(h);
    EXPECT_TRUE(tail.Holds(file, 4096, kShortSize - 4096));
    for (uint32_t i = kShortSize - 4096; i < 4096; ++i) ASSERT_EQ(tail.data()[i], 0xcc) << i;
    EXPECT_TRUE(tail.GuardsIntact());

    Buffer small(100);
    FileLseek(h, 2048, 0);
    // The return value can be larger than the buffer, so it must not be taken as the number of
    // bytes delivered.
    EXPECT_EQ(FileRead(h, small.data(), 100), 2048);
    ServeUntilDone(h);
    EXPECT_TRUE(small.Holds(file, 2048, 100));
    EXPECT_TRUE(small.GuardsIntact());
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdFileTest, TheRingTakes32RequestsAndServesThemInOrder) {
  platform::RunResult r = RunOnMachine([] {
    std::vector<uint8_t> file = Contents(kMusicSize, 1);
    FileTableReset();
    int h = FileOpen(kMusic, kFileStream);
    int other = FileOpen(kShort, kFileStream);
    EXPECT_EQ(other, 1);
    std::vector<Buffer> bufs;
    for (int i = 0; i < 32; ++i) bufs.emplace_back(100);
    // Each queued read advances the position, so request i covers the bytes from i * 100. Request
    // 20 covers 2000 to 2099 and crosses a sector edge.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(FileRead(h, bufs[i].data(), 100), 100) << i;
    EXPECT_EQ(FileQueueCount(), 32);
    platform::ClearConsoleLog();
    Buffer extra(100);
    // A second handle makes the refusal visible: its pending count and position must stay 0 while
    // the first handle keeps its 32 requests.
    EXPECT_EQ(FileRead(other, extra.data(), 100), -1);
    EXPECT_EQ(platform::ConsoleLog(), "ERROR: set_queue(): overflow\n");
    EXPECT_EQ(FileHandleTable[other].pending, 0);  // the refused read changed nothing
    EXPECT_EQ(FileLseek(other, 0, 1), 0);
    EXPECT_EQ(FileIsDone(other), 1);
    EXPECT_EQ(FileHandleTable[h].pending, 32);
    // One read started or finished per frame.
    int frames = ServeUntilDone(h, 200);
    // Starting and finishing take a frame each, so 32 requests need 64 frames even though they are
    // all small.
    EXPECT_EQ(frames, 64);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(bufs[i].Holds(file, uint32_t(i) * 100, 100)) << i;
    EXPECT_FALSE(FileServiceBusy());
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdFileTest, HandlesOutsideTheTableAreRefused) {
  platform::RunResult r = RunOnMachine([] {
    FileTableReset();
    Buffer buf(16);
    for (int bad : {-1, 256, 1000}) {
      EXPECT_EQ(FileRead(bad, buf.data(), 16), -1);
      EXPECT_EQ(FileLseek(bad, 0, 0), -1);
      EXPECT_EQ(FileClose(bad), -1);
      // An invalid handle counts as done, so a loop that waits for it ends at once.
      EXPECT_EQ(FileIsDone(bad), 1);
    }
    EXPECT_EQ(FileRead(7, buf.data(), 16), -1);  // a free handle
    EXPECT_EQ(FileLseek(7, 0, 0), -1);
    for (int i = 0; i < kFileHandles; ++i) ASSERT_EQ(FileOpen(kShort, kFileStream), i);
    EXPECT_EQ(FileOpen(kShort, kFileStream), -1);
    // Closing one handle of a full table makes its number available again, and the next open must
    // return it.
    EXPECT_EQ(FileClose(5), 0);
    EXPECT_EQ(FileOpen(kMusic, 0), 5);
    // The file size shows that the reused entry describes the new file and kept nothing of the old
    // one.
    EXPECT_EQ(FileHandleTable[5].file.size, kMusicSize);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(CdFileTest, TheSearchForAMissingFileIsRepeatedUntilTheMachineNamesIt) {
  platform::RunResult r = RunOnMachine([] {
    FileTableReset();
    // This call does not return. The machine halts the run, and its message has to name the file.
    FileOpen("\\TELVO\\SOUND\\BGM1\\NONE.VB;1", kFileStream);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("NONE.VB"), std::string::npos) << r.message;
}

// Global because the stopMusic link is set to a lambda without captures.
int g_stops = 0;

TEST_F(CdFileTest, ARefusedReadStopsTheMusicUnlessTheDriveIsNotReady) {
  platform::RunResult r = RunOnMachine([] {
    g_stops = 0;
    CdFileLinks.stopMusic = [] { ++g_stops; };
    FileTableReset();
    int h = FileOpen(kShort, kFileStream);
    Buffer buf(100);

    disc::SetTrayOpen(true);
    FileRead(h, buf.data(), 100);
    FileService();  // refused: not ready
    EXPECT_EQ(g_stops, 0);
    disc::SetTrayOpen(false);
    // The refused request is not dropped: it stays current and the next service call completes it.
    // Done therefore means finished, not that the data arrived.
    EXPECT_TRUE(FileServiceBusy());
    WaitFrame();
    FileService();  // completed, its data not valid
    EXPECT_EQ(FileIsDone(h), 1);

    // A read of another reader holds the drive: the start is refused for another reason.
    Buffer other(2048);
    // This read bypasses the request ring, so the file layer does not know that the drive is taken
    // until its own start is refused.
    ASSERT_EQ(sceCdRead(100, 1, other.data(), &FileHandleTable[h].mode), 1);
    FileRead(h, buf.data(), 100);
    FileService();
    EXPECT_EQ(g_stops, 1);
    ServeUntilDone(h);
    EXPECT_EQ(FileIsDone(h), 1);
    // The link is global and would go on counting in later tests.
    CdFileLinks.stopMusic = StopMusic;
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

struct MisuseCase {
  const char* name;
  void (*body)();
  // Searched for anywhere in the log, so it may be just the beginning of a line. The read case
  // stops at 0x because the buffer address follows.
  const char* message;
};

TEST_F(CdFileTest, MisalignedSectorAccessAndABadWhenceEndTheProgram) {
  const MisuseCase cases[] = {
      {"seek", [] { FileLseek(FileOpen(kShort, 0), 100, 0); }, "WARNING: FileLseek(0, 100, 0)\n"},
      {"whence", [] { FileLseek(FileOpen(kShort, kFileStream), 0, 3); },
       "ERROR: FileLseek(0, 0, 3)\n"},
      {"read",
       [] {
         int h = FileOpen(kShort, kFileStream);
         // The handle is turned into a sector handle by hand and its position is set directly,
         // because FileLseek itself ends the program on an unaligned sector position.
         FileHandleTable[h].flags = 0;
         FileLseek(h, 0, 0);
         FileHandleTable[h].position = 10;
         FileRead(h, ee::Memalign(64, 64), 16);
       },
       "WARNING: parameter is not aligned: FileRead(0, 0x"},
  };
  for (const MisuseCase& c : cases) {
    // Static so that the lambda below can use it without a capture.
    static void (*body)();
    body = c.body;
    // Every case needs a run of its own, since the misuse halts the machine.
    platform::RunResult r = RunOnMachine([] {
      FileTableReset();
      body();
    });
    EXPECT_EQ(r.end, platform::RunEnd::kHalted) << c.name;
    EXPECT_NE(r.log.find(c.message), std::string::npos) << c.name << ": " << r.log;
  }
}

}  // namespace
