/*
 * Records each block in a slot table so that frees can be checked and a whole stage's blocks
 * released in one sweep. MyMalloc fills a slot, and MyFree clears it through ForgetBlock before
 * releasing the memory. FreeAllButKept applies MyFree to each slot whose block KeptList does not
 * name.
 */
#include "shooter/core/base/heap.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

void* HeapSlotTable[kHeapSlots];
void* KeptList[kKeptEntries];
int KeptCount = 0;

namespace {

constexpr const char* kMallocError = "!!! Error: Can not malloc !!!\n";
constexpr const char* kFreeError = "!!! Error: MyFree !!!\n";

// The tables start empty at every run, as a fresh program's globals do.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  std::memset(KeptList, 0, sizeof KeptList);
  KeptCount = 0;
});

[[noreturn]] void Stop(const char* message) {
  platform::Printf("%s", message);
  platform::Halt("%.*s", int(std::strlen(message)) - 1, message);  // without the newline
}

int FreeSlot() {
  for (int i = 0; i < kHeapSlots; ++i) {
    if (HeapSlotTable[i] == nullptr) return i;
  }
  return -1;
}

// Searches all entries, not just those below KeptCount, so temporary keeps protect a block too.
// Null would match a free entry, so the caller rules it out first.
bool IsKept(const void* block) {
  for (void* kept : KeptList) {
    if (kept == block) return true;
  }
  return false;
}

}  // namespace

void* MyMalloc(size_t size) {
  // A full table is treated like a failed allocation: the block could not be recorded.
  int slot = FreeSlot();
  if (slot < 0) Stop(kMallocError);
  void* block = ee::Memalign(kHeapBlockAlign, size);
  if (block == nullptr) Stop(kMallocError);
  HeapSlotTable[slot] = block;
  return block;
}

int ForgetBlock(void* block) {
  for (void*& slot : HeapSlotTable) {
    if (slot == block) {
      slot = nullptr;
      return 0;
    }
  }
  return 1;
}

void MyFree(void* block) {
  if (block == nullptr) return;
  // The slot is cleared before the memory is released, so a second free of the same pointer finds
  // no slot and stops here.
  if (ForgetBlock(block) != 0) Stop(kFreeError);
  ee::Free(block);
}

void FreeAllButKept() {
  for (void*& slot : HeapSlotTable) {
    if (slot == nullptr || IsKept(slot)) continue;
    MyFree(slot);
    slot = nullptr;
  }
}

void KeepBlock(void* block) {
  // Add permanent keeps while no temporary ones are stored: the lowest free entry is then the one
  // at KeptCount, and raising the count covers it.
  for (void*& entry : KeptList) {
    if (entry == nullptr) {
      entry = block;
      ++KeptCount;
      return;
    }
  }
}

void KeepBlockTemporarily(void* block) {
  if (KeptCount >= kKeptEntries) return;
  // KeptCount stays unchanged, which leaves the entry in the range DropTemporaryKeeps clears: with
  // a count of 3, entries 3 to 29.
  for (int i = KeptCount; i < kKeptEntries; ++i) {
    if (KeptList[i] == nullptr) {
      KeptList[i] = block;
      return;
    }
  }
}

void DropTemporaryKeeps() {
  if (KeptCount >= kKeptEntries) return;
  for (int i = KeptCount; i < kKeptEntries; ++i) KeptList[i] = nullptr;
}

void ResetKeptBlocks() {
  for (void*& entry : KeptList) entry = nullptr;
  KeptCount = 0;
}
