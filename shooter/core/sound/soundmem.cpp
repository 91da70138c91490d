/*
 * Keeps the books of sound memory in a table of address and size records that the caller owns.
 * SoundMemInit has to come first, because the other calls fail or return 0 while the table pointer
 * is null. A record with size 0 is free, so allocating and freeing each come down to rewriting one
 * record.
 */
#include "shooter/core/sound/soundmem.h"

#include "platform/core/machine.h"

namespace {

SoundMemBlock* g_work = nullptr;
int g_entries = 0;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  g_work = nullptr;
  g_entries = 0;
});

}  // namespace

int SoundMemInit(SoundMemBlock* work, int entries) {
  if (work == nullptr || entries <= 0) return -1;
  g_work = work;
  g_entries = entries;
  for (int i = 0; i < entries; ++i) work[i] = SoundMemBlock{0, 0};
  return 0;
}

int32_t SoundMemAlloc(uint32_t size) {
  if (g_work == nullptr || size == 0 || size > kSoundMemEnd - kSoundMemFirst) return -1;
  // The alignment is a power of two, so this rounds up: 17 becomes (17 + 15) & ~15 = 32. The range
  // check comes first, so the addition cannot wrap.
  size = (size + kSoundMemAlign - 1) & ~(kSoundMemAlign - 1);
  int free_record = -1;
  for (int i = 0; i < g_entries; ++i) {
    if (g_work[i].size == 0) {
      free_record = i;
      break;
    }
  }
  if (free_record < 0) return -1;
  // First fit: the lowest address from which `size` bytes touch no live block.
  uint32_t at = kSoundMemFirst;
  // Records are not sorted by address, so a jump past one block may land in a block already
  // checked. The pass repeats until nothing overlaps; `at` only grows, so the loop ends.
  for (;;) {
    if (at + size > kSoundMemEnd) return -1;
    bool moved = false;
    for (int i = 0; i < g_entries; ++i) {
      const SoundMemBlock& b = g_work[i];
      if (b.size != 0 && b.address < at + size && at < b.address + b.size) {
        at = b.address + b.size;
        moved = true;
      }
    }
    if (!moved) break;
  }
  g_work[free_record] = SoundMemBlock{at, size};
  return int32_t(at);
}

int SoundMemFree(uint32_t address) {
  if (g_work == nullptr) return -1;
  for (int i = 0; i < g_entries; ++i) {
    if (g_work[i].size != 0 && g_work[i].address == address) {
      g_work[i] = SoundMemBlock{0, 0};
      return 0;
    }
  }
  return -1;
}

void SoundMemQuit() {
  g_work = nullptr;
  g_entries = 0;
}

uint32_t SoundMemFreeBytes() {
  if (g_work == nullptr) return 0;
  uint32_t used = 0;
  for (int i = 0; i < g_entries; ++i) used += g_work[i].size;
  return kSoundMemEnd - kSoundMemFirst - used;
}
