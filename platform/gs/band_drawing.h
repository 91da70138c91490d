// Drawing in batches: primitives are gathered in their order into a batch. When the batch is
// drawn its rows are cut into chunks (strips of at most 32 rows, so a chunk's frame and depth
// lines stay in the cache while every primitive that crosses it is drawn); each chunk is drawn
// by one thread, its primitives in their order, so the picture is the same bit for bit as
// drawing every primitive at once, whatever the count and the timing. Each drawing thread owns
// the chunks of a fixed strip of the screen (the rows of the batch's scissor shared out evenly),
// so that from one batch to the next the same rows stay in the same core's cache; it draws its
// own chunks from the top, and when none is left takes the last chunks of whoever has most left
// (the writer only takes those). With several threads a batch that has grown long is handed to
// the drawing threads while the writer queues the next one, which is drawn when the one before
// it is. Whoever reads or writes local memory otherwise (transfers, CLUT loads, read-out, a
// texture drawn earlier in the batch) calls Flush first, which returns when both batches are
// drawn. Internal to the GS.
//
// The drawing threads are host threads outside the machine: they never run its devices or its
// scheduler, so between batches they wait with the processor's pause for a moment and then sleep
// until the next batch (a batch's writer draws chunks too and waits the same way for the last
// ones taken by others).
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
  bool Empty() const { return batches_[open_].prims.empty() && !published_; }
  // Whether a queued primitive draws into `blocks`.
  bool Writes(const BlockRange& blocks) const;

 private:
  struct Primitive {
    const RasterState* state;
    uint32_t type;
    Vertex v[3];
  };
  // Rows y0..y1: whoever draws a chunk picks the primitives that touch it from the batch's rows.
  struct Chunk {
    int y0, y1;
  };
  static constexpr int kMaxChunkShift = 5;  // chunks of at most 32 rows
  static constexpr uint32_t kNoRows = 0xffff;  // first row 65535, last row 0
  // With several threads a batch of this many primitives is handed to the drawing threads while
  // the writer goes on queueing the next one; so is one of a multiple of kEarlyHandOff when they
  // have drawn the one before it (a writer slower than the drawing then keeps them drawing, and
  // leaves less to draw at a flush, while a faster one still hands over long batches).
  static constexpr size_t kHandOff = 2048;
  static constexpr size_t kEarlyHandOff = 256;
  // (Each batch on cache lines of its own: the writer extends one while the drawing threads
  // read the other's.)
  struct alignas(64) Batch {
    std::vector<Primitive> prims;
    // The rows each primitive can touch, first | last << 16 (kNoRows when none), side by side so
    // that a chunk's drawer looks them over in a few cache lines.
    std::vector<uint32_t> rows;
    std::vector<std::shared_ptr<const RasterState>> states;  // those it draws with
    int y_lo = 2047, y_hi = 0;  // the rows it can touch
    std::vector<Chunk> chunks;
    void Clear();
  };
  void Arrange(Batch& b) const;
  // Arranges the open batch and lets the drawing threads take its chunks; the next batch opens.
  void Publish();
  void DrawChunk(const Batch& b, const Chunk& c);
  // Draws chunks of the published batch of `generation` until none is left to take: share
  // `own`'s from its front first (-1: none), then the others' from their backs.
  void DrawChunks(int own, uint32_t generation);
  // Takes the first chunk left in share `k`, or the last one of the share with most left; -1
  // when none is left.
  int TakeFront(int k, uint32_t generation);
  int TakeBack(uint32_t generation);
  // Draws with the others and waits until the published batch is drawn.
  void FinishPublished();
  // Whether no batch is published or the drawing threads have drawn the published one.
  bool PublishedDrawn() const;
  // Drawing thread k, from the batch after generation `drawn`.
  void Worker(int k, uint32_t drawn);
  void StartWorkers(int count);
  void StopWorkers();

  // What the writer keeps: the batches and what they touch.
  Batch batches_[2];
  int open_ = 0;             // the batch primitives are queued in
  bool published_ = false;   // the other one is drawn, or was drawn since the last Flush
  struct Written {
    BlockRange blocks;
    const AddressTable* table;
    uint32_t bp, bw;
  };
  // Of both batches: their frame and depth buffers and their textures.
  std::vector<Written> written_;
  std::vector<BlockRange> read_;
  int threads_ = 1;

  std::vector<std::thread> workers_;
  // The chunks of the published batch that drawing thread k owns and has not taken yet:
  // generation << 32 | end << 16 | next. The owner takes `next` by raising it, others take
  // end - 1 by lowering `end`; the generation keeps a stale view from taking one. (One share,
  // the writer's, with no drawing threads.) Each on its own cache line.
  struct alignas(64) Share {
    std::atomic<uint64_t> work{0};
  };
  // What the drawing threads read as they draw, written only while none draws: on a line of its
  // own, apart from what the writer changes as it queues.
  alignas(64) LocalMemory& mem_;
  std::unique_ptr<Share[]> shares_ = std::make_unique<Share[]>(1);
  int share_count_ = 1;
  const Batch* drawing_ = nullptr;   // the published batch
  uint32_t drawing_chunks_ = 0;
  alignas(64) std::atomic<uint32_t> drawn_{0};  // chunks of the published batch drawn
  // The published batch's generation, raised at every batch published (the sleepers wait on it).
  alignas(64) std::atomic<uint32_t> generation_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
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
