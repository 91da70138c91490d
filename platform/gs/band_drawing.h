// Drawing on several host threads: primitives are gathered in their order into a batch, and when
// the batch is drawn every thread draws all of it, each clipped to its own band of rows, strip by
// strip of 32 rows, so the picture is the same bit for bit as one thread's whatever the timing.
// Whoever reads or writes
// local memory otherwise (transfers, CLUT loads, read-out, a texture drawn earlier in the batch)
// calls Flush first, which returns when every band is drawn. Internal to the GS.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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
  bool Empty() const { return batch_.empty(); }
  // Whether a queued primitive draws into `blocks`.
  bool Writes(const BlockRange& blocks) const;

 private:
  struct Primitive {
    const RasterState* state;
    uint32_t type;
    Vertex v[3];
    int y_lo, y_hi;  // the rows it can touch
  };
  static constexpr int kStripRows = 32;  // a power of two
  void DrawBand(int band);
  void Worker(int band, uint64_t seen);
  void StartWorkers(int count);
  void StopWorkers();

  LocalMemory& mem_;
  std::vector<Primitive> batch_;
  std::vector<std::shared_ptr<const RasterState>> states_;  // those the batch draws with
  struct Written {
    BlockRange blocks;
    const AddressTable* table;
    uint32_t bp, bw;
  };
  std::vector<Written> written_;     // their frame and depth buffers
  std::vector<BlockRange> read_;     // and their textures
  int threads_ = 1;
  int y_lo_ = 2047, y_hi_ = 0;  // the rows the batch can touch
  int band_rows_ = 0;

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t generation_ = 0;
  int pending_ = 0;
  bool stop_ = false;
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
