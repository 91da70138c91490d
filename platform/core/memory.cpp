/*
 * Backs emulated RAM and scratchpad with one host block, translates addresses both ways, and hands
 * out memory from it in two ways: a static region that grows upward and a heap above it. Checked
 * accesses fold an address to its canonical form, test the range, then add it to the arena base.
 * The heap keeps its chunk headers inside emulated memory and moves between a free list and
 * allocated chunks, merging neighbours so that no two free chunks touch. The static end fixes
 * where the heap starts, so it can be changed only before the first placement or heap use. The
 * state is global and has no locking here.
 */
#include "platform/core/memory.h"

#include "platform/core/halt.h"
#include "platform/core/zeroed_memory.h"

namespace ee {
namespace {

// The scratchpad follows RAM directly, so one offset range covers both and AddrOf can tell them
// apart by position.
constexpr uint32_t kArenaSize = kRamSize + kScratchSize;

uint8_t* Arena() {
  static uint8_t* arena = platform::MapZeroed(kArenaSize, "main memory");
  return arena;
}

// ---- static region state
uint32_t g_static_end = kDefaultStaticEnd;
// Lowest address not yet placed; it moves upward until ResetMemory.
uint32_t g_static_next = kStaticBase;
bool g_static_frozen = false;  // set by the first placement or heap use

// ---- heap state. Chunks carry a 16-byte header in emulated memory:
//   word 0: chunk size (header included, multiple of 16) | kInUse | kPrevInUse
//   word 1: size of the previous chunk, valid while that chunk is free
//   word 2, 3: next and previous free chunk (addresses), valid while this chunk is free
constexpr uint32_t kHeader = 16;
constexpr uint32_t kMinChunk = 32;
// Sizes are multiples of 16, which leaves the low four bits for flags: a 48-byte chunk in use
// after another one in use stores 48 | 1 | 2 = 51.
constexpr uint32_t kInUse = 1;
constexpr uint32_t kPrevInUse = 2;
constexpr uint32_t kFlags = 15;
constexpr uint32_t kGrowStep = 64 << 10;

// The heap is the range from g_heap_start up to g_brk, tiled by chunks without gaps; a chunk that
// ends at g_brk has no successor header.
uint32_t g_heap_start = 0;
uint32_t g_brk = 0;
uint32_t g_free_head = 0;  // address-ordered list of free chunks
bool g_heap_ready = false;

// Unchecked access to header word i; addr must be a RAM offset inside the heap.
uint32_t& W(uint32_t addr, int i) { return *reinterpret_cast<uint32_t*>(Arena() + addr + 4u * uint32_t(i)); }
uint32_t Size(uint32_t c) { return W(c, 0) & ~kFlags; }
bool InUse(uint32_t c) { return W(c, 0) & kInUse; }
void SetSize(uint32_t c, uint32_t size, uint32_t flags) { W(c, 0) = size | flags; }
uint32_t& NextFree(uint32_t c) { return W(c, 2); }
uint32_t& PrevFree(uint32_t c) { return W(c, 3); }

// `a` must be a power of two: Align(36, 16) = 51 & ~15 = 48.
uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

void EnsureHeap() {
  if (g_heap_ready) return;
  // The heap begins at the static end, so the end may not move from here on; placements below it
  // still work.
  g_static_frozen = true;
  g_heap_start = Align(g_static_end, 16);
  g_brk = g_heap_start;
  g_free_head = 0;
  g_heap_ready = true;
}

void Unlink(uint32_t c) {
  uint32_t n = NextFree(c), p = PrevFree(c);
  if (p) NextFree(p) = n; else g_free_head = n;
  if (n) PrevFree(n) = p;
}

// Keeps the list sorted by address, so the first-fit search in AllocChunk takes the lowest chunk
// that is large enough. The chunk must not be on the list already.
void InsertFree(uint32_t c) {
  uint32_t prev = 0, cur = g_free_head;
  while (cur && cur < c) {
    prev = cur;
    cur = NextFree(cur);
  }
  NextFree(c) = cur;
  PrevFree(c) = prev;
  if (prev) NextFree(prev) = c; else g_free_head = c;
  if (cur) PrevFree(cur) = c;
}

// Marks chunk `c` of `size` bytes free and tells its successor.
void MarkFree(uint32_t c, uint32_t size, uint32_t prev_flag) {
  SetSize(c, size, prev_flag);
  uint32_t next = c + size;
  if (next < g_brk) {
    // The successor needs this size to step back to the chunk's header when it is itself freed.
    W(next, 1) = size;
    W(next, 0) &= ~kPrevInUse;
  }
}

void MarkUsed(uint32_t c, uint32_t size, uint32_t prev_flag) {
  SetSize(c, size, kInUse | prev_flag);
  uint32_t next = c + size;
  if (next < g_brk) W(next, 0) |= kPrevInUse;
}

// Cuts chunk `c` (in use, `size` bytes) down to `want`, freeing the rest when it is worth it.
void SplitUsed(uint32_t c, uint32_t want) {
  uint32_t size = Size(c);
  // A remainder below 32 bytes stays in the block: cutting 64 down to 48 would leave 16, so the
  // chunk keeps all 64.
  if (size - want < kMinChunk) return;
  uint32_t prev_flag = W(c, 0) & kPrevInUse;
  SetSize(c, want, kInUse | prev_flag);
  uint32_t rest = c + want;
  uint32_t rest_size = size - want;
  // Merge the remainder with a free successor.
  uint32_t next = c + size;
  if (next < g_brk && !InUse(next)) {
    Unlink(next);
    rest_size += Size(next);
  }
  MarkFree(rest, rest_size, kPrevInUse);
  InsertFree(rest);
}

uint32_t ChunkSizeFor(size_t n) {
  // Tested before the narrowing to 32 bits; 0 tells the callers that the request cannot be met.
  if (n > kRamSize) return 0;
  uint32_t s = Align(uint32_t(n) + kHeader, 16);
  return s < kMinChunk ? kMinChunk : s;
}

// Extends the heap so that a free chunk of at least `need` bytes ends at the break.
uint32_t Grow(uint32_t need) {
  // A free chunk that ends at the break can be extended in place.
  uint32_t last_free = 0;
  for (uint32_t c = g_free_head; c; c = NextFree(c))
    if (c + Size(c) == g_brk) last_free = c;
  uint32_t have = last_free ? Size(last_free) : 0;
  // AllocChunk found no chunk that fits, so have < need. With need 70,000 and have 65,536, the
  // missing 4,464 bytes round up to one 65,536-byte step.
  uint32_t extra = Align(need - have, kGrowStep);
  // Close to the stack region a full step may not fit, so only the missing bytes are tried before
  // giving up with the heap unchanged.
  if (uint64_t(g_brk) + extra > kStackRegionBase) extra = Align(need - have, 16);
  if (uint64_t(g_brk) + extra > kStackRegionBase) return 0;
  std::memset(Arena() + g_brk, 0, extra);
  if (last_free) {
    g_brk += extra;
    SetSize(last_free, have + extra, W(last_free, 0) & kPrevInUse);
    return last_free;
  }
  uint32_t c = g_brk;
  // The chunk before the break is in use (else it would have been last_free) or absent.
  g_brk += extra;
  // The first chunk of the heap also gets kPrevInUse, which keeps Free from looking for a
  // predecessor below the heap start.
  SetSize(c, extra, kPrevInUse);
  InsertFree(c);
  return c;
}

uint32_t AllocChunk(uint32_t want) {
  EnsureHeap();
  uint32_t c = g_free_head;
  while (c && Size(c) < want) c = NextFree(c);
  if (!c) c = Grow(want);
  if (!c) return 0;
  Unlink(c);
  // The whole chunk is marked used first, so the successor's flag is right even when SplitUsed
  // finds too little to cut off; if it does cut, MarkFree clears that flag again.
  MarkUsed(c, Size(c), W(c, 0) & kPrevInUse);
  SplitUsed(c, want);
  return c;
}

uint32_t ChunkOf(void* p, const char* who) {
  uint32_t addr = AddrOf(p);
  // The first possible payload lies one header above the heap start, and payloads are multiples of
  // 16.
  if (!g_heap_ready || addr < g_heap_start + kHeader || addr >= g_brk || (addr & 15))
    platform::Halt("%s: 0x%08x is not a heap block", who, addr);
  uint32_t c = addr - kHeader;
  if (!InUse(c)) platform::Halt("%s: 0x%08x is not an allocated block (freed twice?)", who, addr);
  return c;
}

}  // namespace

uint8_t* RamBase() { return Arena(); }
uint8_t* ScratchBase() { return Arena() + kRamSize; }

uint32_t Canonical(uint32_t addr) {
  uint32_t region = addr & 0xf0000000;
  // The scratchpad has no mirrors; an address there is its own canonical form.
  if (region == kScratchBase && addr - kScratchBase < kScratchSize) return addr;
  if (region == 0 || region == kUncachedBase || region == kAcceleratedBase) {
    // Drops the mirror bits: 0x20100010 becomes 0x00100010. An offset of 32 MB or more is
    // unmapped, not wrapped.
    if ((addr & 0x0fffffff) < kRamSize) return addr & kRamMask;
  }
  return 0xffffffff;
}

bool IsMapped(uint32_t addr, uint32_t size) {
  // An empty range is checked as one byte, so its address must still be mapped.
  if (size == 0) size = 1;
  uint32_t c = Canonical(addr);
  if (c == 0xffffffff) return false;
  // The 64-bit sum keeps a huge size from wrapping past the limit.
  if (c >= kScratchBase) return uint64_t(c - kScratchBase) + size <= kScratchSize;
  return uint64_t(c) + size <= kRamSize;
}

uint8_t* Translate(uint32_t addr, uint32_t size) {
  if (!IsMapped(addr, size)) platform::Halt("memory: access of %u bytes at 0x%08x outside memory", size, addr);
  uint32_t c = Canonical(addr);
  if (c >= kScratchBase) return ScratchBase() + (c - kScratchBase);
  // Tested on the canonical address, so the mirrors of the first megabyte halt too.
  if (c < kReservedEnd) platform::Halt("memory: access of %u bytes at 0x%08x in the reserved first megabyte", size, addr);
  return Arena() + c;
}

uint32_t AddrOf(const void* p) {
  if (!p) return 0;
  auto* b = static_cast<const uint8_t*>(p);
  uint8_t* a = Arena();
  if (b >= a && b < a + kRamSize) return uint32_t(b - a);
  if (b >= a + kRamSize && b < a + kArenaSize) return kScratchBase + uint32_t(b - a - kRamSize);
  platform::Halt("memory: host pointer %p is not in emulated memory", p);
}

uint32_t Space::AddrOf(const void* p) { return ee::AddrOf(p); }

void CheckAlign(uint32_t addr, uint32_t align) {
  // The mask test needs `align` to be a power of two.
  if (addr & (align - 1)) platform::Halt("memory: address 0x%08x misaligned for a %u-byte access", addr, align);
}

// ---- static region

void ConfigureStaticEnd(uint32_t end) {
  if (g_static_frozen) platform::Halt("memory: static end set after the static region is in use");
  if (end <= kStaticBase || end >= kStackRegionBase) platform::Halt("memory: static end 0x%08x out of range", end);
  g_static_end = end;
}

uint32_t StaticEnd() { return g_static_end; }

void* Static(uint32_t size, uint32_t align) {
  if (align == 0 || (align & (align - 1))) platform::Halt("memory: static alignment %u is not a power of two", align);
  // With the next free address at 0x100004 and align 16 the block goes to 0x100010; the skipped
  // bytes are not handed out later.
  uint32_t addr = Align(g_static_next, align);
  if (uint64_t(addr) + size > g_static_end)
    platform::Halt("memory: static region full (%u bytes wanted at 0x%08x, end 0x%08x)", size, addr, g_static_end);
  return StaticAt(addr, size);
}

void* StaticAt(uint32_t addr, uint32_t size) {
  // Everything below g_static_next counts as taken, gaps included, so fixed placements must come
  // in ascending order.
  if (addr < g_static_next || uint64_t(addr) + size > g_static_end)
    platform::Halt("memory: static block 0x%08x+0x%x is taken or outside the static region", addr, size);
  g_static_frozen = true;
  g_static_next = addr + size;
  return Arena() + addr;
}

// ---- allocator

void* Malloc(size_t size) {
  // 20 bytes plus the header round up to a 48-byte chunk; a request for 0 bytes still takes the
  // 32-byte minimum and gives a non-null pointer.
  uint32_t want = ChunkSizeFor(size);
  if (!want) return nullptr;
  uint32_t c = AllocChunk(want);
  return c ? Arena() + c + kHeader : nullptr;
}

void Free(void* p) {
  if (!p) return;
  uint32_t c = ChunkOf(p, "Free");
  uint32_t size = Size(c);
  uint32_t prev_flag = W(c, 0) & kPrevInUse;
  uint32_t next = c + size;
  // The successor is found from the chunk's own address and size, so it is merged before `c` may
  // move back to the predecessor.
  if (next < g_brk && !InUse(next)) {
    Unlink(next);
    size += Size(next);
  }
  // Word 1 is valid here because the flag says the predecessor is free. A 32-byte predecessor, a
  // 48-byte block and a 64-byte successor become one free chunk of 144 bytes.
  if (!prev_flag) {
    uint32_t prev = c - W(c, 1);
    Unlink(prev);
    size += Size(prev);
    c = prev;
    prev_flag = W(c, 0) & kPrevInUse;
  }
  MarkFree(c, size, prev_flag);
  InsertFree(c);
}

void* Calloc(size_t count, size_t size) {
  // Bounds the product by division, so count * size cannot overflow.
  if (size && count > kRamSize / size) return nullptr;
  void* p = Malloc(count * size);
  // A reused chunk still holds old data, so the clearing is needed.
  if (p) std::memset(p, 0, count * size);
  return p;
}

void* Realloc(void* p, size_t size) {
  if (!p) return Malloc(size);
  if (size == 0) {
    Free(p);
    return nullptr;
  }
  uint32_t c = ChunkOf(p, "Realloc");
  uint32_t have = Size(c) - kHeader;
  // The block moves even when it shrinks, so both must fit at once; if this fails, `p` stays
  // allocated and unchanged.
  void* q = Malloc(size);
  if (!q) return nullptr;
  // `have` is the chunk's capacity, which may exceed the size first asked for.
  std::memcpy(q, p, have < size ? have : size);
  Free(p);
  return q;
}

void* Memalign(size_t align, size_t size) {
  if (align <= 16) return Malloc(size);
  if (align & (align - 1) || align > kRamSize) return nullptr;
  uint32_t want = ChunkSizeFor(size);
  if (!want) return nullptr;
  // The lead is at most align + 16 bytes, so this padding leaves at least `want` behind it.
  uint32_t c = AllocChunk(want + uint32_t(align) + kMinChunk);
  if (!c) return nullptr;
  // With c = 0x400000 and align 32 the payload would be 0x400020, a lead of 16 bytes, too small
  // for a chunk; one more step gives 0x400040 and a lead of 48.
  uint32_t payload = Align(c + kHeader, uint32_t(align));
  while (payload - kHeader != c && payload - kHeader - c < kMinChunk) payload += uint32_t(align);
  uint32_t nc = payload - kHeader;
  if (nc != c) {
    // Give the leading part back as a free chunk of its own.
    uint32_t lead = nc - c;
    uint32_t total = Size(c);
    uint32_t prev_flag = W(c, 0) & kPrevInUse;
    // The header at nc must exist before MarkFree, which updates it as the successor of the lead.
    SetSize(nc, total - lead, kInUse);  // prev (the lead) is free
    MarkFree(c, lead, prev_flag);
    W(nc, 1) = lead;
    if (!prev_flag) {
      // Cannot happen: an allocated chunk never follows a free one without merging.
      platform::Halt("Memalign: heap corrupted");
    }
    InsertFree(c);
  }
  SplitUsed(nc, want);
  return Arena() + nc + kHeader;
}

MallInfo Mallinfo() {
  // Asking for statistics also starts the heap and so freezes the static end.
  EnsureHeap();
  MallInfo m{};
  m.arena = int(g_brk - g_heap_start);
  uint32_t free_bytes = 0;
  for (uint32_t c = g_free_head; c; c = NextFree(c)) {
    ++m.ordblks;
    free_bytes += Size(c);
    if (c + Size(c) == g_brk) m.keepcost = int(Size(c));
  }
  m.fordblks = int(free_bytes);
  // After a single Malloc(20) on a fresh heap: arena 65,536, free 65,488, in use 48.
  m.uordblks = m.arena - m.fordblks;
  return m;
}

void ResetMemory() {
  // The arena keeps its place, but blocks handed out before are void; the next heap use lays the
  // heap out anew from the static end then in force.
  platform::ClearZeroed(Arena(), kArenaSize);
  g_static_end = kDefaultStaticEnd;
  g_static_next = kStaticBase;
  g_static_frozen = false;
  g_heap_ready = false;
  g_heap_start = g_brk = g_free_head = 0;
}

}  // namespace ee
