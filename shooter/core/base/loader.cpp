/*
 * Runs a load body on a second thread, or inline when none can be created. RunLoaderBody raises
 * LoaderBusy and starts the thread, WakeLoaderThread resumes it while the flag is 1, and
 * FinishLoaderBody lowers the flag and ends it.
 */
#include "shooter/core/base/loader.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

int32_t LoaderBusy = 0;

namespace {

LoaderThreadBlock* g_block = nullptr;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  LoaderBusy = 0;
  g_block = nullptr;
});

}  // namespace

LoaderThreadBlock* LoaderThread() {
  if (g_block == nullptr) g_block = ee::StaticNew<LoaderThreadBlock>(1, 16);
  return g_block;
}

void ResetLoaderThread() { std::memset(LoaderThread(), 0, sizeof(LoaderThreadBlock)); }

int StartLoaderThread(LoaderBody body, LoaderThreadBlock* block) {
  ee::ThreadParam param;
  param.entry = body;
  param.stack = ee::AddrOf(block->stack);
  param.stack_size = int32_t(kLoaderStackSize);
  param.initial_priority = kLoaderPriority;
  param.name = "loader";
  int id = ee::CreateThread(param);
  // Stored before the thread starts, so WakeLoaderThread can already find the id.
  block->threadId = id;
  if (id < 0) return id;
  ee::StartThread(id, nullptr);
  return id;
}

int RunLoaderBody(LoaderBody body) {
  LoaderBusy = 1;
  int id = StartLoaderThread(body, LoaderThread());
  if (id < 0) {
    platform::Printf("!!!\tError Thread\t!!!\n");
    LoaderBusy = 0;
    body(nullptr);
  }
  return id;
}

void FinishLoaderBody() {
  if (LoaderBusy != 1) return;
  // Must come before the exit, which does not return; otherwise LoaderBusy would stay 1 with no
  // loader thread left.
  LoaderBusy = 0;
  ee::ExitDeleteThread();
}

void WakeLoaderThread() {
  if (LoaderBusy == 1) ee::WakeupThread(LoaderThread()->threadId);
}
