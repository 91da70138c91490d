// Drawing in batches: primitives are gathered in their order into a batch. When the batch is
// drawn its rows are cut into chunks (strips of at most 32 rows, so a chunk's frame and depth
// lines stay in the cache while every primitive that crosses it is drawn); each chunk is drawn
// by one thread, its primitives in their order, and the drawing threads take the chunks one by
// one until none is left, so the picture is the same bit for bit as drawing every primitive at
// once, whatever the count and the timing. With several threads a batch that has grown long
// is handed to the drawing threads while the writer queues the next one, which is drawn when
// the one before it is. Whoever reads or writes local memory otherwise (transfers, CLUT loads,
// read-out, a texture drawn earlier in the batch) calls Flush first, which returns when both
// batches are drawn. Internal to the GS.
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
  // own frame or depth buffer: the caller draws that primitive at once.
  bool Add(std::shared_ptr<const RasterState> state, uint32_t type, const Vertex* v,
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
    int y_lo, y_hi;  // the rows it can touch
  };
  // Rows y0..y1 and the primitives that touch them: the batch's listed[first .. first + count).
  struct Chunk {
    int y0, y1;
    uint32_t first, count;
  };
  static constexpr int kMaxChunkShift = 5;  // chunks of at most 32 rows
  // With several threads a batch of this many primitives is handed to the drawing threads while
  // the writer goes on queueing the next one.
  static constexpr size_t kHandOff = 2048;
  struct Batch {
    std::vector<Primitive> prims;
    std::vector<std::shared_ptr<const RasterState>> states;  // those it draws with
    int y_lo = 2047, y_hi = 0;  // the rows it can touch
    std::vector<Chunk> chunks;
    std::vector<uint32_t> listed;
    void Clear();
  };
  void Arrange(Batch& b) const;
  // Arranges the open batch and lets the drawing threads take its chunks; the next batch opens.
  void Publish();
  void DrawChunk(const Batch& b, const Chunk& c);
  // Takes chunks of the published batch and draws them until none is left.
  void DrawChunks();
  bool WorkLeft() const;
  // Draws with the others and waits until the published batch is drawn.
  void FinishPublished();
  void Worker();
  void StartWorkers(int count);
  void StopWorkers();

  LocalMemory& mem_;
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
  // The published batch: generation << 32 | chunk count << 16 | next chunk to take. A thread
  // takes a chunk by raising the next one; the generation keeps a stale view from taking one.
  std::atomic<uint64_t> work_{0};
  const Batch* drawing_ = nullptr;   // the published batch
  uint32_t drawing_chunks_ = 0;
  std::atomic<uint32_t> drawn_{0};   // chunks of the published batch drawn
  std::atomic<uint32_t> wake_{0};    // raised at every batch published, for the sleepers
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
