// The tracked heap: every game allocation goes through MyMalloc and MyFree, which record each
// live block in a fixed table so that one call (FreeAllButKept) frees everything a stage loaded
// except the blocks on the kept list.
//
// Blocks come from the runtime allocator (ee::Memalign), 64-byte aligned, contents not cleared.
// Failures print their message on the debug console and stop the program (platform::Halt).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kHeapSlots = 500;
constexpr int kKeptEntries = 30;
constexpr size_t kHeapBlockAlign = 64;

// Live blocks, 0 = free slot; a live block has exactly one slot.
extern void* HeapSlotTable[kHeapSlots];
// Kept blocks, 0 = free entry. Entries below KeptCount are permanent keeps, entries at or above
// it temporary ones.
extern void* KeptList[kKeptEntries];
extern int KeptCount;

// A 64-byte-aligned block of `size` bytes, recorded in the lowest free slot. When the runtime
// allocator fails, or when all 500 slots are taken, "!!! Error: Can not malloc !!!\n" is printed
// and the program stops.
void* MyMalloc(size_t size);
// Null does nothing. A block that no slot holds (not from MyMalloc, or freed already) prints
// "!!! Error: MyFree !!!\n" and stops the program.
void MyFree(void* block);
// Clears the slot holding `block`: 0, or 1 when no slot holds it.
int ForgetBlock(void* block);
// Frees every recorded block that is not on the kept list (permanent or temporary).
void FreeAllButKept();
// Stores `block` in the lowest free kept entry and raises KeptCount; a full list ignores it.
void KeepBlock(void* block);
// With KeptCount below 30, stores `block` in the lowest free entry at or above KeptCount.
void KeepBlockTemporarily(void* block);
// Clears every entry at or above KeptCount; the blocks stay allocated until the next
// FreeAllButKept.
void DropTemporaryKeeps();
// Clears all 30 entries and sets KeptCount to 0.
void ResetKeptBlocks();
