#include "platform/gs/band_drawing.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>

namespace gs {

uint32_t BufferBlocks(uint32_t psm, uint32_t bw, uint32_t x1, uint32_t y1) {
  const AddressTable* t = AddressTableFor(psm);
  if (!t) return 0;
  uint32_t per_row = t->half_width ? bw >> 1 : bw;
  uint32_t last_page = (std::min(y1, 2047u) >> t->page_h_shift) * per_row +
                       (std::min(x1, 2047u) >> t->page_w_shift);
  return (last_page + 1) * 32;
}

BlockRange FrameBlocks(const RasterState& s) {
  return {s.fbp, BufferBlocks(s.fpsm, s.fbw, uint32_t(s.sx1), uint32_t(s.sy1))};
}
BlockRange DepthBlocks(const RasterState& s) {
  if ((!s.zte || s.ztst == 1) && s.zmsk) return {s.zbp, 0};  // neither tested nor written
  return {s.zbp, BufferBlocks(s.zpsm, s.fbw, uint32_t(s.sx1), uint32_t(s.sy1))};
}

namespace {

bool RangesOverlap(uint32_t a, uint32_t an, uint32_t b, uint32_t bn) {
  constexpr uint32_t kBlocks = LocalMemory::kBlocks;
  if (an == 0 || bn == 0) return false;
  if (an >= kBlocks || bn >= kBlocks) return true;
  // Both ranges may wrap at the end of memory: compare them as offsets from a.
  uint32_t off = (b + kBlocks - a) % kBlocks;
  return off < an || off + bn > kBlocks;
}

// The rows a primitive can touch: its vertices' extent within the scissor.
void RowsOf(const RasterState& s, uint32_t type, const Vertex* v, int* lo, int* hi) {
  int n = type == kPoint ? 1 : (type == kLine || type == kLineStrip || type == kSprite) ? 2 : 3;
  int32_t y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < n; ++i) {
    y0 = std::min(y0, v[i].y);
    y1 = std::max(y1, v[i].y);
  }
  // One row of slack on each side for the rounding of lines and points.
  *lo = std::max(s.sy0, (y0 >> 4) - 1);
  *hi = std::min(s.sy1, (y1 >> 4) + 1);
}

// Asks for the cache line of `p` to write it (a plain prefetch where the processor has no such
// instruction: its code is a no-op there).
inline void PrefetchToWrite(const void* p) {
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
}
constexpr size_t kWriteAhead = 512;

}  // namespace

BandDrawer::~BandDrawer() {
  Flush();
  StopWorkers();
}

int TextureBlocks(const RasterState& s, BlockRange* out) {
  if (!s.tme || !s.tex_table) return 0;
  int first = s.lod_per_pixel ? 0 : s.fixed_level;
  int last = s.lod_per_pixel ? int(s.mxl) : s.fixed_level;
  int n = 0;
  for (int l = first; l <= last; ++l) {
    const TextureLevel& L = s.level[l];
    out[n++] = {L.tbp, BufferBlocks(s.tpsm, L.tbw, uint32_t(TexelExtent(L.wrap_u)),
                                         uint32_t(TexelExtent(L.wrap_v)))};
  }
  return n;
}

bool BlocksOverlap(const BlockRange& a, const BlockRange& b) {
  return RangesOverlap(a.first, a.count, b.first, b.count);
}

// A buffer that rows of different bands never share: every row of the scissor lies inside the
// buffer's width, and the buffer does not wrap around the end of memory.
bool RowsApart(uint32_t psm, uint32_t bw, const BlockRange& r, int sx1) {
  const AddressTable* t = AddressTableFor(psm);
  if (!t || r.count == 0) return true;
  uint32_t per_row = t->half_width ? bw >> 1 : bw;
  return uint32_t(sx1) < (per_row << t->page_w_shift) && r.first + r.count <= LocalMemory::kBlocks;
}

bool BandDrawer::Add(const std::shared_ptr<RasterState>& state, uint32_t type, const Vertex* v,
                     int threads) {
  if (!Empty() && threads != threads_) Flush();
  threads_ = threads;
  const std::vector<std::shared_ptr<const RasterState>>& queued = batches_[open_ % kRing].states;
  if (queued.empty() || queued.back() != state) {
    // What the state reads must not be written by a queued primitive, nor what it writes be
    // read by one, nor laid out otherwise by one. A state that reads what it writes, or whose
    // buffers rows of two bands could share, is drawn alone, in order.
    const RasterState& s = *state;
    BlockRange reads[7];
    int n = TextureBlocks(s, reads);
    const Written writes[2] = {{FrameBlocks(s), s.frame_table, s.fbp, s.fbw},
                               {DepthBlocks(s), s.z_table, s.zbp, s.fbw}};
    bool alone = BlocksOverlap(writes[0].blocks, writes[1].blocks) ||
                 !RowsApart(s.fpsm, s.fbw, writes[0].blocks, s.sx1) ||
                 !RowsApart(s.zpsm, s.fbw, writes[1].blocks, s.sx1);
    bool wait = false;
    for (int i = 0; i < n; ++i) {
      alone |= BlocksOverlap(reads[i], writes[0].blocks) || BlocksOverlap(reads[i], writes[1].blocks);
      for (const Written& w : written_) wait |= BlocksOverlap(reads[i], w.blocks);
    }
    for (const Written& w : writes) {
      for (const BlockRange& r : read_) wait |= BlocksOverlap(w.blocks, r);
      for (const Written& q : written_) {
        bool same_layout = w.table == q.table && w.bp == q.bp && w.bw == q.bw;
        wait |= !same_layout && BlocksOverlap(w.blocks, q.blocks);
      }
    }
    if (alone || wait) Flush();
    if (alone) return false;
    // Each buffer and texture is kept once, however many states of the batch use it.
    for (const Written& w : writes) {
      bool known = std::any_of(written_.begin(), written_.end(), [&](const Written& q) {
        return q.blocks.first == w.blocks.first && q.blocks.count == w.blocks.count &&
               q.table == w.table && q.bp == w.bp && q.bw == w.bw;
      });
      if (!known) written_.push_back(w);
    }
    for (int i = 0; i < n; ++i) {
      bool known = std::any_of(read_.begin(), read_.end(), [&](const BlockRange& r) {
        return r.first == reads[i].first && r.count == reads[i].count;
      });
      if (!known) read_.push_back(reads[i]);
    }
    batches_[open_ % kRing].states.push_back(state);  // (Flush opened the next batch)
  }
  Batch& open = batches_[open_ % kRing];
  const RasterState* s = open.states.back().get();
  int lo, hi;
  RowsOf(*s, type, v, &lo, &hi);
  if (lo <= hi) {
    open.y_lo = std::min(open.y_lo, lo);
    open.y_hi = std::max(open.y_hi, hi);
    open.rows.push_back(uint32_t(lo) | uint32_t(hi) << 16);
  } else {
    open.rows.push_back(kNoRows);
  }
  open.prims.push_back(Primitive{s, type, {v[0], v[1], v[2]}});
  const size_t count = open.prims.size();
  // The batch's lines were last read by the drawing threads: the writer asks for them to write
  // a few records ahead, so that it does not wait for each line to be taken from their caches.
  // (A prefetch never faults, past the end of the records either.)
  const char* ahead = reinterpret_cast<const char*>(open.prims.data() + count) + kWriteAhead;
  PrefetchToWrite(ahead);
  PrefetchToWrite(ahead + 64);
  PrefetchToWrite(ahead + 128);
  if (count % 16 == 0) PrefetchToWrite(open.rows.data() + count + 64);
  if (threads_ > 1 && (count >= kHandOff || (count % kEarlyHandOff == 0 && Hungry()))) {
    Publish();
  } else if (count >= 8192) {
    Flush();
  }
  return true;
}

// (Not when every place is taken: the batch would take the last one, and the writer would then
// wait for the oldest before it queues again, so that a few drawing threads with nothing to do
// made the ring a row of short batches, the writer stalled at each: game-frame on 8 threads drew
// its 3301 primitives a frame in some 38 batches of about 86, most of them waiting for a place.)
bool BandDrawer::Hungry() const {
  if (int(workers_.size()) != threads_ - 1) return true;
  if (idle_.load(std::memory_order_relaxed) == 0) return false;
  return open_ + 1 - oldest_ < kRing || Drawn(oldest_);
}

bool BandDrawer::Writes(const BlockRange& blocks) const {
  for (const Written& w : written_)
    if (BlocksOverlap(blocks, w.blocks)) return true;
  return false;
}

void BandDrawer::Batch::Clear() {
  prims.clear();
  rows.clear();
  states.clear();
  chunk_count = 0;
  y_lo = 2047;
  y_hi = 0;
}

// The rows are cut into chunks of 2^shift rows on their multiples: 32 rows, or for several
// threads fewer where the rows allow less than one chunk a thread (down to 8 rows); not more, as
// every chunk a primitive crosses sets it up again. (A thread that starts late or owns slower
// parts leaves its last chunks to the others; with batches drawn one after the other without a
// wait between them that evens out over the batches.) One thread draws a batch as one chunk:
// each primitive set up once, its records read in their order.
void BandDrawer::Arrange(Batch& b) const {
  if (threads_ == 1) {
    b.chunk_count = b.y_lo <= b.y_hi ? 1 : 0;
    b.chunks[0].rows.store(uint32_t(b.y_lo) | uint32_t(b.y_hi) << 16, std::memory_order_relaxed);
    return;
  }
  int shift = kMaxChunkShift;
  while (shift > kSlotShift && ((b.y_hi >> shift) - (b.y_lo >> shift) + 1) < threads_) --shift;
  const int first = b.y_lo >> shift, count = b.y_lo <= b.y_hi ? (b.y_hi >> shift) - first + 1 : 0;
  b.chunk_count = uint32_t(count);
  for (int i = 0; i < count; ++i) {
    const int y0 = std::max((first + i) << shift, b.y_lo);
    const int y1 = std::min(((first + i + 1) << shift) - 1, b.y_hi);
    b.chunks[size_t(i)].rows.store(uint32_t(y0) | uint32_t(y1) << 16, std::memory_order_relaxed);
  }
}

// The chunk's primitives, in their order: those whose rows reach into it. (Looking the rows over
// here, on the drawing threads, spares the writer listing them while every thread waits.) The
// record of the next one is asked for while one is drawn: the chunk's records lie far apart in
// a batch larger than the cache, and waiting for each took a twentieth of the drawing.
void BandDrawer::DrawChunk(const Batch& b, int chunk_y0, int chunk_y1) {
  const Primitive* prims = b.prims.data();
  const uint32_t* rows = b.rows.data();
  const uint32_t n = uint32_t(b.rows.size()), y0 = uint32_t(chunk_y0), y1 = uint32_t(chunk_y1);
  // Four rows words at a time: a word's first row less the chunk's last and the chunk's first
  // less its last row, both saturated in 16 bits, are 0 together when it reaches into the chunk.
  const __m128i past_end = _mm_set1_epi32(int(y1 | 0xffff0000u));
  const __m128i before = _mm_set1_epi32(int(y0 << 16));
  auto misses = [&](uint32_t i) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + i));
    const __m128i miss = _mm_or_si128(_mm_subs_epu16(r, past_end), _mm_subs_epu16(before, r));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(miss, _mm_setzero_si128())));
  };
  auto next = [&](uint32_t i) {
    for (; i + 8 <= n; i += 8) {
      const int hits = misses(i) | misses(i + 4) << 4;
      if (hits) return i + uint32_t(__builtin_ctz(unsigned(hits)));
    }
    while (i < n && ((rows[i] & 0xffff) > y1 || (rows[i] >> 16) < y0)) ++i;
    return i;
  };
  for (uint32_t i = next(0); i < n;) {
    const uint32_t after = next(i + 1);
    if (after < n) {
      const char* record = reinterpret_cast<const char*>(prims + after);
      _mm_prefetch(record, _MM_HINT_T0);
      _mm_prefetch(record + 64, _MM_HINT_T0);
      _mm_prefetch(record + sizeof(Primitive) - 1, _MM_HINT_T0);
    }
    const Primitive& p = prims[i];
    DrawPrimitive(*p.state, mem_, p.type, p.v, chunk_y0, chunk_y1);
    i = after;
  }
}

bool BandDrawer::Ready(const Chunk& c) const {
  const uint32_t rows = c.rows.load(std::memory_order_relaxed);
  const int first = int(rows & 0xffff) >> kSlotShift, last = int(rows >> 16) >> kSlotShift;
  for (int i = first; i <= last && i - first < kMaxChunkSlots; ++i) {
    if (slots_[size_t(i)].drawn.load(std::memory_order_acquire) !=
        c.after[i - first].load(std::memory_order_relaxed))
      return false;
  }
  return true;
}

int BandDrawer::TakeFront(Batch& b, int k, uint32_t generation) {
  std::atomic<uint64_t>& work = b.shares[size_t(k)].work;
  uint64_t w = work.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t next = uint32_t(w & 0xffff), end = uint32_t((w >> 16) & 0xffff);
    if (uint32_t(w >> 32) != generation || next >= end) return -1;
    if (work.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel)) return int(next);
  }
}

namespace {

using Clock = std::chrono::steady_clock;

// How long an idle drawing thread keeps looking for the next batch before it sleeps, and how
// long a thread waits with the pause for another's chunk before it gives up its core meanwhile.
constexpr auto kIdleSpin = std::chrono::microseconds(200);
constexpr auto kJoinSpin = std::chrono::microseconds(50);
// How long an idle drawing thread then keeps looking while giving its core to whoever wants it,
// before it sleeps: longer than the writer takes to queue a batch, so that between the batches
// of a frame nobody sleeps and the writer need not wake anybody (a wake is a system call that
// interrupts every sleeper's core, on the writer's time).
constexpr auto kIdleYield = std::chrono::milliseconds(2);

// Spins with the processor's pause while `more()` and the time allows; false when it ran out.
template <class More>
bool PauseWhile(More more, Clock::duration limit) {
  Clock::time_point end = Clock::now() + limit;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (!more()) return true;
      _mm_pause();
    }
    if (Clock::now() >= end) return false;
  }
}

// Gives the core up while `more()` and the time allows; false when it ran out.
template <class More>
bool YieldWhile(More more, Clock::duration limit) {
  Clock::time_point end = Clock::now() + limit;
  for (;;) {
    if (!more()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::yield();
  }
}

// Waits with the pause for a moment, then giving the core up, while `more()`.
template <class More>
void WaitWhile(More more) {
  if (!PauseWhile(more, kJoinSpin)) {
    while (more()) std::this_thread::yield();
  }
}

}  // namespace

void BandDrawer::DrawInTurn(Batch& b, int c, uint32_t generation) {
  // Taking a chunk keeps its batch as it is until the chunk is drawn.
  const Chunk& chunk = b.chunks[size_t(c)];
  if (!Ready(chunk)) WaitWhile([&] { return !Ready(chunk); });
  const uint32_t rows = chunk.rows.load(std::memory_order_relaxed);
  const int y0 = int(rows & 0xffff), y1 = int(rows >> 16);
  DrawChunk(b, y0, y1);
  for (int i = y0 >> kSlotShift; i <= y1 >> kSlotShift; ++i)
    slots_[size_t(i)].drawn.store(generation, std::memory_order_release);
  b.drawn.fetch_add(1, std::memory_order_release);
  chunks_drawn_.fetch_add(1, std::memory_order_release);
}

bool BandDrawer::StealOne(uint32_t latest) {
  // The batches still published are among the last kRing; a stale one's shares name an older
  // generation than asked and are passed over.
  for (uint32_t generation = latest - (kRing - 1); int32_t(latest - generation) >= 0; ++generation) {
    Batch& b = batches_[generation % kRing];
    for (;;) {
      int most = -1;
      uint32_t most_left = 0;
      uint64_t seen = 0;
      for (int k = 0; k < share_count_; ++k) {
        const uint64_t w = b.shares[size_t(k)].work.load(std::memory_order_acquire);
        const uint32_t next = uint32_t(w & 0xffff), end = uint32_t((w >> 16) & 0xffff);
        if (uint32_t(w >> 32) == generation && end > next && end - next > most_left &&
            Ready(b.chunks[size_t(end - 1)])) {
          most = k;
          most_left = end - next;
          seen = w;
        }
      }
      if (most < 0) break;
      if (b.shares[size_t(most)].work.compare_exchange_strong(seen, seen - (uint64_t{1} << 16),
                                                               std::memory_order_acq_rel)) {
        DrawInTurn(b, int(((seen >> 16) & 0xffff) - 1), generation);
        return true;
      }
    }
  }
  return false;
}

bool BandDrawer::Drawn(uint32_t generation) const {
  const Batch& b = batches_[generation % kRing];
  return b.drawn.load(std::memory_order_acquire) >= b.chunk_count;
}

void BandDrawer::FinishOldest() {
  const uint32_t g = oldest_;
  Batch& b = batches_[g % kRing];
  // With no drawing threads the writer owns the one share; otherwise it takes what it can.
  if (workers_.empty()) {
    for (int c; (c = TakeFront(b, 0, g)) >= 0;) DrawInTurn(b, c, g);
  }
  for (;;) {
    // (The count before the look: a chunk drawn after it, the batch's last too, ends the wait.)
    const uint32_t seen = chunks_drawn_.load(std::memory_order_acquire);
    if (Drawn(g)) break;
    if (StealOne(open_ - 1)) continue;
    // None can start now: wait until another chunk is drawn.
    WaitWhile([&] { return chunks_drawn_.load(std::memory_order_acquire) == seen; });
  }
  b.Clear();
  ++oldest_;
}

// Drawing thread k of n owns the chunks whose middle row lies in the k-th n-th of the rows down
// to the batch's lowest scissor edge: the same strip of the screen from batch to batch.
void BandDrawer::Publish() {
  const uint32_t generation = open_;
  Batch& b = batches_[generation % kRing];
  if (threads_ > 1 && int(workers_.size()) != threads_ - 1) {
    StopWorkers();
    StartWorkers(threads_ - 1);
  }
  Arrange(b);
  const uint32_t chunks = b.chunk_count;
  for (uint32_t c = 0; c < chunks; ++c) {
    Chunk& chunk = b.chunks[c];
    const uint32_t rows = chunk.rows.load(std::memory_order_relaxed);
    const int first = int(rows & 0xffff) >> kSlotShift, last = int(rows >> 16) >> kSlotShift;
    // (Only one thread's chunk covers more slots than a chunk keeps: with one thread a batch is
    // published only once every batch before it is drawn, so it waits for none.)
    for (int i = first; i <= last; ++i) {
      if (i - first < kMaxChunkSlots) chunk.after[i - first].store(last_in_slot_[i], std::memory_order_relaxed);
      last_in_slot_[i] = generation;
    }
  }
  b.drawn.store(0, std::memory_order_relaxed);
  int rows = 1;
  for (const std::shared_ptr<const RasterState>& s : b.states) rows = std::max(rows, s->sy1 + 1);
  const int n = share_count_;
  uint32_t begin = 0;
  for (int k = 0; k < n; ++k) {
    uint32_t end = begin;
    while (end < chunks) {
      const uint32_t r = b.chunks[end].rows.load(std::memory_order_relaxed);
      if (k + 1 < n && int64_t((r & 0xffff) + (r >> 16)) / 2 * n / rows > k) break;
      ++end;
    }
    b.shares[size_t(k)].work.store(uint64_t(generation) << 32 | uint64_t(end) << 16 | begin,
                                   std::memory_order_relaxed);
    begin = end;
  }
  generation_.store(generation, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) {
    wake_.fetch_add(1, std::memory_order_seq_cst);
    wake_.notify_all();
  }
  ++open_;
  published_ = true;
  // The next batch takes the place of the one kRing - 1 before this: that one is drawn first
  // (and those drawn already are cleared on the way).
  while (oldest_ != open_ && (open_ - oldest_ >= kRing || Drawn(oldest_))) FinishOldest();
}

void BandDrawer::Flush() {
  if (Empty()) return;
  if (!batches_[open_ % kRing].prims.empty()) Publish();
  while (oldest_ != open_) FinishOldest();
  published_ = false;
  written_.clear();
  read_.clear();
}

void BandDrawer::Worker(int k, uint32_t next) {
  for (;;) {
    if (stop_.load(std::memory_order_acquire)) return;
    const uint32_t latest = generation_.load(std::memory_order_acquire);
    if (int32_t(latest - next) >= 0) {
      // Its own chunks, batch by batch (those more than kRing back were drawn by the others).
      if (latest - next >= kRing) next = latest - (kRing - 1);
      Batch& b = batches_[next % kRing];
      // (While its next one waits for a chunk of an earlier batch, another that can start.)
      const uint64_t w = b.shares[size_t(k)].work.load(std::memory_order_acquire);
      if (uint32_t(w >> 32) == next && (w & 0xffff) < ((w >> 16) & 0xffff) &&
          !Ready(b.chunks[size_t(w & 0xffff)]) && StealOne(latest))
        continue;
      const int c = TakeFront(b, k, next);
      if (c >= 0) DrawInTurn(b, c, next);
      else ++next;
      continue;
    }
    const uint32_t seen = chunks_drawn_.load(std::memory_order_acquire);
    if (StealOne(latest)) continue;
    // Nothing to take now: wait for the next batch, or for a chunk to be drawn (another may then
    // start).
    auto idle = [&] {
      return generation_.load(std::memory_order_acquire) == latest &&
             chunks_drawn_.load(std::memory_order_acquire) == seen &&
             !stop_.load(std::memory_order_relaxed);
    };
    idle_.fetch_add(1, std::memory_order_relaxed);
    if (!PauseWhile(idle, kIdleSpin) && !YieldWhile(idle, kIdleYield)) {
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      // (Looked at in the order the writer publishes in: a batch published after the count was
      // raised is seen here, or the writer sees the sleeper and wakes it.)
      const uint32_t woken = wake_.load(std::memory_order_seq_cst);
      if (generation_.load(std::memory_order_seq_cst) == latest &&
          !stop_.load(std::memory_order_seq_cst))
        wake_.wait(woken, std::memory_order_seq_cst);
      sleepers_.fetch_sub(1, std::memory_order_seq_cst);
    }
    idle_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void BandDrawer::StartWorkers(int count) {
  stop_.store(false);
  share_count_ = std::max(count, 1);
  for (Batch& b : batches_) b.shares = std::make_unique<Share[]>(size_t(share_count_));
  const uint32_t next = open_;
  for (int k = 0; k < count; ++k) workers_.emplace_back([this, k, next] { Worker(k, next); });
}

void BandDrawer::StopWorkers() {
  stop_.store(true, std::memory_order_seq_cst);
  wake_.fetch_add(1, std::memory_order_seq_cst);
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  share_count_ = 1;
  for (Batch& b : batches_) b.shares = std::make_unique<Share[]>(1);
}

}  // namespace gs
