// Drawing in batches: primitives are gathered in their order into a batch. When the batch is
// drawn its rows are cut into chunks (strips of at most 32 rows, so a chunk's frame and depth
// lines stay in the cache while every primitive that crosses it is drawn; one thread draws a
// batch as one chunk, so that no primitive is set up twice); each chunk is drawn
// by one thread, its primitives in their order, and a chunk only once every chunk of an earlier
// batch in its rows is drawn, so the picture is the same bit for bit as drawing every primitive
// at once, whatever the count and the timing. Each drawing thread owns the chunks of a fixed
// strip of the screen (the rows of the batch's scissor shared out evenly), so that from one
// batch to the next the same rows stay in the same core's cache; it draws its own chunks from
// the top, batch after batch, and when none is left takes the last chunks of whoever has most
// left, in the oldest batch first (the writer only takes those). With several threads a batch
// that has grown long is handed to the drawing threads while the writer queues the next one; a
// few batches may be drawn at once (a thread that is done with its rows of one goes on with its
// rows of the next, nobody waits for a batch's last chunk), and the writer waits only when all
// their places are taken. Whoever reads or writes local memory otherwise (transfers, CLUT loads,
// read-out, a texture drawn earlier in the batch) calls Flush first, which returns when every
// batch is drawn. Internal to the GS.
//
// The drawing threads are host threads outside the machine: they never run its devices or its
// scheduler, so between batches they wait with the processor's pause for a moment and then sleep
// until the next batch (the writer draws chunks too and waits the same way for the last ones
// taken by others).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gs/raster.h"

namespace gs {

// Blocks [first, first + count) of local memory (modulo its size).
struct BlockRange {
  uint32_t first = 0, count = 0;
};

class BandDrawer {
 public:
  explicit BandDrawer(LocalMemory& mem) : mem_(mem) {}
  ~BandDrawer();
  BandDrawer(const BandDrawer&) = delete;
  BandDrawer& operator=(const BandDrawer&) = delete;

  // Queues a primitive drawn with `state` (kept unchanged until drawn) on `threads` threads,
  // after drawing the queue first when the state reads what a queued primitive writes or
  // writes what one reads. False (with the queue drawn) when the state's texture lies in its
  // own frame or depth buffer: the caller draws that primitive at once. The batch takes a share
  // of the state only when it is new to it: the count sits beside the fields the drawing
  // threads read for every primitive, and raising it for each one would take that line from
  // all of them every time.
  bool Add(const std::shared_ptr<RasterState>& state, uint32_t type, const Vertex* v,
           int threads);
  // Draws everything queued; on return the memory holds it.
  void Flush();
  bool Empty() const { return batches_[open_ % kRing].prims.empty() && !published_; }
  // Whether a queued primitive draws into `blocks`.
  bool Writes(const BlockRange& blocks) const;

 private:
  struct Primitive {
    const RasterState* state;
    uint32_t type;
    Vertex v[3];
  };
  // The rows are ordered in slots of 8: a chunk covers whole slots (its first and last maybe in
  // part) and is drawn only once the chunks of earlier batches in its slots are.
  static constexpr int kSlotShift = 3;
  static constexpr int kSlots = 2048 >> kSlotShift;
  static constexpr int kMaxChunkShift = 5;  // chunks of at most 32 rows
  static constexpr int kMaxChunkSlots = 1 << (kMaxChunkShift - kSlotShift);
  // Rows y0..y1 (first | last << 16): whoever draws a chunk picks the primitives that touch it
  // from the batch's rows. after[i]: the generation of the batch whose chunk in the chunk's i-th
  // slot comes before it (0: none). (Atomic, as a thread that looks for a chunk to take may read
  // one of a batch being arranged again: it takes only what its share's word still offers.)
  struct Chunk {
    std::atomic<uint32_t> rows{0};
    std::atomic<uint32_t> after[kMaxChunkSlots] = {};
  };
  static constexpr uint32_t kNoRows = 0xffff;  // first row 65535, last row 0
  // With several threads a batch of this many primitives is handed to the drawing threads while
  // the writer goes on queueing the next one; so is one of a multiple of kEarlyHandOff when a
  // drawing thread has found nothing left to draw and a place is free for it without a wait, or
  // none has started yet (a writer slower than the drawing then keeps them drawing, and leaves
  // less to draw at a flush, while a faster one still hands over long batches).
  static constexpr size_t kHandOff = 2048;
  static constexpr size_t kEarlyHandOff = 64;
  // Batches handed over and not yet drawn, with the one being queued, at most.
  static constexpr uint32_t kRing = 4;
  // The chunks of a published batch that drawing thread k owns and has not taken yet:
  // generation << 32 | end << 16 | next. The owner takes `next` by raising it, others take
  // end - 1 by lowering `end`; the generation keeps a stale view from taking one. (One share,
  // the writer's, with no drawing threads.) Each on its own cache line.
  struct alignas(64) Share {
    std::atomic<uint64_t> work{0};
  };
  // (Each batch on cache lines of its own, and what the writer changes for every primitive it
  // queues apart from what the drawing threads look at when they look for a chunk to take: they
  // look at every batch, the one being queued too.)
  struct alignas(64) Batch {
    std::unique_ptr<Chunk[]> chunks = std::make_unique<Chunk[]>(kSlots);
    std::unique_ptr<Share[]> shares = std::make_unique<Share[]>(1);
    uint32_t chunk_count = 0;
    alignas(64) std::vector<Primitive> prims;
    // The rows each primitive can touch, first | last << 16 (kNoRows when none), side by side so
    // that a chunk's drawer looks them over in a few cache lines.
    std::vector<uint32_t> rows;
    std::vector<std::shared_ptr<const RasterState>> states;  // those it draws with
    int y_lo = 2047, y_hi = 0;  // the rows it can touch
    alignas(64) std::atomic<uint32_t> drawn{0};  // chunks drawn, once published
    void Clear();
  };
  // A slot's progress: the generation of the last batch whose chunk in it is drawn.
  struct alignas(64) Slot {
    std::atomic<uint32_t> drawn{0};
  };

  void Arrange(Batch& b) const;
  // Arranges the open batch and lets the drawing threads take its chunks; the next batch opens
  // (once the batch that held its place is drawn).
  void Publish();
  // Whether a drawing thread waits for something to draw and the open batch can be handed over
  // without waiting for a place.
  bool Hungry() const;
  void DrawChunk(const Batch& b, int y0, int y1);
  // Draws chunk c of the batch of `generation`, once the chunks before it in its rows are drawn.
  void DrawInTurn(Batch& b, int c, uint32_t generation);
  bool Ready(const Chunk& c) const;
  // Takes the first chunk left in share `k` of the batch of `generation`; -1 when none is left.
  int TakeFront(Batch& b, int k, uint32_t generation);
  // Takes and draws the last chunk of whoever has most left among those that can be drawn now,
  // from the oldest batch on (up to the batch of `latest`); false when none can.
  bool StealOne(uint32_t latest);
  // Draws with the others until the oldest published batch is drawn, and clears it.
  void FinishOldest();
  bool Drawn(uint32_t generation) const;
  // Drawing thread k, from the batch of generation `next` on.
  void Worker(int k, uint32_t next);
  void StartWorkers(int count);
  void StopWorkers();

  // What the writer keeps: the batches and what they touch. Batch g sits at g % kRing; those of
  // oldest_ .. open_ - 1 are published, open_ is queued in.
  Batch batches_[kRing];
  uint32_t open_ = 1;
  uint32_t oldest_ = 1;
  bool published_ = false;   // a batch was published since the last Flush
  struct Written {
    BlockRange blocks;
    const AddressTable* table;
    uint32_t bp, bw;
  };
  // Of every batch since the last Flush: their frame and depth buffers and their textures.
  std::vector<Written> written_;
  std::vector<BlockRange> read_;
  int threads_ = 1;
  uint32_t last_in_slot_[kSlots] = {};  // the last published generation with a chunk in each slot

  std::vector<std::thread> workers_;
  // What the drawing threads read as they draw, written only while none draws: on a line of its
  // own, apart from what the writer changes as it queues.
  alignas(64) LocalMemory& mem_;
  int share_count_ = 1;
  std::unique_ptr<Slot[]> slots_ = std::make_unique<Slot[]>(kSlots);
  // The newest published batch's generation (the idle threads look for a change).
  alignas(64) std::atomic<uint32_t> generation_{0};
  // Raised to wake the sleepers (at a batch published when one sleeps, and to stop).
  alignas(64) std::atomic<uint32_t> wake_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
  // Chunks drawn so far (those waiting for one to take look for a change), and the drawing
  // threads that found none to take.
  alignas(64) std::atomic<uint32_t> chunks_drawn_{0};
  alignas(64) std::atomic<int> idle_{0};
};

// The number of blocks from its base that a buffer of `psm`, `bw` x 64 pixels wide, covers up to
// pixel (x1, y1) (0 for an unknown format).
uint32_t BufferBlocks(uint32_t psm, uint32_t bw, uint32_t x1, uint32_t y1);
// What a state draws into (up to its scissor's far corner) and the texture levels it reads
// (out has room for 7; returns how many).
BlockRange FrameBlocks(const RasterState& s);
BlockRange DepthBlocks(const RasterState& s);
int TextureBlocks(const RasterState& s, BlockRange* out);
bool BlocksOverlap(const BlockRange& a, const BlockRange& b);

}  // namespace gs
