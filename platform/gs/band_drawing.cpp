#include "platform/gs/band_drawing.h"

#include <algorithm>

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

bool BandDrawer::Add(std::shared_ptr<const RasterState> state, uint32_t type, const Vertex* v,
                     int threads) {
  if (!batch_.empty() && threads != threads_) Flush();
  threads_ = threads;
  if (states_.empty() || states_.back() != state) {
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
    states_.push_back(std::move(state));
  }
  Primitive p{states_.back().get(), type, {v[0], v[1], v[2]}, 0, 0};
  RowsOf(*p.state, type, v, &p.y_lo, &p.y_hi);
  y_lo_ = std::min(y_lo_, p.y_lo);
  y_hi_ = std::max(y_hi_, p.y_hi);
  batch_.push_back(p);
  if (batch_.size() >= 8192) Flush();
  return true;
}

bool BandDrawer::Writes(const BlockRange& blocks) const {
  for (const Written& w : written_)
    if (BlocksOverlap(blocks, w.blocks)) return true;
  return false;
}

void BandDrawer::DrawBand(int band) {
  int y0 = y_lo_ + band * band_rows_;
  int y1 = std::min(y0 + band_rows_ - 1, y_hi_);
  // Strip by strip of page rows, so that a strip's frame and depth lines stay in the cache while
  // every primitive that crosses it is drawn.
  for (int top = y0; top <= y1;) {
    int bottom = std::min(top | (kStripRows - 1), y1);
    for (const Primitive& p : batch_) {
      if (p.y_hi < top || p.y_lo > bottom) continue;
      DrawPrimitive(*p.state, mem_, p.type, p.v, top, bottom);
    }
    top = bottom + 1;
  }
}

void BandDrawer::Flush() {
  if (batch_.empty()) return;
  if (y_lo_ <= y_hi_) {
    int bands = threads_;
    band_rows_ = (y_hi_ - y_lo_ + bands) / bands;
    if (bands > 1) {
      if (int(workers_.size()) != bands - 1) {
        StopWorkers();
        StartWorkers(bands - 1);
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = bands - 1;
        ++generation_;
      }
      start_.notify_all();
    }
    DrawBand(0);
    if (bands > 1) {
      std::unique_lock<std::mutex> lock(mutex_);
      done_.wait(lock, [&] { return pending_ == 0; });
    }
  }
  batch_.clear();
  states_.clear();
  written_.clear();
  read_.clear();
  y_lo_ = 2047;
  y_hi_ = 0;
}

void BandDrawer::Worker(int band, uint64_t seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    DrawBand(band);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
}

void BandDrawer::StartWorkers(int count) {
  stop_ = false;
  uint64_t now = generation_;
  for (int i = 0; i < count; ++i) workers_.emplace_back([this, i, now] { Worker(i + 1, now); });
}

void BandDrawer::StopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

}  // namespace gs
