// Packs and whole-file loads on the machine's disc: lookups in the BOSS001 directory order,
// the lower-case pass, entries outside the file, chunked reads and the loader thread's sleeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <array>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "tools/pack/pack_writer.h"

namespace {

using coretest::Contents;
using coretest::RunOnMachine;
using coretest::WaitFrame;

// The BOSS001 pack: sixteen entries in the program's directory order.
const char* const kBossNames[] = {
    "POL_B01", "H_B01_0", "H_B01_10", "H_B01_11", "H_B01_12", "H_B01_2", "H_B01_3", "H_B01_4",
    "H_B01_5", "H_B01_6", "H_B01_7",  "H_B01_8",  "H_B01_9",  "H_B01_1", "B01A19",  "BOSS001",
};
constexpr int kBossEntries = 16;

// Size and fill both follow from the index, so a wrong entry differs in size as well as in bytes:
// index 1 gives 137 bytes, index 50 gives 1950 with 550 cut to 38 as the second argument.
std::vector<uint8_t> EntryData(int i) { return Contents(uint32_t(100 + i * 37), uint8_t(i * 11)); }

// The vectors run in parallel: position i is the same entry in entries, names and outputs.
// LoadPack writes the block pointers into outputs.
struct Directory {
  std::vector<PackEntry> entries;
  std::vector<std::array<char, kPackNameSize>> names;
  std::vector<void*> outputs;
  std::vector<uint8_t> file;
};

// The seed shifts the index given to EntryData, which keeps the packs' contents apart: 0 to 15 for
// Boss, 50 and 51 for Second, 70 to 72 for Damaged.
Directory MakeDirectory(const std::vector<std::string>& names, const std::string& pack_name,
                        int seed) {
  std::vector<packtool::Input> inputs;
  for (size_t i = 0; i < names.size(); ++i) inputs.push_back({names[i], EntryData(int(i) + seed)});
  packtool::Pack pack;
  std::string error;
  EXPECT_TRUE(packtool::BuildPack(inputs, pack_name, {}, &pack, &error)) << error;
  Directory d;
  for (const auto& e : pack.entries) d.entries.push_back({e.offset, e.size});
  d.names = pack.names;
  d.outputs.assign(names.size(), nullptr);
  d.file = pack.file;
  return d;
}

// Built once and shared, so the directory given to LoadPack matches the file on the disc. Static
// storage also keeps the arrays valid after LoadPack returns, while FindPackEntry is still in use.
Directory& Boss() {
  static Directory d = MakeDirectory({std::begin(kBossNames), std::end(kBossNames)}, "BOSS001", 0);
  return d;
}
Directory& Second() {
  static Directory d = MakeDirectory({"POL_E01", "H_B01_0X"}, "ENE001", 50);
  return d;
}

// A pack whose directory names an entry beyond the file's end and one with the low offset bits
// set.
Directory& Damaged() {
  // Changing the entries inside the initialiser applies the changes once; on a repeat the += 3
  // below would add up.
  static Directory d = [] {
    Directory x = MakeDirectory({"GOOD", "PAST_END", "LOWBITS"}, "BAD", 70);
    x.entries[1].offset = uint32_t(x.file.size()) - 16;  // one byte past the end of the file
    x.entries[1].size = 17;
    x.entries[2].offset += 3;   // the low 2 bits are ignored
    // Cut from 2764 bytes to 16, so the entry lies inside the file even at the raised offset and
    // only the low bits are tested.
    x.entries[2].size = 16;
    return x;
  }();
  return d;
}

const PackName* Names(Directory& d) { return reinterpret_cast<const PackName*>(d.names.data()); }

constexpr uint32_t kChunk = kLoadChunkSize;
// sleeps is size / kChunk rounded down: exactly kChunk gives 1, and 2 * kChunk + 1 still gives 2.
// The main-thread test does not use it.
struct SizeCase {
  const char* path;  // host path under the disc root
  uint32_t size;
  int sleeps;  // full chunks
};
const SizeCase kSizes[] = {
    {"TELVO/ETC/BIN/S0.BIN", 0, 0},
    {"TELVO/ETC/BIN/S1.BIN", 100, 0},
    {"TELVO/ETC/BIN/S2.BIN", kChunk - 1, 0},
    {"TELVO/ETC/BIN/S3.BIN", kChunk, 1},
    {"TELVO/ETC/BIN/S4.BIN", 2 * kChunk, 2},
    {"TELVO/ETC/BIN/S5.BIN", 2 * kChunk + 1, 2},
    {"TELVO/ETC/BIN/S6.BIN", 3 * kChunk + 5, 3},
};

std::string DiscPath(const char* host_path) {
  std::string p = std::string("cdrom0:\\") + host_path + ";1";
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

class PackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<coretest::DiscFile> files = {
        {"TELVO/BOSUBE/BOSS001.BIN", Boss().file},
        {"TELVO/KIND/ENE001.BIN", Second().file},
        {"TELVO/KIND/BAD.BIN", Damaged().file},
    };
    for (const SizeCase& c : kSizes) files.push_back({c.path, Contents(c.size, uint8_t(c.size))});
    coretest::MountDisc("pack", files);
  }
};

// Needs BOSS001 to be the current pack, since FindPackEntry searches the pack loaded last. The
// pointer must equal the one in outputs, so a copy would fail.
void ExpectEntry(const char* path, int index) {
  // Junk values show whether FindPackEntry writes both fields; 7 is no entry's size, the smallest
  // being 100.
  PackBlock b{reinterpret_cast<void*>(1), 7};
  FindPackEntry(&b, path);
  Directory& d = Boss();
  ASSERT_EQ(b.block, d.outputs[index]) << path;
  ASSERT_EQ(b.size, d.entries[index].size) << path;
  std::vector<uint8_t> want = EntryData(index);
  EXPECT_EQ(0, std::memcmp(b.block, want.data(), want.size())) << path;
}

TEST_F(PackTest, LookupsFollowTheDirectoryOrder) {
  platform::RunResult r = RunOnMachine([] {
    Directory& d = Boss();
    LoadPack("cdrom0:\\TELVO\\BOSUBE\\BOSS001.BIN;1", d.entries.data(), Names(d),
             d.outputs.data(), kBossEntries);
    for (int i = 0; i < kBossEntries; ++i) {
      ASSERT_NE(d.outputs[i], nullptr);
      EXPECT_EQ(ee::AddrOf(d.outputs[i]) % 64, 0u);
    }
    // A name matches when it occurs anywhere in the path, and the first match in directory order
    // wins. H_B01_12 finds index 4 although H_B01_1 at 13 occurs in that path too, while the
    // H_B01_1 path holds none of the longer names and gets to 13.
    struct {
      const char* path;
      int index;
    } cases[] = {
        {"cdrom0:\\TELVO\\BOSS\\BIN\\POL_B01.BIN;1", 0},
        {"cdrom0:\\TELVO\\BOSS\\BIN\\H_B01_0.BIN;1", 1},
        // "H_B01_1" occurs in this path too, but H_B01_10 comes first in the directory.
        {"cdrom0:\\TELVO\\BOSS\\BIN\\H_B01_10.BIN;1", 2},
        {"cdrom0:\\TELVO\\BOSS\\BIN\\H_B01_12.BIN;1", 4},
        {"cdrom0:\\TELVO\\BOSS\\BIN\\H_B01_9.BIN;1", 12},
        {"cdrom0:\\TELVO\\BOSS\\BIN\\H_B01_1.BIN;1", 13},
        {"cdrom0:\\TELVO\\BOSS\\MTB\\B01A19.MTB;1", 14},
        {"cdrom0:\\TELVO\\BOSS\\BIN\\BOSS001.BIN;1", 15},
        {"BOSS001.BIN", 15},
        // No upper-case name occurs: the lower-case pass finds it.
        {"cdrom0:\\telvo\\boss\\bin\\h_b01_5.bin;1", 8},
        {"h_b01_11", 3},
    };
    for (const auto& c : cases) ExpectEntry(c.path, c.index);

    PackBlock b{reinterpret_cast<void*>(1), 7};
    platform::ClearConsoleLog();
    FindPackEntry(&b, "cdrom0:\\TELVO\\BOSS\\BIN\\POL_B02.BIN;1");
    EXPECT_EQ(b.block, nullptr);
    EXPECT_EQ(b.size, 0u);
    EXPECT_NE(platform::ConsoleLog().find("POL_B02"), std::string::npos);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PackTest, ASecondPackReplacesTheCurrentPack) {
  platform::RunResult r = RunOnMachine([] {
    Directory& d = Boss();
    LoadPack("cdrom0:\\TELVO\\BOSUBE\\BOSS001.BIN;1", d.entries.data(), Names(d),
             d.outputs.data(), kBossEntries);
    Directory& s = Second();
    PackDirectory dir{s.entries.data(), Names(s), s.outputs.data(), 2};
    LoadPack("cdrom0:\\TELVO\\KIND\\ENE001.BIN;1", dir);
    PackBlock b;
    FindPackEntry(&b, "cdrom0:\\TELVO\\BOSS\\BIN\\POL_B01.BIN;1");
    EXPECT_EQ(b.block, nullptr);
    FindPackEntry(&b, "cdrom0:\\TELVO\\BOSS\\BIN\\H_B01_0.BIN;1");  // H_B01_0X is no substring
    EXPECT_EQ(b.block, nullptr);
    FindPackEntry(&b, "cdrom0:\\TELVO\\ENE\\BIN\\POL_E01.BIN;1");
    ASSERT_EQ(b.block, s.outputs[0]);
    EXPECT_EQ(0, std::memcmp(b.block, EntryData(50).data(), b.size));
    // The blocks of the first pack stay the caller's.
    EXPECT_NE(d.outputs[0], nullptr);
    MyFree(d.outputs[0]);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PackTest, AnEntryOutsideTheFileIsNotReturned) {
  platform::RunResult r = RunOnMachine([] {
    Directory& d = Damaged();
    platform::ClearConsoleLog();
    LoadPack("cdrom0:\\TELVO\\KIND\\BAD.BIN;1", d.entries.data(), Names(d), d.outputs.data(), 3);
    EXPECT_NE(platform::ConsoleLog().find("PAST_END"), std::string::npos);
    EXPECT_NE(platform::ConsoleLog().find("BAD.BIN"), std::string::npos);
    // The entry is refused at load time. Its name still occurs in the path looked up below, yet
    // the lookup has to give null and 0.
    EXPECT_EQ(d.outputs[1], nullptr);
    PackBlock b{reinterpret_cast<void*>(1), 7};
    FindPackEntry(&b, "PAST_END.BIN");
    EXPECT_EQ(b.block, nullptr);
    EXPECT_EQ(b.size, 0u);
    FindPackEntry(&b, "GOOD.BIN");
    ASSERT_NE(b.block, nullptr);
    EXPECT_EQ(0, std::memcmp(b.block, EntryData(70).data(), b.size));
    FindPackEntry(&b, "LOWBITS.BIN");
    ASSERT_NE(b.block, nullptr);
    EXPECT_EQ(b.size, 16u);
    EXPECT_EQ(0, std::memcmp(b.block, EntryData(72).data(), 16));
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PackTest, WholeFilesOnTheMainThreadReadEveryChunkWithoutSleeping) {
  platform::RunResult r = RunOnMachine([] {
    for (const SizeCase& c : kSizes) {
      PackBlock b{};
      // No other thread is started here that could wake a sleeper, so a sleep in LoadWholeFile
      // would keep the body from returning.
      LoadWholeFile(&b, DiscPath(c.path).c_str());
      ASSERT_EQ(b.size, c.size) << c.path;
      std::vector<uint8_t> want = Contents(c.size, uint8_t(c.size));
      // An empty file has no bytes to compare, but its block still goes through the alignment
      // check and MyFree.
      if (c.size > 0) {
        EXPECT_EQ(0, std::memcmp(b.block, want.data(), c.size)) << c.path;
      }
      EXPECT_EQ(ee::AddrOf(b.block) % 64, 0u);
      MyFree(b.block);
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(PackTest, AMissingFileIsRetriedUntilTheMachineNamesIt) {
  platform::RunResult r = RunOnMachine([] {
    PackBlock b;
    LoadWholeFile(&b, "cdrom0:\\TELVO\\ETC\\BIN\\MISSING.BIN;1");
  });
  EXPECT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("MISSING.BIN"), std::string::npos) << r.message;
}

// ---- On a loader thread ------------------------------------------------------------------------

const SizeCase* g_case = nullptr;
PackBlock g_loaded;

// The busy word is cleared after the load, so the waiting thread finds g_loaded filled, and before
// ExitDeleteThread, which does not return.
void LoaderBody(void*) {
  LoadWholeFile(&g_loaded, DiscPath(g_case->path).c_str());
  LoaderBusy = 0;
  ee::ExitDeleteThread();
}

TEST_F(PackTest, ALoadOnTheLoaderThreadSleepsOncePerFullChunk) {
  for (const SizeCase& c : kSizes) {
    g_case = &c;
    // Stays at -1, which no case expects, if the thread cannot be created.
    int sleeps = -1;
    platform::RunResult r = RunOnMachine([&sleeps] {
      g_loaded = PackBlock{};
      ee::ThreadParam p;
      p.entry = LoaderBody;
      p.initial_priority = 20;
      p.name = "loader";
      // Set before the thread starts; set later, it could overwrite the 0 from a loader that had
      // already finished.
      LoaderBusy = 1;
      int id = ee::CreateThread(p);
      ASSERT_GE(id, 0);
      ee::StartThread(id, nullptr);
      sleeps = 0;
      // The limit of 100 frames turns a stuck loader into a failed check instead of an endless
      // loop.
      for (int frame = 0; frame < 100 && LoaderBusy == 1; ++frame) {
        WaitFrame();  // the loader runs while this thread waits
        ee::ThreadStatus st;
        // The busy word is tested again because the loader may have finished and deleted itself
        // during WaitFrame. Only a wait of the sleep kind counts, so a wait for something else is
        // not taken for one.
        if (LoaderBusy == 1 && ee::ReferThreadStatus(id, &st) == ee::kThsWait &&
            st.wait_type == ee::kWaitSleep) {
          ++sleeps;
          // Waking the loader at once lets it go on to the next chunk; 2 * kChunk + 1 bytes give
          // two sleeps, and the last byte is read without one.
          ee::WakeupThread(id);
        }
      }
      EXPECT_EQ(LoaderBusy, 0);
    });
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    EXPECT_EQ(sleeps, c.sleeps) << c.size;
    EXPECT_EQ(g_loaded.size, c.size);
  }
}

}  // namespace
