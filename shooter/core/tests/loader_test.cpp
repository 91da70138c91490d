// The loader thread on the machine: a body started on it reads a file one chunk per frame while an
// EndFrame-like loop wakes it, clears LoaderBusy at its end and deletes its thread; a body that
// fits in one chunk ends in the first frame; without a thread the body runs inline.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/tests/fixture/machine_fixture.h"

namespace {

struct BodyRecord {
  const char* path = nullptr;
  std::vector<uint8_t> read;
  int thread = -99;       // the thread the body ran on
  bool returned = false;  // FinishLoaderBody came back (inline run)
};
BodyRecord g_record;

void LoadBody(void*) {
  g_record.thread = ee::GetThreadId();
  PackBlock block{};
  LoadWholeFile(&block, g_record.path);
  const auto* bytes = static_cast<const uint8_t*>(block.block);
  g_record.read.assign(bytes, bytes + block.size);
  MyFree(block.block);
  FinishLoaderBody();
  g_record.returned = true;
}

// Frames an EndFrame-like loop runs until LoaderBusy falls (at most `limit`).
int FramesUntilDone(int limit) {
  int frames = 0;
  while (LoaderBusy != 0 && frames < limit) {
    WakeLoaderThread();
    coretest::WaitFrame();
    ++frames;
  }
  return frames;
}

struct LoadCase {
  const char* name;
  uint32_t size;
  int frames;  // frames until the body ends: one per full chunk, and at least one
};

TEST(LoaderThread, BodyReadsAChunkPerFrameThenEndsAndDeletesItself) {
  const LoadCase cases[] = {
      {"ONE.BIN", 5000, 1},
      {"EXACT.BIN", kLoadChunkSize, 1},
      {"THREE.BIN", 3 * kLoadChunkSize + 100, 3},
      {"FIVE.BIN", 5 * kLoadChunkSize + 7, 5},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = coretest::Contents(c.size, 3);
    coretest::MountDisc("loader", {{std::string("TELVO/") + c.name, data}});
    std::string path = std::string("cdrom0:\\TELVO\\") + c.name + ";1";
    g_record = BodyRecord{};
    g_record.path = path.c_str();
    int id = -1, frames = -1, main_thread = -1, state_after = 0;
    int32_t busy_at_start = 0;
    bool ran_before_wait = true;
    platform::RunResult r = coretest::RunOnMachine([&] {
      ResetLoaderThread();
      main_thread = ee::GetThreadId();
      id = RunLoaderBody(LoadBody);
      busy_at_start = LoaderBusy;
      ran_before_wait = g_record.thread != -99;
      frames = FramesUntilDone(50);
      state_after = ee::ReferThreadStatus(id, nullptr);
    });
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
    EXPECT_GE(id, 0);
    EXPECT_EQ(busy_at_start, 1);
    EXPECT_FALSE(ran_before_wait) << "the loader ran before the main thread waited";
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(LoaderBusy, 0);
    EXPECT_EQ(g_record.thread, id);
    EXPECT_NE(g_record.thread, main_thread);
    EXPECT_FALSE(g_record.returned) << "the body went on after FinishLoaderBody";
    EXPECT_LT(state_after, 0) << "the loader thread still exists";
    EXPECT_EQ(g_record.read, data);
  }
}

TEST(LoaderThread, WithoutAThreadTheBodyRunsInline) {
  std::vector<uint8_t> data = coretest::Contents(2 * kLoadChunkSize + 9, 5);
  coretest::MountDisc("inline", {{"TELVO/INLINE.BIN", data}});
  g_record = BodyRecord{};
  g_record.path = "cdrom0:\\TELVO\\INLINE.BIN;1";
  int id = 0, main_thread = -1;
  int64_t fields = -1;
  std::string log;
  platform::RunResult r = coretest::RunOnMachine([&] {
    main_thread = ee::GetThreadId();
    // Take every thread id so that the loader thread cannot be created.
    ee::ThreadParam filler;
    filler.entry = [](void*) {};
    filler.initial_priority = 100;
    uint32_t stack = ee::AddrOf(ee::Static(64, 16));
    filler.stack = stack;
    filler.stack_size = 64;
    while (ee::CreateThread(filler) >= 0) {
    }
    platform::ClearConsoleLog();
    int64_t before = platform::FieldCount();
    id = RunLoaderBody(LoadBody);
    fields = platform::FieldCount() - before;
    log = platform::ConsoleLog();
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_LT(id, 0);
  EXPECT_NE(log.find("!!!\tError Thread\t!!!\n"), std::string::npos) << log;
  EXPECT_EQ(LoaderBusy, 0);
  EXPECT_EQ(g_record.thread, main_thread);
  EXPECT_TRUE(g_record.returned);
  EXPECT_EQ(g_record.read, data);
  EXPECT_LE(fields, 1) << "the inline body slept between chunks";
}

TEST(LoaderThread, WakeOnlyWhileBusyIsOne) {
  int32_t wakes_counted = -1;
  platform::RunResult r = coretest::RunOnMachine([&] {
    ResetLoaderThread();
    ee::ThreadParam p;
    p.entry = [](void*) { ee::SleepThread(); };
    p.initial_priority = 20;
    int id = ee::CreateThread(p);
    LoaderThread()->threadId = id;
    ee::StartThread(id, nullptr);
    LoaderBusy = 2;
    WakeLoaderThread();  // not exactly 1: no wake
    LoaderBusy = 0;
    WakeLoaderThread();
    ee::ThreadStatus st;
    ee::ReferThreadStatus(id, &st);
    wakes_counted = st.wakeup_count;
    LoaderBusy = 1;
    WakeLoaderThread();
    ee::ReferThreadStatus(id, &st);
    wakes_counted += 10 * st.wakeup_count;
    LoaderBusy = 0;
    ee::TerminateThread(id);
    ee::DeleteThread(id);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(wakes_counted, 10);
}

}  // namespace
